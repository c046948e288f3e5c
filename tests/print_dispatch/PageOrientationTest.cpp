// A short kitchen ticket and a cup label sent to a system printer: the job the device hands to the printing plugin
// is printed by the host's plugin on a page of the designed size, in portrait, whatever the page's height; a
// standard sheet laid on its side still prints as that sheet in landscape.
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"

#include "plugins/PdfPrint.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::runSync;

namespace {

constexpr qreal kPtPerMm = 72 / 25.4;

struct Printed {
    QSizeF designed;    // the job's page, points
    QPageLayout layout; // what the printer was asked for
    QSizeF onPaper;     // the page that came out, points
};

// Prints `pdf` through the host's plugin code into a PDF file, as it would onto a queue.
Printed printThroughHost(const QByteArray &pdf, const QString &file) {
    std::unique_ptr<QPdfDocument> source = hostplugins::loadPdf(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    hostplugins::printPdf(*source, printer);
    QPdfDocument out;
    EXPECT_EQ(out.load(file), QPdfDocument::Error::None);
    return {source->pagePointSize(0), printer.pageLayout(), out.pageCount() > 0 ? out.pagePointSize(0) : QSizeF()};
}

void expectDesigned(const Printed &p, const char *what) {
    SCOPED_TRACE(what);
    EXPECT_GT(p.designed.width(), p.designed.height()) << "the case wanted: wider than tall";
    EXPECT_EQ(p.layout.orientation(), QPageLayout::Portrait);
    const QSizeF asked = p.layout.pageSize().size(QPageSize::Point);
    EXPECT_NEAR(asked.width(), p.designed.width(), 1.0);
    EXPECT_NEAR(asked.height(), p.designed.height(), 1.0);
    EXPECT_NEAR(p.onPaper.width(), p.designed.width(), 1.5);
    EXPECT_NEAR(p.onPaper.height(), p.designed.height(), 1.5);
}

BillItem dish(const QString &name, const QString &station) {
    BillItem item;
    item.name = name;
    item.qty = 1;
    item.stationCode = station;
    return item;
}

} // namespace

TEST(PageOrientation, AShortTicketAndACupLabelPrintAsDesigned) {
    testsupport::AppEnvironment env;
    env.fake().printers = Json::array({{{"name", "Bep"}, {"isDefault", true}}, {{"name", "Tem"}}});
    BillData job;
    job.shopName = QStringLiteral("Quán Thử");
    job.code = QStringLiteral("Bep-1");
    job.time = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    job.tableLabel = QStringLiteral("Bàn 2");
    job.type = BillType::kitchen;
    job.items = {dish(QStringLiteral("Phở bò"), QStringLiteral("bep_nong")),
                 dish(QStringLiteral("Trà đào"), QStringLiteral("bep_bar"))};
    StationPrintersState state = StationPrintersState::initial();
    state.bepNong = PrinterConfig{QStringLiteral("Bep"), QStringLiteral("system"), true};
    state.barLabel = PrinterConfig{QStringLiteral("Tem"), QStringLiteral("system"), true};

    const PrintOutcome out =
        runSync(StationPrinterDispatcher::printBill(job, state, {.onlyKitchen = true, .allowDialog = false}));
    ASSERT_TRUE(out.ok()) << out.failureText().toStdString();
    ASSERT_EQ(env.fake().printJobs.size(), 2);
    const auto &ticket = env.fake().printJobs[0];
    const auto &label = env.fake().printJobs[1];
    EXPECT_EQ(ticket.name, "phieu_bep_nong_Bep-1");
    EXPECT_EQ(label.name, "tem_bar_Bep-1_0");

    QTemporaryDir dir;
    const Printed t = printThroughHost(ticket.pdf, dir.filePath("ticket.pdf"));
    expectDesigned(t, "one-dish ticket on the 80-mm template");
    EXPECT_NEAR(t.designed.width(), 70 * kPtPerMm, 1.0);
    const Printed l = printThroughHost(label.pdf, dir.filePath("label.pdf"));
    expectDesigned(l, "cup label");
    EXPECT_NEAR(l.designed.width(), 50 * kPtPerMm, 1.0);
    EXPECT_NEAR(l.designed.height(), 30 * kPtPerMm, 1.0);
}

TEST(PageOrientation, ASheetOnItsSidePrintsLandscape) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), "Báo cáo");
    }
    QTemporaryDir dir;
    const Printed p = printThroughHost(buffer.data(), dir.filePath("sheet.pdf"));
    EXPECT_EQ(p.layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(p.layout.pageSize().id(), QPageSize::A5);
    EXPECT_NEAR(p.onPaper.width(), p.designed.width(), 1.5);
    EXPECT_NEAR(p.onPaper.height(), p.designed.height(), 1.5);
}
