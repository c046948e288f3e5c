// The on-screen receipt: the sample figures, where the branding line goes, the paper share, the VietQR picture
// (asked from the image service with the sample amount and order, or a placeholder), and which logos it shows.
#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/bill_printer/preview/BillPreviewWidget.h"
#include "modules/bill_printer/preview/ReceiptPreview.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/Screenshot.h"
#include "shared/widgets/NetworkImage.h"

#include <QBuffer>
#include <QImage>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::waitUntil;
using T = BillBlockType;

namespace {

// Members are destroyed in reverse order, so the preview goes before the recorder it asks for
// pictures. SetUp() points the image address at that recorder, and show() builds each widget after
// that.
class ReceiptPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture cache outlives a single test. Without clearing it, an address loaded by an
        // earlier test would bring no request, and the request counts below would be wrong.
        app::NetworkImage::clearCache();
        qputenv("VELICO_VIETQR_URL", qrService.url().toString().toUtf8());
        // The handler reads qrFails when a request arrives, so a test can switch to failing
        // replies after SetUp(). Otherwise it answers with a really encoded PNG, because the
        // preview must decode it before the placeholder can go.
        qrService.onRequest = [this](const testsupport::Recorded &) -> testsupport::Reply {
            if (qrFails) return {500, "{}"};
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(Qt::black);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return {200, png, "image/png"};
        };
    }
    void TearDown() override { qunsetenv("VELICO_VIETQR_URL"); }

    // The preview of `t` in a window `width` wide.
    BillPreviewWidget *show(const BillBlockTemplate &t, int width = 400) {
        // The previous widget is deleted here, so a pointer returned by an earlier show() must not
        // be used after the next call.
        preview = std::make_unique<BillPreviewWidget>(t);
        preview->resize(width, 700);
        preview->show();
        // The paper gets its width only once the window is laid out, so callers may measure it on
        // return. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return preview->paperWidth() > 0 && preview->isVisible(); }));
        return preview.get();
    }
    static BillBlockTemplate of(QList<BillBlock> blocks, const char *paper = "80mm") {
        BillBlockTemplate t;
        t.blocks = std::move(blocks);
        t.paperSize = QString::fromLatin1(paper);
        return t;
    }
    // Starts from the block's own defaults and overrides just the given keys. An empty object
    // therefore leaves a plain default block, whose bank is the "MB Bank" the tests look for.
    static BillBlock qr(Json settings) {
        BillBlock b = BillBlock::create(T::qrCode);
        for (auto it = settings.begin(); it != settings.end(); ++it) b.config[it.key()] = it.value();
        return b;
    }

    testsupport::AppEnvironment env;
    testsupport::HttpRecorder qrService;
    bool qrFails = false;
    std::unique_ptr<BillPreviewWidget> preview;
};

} // namespace

TEST_F(ReceiptPreviewTest, TheDefaultTemplateShowsTheSampleOrder) {
    BillPreviewWidget *p = show(BillBlockTemplate::defaultTemplate());
    testsupport::saveScreenshot(p, QStringLiteral("designer_preview_default"));
    const QStringList &texts = p->texts();
    // contains() compares whole entries, so a label and its amount must be separate texts. The
    // figures belong together: 225.000 less 15.000 gives 210.000, the same amount the QR test
    // expects in its query.
    for (const char *expected : {"Tên Quán",
                                 "123 Đường ABC, Quận 1",
                                 "ĐT: 0909 123 456",
                                 "HÓA ĐƠN",
                                 "#VL-20260513-018",
                                 "Thu ngân:",
                                 "Mai Lan",
                                 "Bàn A 06",
                                 "An Bình",
                                 "Phở Bò Đặc Biệt",
                                 "×2",
                                 "170.000đ",
                                 "T.Tiền",
                                 "Tạm tính:",
                                 "225.000đ",
                                 "Giảm giá:",
                                 "-15.000đ",
                                 "TỔNG CỘNG:",
                                 "210.000đ",
                                 "Tiền mặt",
                                 "⭐ Cộng 21 điểm thưởng",
                                 "Tổng điểm: 156 điểm",
                                 "Cảm ơn quý khách!",
                                 "Hẹn gặp lại 🙏"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(texts.last(), "Powered by Velico POS");
    // Together with the check above, this pins the branding line to one appearance, at the very
    // end.
    EXPECT_EQ(texts.count("Powered by Velico POS"), 1);

    BillBlock empty = BillBlock::create(T::customText);
    empty.config["text"] = "";
    BillBlock footer = BillBlock::create(T::footer);
    footer.config["text"] = "";
    footer.config["subText"] = "";
    p = show(of({empty, footer}));
    // The whole list is compared, so an extra line would fail as well. It also shows the branding
    // line being added to a template that has no branding block.
    EXPECT_EQ(p->texts(), (QStringList{"(Văn bản trống)", "Cảm ơn quý khách!", "Powered by Velico POS"}));
}

// An enabled branding block puts the line at its own place, once per block, and then nothing is
// added at the end. With no enabled one, the line is appended last, even when every block is
// disabled and the receipt is otherwise bare.
TEST_F(ReceiptPreviewTest, TheBrandingLineStandsWhereAnEnabledBlockPutsIt) {
    const auto branding = [](bool enabled) {
        BillBlock b = BillBlock::create(T::appBranding);
        b.enabled = enabled;
        return b;
    };
    const auto footer = [] { return BillBlock::create(T::footer); };
    struct Case {
        const char *name;
        QList<BillBlock> blocks;
        QStringList texts;
    };
    const QString brand = QStringLiteral("Powered by Velico POS");
    // In "middle" the spacer adds no text, so the second footer follows the brand directly. In
    // "two" both blocks print, giving the brand first and last with no third copy.
    const Case cases[] = {
        {"middle",
         {footer(), branding(true), BillBlock::create(T::spacer), footer()},
         {"Cảm ơn quý khách!", "Hẹn gặp lại 🙏", brand, "Cảm ơn quý khách!", "Hẹn gặp lại 🙏"}},
        {"disabled", {branding(false), footer()}, {"Cảm ơn quý khách!", "Hẹn gặp lại 🙏", brand}},
        {"two", {branding(true), footer(), branding(true)}, {brand, "Cảm ơn quý khách!", "Hẹn gặp lại 🙏", brand}},
        {"all disabled",
         {[&] {
             BillBlock b = footer();
             b.enabled = false;
             return b;
         }()},
         {brand}},
    };
    for (const Case &c : cases) EXPECT_EQ(show(of(c.blocks))->texts(), c.texts) << c.name;
}

TEST_F(ReceiptPreviewTest, PaperTakesItsShareOfTheWidth) {
    // The paper code is matched with its case: "a4" fills the width while "A4" takes 0.8, the same
    // share an unknown code such as "x" gets.
    const std::pair<const char *, double> cases[] = {
        {"58mm", 0.6}, {"80mm", 0.8}, {"A4", 0.8}, {"a4", 1.0}, {"x", 0.8}};
    for (const auto &[paper, share] : cases) {
        BillPreviewWidget *p = show(of({BillBlock::create(T::footer)}, paper), 500);
        // The share is taken of the viewport, not of the 500 asked for, since the frame may use
        // some of it. The result is cut, not rounded: a viewport of 498 at 0.6 is 298.8 and gives
        // 298.
        EXPECT_EQ(p->paperWidth(), int(p->viewport()->width() * share)) << paper;
    }
}

TEST_F(ReceiptPreviewTest, AStaticQrAsksTheImageServiceForTheSampleBill) {
    BillPreviewWidget *p = show(of({qr({{"accountNo", "0123456789"}, {"accountName", "NGUYEN VAN A"}})}));
    // The picture arrives asynchronously. Zero placeholders means it has replaced the drawn one,
    // so its request has been recorded by then.
    ASSERT_TRUE(waitUntil([&] { return p->qrPlaceholders() == 0; }));
    ASSERT_EQ(qrService.requests.size(), 1);
    const testsupport::Recorded &r = qrService.requests.first();
    // The path joins the bank number, the account and the picture style. The test sets only the
    // account, so the bank comes from the block's defaults.
    EXPECT_EQ(r.path, "/image/970422-0123456789-qr_only.png");
    const QUrlQuery q(r.query);
    EXPECT_EQ(q.queryItemValue("amount"), "210000");
    EXPECT_EQ(q.queryItemValue("addInfo"), "VL-20260513-018");
    // The name contains spaces, which travel percent-encoded. Full decoding allows a comparison
    // with the plain text.
    EXPECT_EQ(q.queryItemValue("accountName", QUrl::FullyDecoded), "NGUYEN VAN A");
    EXPECT_TRUE(p->texts().contains("MB Bank"));
    testsupport::saveScreenshot(p, QStringLiteral("designer_preview_qr"));

    // The same address again comes from the run's cache.
    show(of({qr({{"accountNo", "0123456789"}, {"accountName", "NGUYEN VAN A"}})}));
    EXPECT_EQ(qrService.requests.size(), 1);

    // Another qrType and no account name make a different address, so the cached picture does not
    // serve and a second request goes out.
    p = show(of({qr({{"accountNo", "0123456789"}, {"qrType", "static_amount"}})}));
    ASSERT_TRUE(waitUntil([&] { return qrService.requests.size() == 2; }));
    EXPECT_EQ(qrService.requests.last().query, "");
}

TEST_F(ReceiptPreviewTest, QrPlaceholders) {
    // A placeholder the paper will not print says so (the paper leaves a QR block without a usable account or
    // picture out).
    const QString noAccount = QStringLiteral("Chưa có số tài khoản hợp lệ — mã QR sẽ không được in");
    const QString noPicture = QStringLiteral("Chưa có ảnh QR — mã QR sẽ không được in");
    // bankLine tells whether "MB Bank" is expected. A warning left unset means neither of the two
    // warnings may appear.
    struct Case {
        const char *name;
        Json settings;
        bool bankLine;
        QString warning;
    };
    // "sepay" is the one case without a warning, though it shows a placeholder too. Spaces inside
    // an account number make it unusable; they are not stripped.
    const Case cases[] = {
        {"sepay", {{"mode", "sepay"}, {"accountNo", "0123456789"}}, false, {}},
        {"no account", Json::object(), true, noAccount},
        {"account with spaces", {{"accountNo", "0123 456 789"}}, true, noAccount},
        {"unknown bank", {{"bankBin", "123456"}}, false, noAccount},
        {"custom picture missing", {{"qrSource", "custom_image"}}, true, noPicture},
    };
    for (const Case &c : cases) {
        BillPreviewWidget *p = show(of({qr(c.settings)}));
        EXPECT_EQ(p->qrPlaceholders(), 1) << c.name;
        EXPECT_EQ(p->texts().contains("MB Bank"), c.bankLine) << c.name;
        EXPECT_TRUE(p->texts().contains("Quét để thanh toán")) << c.name;
        // Checks first that a warning appears exactly when one is expected, which catches a stray
        // one on "sepay". The exact wording is compared afterwards.
        EXPECT_EQ(p->texts().contains(noAccount) || p->texts().contains(noPicture), !c.warning.isEmpty()) << c.name;
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(p->texts().contains(c.warning)) << c.name;
        }
    }
    testsupport::saveScreenshot(preview.get(), QStringLiteral("designer_preview_qr_no_picture"));
    // None of the five cases may reach the image service; their placeholders are decided from the
    // settings alone.
    EXPECT_TRUE(qrService.requests.isEmpty());
    qrFails = true;
    BillPreviewWidget *p = show(of({qr({{"accountNo", "99887766"}})}));
    ASSERT_TRUE(waitUntil([&] { return qrService.requests.size() == 1; }));
    // The request is recorded before the widget has handled the reply. The placeholder count is 1
    // both before and after a failure, so there is no change to wait for, only time to give.
    testsupport::settle(100);
    EXPECT_EQ(p->qrPlaceholders(), 1);
    EXPECT_FALSE(p->texts().contains(noAccount)); // the paper draws this one itself
}

TEST_F(ReceiptPreviewTest, LogosComeFromTheBlockOrFromTheApplicationOnly) {
    QImage dot(4, 2, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    const QString dataUri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    // Base64 turns 3 bytes into 4 characters, so the extra 8 characters push the decoded size past
    // the limit whatever the division drops. A limit of 300 would give 408 characters, or 306
    // bytes.
    const QString oversized =
        QStringLiteral("data:image/png;base64,") + QString(BillPdfGenerator::kMaxPictureBytes / 3 * 4 + 8, 'A');
    struct Case {
        QString path;
        bool shown;
    };
    // Accepted are an embedded picture and an existing file named by a plain path under assets/. A
    // path with ".." is refused even where it resolves to that same existing logo, and so are
    // absolute, resource and file: paths.
    const Case cases[] = {
        {dataUri, true},
        {QStringLiteral("assets/branding/logo_head.png"), true},
        {QStringLiteral("assets/branding/none.png"), false},
        {QStringLiteral("../branding/logo_head.png"), false},
        {QStringLiteral("assets/../assets/branding/logo_head.png"), false},
        {QStringLiteral("/etc/hostname"), false},
        {QStringLiteral(":/app/assets/branding/logo_head.png"), false},
        {QStringLiteral("file:///etc/hostname"), false},
        {QStringLiteral("data:image/png;base64,@@@"), false},
        {oversized, false},
    };
    // The path is shortened because the oversized one would flood the failure message.
    for (const Case &c : cases) EXPECT_EQ(previewLogo(c.path).has_value(), c.shown) << c.path.left(60).toStdString();
}
