/*
 * Checks the revenue report as a finished PDF and the way it takes to a printer. Layout tests
 * build the report from fixed figures, read it back with QPdfDocument and compare text with all
 * whitespace removed. Routing tests change the cashier station in the printer settings and then
 * look at the recorded print jobs, or at the bytes a loopback printer received. Failure tests
 * expect a log line and a message in the window, and no print job. Font service and thermal port
 * are shared by the process, so the tests that change them set them again at the end.
 */
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "modules/reports/revenue/RevenueReportPdf.h"
#include "platform/services/PdfFontService.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/LogCapture.h"
#include "support/LoopbackPrinter.h"
#include "support/Screenshot.h"
#include "support/Async.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app::reports;
using app::ReportPeriod;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// What a test can see of a built PDF. `size` is in points and, like the text, comes from the first
// page; with no pages everything but the count stays empty.
struct ReadReport {
    int pages = 0;
    QSizeF size;
    QString text;    // as extracted
    QString compact; // whitespace removed
};

// Reads the report back and renders its page to report_revenue_pdf_<name>.png.
ReadReport readReport(const QString &name, QByteArray bytes) {
    ReadReport out;
    // The buffer reads from `bytes` without copying it, and the document reads from the buffer.
    // The declaration order keeps each one alive until its reader is gone.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // Callers see an unreadable file as a page count of 0.
    EXPECT_EQ(doc.status(), QPdfDocument::Status::Ready) << name.toStdString();
    out.pages = doc.pageCount();
    if (out.pages == 0) return out;
    out.size = doc.pagePointSize(0);
    out.text = doc.getAllText(0).text();
    out.compact = QString(out.text).remove(QRegularExpression(QStringLiteral("\\s")));
    // Two pixels per point: a page about 227 points wide becomes an image about 454 pixels wide.
    const QSize px = (out.size * 2).toSize();
    QImage page(px, QImage::Format_RGB32);
    // A new QImage has undefined pixels and the rendered page may be transparent, so the white
    // ground has to be painted first.
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, doc.render(0, px));
    painter.end();
    testsupport::saveImage(page, QStringLiteral("report_revenue_pdf_") + name);
    return out;
}

// Extracted PDF text need not keep the spaces and line breaks of the layout. Expected strings go
// through this as well, so both sides are compared without whitespace.
QString squeezed(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

// The totals agree with each other: 2000000 + 1250000 + 200000 = 3450000, and 3450000 / 42 =
// 82142.857. The two cashiers add up to the same revenue, and the first one's split adds up to her
// 2450000.
RevenueFigures weekFigures() {
    RevenueFigures f;
    f.revenue = 3450000;
    f.orderCount = 42;
    f.avgPerOrder = 82142.857;
    f.uniqueCustomers = 17;
    f.cash = 2000000;
    f.transfer = 1250000;
    f.card = 200000;
    f.cashiers = {{QStringLiteral("Lan"), 2450000, CashierSplit{1500000, 800000, 150000}},
                  {QStringLiteral("Minh"), 1000000, std::nullopt}};
    const QDate monday(2025, 3, 3);
    for (int i = 0; i < 7; ++i) {
        // Index 2 is Wednesday 5 March, the day without sales. The other six days give 6 × 575000
        // = 3450000, the week's revenue.
        DayFigure d{monday.addDays(i), i == 2 ? 0 : 6, i == 2 ? 0.0 : 575000.0, 0, 0, 0};
        f.days << d;
    }
    return f;
}

RevenueReportContent content(ReportPeriod period, RevenueFigures figures, QDate first, QDate last) {
    // The print time is fixed at 18:05 on 12 March 2025, so two builds of the same figures can be
    // compared byte for byte.
    return {period, first, last, QDateTime(QDate(2025, 3, 12), QTime(18, 5)), std::move(figures)};
}

class RevenueReportPdfTest : public ::testing::Test {
protected:
    QByteArray build(const RevenueReportContent &c) { return runSync(RevenueReportPdf::build(c)); }

    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
};

} // namespace

TEST_F(RevenueReportPdfTest, EachPeriodPrintsItsTitleDatesAndSections) {
    struct Case {
        ReportPeriod period;
        QDate first, last;
        QString title, periodLine;
        bool daily;
    };
    const QList<Case> cases{
        {ReportPeriod::today, QDate(2025, 3, 12), QDate(2025, 3, 12), "BÁO CÁO DOANH THU CA",
         "Kỳ báo cáo: Hôm nay (12/03/2025)", false},
        // A past week is still labelled "Tuần này"; its dates say which one.
        {ReportPeriod::week, QDate(2025, 3, 3), QDate(2025, 3, 9), "BÁO CÁO DOANH THU TUẦN",
         "Kỳ báo cáo: Tuần này (03/03/2025 – 09/03/2025)", true},
        {ReportPeriod::month, QDate(2025, 3, 1), QDate(2025, 3, 12), "BÁO CÁO DOANH THU THÁNG",
         "Kỳ báo cáo: Tháng này (01/03/2025 – 12/03/2025)", true},
    };
    for (const Case &c : cases) {
        const RevenueReportContent rc = content(c.period, weekFigures(), c.first, c.last);
        EXPECT_EQ(RevenueReportPdf::periodLine(rc), c.periodLine);
        const ReadReport pdf = readReport(QString::number(int(c.period)), build(rc));
        ASSERT_EQ(pdf.pages, 1);
        // 80 mm is 80 / 25.4 × 72 = 226.77 points.
        EXPECT_NEAR(pdf.size.width(), 226.77, 0.5); // 80 mm (page sizes are whole points)
        EXPECT_TRUE(pdf.compact.contains(squeezed(c.title))) << pdf.text.toStdString();
        EXPECT_TRUE(pdf.compact.contains(squeezed(c.periodLine))) << pdf.text.toStdString();
        EXPECT_TRUE(pdf.compact.contains(squeezed("Giờ in: 12/03/2025 18:05")));
        // The average of 82142.857 is printed rounded as 82.143. The wallet line is expected at
        // zero even though the figures never set a wallet amount.
        for (const char *line :
             {"Doanh thu:3.450.000 đ", "Số đơn:42 đơn", "TB/đơn:82.143 đ", "Lượng khách:17", "Tiền mặt:2.000.000 đ",
              "Chuyển khoản:1.250.000 đ", "Thẻ ngân hàng:200.000 đ", "Ví:0 đ", "Powered by Velico POS"})
            EXPECT_TRUE(pdf.compact.contains(squeezed(QString::fromUtf8(line)))) << line;
        // Daily rows only for a week or month, and only days with revenue (05/03 had none).
        EXPECT_EQ(pdf.compact.contains(squeezed("CHI TIẾT DOANH THU HÀNG NGÀY")), c.daily);
        // Comparing with `c.daily` checks both ways: the row must be there for week and month, and
        // must be missing for today.
        EXPECT_EQ(pdf.compact.contains(squeezed("03/03 (6 đơn):575.000 đ")), c.daily);
        // The opening bracket ties the search to a daily row, so a date printed elsewhere cannot
        // match.
        EXPECT_FALSE(pdf.compact.contains(squeezed("05/03 (")));
    }
}

TEST_F(RevenueReportPdfTest, CashierLinesAndTheirSplit) {
    const ReadReport pdf =
        readReport(QStringLiteral("cashiers"),
                   build(content(ReportPeriod::week, weekFigures(), QDate(2025, 3, 3), QDate(2025, 3, 9))));
    EXPECT_TRUE(pdf.compact.contains(squeezed("Lan:2.450.000 đ")));
    EXPECT_TRUE(pdf.compact.contains(squeezed("Tiền mặt: 1.500.000 đ | CK: 800.000 đ")));
    // This is a substring search, so it relies on no other amount in the figures ending in
    // 150.000.
    EXPECT_FALSE(pdf.compact.contains(squeezed("150.000 đ"))); // the card share is not printed
    // Minh has no split: only the name row.
    EXPECT_TRUE(pdf.compact.contains(squeezed("Minh:1.000.000 đ")));
    // One match in the whole report: the first cashier's split line, with nothing added for the
    // one whose split is unset.
    EXPECT_EQ(pdf.compact.count(squeezed("| CK:")), 1);
    EXPECT_FALSE(pdf.compact.contains(squeezed("| Ví:"))); // a wallet share only when there is one

    RevenueFigures none;
    none.days = {DayFigure{QDate(2025, 3, 1), 0, 0, 0, 0, 0}};
    const ReadReport empty =
        readReport(QStringLiteral("empty_month"),
                   build(content(ReportPeriod::month, none, QDate(2025, 3, 1), QDate(2025, 3, 31))));
    EXPECT_TRUE(empty.compact.contains(squeezed("Chưa có thông tin nhân viên")));
    // A month without revenue keeps the daily heading, without rows.
    EXPECT_TRUE(empty.compact.contains(squeezed("CHI TIẾT DOANH THU HÀNG NGÀY")));
    EXPECT_FALSE(empty.compact.contains(squeezed("01/03 (")));
    // Shorter content, shorter page.
    const ReadReport week =
        readReport(QStringLiteral("week_again"),
                   build(content(ReportPeriod::week, weekFigures(), QDate(2025, 3, 3), QDate(2025, 3, 9))));
    // The page height follows the content: one missing cashier line and no daily rows against two
    // cashiers and six rows.
    EXPECT_LT(empty.size.height(), week.size.height());
}

TEST_F(RevenueReportPdfTest, StationOrDialogRoute) {
    QWidget window;
    window.resize(400, 600);
    window.show();
    const RevenueReportContent rc = content(ReportPeriod::week, weekFigures(), QDate(2025, 3, 3), QDate(2025, 3, 9));
    auto &printers = env.container().notifier(app::bill_printer::printerSettingsProvider);

    // Defaults: the cashier enabled without a printer name → the dialog, named after the period.
    runSync(RevenueReportPdf::print(rc, &window));
    // Jobs pile up over the three prints, so the expected size grows by one each time and the last
    // index is the newest job. The ASSERT also guards the indexing below.
    ASSERT_EQ(env.fake().printJobs.size(), 1);
    EXPECT_EQ(env.fake().printJobs[0].kind, "dialog");
    EXPECT_EQ(env.fake().printJobs[0].name, QString::fromUtf8("Bao_cao_doanh_thu_Tuần này"));
    EXPECT_TRUE(env.fake().printJobs[0].pdf.startsWith("%PDF"));

    // A named cashier printer → the station's channel, as the report job.
    env.fake().printers = Json::array({Json{{"name", "Quay"}, {"isDefault", true}}});
    // A copy of the state is edited and set back as a whole. The same copy is used again further
    // down, so the disabled station still carries its printer name.
    app::bill_printer::StationPrintersState s = printers.state();
    s.cashier = {QStringLiteral("Quay"), QStringLiteral("system"), true};
    printers.setState(s);
    runSync(RevenueReportPdf::print(rc, &window));
    ASSERT_EQ(env.fake().printJobs.size(), 2);
    EXPECT_EQ(env.fake().printJobs[1].kind, "direct");
    EXPECT_EQ(env.fake().printJobs[1].printer, "Quay");
    EXPECT_EQ(env.fake().printJobs[1].name, "bao_cao_doanh_thu");

    // Disabled station with a name → the dialog again.
    s.cashier.enabled = false;
    printers.setState(s);
    runSync(RevenueReportPdf::print(content(ReportPeriod::today, {}, QDate(2025, 3, 12), {}), &window));
    ASSERT_EQ(env.fake().printJobs.size(), 3);
    // The name tells the route: the dialog job carries the period, while the direct job above was
    // plain "bao_cao_doanh_thu". Empty figures and an unset last day do not stop the print.
    EXPECT_EQ(env.fake().printJobs[2].name, QString::fromUtf8("Bao_cao_doanh_thu_Hôm nay"));
}

TEST_F(RevenueReportPdfTest, FailureIsLoggedAndShown) {
    QWidget window;
    window.resize(400, 600);
    window.show();
    QTemporaryDir emptyCache;
    platform::PdfFontService &fonts = platform::PdfFontService::instance();
    // With no base URL, no system directories and an empty cache, the service has nowhere to find
    // a font, which makes building the PDF fail. The service is a singleton, so it is reset again
    // after the print.
    fonts.reset();
    fonts.setBaseUrl(QString());
    fonts.setSystemDirs({});
    fonts.setCacheDir(emptyCache.path());
    testsupport::LogCapture log;
    runSync(RevenueReportPdf::print(content(ReportPeriod::today, {}, QDate(2025, 3, 12), {}), &window));
    fonts.reset();
    EXPECT_EQ(log.count(QStringLiteral("[PrintReport] Error generating PDF: ")), 1);
    EXPECT_TRUE(platform::ui::Snack::currentText(&window).startsWith(QString::fromUtf8("Lỗi in báo cáo: ")));
    // The failure comes before anything is handed to a printer or a dialog.
    EXPECT_TRUE(env.fake().printJobs.isEmpty());
}

TEST_F(RevenueReportPdfTest, ANetworkCashierGetsThePrintedReportOrTheErrorShows) {
    QWidget window;
    window.resize(400, 600);
    window.show();
    const RevenueReportContent rc = content(ReportPeriod::week, weekFigures(), QDate(2025, 3, 3), QDate(2025, 3, 9));
    auto &printers = env.container().notifier(app::bill_printer::printerSettingsProvider);
    testsupport::LoopbackPrinter printer(QStringLiteral("127.62.0.5"));
    // For a network station the name holds the address, while the port comes from the shared
    // thermal printer object. It must match the port the loopback printer listens on.
    app::bill_printer::StationPrinterDispatcher::thermal().port = printer.port();
    app::bill_printer::StationPrintersState s = printers.state();
    s.cashier = {QStringLiteral("127.62.0.5"), QStringLiteral("network"), true};
    printers.setState(s);

    // The report as an ESC/POS picture, 80 mm narrowed to the printer's 576 dots; no dialog.
    runSync(RevenueReportPdf::print(rc, &window));
    ASSERT_TRUE(printer.closed(1));
    const QByteArray bytes = printer.received.value(0);
    // ESC @ resets the printer and GS v 0 starts a raster image. The length is given because the
    // last byte is zero, which would otherwise end the string early; the cut command checked below
    // needs it for the same reason.
    ASSERT_TRUE(bytes.startsWith(QByteArray("\x1B\x40\x1D\x76\x30\x00", 6)));
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x1D\x56\x42\x00", 4)));
    // The width follows in bytes, low byte first: 576 dots / 8 = 72, sent as 72 and 0.
    EXPECT_EQ(uchar(bytes[6]) | uchar(bytes[7]) << 8, 576 / 8);
    const QImage drawn = runSync(RevenueReportPdf::buildImage(rc));
    EXPECT_EQ(drawn.width(), 576);
    const QList<QByteArray> pieces = app::ThermalPrinterService::rasterPieces(drawn);
    // The pieces joined equal the complete stream, so the reset at the start and the cut at the
    // end are part of what `rasterPieces` returns.
    EXPECT_EQ(pieces.join(), bytes); // the report's own picture, every line of it
    EXPECT_TRUE(env.fake().printJobs.isEmpty());
    EXPECT_TRUE(platform::ui::Snack::currentText(&window).isEmpty());

    // Nobody listens there: the error shows, still without a dialog.
    s.cashier.name = QStringLiteral("127.62.0.6");
    printers.setState(s);
    testsupport::LogCapture log;
    runSync(RevenueReportPdf::print(rc, &window));
    const QString shown = platform::ui::Snack::currentText(&window);
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Lỗi in báo cáo: Không kết nối được: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("127.62.0.6"))) << shown.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("[PrintReport] Error generating PDF: ")), 1);
    EXPECT_TRUE(env.fake().printJobs.isEmpty());
    // The thermal object outlives this test, so the loopback port must not stay in it.
    app::bill_printer::StationPrinterDispatcher::thermal().port = 9100;
}
