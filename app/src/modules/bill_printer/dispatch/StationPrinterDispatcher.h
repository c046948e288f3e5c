#pragma once
// Routes a print job to the store's station printers: the receipt to the cashier, hot-kitchen and bar lines
// to their kitchen printers, one cup label per unit of the bar lines. Stations are independent: each one's
// outcome is reported and a failure at one never drops another's output.
//
//   PrintOptions options{.onlyKitchen = true};
//   PrintOutcome out = co_await StationPrinterDispatcher::printBill(job, state, options);
//   if (!out.ok()) qInfo() << out.failureText();
//
// System printers get PDFs (direct print to the named printer; the print dialog when that fails, is refused
// or no printer is named). Network printers (TCP port 9100): kitchen tickets as ESC/POS text, the cashier's
// receipt as an ESC/POS picture (8 dots/mm, at most 576 dots) with the drawer pulse when that switch is on,
// the revenue report as an ESC/POS picture too, other PDFs through the print dialog once the printer answers. Without the dialog (allowDialog false) a
// station that cannot print directly fails.
#include "modules/bill_printer/dispatch/PrintOutcome.h"
#include "modules/bill_printer/models/BillData.h"
#include "modules/bill_printer/models/PrinterConfig.h"

#include "core/services/ThermalPrinterService.h"

#include <QByteArray>
#include <QImage>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

class StationPrinterDispatcher {
public:
    static QCoro::Task<PrintOutcome> printBill(BillData job, StationPrintersState state, PrintOptions options);
    // A finished report to the cashier station's printer (enabled or not), job "bao_cao_doanh_thu": a system
    // printer gets the PDF, a network printer the report's picture (`raster`; without one the station fails).
    static QCoro::Task<PrintOutcome> printReport(QByteArray pdf, StationPrintersState state, QImage raster = {});

    // Sends one PDF to a station printer; throws AppError when nothing was printed.
    static QCoro::Task<> _dispatchPrint(QByteArray pdf, PrinterConfig printer, QString jobName, bool allowDialog);
    // The lines as an ESC/POS kitchen ticket; never throws (a failed result says why).
    static QCoro::Task<PrintResult> _printRawKitchenDirect(QList<BillItem> items, QString code, QString address,
                                                           std::optional<QString> tableLabel,
                                                           std::optional<QString> staffName,
                                                           std::optional<QString> zoneLabel);

    // A line's note read as modifiers ("+ Thêm món: a, b" and other lines) and a note ("Ghi chú: …").
    static TicketItemData ticketLine(const BillItem &item);
    // The round in a code: the number after "Đợt" (any case), else after a leading "Bep-", else 1.
    static int roundOfCode(const QString &code);

    // The raw printer connection (tests shorten the time-outs and set the port).
    static ThermalPrinterService &thermal();
    // The time a network printer has to answer before a PDF is handed to the dialog (3 s).
    static int &reachabilityTimeoutMs();

    static constexpr qreal kRasterDotsPerMm = 8;
};

} // namespace app::bill_printer
