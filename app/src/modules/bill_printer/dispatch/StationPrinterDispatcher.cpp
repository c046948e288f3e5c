/*
 * Turns a job into a sequence of station prints and folds each one's exception into a
 * StationOutcome. printBill and printReport choose the stations, runStation awaits the work, and
 * that work goes either as ESC/POS through the shared thermal() service or as a PDF through
 * _dispatchPrint, whose last resort is dialogPrint. Failure reaches runStation as an exception, so
 * an output path that returned normally without printing would be recorded as printed. The reason
 * a direct print failed is carried into the dialog step and becomes the station's error if the
 * dialog is not allowed or is cancelled.
 */
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"

#include "modules/bill_printer/PrintLog.h"
#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"

#include "platform/errors/AppError.h"
#include "platform/facades/Printing.h"
#include "platform/services/RawTcp.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

namespace app::bill_printer {

namespace {

QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

QString errorOf(std::exception_ptr e) { return platform::errorText(e); }

// Why a printer's connection failed, naming its address as a raw print does.
QString connectionFailure(std::exception_ptr e, const QString &address, quint16 port) {
    try {
        std::rethrow_exception(e);
    } catch (const platform::TcpError &tcp) {
        return ThermalPrinterService::failureText(tcp, address, port);
    } catch (...) {
        return errorOf(e);
    }
}

// The print dialog, opened because of `why`; throws when it is not allowed or the user cancels it (saying why it
// opened: the printer's refusal, say).
QCoro::Task<> dialogPrint(QByteArray pdf, QString jobName, bool allowDialog, QString why) {
    if (!allowDialog) throw platform::AppError(why);
    const bool printed = co_await platform::Printing::layoutPdf(pdf, jobName);
    if (printed) co_return;
    if (why.isEmpty()) throw platform::AppError(QStringLiteral("Đã huỷ lệnh in ") + jobName);
    // For example, `why` "Chưa chọn máy in" and job "hoa_don_12" give "Chưa chọn máy in — đã huỷ
    // lệnh in hoa_don_12".
    throw platform::AppError(why + QStringLiteral(" — đã huỷ lệnh in ") + jobName);
}

// A kitchen copy of the job with only `items`.
BillData kitchenCopy(const BillData &job, QList<BillItem> items) {
    // Clears the job-level amounts, payment method and points, which concern the whole receipt and
    // not this station's lines; the other fields stay as in the job.
    BillData copy = job;
    copy.items = std::move(items);
    copy.subtotal = copy.discount = copy.total = 0;
    copy.type = BillType::kitchen;
    copy.paymentMethod.reset();
    copy.pointsEarned.reset();
    return copy;
}

// Started without being awaited, so it owns its address by value and swallows every exception: no
// caller is left to receive one, and a drawer that does not answer must not fail the receipt.
QCoro::Task<> startDrawerPulse(QString address) {
    try {
        co_await StationPrinterDispatcher::thermal().openCashDrawer(address);
    } catch (...) {
    }
}

// A named network printer gets a raster picture, and the PDF is built only if that fails; other
// cases hand a PDF to _dispatchPrint. The drawer pulse belongs to the raster route alone and
// starts before rendering, so it does not depend on the picture being printed.
QCoro::Task<> printReceipt(BillData job, StationPrintersState state, bool allowDialog) {
    const PrinterConfig cashier = state.cashier;
    const QString jobName = QStringLiteral("hoa_don_") + job.code;
    if (cashier.isNetwork() && !cashier.name.isEmpty()) {
        if (state.autoOpenDrawer) startDrawerPulse(cashier.name);
        // Keeps the error text beyond the catch block, because C++ forbids co_await inside a
        // handler and the fallback below has to await.
        QString failure;
        try {
            const QImage image = co_await BillPdfGenerator::generateReceiptImage(
                job, StationPrinterDispatcher::kRasterDotsPerMm, ThermalPrinterService::kRasterMaxDots);
            writePrintLog(QStringLiteral("[_dispatchPrint] Raster ") + jobName + QStringLiteral(" -> ") + cashier.name);
            co_await StationPrinterDispatcher::thermal().printRaster(image, cashier.name);
            co_return;
        } catch (...) {
            failure = errorOf(std::current_exception());
        }
        writePrintLog(QStringLiteral("[_dispatchPrint ERROR] Raster failed: ") + failure +
                      QStringLiteral(". Fallback."));
        const QByteArray pdf = co_await BillPdfGenerator::generateReceipt(job);
        // Goes straight to the dialog rather than through _dispatchPrint, which would first probe
        // the same printer over TCP and replace the raster error with its own reason.
        co_await dialogPrint(pdf, jobName, allowDialog, failure);
        co_return;
    }
    const QByteArray pdf = co_await BillPdfGenerator::generateReceipt(job);
    co_await StationPrinterDispatcher::_dispatchPrint(pdf, cashier, jobName, allowDialog);
}

QCoro::Task<> printKitchen(BillData job, PrinterConfig station, QList<BillItem> items, QString templateKey,
                           QString jobName, bool allowDialog) {
    if (station.isNetwork()) {
        const PrintResult result = co_await StationPrinterDispatcher::_printRawKitchenDirect(
            items, job.code, station.name, job.tableLabel, job.staffName, job.zoneLabel);
        // runStation recognises failure only by an exception, so a failed PrintResult has to be
        // turned into one here. There is no dialog fallback on this route.
        if (!result.success) throw platform::AppError(result.message.value_or(QStringLiteral("Lỗi in")));
        co_return;
    }
    const QByteArray pdf = co_await BillPdfGenerator::generateKitchenTicket(kitchenCopy(job, items), templateKey);
    co_await StationPrinterDispatcher::_dispatchPrint(pdf, station, jobName, allowDialog);
}

// Sends a separate PDF job per label, one after another; code 12 with three labels gives
// tem_bar_12_0, tem_bar_12_1 and tem_bar_12_2. A label that throws ends the loop, and the whole
// station is then recorded with that error.
QCoro::Task<> printLabels(BillData job, PrinterConfig station, bool allowDialog) {
    const QList<QByteArray> labels = co_await BillPdfGenerator::generateBarLabels(job);
    for (int i = 0; i < labels.size(); ++i) {
        const QString name = QStringLiteral("tem_bar_") + job.code + QLatin1Char('_') + QString::number(i);
        co_await StationPrinterDispatcher::_dispatchPrint(labels[i], station, name, allowDialog);
    }
}

// Runs one station's output and records its outcome.
QCoro::Task<> runStation(PrintOutcome *outcome, QString station, QCoro::Task<> work) {
    // `outcome` points into the caller's coroutine frame and stays valid because printBill and
    // printReport await this task before returning.
    StationOutcome o{station, false, {}};
    try {
        // A QCoro task starts running when it is called, so `work` may already have failed by now;
        // its exception is stored and surfaces at this co_await, inside the try.
        co_await std::move(work);
        o.printed = true;
    } catch (...) {
        o.error = errorOf(std::current_exception());
        writePrintLog(QStringLiteral("[printBill ERROR] ") + station + QStringLiteral(": ") + o.error);
    }
    outcome->stations << o;
}

} // namespace

ThermalPrinterService &StationPrinterDispatcher::thermal() {
    static ThermalPrinterService service;
    return service;
}

int &StationPrinterDispatcher::reachabilityTimeoutMs() {
    static int ms = 3000;
    return ms;
}

// Reads the note line by line, matching the prefixes exactly. "+ Thêm món: trân châu, thạch", "Ghi
// chú: ít đá" and "Size L" on three lines give the modifiers trân châu, thạch, Size L and the note
// ít đá. With several "Ghi chú: " lines the last one stays, since each assignment replaces the
// note.
TicketItemData StationPrinterDispatcher::ticketLine(const BillItem &item) {
    TicketItemData line;
    line.name = item.name;
    line.quantity = item.qty;
    if (!item.note) return line;
    for (const QString &raw : item.note->split(QLatin1Char('\n'))) {
        static const QString kExtras = QStringLiteral("+ Thêm món: ");
        static const QString kNote = QStringLiteral("Ghi chú: ");
        if (raw.startsWith(kExtras)) {
            for (const QString &part : raw.mid(kExtras.size()).split(QStringLiteral(", ")))
                line.modifiers << part.trimmed();
        } else if (raw.startsWith(kNote)) {
            line.note = raw.mid(kNote.size()).trimmed();
        } else {
            line.modifiers << raw.trimmed();
        }
    }
    return line;
}

int StationPrinterDispatcher::roundOfCode(const QString &code) {
    static const QRegularExpression dot(QStringLiteral("Đợt\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bep(QStringLiteral("^Bep-(\\d+)"));
    // Order decides when both patterns match: "Bep-3 Đợt 2" gives 2, because `dot` may match
    // anywhere and is tried first, while "Bep-3" alone falls through to `bep` and gives 3.
    for (const QRegularExpression *re : {&dot, &bep}) {
        const QRegularExpressionMatch m = re->match(code);
        if (!m.hasMatch()) continue;
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // A number too large for int, such as 99999999999, makes toInt fail and gives round 1
        // without trying the next pattern.
        return ok ? n : 1;
    }
    return 1;
}

QCoro::Task<PrintResult> StationPrinterDispatcher::_printRawKitchenDirect(QList<BillItem> items, QString code,
                                                                          QString address,
                                                                          std::optional<QString> tableLabel,
                                                                          std::optional<QString> staffName,
                                                                          std::optional<QString> zoneLabel) {
    KitchenTicket ticket;
    for (const BillItem &item : items) ticket.items << ticketLine(item);
    ticket.round = roundOfCode(code);
    ticket.timeMs = QDateTime::currentMSecsSinceEpoch();
    ticket.tableLabel = tableLabel.value_or(QStringLiteral("Mang về"));
    ticket.staffName = staffName;
    ticket.zoneLabel = zoneLabel;
    const PrintResult result = co_await thermal().printKitchenTicket(ticket, address);
    if (result.success) {
        qInfo().noquote() << QStringLiteral("[DirectPrint] In thành công qua socket tới: ") + address;
    } else {
        qInfo().noquote() << QStringLiteral("[DirectPrint] Lỗi in qua socket tới ") + address + QStringLiteral(": ") +
                                 result.message.value_or(QString());
        writePrintLog(QStringLiteral("[DirectPrint] Lỗi in qua socket tới ") + address + QStringLiteral(": ") +
                      result.message.value_or(QString()));
    }
    co_return result;
}

QCoro::Task<> StationPrinterDispatcher::_dispatchPrint(QByteArray pdf, PrinterConfig printer, QString jobName,
                                                       bool allowDialog) {
    writePrintLog(QStringLiteral("[_dispatchPrint] Start: ") + jobName + QStringLiteral(". Printer: ") + printer.name +
                  QStringLiteral(", Type: ") + printer.type + QStringLiteral(", Enabled: ") + flag(printer.enabled));
    // "system" is the only type compared; any other value is handled as an IP printer whose name
    // is its address.
    if (printer.type == QLatin1String("system")) {
        if (printer.name.isEmpty()) {
            writePrintLog(QStringLiteral("[_dispatchPrint] Printer name is empty. Fallback."));
            co_await dialogPrint(pdf, jobName, allowDialog, QStringLiteral("Chưa chọn máy in"));
            co_return;
        }
        writePrintLog(QStringLiteral("[_dispatchPrint] Calling directPrintPdf for ") + printer.name);
        QString failure;
        try {
            const bool printed = co_await platform::Printing::directPrintPdf(printer.name, pdf, jobName);
            writePrintLog(QStringLiteral("[_dispatchPrint] Result: ") + flag(printed));
            if (printed) co_return;
            failure = QStringLiteral("Máy in ") + printer.name + QStringLiteral(" không nhận lệnh in");
        } catch (...) {
            failure = errorOf(std::current_exception());
            writePrintLog(QStringLiteral("[_dispatchPrint ERROR] directPrintPdf failed: ") + failure);
        }
        co_await dialogPrint(pdf, jobName, allowDialog, failure);
        co_return;
    }

    writePrintLog(QStringLiteral("[_dispatchPrint] Checking IP printer ") + printer.name + QStringLiteral(":") +
                  QString::number(thermal().port));
    QString failure;
    const std::optional<QHostAddress> host = ThermalPrinterService::ipv4(printer.name);
    if (!host) {
        failure = ThermalPrinterService::invalidAddressMessage(printer.name);
    } else {
        try {
            // Only a probe: the connection is opened and closed without sending any data, to learn
            // within the time-out whether the printer answers and to name the cause if it does
            // not.
            auto conn = co_await platform::RawTcpConnection::open(*host, thermal().port, reachabilityTimeoutMs());
            co_await conn->close();
            writePrintLog(QStringLiteral("[_dispatchPrint] Connected to IP ") + printer.name + QStringLiteral("."));
        } catch (...) {
            failure = connectionFailure(std::current_exception(), printer.name, thermal().port);
        }
    }
    if (!failure.isEmpty())
        writePrintLog(QStringLiteral("[_dispatchPrint ERROR] Connection failed: ") + failure +
                      QStringLiteral(". Fallback."));
    // A PDF cannot go to a thermal printer directly: only the dialog prints it. (The reason is named before the
    // co_await: a conditional of temporaries inside it is freed twice by g++ 12.)
    QString why = failure;
    // An empty `why` means the probe succeeded. This fixed text is then what a job with
    // allowDialog false fails with, even though the printer answered.
    if (why.isEmpty()) why = QStringLiteral("Máy in mạng chỉ in tệp PDF qua hộp thoại in");
    co_await dialogPrint(pdf, jobName, allowDialog, why);
}

// Stations run strictly one after another, each awaited before the next is started, and those that
// are disabled, skipped or without lines leave no entry in the outcome. Setting onlyKitchen and
// onlyReceipt together therefore gives an empty outcome, whose ok() is true.
QCoro::Task<PrintOutcome> StationPrinterDispatcher::printBill(BillData job, StationPrintersState state,
                                                              PrintOptions options) {
    PrintOutcome outcome;
    // Compares with the same station strings runStation records, so printedStations() of an
    // earlier outcome can be passed as skipStations.
    const auto wanted = [&](const QString &station) { return !options.skipStations.contains(station); };

    if (!options.onlyKitchen && state.cashier.enabled && job.type == BillType::receipt && wanted("cashier"))
        co_await runStation(&outcome, QStringLiteral("cashier"), printReceipt(job, state, options.allowDialog));

    if (!options.onlyReceipt) {
        struct Kitchen {
            const char *key;
            PrinterConfig station;
            KitchenStation kind;
            const char *jobPrefix;
        };
        const Kitchen kitchens[] = {{"bepNong", state.bepNong, KitchenStation::hotKitchen, "phieu_bep_nong_"},
                                    {"bepBar", state.bepBar, KitchenStation::bar, "phieu_bep_bar_"}};
        for (const Kitchen &k : kitchens) {
            const QString key = QString::fromLatin1(k.key);
            // An unnamed kitchen printer is passed over without an entry, unlike an unnamed system
            // printer at the cashier, which goes to the dialog.
            if (!k.station.enabled || k.station.name.isEmpty() || !wanted(key)) continue;
            const QList<BillItem> items = itemsForStation(job.items, k.kind);
            if (items.isEmpty()) continue;
            co_await runStation(&outcome, key,
                                printKitchen(job, k.station, items, key, QString::fromLatin1(k.jobPrefix) + job.code,
                                             options.allowDialog));
        }
        // Labels depend on bar lines but not on the bepBar printer, so a bar drink can give both a
        // kitchen ticket and labels, or labels alone when bepBar is disabled.
        if (state.barLabel.enabled && wanted("barLabel") && !itemsForStation(job.items, KitchenStation::bar).isEmpty())
            co_await runStation(&outcome, QStringLiteral("barLabel"),
                                printLabels(job, state.barLabel, options.allowDialog));
    }
    co_return outcome;
}

namespace {

QCoro::Task<> printReportRaster(QImage raster, QString address) {
    if (raster.isNull()) throw platform::AppError(QStringLiteral("Máy in mạng chỉ in báo cáo dạng ảnh"));
    writePrintLog(QStringLiteral("[_dispatchPrint] Raster bao_cao_doanh_thu -> ") + address);
    co_await StationPrinterDispatcher::thermal().printRaster(raster, address);
}

} // namespace

QCoro::Task<PrintOutcome> StationPrinterDispatcher::printReport(QByteArray pdf, StationPrintersState state,
                                                                QImage raster) {
    PrintOutcome outcome;
    const PrinterConfig cashier = state.cashier;
    // The trimmed name decides the route: a network printer whose name is only spaces goes to
    // _dispatchPrint, as a system printer does. Either way the outcome holds exactly one entry.
    if (cashier.isNetwork() && !cashier.name.trimmed().isEmpty())
        co_await runStation(&outcome, QStringLiteral("cashier"), printReportRaster(raster, cashier.name.trimmed()));
    else
        co_await runStation(&outcome, QStringLiteral("cashier"),
                            _dispatchPrint(pdf, cashier, QStringLiteral("bao_cao_doanh_thu"), true));
    co_return outcome;
}

} // namespace app::bill_printer
