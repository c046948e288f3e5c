/*
 * Keeps the one process-wide printer that kitchen rounds are handed to, creating a do-nothing
 * printer on first use so that a caller can print without testing for null.
 */
#include "modules/ban/kitchen_send/KitchenRoundPrinter.h"

namespace app::ban {

namespace {

class NoKitchenPrinter : public KitchenRoundPrinter {
public:
    QCoro::Task<> print(KitchenRoundPrint) override { co_return; }
};

std::shared_ptr<KitchenRoundPrinter> &installed() {
    static std::shared_ptr<KitchenRoundPrinter> printer;
    return printer;
}

} // namespace

std::shared_ptr<KitchenRoundPrinter> KitchenRoundPrinter::instance() {
    // Runs again after a null install, so the slot is refilled before it is read.
    if (!installed()) installed() = std::make_shared<NoKitchenPrinter>();
    return installed();
}

void KitchenRoundPrinter::install(std::shared_ptr<KitchenRoundPrinter> printer) { installed() = std::move(printer); }

} // namespace app::ban
