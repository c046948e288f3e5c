/*
 * Lays out the revenue report as a column of boxes and turns it into PDF bytes or a picture.
 * reportContent() is the single source of the layout; render() and renderImage() call it with
 * fonts made for their own paint device, so both outputs show the same lines. build() and
 * buildImage() first wait for the two font families and then call these. print() drives the whole
 * path: it builds the PDF, picks the station printer or the print dialog, and handles failures
 * itself.
 */
#include "modules/reports/revenue/RevenueReportPdf.h"

#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/pdf/PdfPage.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "modules/reports/rules/ReportMoney.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Printing.h"
#include "platform/services/PdfFontService.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Snack.h"

#include <QDebug>

namespace app::reports {

namespace pdf = bill_printer::pdf;
using pdf::BoxPtr;

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so a millimetre is about 2.83 points.
constexpr qreal kPointsPerMm = 72.0 / 25.4;
constexpr qreal kMarginPt = 10;
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kDarkGrey(0x61, 0x61, 0x61);

// A 1-pt line of 3-pt dashes and 3-pt gaps.
BoxPtr dashedRule() {
    // The box is 9 pt high and the line runs through its middle, which leaves about 4 pt of air
    // above and below.
    return pdf::painted(9, [](QPainter &p, const QRectF &area) {
        QPen pen(Qt::black, 1);
        // Qt measures dashes in pen widths, so these are 3 pt only while the pen is 1 pt wide.
        pen.setDashPattern({3, 3});
        // A square cap would lengthen each dash by half a pen width at both ends, turning 3 on and
        // 3 off into 4 on and 2 off.
        pen.setCapStyle(Qt::FlatCap);
        p.save();
        p.setPen(pen);
        const qreal y = area.center().y();
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.restore();
    });
}

// Binds one set of fonts to the text styles of the report, so sizes and weights are chosen here
// and the content below just names the kind of line. It holds the fonts by reference and must not
// outlive them.
class Layout {
public:
    explicit Layout(const pdf::Fonts &f) : f(f) {}

    BoxPtr centred(const QString &text, qreal size, bool bold = false, const QColor &color = Qt::black) const {
        return pdf::text(f, text, f.face(bold, size), Qt::AlignHCenter, color);
    }
    BoxPtr heading(const QString &text) const { return pdf::column({pdf::text(f, text, f.bold(10)), pdf::gap(4)}); }
    BoxPtr row(const QString &label, const QString &value, bool boldValue = false) const {
        return pdf::row(f, {label, f.regular(9)}, {value, f.face(boldValue, 9)});
    }
    BoxPtr cashierSplit(const CashierSplit &split) const {
        QString line = QStringLiteral("Tiền mặt: ") + reportMoney(split.cash) + QStringLiteral(" | CK: ") +
                       reportMoney(split.transfer);
        // The wallet part is added only for an amount above zero, which keeps the small line short
        // for cashiers without one.
        if (split.wallet > 0) line += QStringLiteral(" | Ví: ") + reportMoney(split.wallet);
        return pdf::column(
            {pdf::gap(2), pdf::padded(pdf::text(f, line, f.regular(7), Qt::AlignLeft, kDarkGrey), 8), pdf::gap(4)});
    }

private:
    const pdf::Fonts &f;
};

QString dayText(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// Today leaves the switch and shares the final return, so the function has a title for a value
// outside the enum too.
QString RevenueReportPdf::title(ReportPeriod period) {
    switch (period) {
    case ReportPeriod::week:
        return QStringLiteral("BÁO CÁO DOANH THU TUẦN");
    case ReportPeriod::month:
        return QStringLiteral("BÁO CÁO DOANH THU THÁNG");
    case ReportPeriod::today:
        break;
    }
    return QStringLiteral("BÁO CÁO DOANH THU CA");
}

QString RevenueReportPdf::periodLine(const RevenueReportContent &content) {
    QString line = QStringLiteral("Kỳ báo cáo: ") + reportPeriodLabel(content.period);
    // Without a first day there are no dates to show, as when the report is printed before any
    // load has been answered.
    if (!content.firstDay.isValid()) return line;
    // A last day that is invalid or before the first falls back to the first, so the range never
    // runs backwards: 09/03 to 03/03 prints as the single date 09/03.
    const QDate last =
        content.lastDay.isValid() && content.lastDay > content.firstDay ? content.lastDay : content.firstDay;
    if (last == content.firstDay) return line + QStringLiteral(" (") + dayText(last) + QLatin1Char(')');
    return line + QStringLiteral(" (") + dayText(content.firstDay) + QStringLiteral(" – ") + dayText(last) +
           QLatin1Char(')');
}

QString RevenueReportPdf::jobName(ReportPeriod period) {
    return QStringLiteral("Bao_cao_doanh_thu_") + reportPeriodLabel(period);
}

namespace {

// The format is in millimetres while the margin is kept in points: 10 pt / 2.83 is about 3.5 mm on
// each side. The height of 0 goes with a page that takes its height from the content.
pdf::PageFormat reportFormat() {
    return {.widthMm = 80, .heightMm = 0, .topBottomMm = kMarginPt / kPointsPerMm, .sideMm = kMarginPt / kPointsPerMm};
}

// Builds the report from top to bottom, with a dashed rule closing a section before the next
// heading. It reads nothing but its arguments, so the same content gives the same lines on either
// device.
BoxPtr reportContent(const RevenueReportContent &content, const pdf::Fonts &f) {
    const RevenueFigures &s = content.figures;
    const Layout l(f);
    QList<BoxPtr> boxes;
    boxes << l.centred(RevenueReportPdf::title(content.period), 13, true)
          << l.centred(RevenueReportPdf::periodLine(content), 9)
          << l.centred(QStringLiteral("Giờ in: ") + content.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                       8)
          << dashedRule();

    boxes << l.heading(QStringLiteral("TÓM TẮT DOANH THU"))
          << l.row(QStringLiteral("Doanh thu:"), reportMoney(s.revenue), true)
          << l.row(QStringLiteral("Số đơn:"), QString::number(s.orderCount) + QStringLiteral(" đơn"))
          << l.row(QStringLiteral("TB/đơn:"), reportMoney(s.avgPerOrder))
          << l.row(QStringLiteral("Lượng khách:"), QString::number(s.uniqueCustomers)) << dashedRule();

    boxes << l.heading(QStringLiteral("PHƯƠNG THỨC THANH TOÁN"))
          << l.row(QStringLiteral("Tiền mặt:"), reportMoney(s.cash))
          << l.row(QStringLiteral("Chuyển khoản:"), reportMoney(s.transfer))
          << l.row(QStringLiteral("Thẻ ngân hàng:"), reportMoney(s.card))
          << l.row(QStringLiteral("Ví:"), reportMoney(s.wallet)) << dashedRule();

    boxes << l.heading(QStringLiteral("DOANH THU THEO THU NGÂN"));
    if (s.cashiers.isEmpty())
        boxes << pdf::text(f, QStringLiteral("Chưa có thông tin nhân viên"), f.regular(8), Qt::AlignLeft, kGrey);
    // Cashiers keep the order of the figures. The split line follows only where the stats had
    // details for that name.
    for (const CashierFigure &cashier : s.cashiers) {
        boxes << l.row(cashier.name + QLatin1Char(':'), reportMoney(cashier.revenue), true);
        if (cashier.split) boxes << l.cashierSplit(*cashier.split);
    }

    // Today's load carries no days; the check on the period also keeps the section out if a caller
    // fills them in.
    if (content.period != ReportPeriod::today && !s.days.isEmpty()) {
        boxes << dashedRule() << l.heading(QStringLiteral("CHI TIẾT DOANH THU HÀNG NGÀY"));
        for (const DayFigure &day : s.days) {
            // Days without revenue are left out to save paper, so the printed dates may have gaps.
            if (day.revenue <= 0) continue;
            boxes << l.row(day.date.toString(QStringLiteral("dd/MM")) + QStringLiteral(" (") +
                               QString::number(day.orderCount) + QStringLiteral(" đơn):"),
                           reportMoney(day.revenue));
        }
    }
    boxes << dashedRule() << l.centred(QStringLiteral("Powered by Velico POS"), 7, false, kGrey);
    return pdf::column(boxes);
}

} // namespace

QByteArray RevenueReportPdf::render(const RevenueReportContent &content, const QString &regularFamily,
                                    const QString &boldFamily) {
    // The fonts are made inside the callback because they need the device that writePage() paints
    // on, which exists only then.
    return pdf::writePage(QStringLiteral("Báo cáo doanh thu"), reportFormat(), [&](QPaintDevice *device) {
        return reportContent(content, pdf::Fonts{device, regularFamily, boldFamily});
    });
}

QImage RevenueReportPdf::renderImage(const RevenueReportContent &content, const QString &regularFamily,
                                     const QString &boldFamily, qreal dotsPerMm, int maxWidthDots) {
    return pdf::paintRoll(
        reportFormat(),
        [&](QPaintDevice *device) { return reportContent(content, pdf::Fonts{device, regularFamily, boldFamily}); },
        dotsPerMm, maxWidthDots);
}

// The content is taken by value: the coroutine may be suspended while a font loads, and a
// reference could dangle by the time it resumes.
QCoro::Task<QByteArray> RevenueReportPdf::build(RevenueReportContent content) {
    platform::PdfFontService &fonts = platform::PdfFontService::instance();
    const QString regular = co_await fonts.family(platform::PdfFont::RobotoRegular);
    const QString bold = co_await fonts.family(platform::PdfFont::RobotoBold);
    co_return render(content, regular, bold);
}

QCoro::Task<QImage> RevenueReportPdf::buildImage(RevenueReportContent content) {
    platform::PdfFontService &fonts = platform::PdfFontService::instance();
    const QString regular = co_await fonts.family(platform::PdfFont::RobotoRegular);
    const QString bold = co_await fonts.family(platform::PdfFont::RobotoBold);
    // The resolution and the widest raster come from the printing code's own constants, so the
    // picture matches what the network printers are sent elsewhere.
    co_return renderImage(content, regular, bold, bill_printer::StationPrinterDispatcher::kRasterDotsPerMm,
                          ThermalPrinterService::kRasterMaxDots);
}

// Exceptions end in the catch below and do not reach the caller, which matters because the tab's
// print button drops the returned task. The context is a QPointer since the widget may be
// destroyed during one of the waits.
QCoro::Task<> RevenueReportPdf::print(RevenueReportContent content, QPointer<QWidget> context) {
    try {
        // Built first because both branches need the bytes. The printer settings are read
        // afterwards, so they are those in force once the document is ready.
        const QByteArray bytes = co_await build(content);
        const bill_printer::StationPrintersState printers =
            platform::state::ProviderContainer::instance().read(bill_printer::printerSettingsProvider);
        // A name of blanks alone counts as no printer and leads to the print dialog, like a
        // disabled station.
        if (printers.cashier.enabled && !printers.cashier.name.trimmed().isEmpty()) {
            // A network printer takes the report as a picture, as it takes receipts.
            QImage raster;
            // For other printers the raster stays a null image and only the PDF bytes carry the
            // report.
            if (printers.cashier.isNetwork()) raster = co_await buildImage(content);
            const bill_printer::PrintOutcome outcome =
                co_await bill_printer::StationPrinterDispatcher::printReport(bytes, printers, raster);
            if (!outcome.ok()) {
                // With a single station its own error is enough; otherwise the outcome's combined
                // text is used. The throw lands in the catch below, so a failed print is reported
                // the same way as a failed build.
                const QString why =
                    outcome.stations.size() == 1 ? outcome.stations.first().error : outcome.failureText();
                throw platform::AppError(why);
            }
        } else {
            const QString job = jobName(content.period);
            co_await platform::Printing::layoutPdf(bytes, job);
        }
    } catch (...) {
        // The exception can be fetched only inside the handler, so its text is taken before
        // anything else is done.
        const QString error = platform::errorText(std::current_exception());
        qInfo().noquote() << QStringLiteral("[PrintReport] Error generating PDF: ") + error;
        // The log line is written even when the widget is gone; only the message on screen depends
        // on it.
        if (context) platform::ui::Snack::error(context, QStringLiteral("Lỗi in báo cáo: ") + error, 4000);
    }
}

} // namespace app::reports
