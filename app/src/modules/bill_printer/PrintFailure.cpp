/*
 * Turns the outcome of a print into the message a person reads, and shows it. printFailureText
 * sorts the failed stations into a receipt group and a kitchen group, words each group and joins
 * the lines; showPrintFailure puts such a text in an error snack.
 */
#include "modules/bill_printer/PrintFailure.h"

#include "core/providers/SessionProvider.h"
#include "platform/ui/Snack.h"

#include <QStringList>

namespace app::bill_printer {

QString kitchenPrintFailure(const QString &job, const QString &error) {
    return QStringLiteral("Lỗi in phiếu bếp ") + job + QStringLiteral(": ") + error;
}

QString receiptPrintFailure(const QString &job, const QString &error) {
    return QStringLiteral("Lỗi in hoá đơn ") + job + QStringLiteral(": ") + error;
}

QString printFailureText(const PrintOutcome &outcome, const QString &job) {
    PrintOutcome receipt, kitchen;
    // Printed stations are skipped, so a full success gives two empty groups and an empty text,
    // which showPrintFailure ignores. If "cashier" and two other stations failed, the text has two
    // lines, the receipt's first.
    for (const StationOutcome &s : outcome.stations)
        if (!s.printed) (s.station == QLatin1String("cashier") ? receipt : kitchen).stations << s;
    QStringList lines;
    if (!receipt.stations.isEmpty()) lines << receiptPrintFailure(job, receipt.failureText());
    if (!kitchen.stations.isEmpty()) lines << kitchenPrintFailure(job, kitchen.failureText());
    return lines.join(QLatin1Char('\n'));
}

void showPrintFailure(QWidget *context, const QString &text) {
    if (!context || text.isEmpty()) return;
    platform::ui::Snack::show(context, text,
                              {.kind = platform::ui::SnackKind::Error,
                               .durationMs = platform::ui::SnackDuration::KitchenSendFailed,
                               .ownWindow = true,
                               .scope = storeMessageScope()});
}

} // namespace app::bill_printer
