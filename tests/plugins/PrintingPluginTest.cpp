/*
 * Tests printing without a printer by sending output to PDF files and loading them again to
 * compare pages. A three-page sample document is generated in memory, then printed directly,
 * through a replaced print dialog, or shared through a stubbed save dialog. The dialog
 * replacements are coroutines that either point the printer at a file and accept, or decline. The
 * remaining checks cover the error codes of direct printing and the file name suggested when
 * sharing.
 */
#include "DialogStubs.h"
#include "PluginTestSupport.h"

#include "plugins/PdfPrint.h"
#include "plugins/PrintingPlugin.h"

#include "platform/facades/Printing.h"

#include <velico/JsonBytes.h>
#include <velico/Paths.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>

using hostplugins::PrintingPlugin;
using plugintest::call;
using plugintest::errorCode;
using testsupport::runSync;
using velico::channels::kPrinting;

namespace {

// Pages of different size: A4 portrait, an 80 mm × 200 mm roll slip, A5 landscape.
QByteArray samplePdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 200), "Phiếu lương");
    // A new layout applies from the next page on, so it is set before newPage.
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(80, 200), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    writer.newPage();
    // Units are dots at the writer's default 1200 dpi, so 300 dots are a quarter inch, about 6.35
    // mm.
    painter.fillRect(QRectF(0, 0, 300, 300), Qt::black);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    writer.newPage();
    // Ending the painter completes the document; the buffer read before this would hold an
    // unfinished PDF.
    painter.end();
    return buffer.data();
}

// Gives null when the file cannot be opened, for example because nothing was printed, so callers
// check the result before using it.
std::unique_ptr<QPdfDocument> loadFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return hostplugins::loadPdf(f.readAll());
}

// Plays a user who confirms the dialog. The file name is taken by value because a coroutine may
// outlive the caller's argument.
QCoro::Task<bool> acceptInto(QPrinter *printer, QString file) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    co_return true;
}

QCoro::Task<bool> decline(QPrinter *) { co_return false; }

class PrintingPluginTest : public plugintest::PluginTest {};

// Sizes are in points, so 1.5 allows for about half a millimetre of rounding on the way through
// the printer.
void expectSameSize(QSizeF a, QSizeF b) {
    EXPECT_NEAR(a.width(), b.width(), 1.5);
    EXPECT_NEAR(a.height(), b.height(), 1.5);
}

TEST_F(PrintingPluginTest, EveryPageIsPrintedWithItsOwnSize) {
    const QByteArray pdf = samplePdf();
    auto source = hostplugins::loadPdf(pdf);
    ASSERT_EQ(source->pageCount(), 3);
    // Makes sure the sample really contains a landscape page; otherwise the size comparison below
    // would not cover a change of orientation.
    EXPECT_GT(source->pagePointSize(2).width(), source->pagePointSize(2).height());

    const QString out = dir() + "/printed.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    hostplugins::printPdf(*source, printer);

    auto printed = loadFile(out);
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed->pageCount(), 3);
    for (int i = 0; i < 3; ++i) expectSameSize(printed->pagePointSize(i), source->pagePointSize(i));
    // The slip's black block made it onto the page.
    const QImage slip = printed->render(1, QSize(80, 200));
    // At 80×200 pixels for 80×200 mm one pixel is one millimetre, so (2, 2) lies well inside the
    // 6.35 mm block.
    EXPECT_LT(QColor(slip.pixel(2, 2)).lightness(), 60);
}

TEST_F(PrintingPluginTest, PrintDialogPrintsOnlyWhenConfirmed) {
    const QString out = dir() + "/dialog.pdf";
    plugintest::install<PrintingPlugin>(kPrinting, hostplugins::FileDialogs{},
                                        [out](QPrinter *p) { return acceptInto(p, out); });
    EXPECT_TRUE(runSync(platform::Printing::layoutPdf(samplePdf(), "Bao_cao_doanh_thu_Tuần này")));
    auto printed = loadFile(out);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->pageCount(), 3);

    // The accepting dialog has to be removed before the declining one is installed. A declined
    // dialog is a normal false result, not an error.
    engine::PluginRegistry::instance().clear();
    plugintest::install<PrintingPlugin>(kPrinting, hostplugins::FileDialogs{}, &decline);
    EXPECT_FALSE(runSync(platform::Printing::layoutPdf(samplePdf(), "phieu_bep_1")));
}

TEST_F(PrintingPluginTest, DirectPrintErrorsNameTheCause) {
    plugintest::install<PrintingPlugin>(kPrinting, hostplugins::FileDialogs{}, &decline);
    const Json pdf = velico::bytesToJson(samplePdf());
    QString message;
    // The document is valid here, so the missing printer is what fails. The message repeats the
    // requested name.
    EXPECT_EQ(errorCode(kPrinting, "directPrintPdf", {{"printer", "Máy in không có"}, {"bytes", pdf}}, &message),
              engine::ChannelError::kFailed);
    EXPECT_EQ(message, "Không tìm thấy máy in \"Máy in không có\"");

    // On a machine without a printer called X, kBadArguments rather than kFailed shows that the
    // bytes are checked before the printer is looked up. Empty bytes count as a bad document too.
    const struct {
        Json args;
        const char *code;
    } cases[] = {
        {{{"printer", "X"}, {"bytes", velico::bytesToJson("not a pdf")}}, engine::ChannelError::kBadArguments},
        {{{"printer", "X"}, {"bytes", velico::bytesToJson({})}}, engine::ChannelError::kBadArguments},
        {{{"printer", "X"}, {"bytes", "JVBERi0x"}}, engine::ChannelError::kBadArguments},  // text, not bytes
        {{{"bytes", pdf}}, engine::ChannelError::kBadArguments},
    };
    for (const auto &c : cases) {
        // Shortened because the last case carries a whole PDF as JSON.
        SCOPED_TRACE(c.args.dump().substr(0, 80));
        EXPECT_EQ(errorCode(kPrinting, "directPrintPdf", c.args), c.code);
    }
    // The list always answers (empty where no printer is set up).
    const Json printers = call(kPrinting, "listPrinters");
    ASSERT_TRUE(printers.is_array());
    // With no printers the loop does nothing and the test still passes.
    for (const auto &p : printers) EXPECT_TRUE(p.contains("name") && p["isDefault"].is_boolean());
}

TEST_F(PrintingPluginTest, SharedPdfIsSavedUnderASafeName) {
    auto log = std::make_shared<plugintest::DialogLog>();
    const QString target = dir() + "/chosen.pdf";
    plugintest::install<PrintingPlugin>(kPrinting, plugintest::stubDialogs(log, {}, target), &decline);
    const QByteArray pdf = samplePdf();
    // The file must hold exactly the bytes handed in, since sharing saves the document and does
    // not print it again.
    EXPECT_TRUE(runSync(platform::Printing::sharePdf(pdf, "../../Phieu_luong_An")));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), pdf);
    // The directory parts of the title are dropped and the missing .pdf is added, so
    // "../../Phieu_luong_An" is suggested inside the documents folder.
    EXPECT_EQ(log->starts.value(0), velico::paths::documentsDir() + "/Phieu_luong_An.pdf");

    engine::PluginRegistry::instance().clear();
    // The empty save answer stands for a cancelled dialog, which makes sharePdf return false.
    plugintest::install<PrintingPlugin>(kPrinting, plugintest::stubDialogs(log, {}, {}), &decline);
    EXPECT_FALSE(runSync(platform::Printing::sharePdf(pdf, "x.pdf")));
}

} // namespace
