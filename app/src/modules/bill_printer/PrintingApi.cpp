#include "modules/bill_printer/PrintingApi.h"

#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"

#include "platform/state/ProviderContainer.h"

namespace app::bill_printer {

namespace {

QCoro::Task<StationPrintersState> loadedState() {
    auto &notifier = platform::state::ProviderContainer::instance().notifier(printerSettingsProvider);
    co_return co_await notifier.loaded();
}

} // namespace

QCoro::Task<std::optional<PrintOutcome>> printKitchenAtSend(BillData job) {
    const StationPrintersState state = co_await loadedState();
    if (!state.autoPrintKitchen || state.autoPrintServer) co_return std::nullopt;
    PrintOptions options;
    options.onlyKitchen = true;
    const PrintOutcome outcome = co_await StationPrinterDispatcher::printBill(job, state, options);
    co_return outcome;
}

QCoro::Task<std::optional<PrintOutcome>> printReceiptAtCheckout(BillData job) {
    const StationPrintersState state = co_await loadedState();
    if (!state.autoPrintCheckout || state.autoPrintServer) co_return std::nullopt;
    PrintOptions options;
    options.onlyReceipt = true;
    const PrintOutcome outcome = co_await StationPrinterDispatcher::printBill(job, state, options);
    co_return outcome;
}

} // namespace app::bill_printer
