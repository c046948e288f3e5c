/*
 * Copies a kitchen round, header fields first and then line by line, into one kitchen-type print
 * job, awaits the printing and turns a failed outcome into an exception for the caller.
 */
#include "modules/ban/kitchen_send/StationKitchenRoundPrinter.h"

#include "modules/bill_printer/PrintingApi.h"

#include "platform/errors/AppError.h"

namespace app::ban {

QCoro::Task<> StationKitchenRoundPrinter::print(KitchenRoundPrint round) {
    bill_printer::BillData job;
    job.shopName = QStringLiteral("VELICO POS");
    job.address = QString();
    job.phone = QString();
    job.code = round.code;
    job.time = round.time;
    job.tableLabel = round.tableLabel;
    job.type = bill_printer::BillType::kitchen;
    job.staffName = round.staffName;
    job.note = QString();
    for (const KitchenRoundPrintLine &line : round.lines) {
        bill_printer::BillItem item;
        item.name = line.name;
        item.qty = line.qty;
        item.note = line.note;
        // A line without a station still needs a code to be routed by, so an empty one becomes
        // "bep_nong".
        item.stationCode = line.stationCode.isEmpty() ? QStringLiteral("bep_nong") : line.stationCode;
        job.items << item;
    }
    const std::optional<bill_printer::PrintOutcome> outcome = co_await bill_printer::printKitchenAtSend(job);
    // No outcome at all passes as success; only an outcome that is present and not ok throws, with
    // its own failure text.
    if (outcome && !outcome->ok()) throw platform::AppError(outcome->failureText());
}

} // namespace app::ban
