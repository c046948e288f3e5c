// The kitchen-ticket preview page: a job with bar lines rendered with the hot kitchen's stored template, its
// print and share names, the page while generating or after a failure, and a result arriving after it closed.
#include "DesignerScreens.h"

#include "modules/bill_printer/screens/BillPreviewScreen.h"

#include "platform/async/Completer.h"
#include "support/FakeAppSettings.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QPdfDocument>

using namespace app::bill_printer;
using testsupport::waitUntil;

namespace {

const QString kPreviewStore = QStringLiteral("store-p");

// Opens the page as the application does, through showBillPreview(), and lets a case replace the
// function that makes the PDF.
class PreviewScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.container().notifier(app::sessionProvider).setSession(testsupport::sessionIn(kPreviewStore));
        env.fake().prefs["auth_store_id"] = kPreviewStore.toStdString();
        // renderer() gives a reference to one function shared by the whole process. The original
        // is kept here and put back in TearDown; otherwise a stub would stay in place for the
        // tests that follow.
        saved = BillPreviewScreen::renderer();
    }
    void TearDown() override { BillPreviewScreen::renderer() = saved; }

    // Both lines belong to the bar, under two spellings of the station, "bep_bar" and "bar", while
    // the job as a whole is of the kitchen type.
    static BillData barJob() {
        BillData job;
        job.shopName = QStringLiteral("VELICO POS");
        job.code = QStringLiteral("Bep-3");
        job.time = QDateTime(QDate(2026, 5, 14), QTime(13, 45));
        job.tableLabel = QStringLiteral("Bàn 7");
        job.items = {
            BillItem{QStringLiteral("Trà Đào"), 2, 0, std::nullopt, QStringLiteral("bep_bar")},
            BillItem{QStringLiteral("Cà Phê Muối"), 1, 0, QStringLiteral("Ghi chú: ít đá"), QStringLiteral("bar")}};
        job.type = BillType::kitchen;
        return job;
    }
    void openPreview() {
        // An empty widget serves as the page underneath, so the preview has something to return to
        // when screen.back() closes it.
        screen.open(new QWidget, {800, 900});
        showBillPreview(screen.window->nav, barJob());
        page = screen.wait<BillPreviewScreen>(QStringLiteral("billPreviewScreen"));
    }

    testsupport::FakeAppSettings back;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(back.server.url()), .theme = true, .instantMotion = true}};
    designertest::Screen screen;
    // A QPointer becomes null when the page is deleted, which is how the second case knows that
    // the page is really gone and not just hidden.
    QPointer<BillPreviewScreen> page;
    BillPreviewScreen::Renderer saved;
};

} // namespace

TEST_F(PreviewScreenTest, BarLinesPrintWithTheHotKitchenTemplate) {
    // Two different headers are stored so that the text of the PDF tells which template was used.
    // With a bar row missing, the check against "BAR MẪU" would prove nothing.
    back.rows.insert(kPreviewStore + "|vl_kitchen_ticket_template_bepNong", R"({"header":"BẾP NÓNG MẪU"})");
    back.rows.insert(kPreviewStore + "|vl_kitchen_ticket_template_bepBar", R"({"header":"BAR MẪU"})");
    openPreview();
    ASSERT_TRUE(waitUntil([&] { return page->isReady(); })) << page->error().toStdString();
    ASSERT_TRUE(screen.wait(QStringLiteral("previewShare")));
    testsupport::settle(300); // the view draws its page in the background; only the picture waits for it
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_kitchen_preview_screen"));

    // QBuffer works on this array without copying it, and the document reads from the buffer. Both
    // are declared before `doc` so that they outlive it.
    QByteArray bytes = page->pdf();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    ASSERT_EQ(doc.pageCount(), 1);
    const QString text = doc.getAllText(0).text();
    EXPECT_TRUE(text.contains("BẾP NÓNG MẪU")) << text.toStdString();
    EXPECT_FALSE(text.contains("BAR MẪU"));
    EXPECT_TRUE(text.contains("Trà Đào"));
    const QSizeF size = doc.pagePointSize(0);
    // The page size is in points, 72 to the inch, so three times as many pixels gives a picture of
    // 216 dpi.
    const QImage picture = doc.render(0, (size * 3).toSize());
    EXPECT_FALSE(picture.isNull());
    testsupport::saveImage(picture, QStringLiteral("designer_kitchen_ticket_pdf"));

    screen.click(QStringLiteral("previewShare"));
    screen.click(QStringLiteral("previewPrintJob"));
    ASSERT_TRUE(waitUntil([&] { return env.fake().printJobs.size() == 2; }));
    EXPECT_EQ(env.fake().printJobs[0].kind, "share");
    // The job's code follows "phieu_bep_". Sharing hands over a file and needs the ".pdf" ending,
    // while the print dialog gets the bare job name.
    EXPECT_EQ(env.fake().printJobs[0].name, "phieu_bep_Bep-3.pdf");
    EXPECT_EQ(env.fake().printJobs[1].kind, "dialog");
    EXPECT_EQ(env.fake().printJobs[1].name, "phieu_bep_Bep-3");
    // The bytes printed are those on show, so nothing is rendered a second time with a template
    // that might have changed since.
    EXPECT_EQ(env.fake().printJobs[1].pdf, page->pdf());
}

TEST_F(PreviewScreenTest, WhileGeneratingAndAfterAFailureThereIsNothingToShare) {
    platform::Completer<QByteArray> result;
    // The future stays open until `result` is completed, which holds the page in its generating
    // state for as long as the test needs.
    BillPreviewScreen::renderer() = [result](BillData) { return result.future(); };
    openPreview();
    EXPECT_EQ(screen.find<QLabel>(QStringLiteral("previewStatus"))->text(), "Đang tạo hoá đơn...");
    EXPECT_FALSE(screen.find(QStringLiteral("previewShare")));
    screen.back(); // closed before the PDF is ready
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    // The page no longer exists when its PDF arrives. The short settling time lets a waiting
    // continuation run, so one that still used the page would show up here.
    result.complete(QByteArray("%PDF-late"));
    testsupport::settle(50);
    EXPECT_TRUE(env.fake().printJobs.isEmpty());

    BillPreviewScreen::renderer() = [](BillData) -> QCoro::Task<QByteArray> {
        throw platform::AppError(QStringLiteral("thiếu phông chữ"));
        // Not reached, yet needed: a co_ keyword makes the lambda a coroutine, so the exception
        // travels through the task to whoever awaits it. Without it the throw would leave the call
        // itself.
        co_return QByteArray();
    };
    openPreview();
    EXPECT_TRUE(waitUntil([&] {
        // Looked up on each pass and tested for null, as the label may not be there yet.
        auto *status = screen.find<QLabel>(QStringLiteral("previewStatus"));
        return status && status->text() == "Lỗi tạo hoá đơn:\nthiếu phông chữ";
    }));
    EXPECT_FALSE(screen.find(QStringLiteral("previewShare")));
}
