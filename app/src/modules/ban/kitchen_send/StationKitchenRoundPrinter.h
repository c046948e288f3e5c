#pragma once
// The kitchen printer the table service installs: a round becomes a kitchen job for the printing module's
// station printers (automatic kitchen printing on, print-server mode off); a station that fails is reported.
#include "modules/ban/kitchen_send/KitchenRoundPrinter.h"

namespace app::ban {

class StationKitchenRoundPrinter : public KitchenRoundPrinter {
public:
    QCoro::Task<> print(KitchenRoundPrint round) override;
};

} // namespace app::ban
