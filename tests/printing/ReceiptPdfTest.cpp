// The printed receipt: page format, content as text, the pictures and the payment QR code.
#include "modules/bep/rules/KitchenPrint.h"
#include "modules/bill_printer/models/TemplatePresets.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"

#include "core/services/VietQrPayload.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/LogCapture.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::runSync;

namespace {

// Renders print jobs to PDF bytes, reads them back with QPdfDocument and checks the page size, the
// text and, for QR codes, the picture of the page. Most tests start from sampleJob(), change what
// they are about, build a template from blocks and pass both through the fixture's render().
// Layout is checked by comparing page sizes: a block that must print nothing has to leave the page
// as large as one without it. QR codes are read from the saved picture by the external program
// zbarimg, so those renders need a name.
constexpr double kMm = 72.0 / 25.4;

// The amounts agree with each other: 50000 + 35000 + 90000 + 50000 = 225000, less 15000 is 210000.
// The tests look for these figures as printed text, so a changed price needs the totals and the
// expected pieces changed with it. The cashier and the waiter have different names so that a
// mix-up of the two shows.
BillData sampleJob() {
    BillData d;
    d.shopName = QStringLiteral("Quán Mơ");
    d.address = QStringLiteral("12 Lê Lợi, Quận 1");
    d.phone = QStringLiteral("0909 123 456");
    d.code = QStringLiteral("VL-20260513-018");
    d.time = QDateTime(QDate(2026, 5, 13), QTime(9, 5));
    d.tableLabel = QStringLiteral("Bàn 5");
    d.items = {{QStringLiteral("Cà phê sữa đá"), 2, 25000},
               {QStringLiteral("Bánh mì thịt nướng"), 1, 35000},
               {QStringLiteral("Trà đào cam sả"), 2, 45000},
               {QStringLiteral("Bạc xỉu"), 2, 25000}};
    d.subtotal = 225000;
    d.discount = 15000;
    d.total = 210000;
    d.paymentMethod = QStringLiteral("transfer");
    d.pointsEarned = 21;
    d.staffName = QStringLiteral("Mai Lan");
    d.waiterName = QStringLiteral("Trần Tuấn");
    return d;
}

// Makes a template of exactly these blocks in this order, without the default template's content.
BillBlockTemplate templateOf(QList<BillBlock> blocks, const char *paper = "80mm") {
    BillBlockTemplate t;
    t.paperSize = QString::fromLatin1(paper);
    t.blocks = std::move(blocks);
    return t;
}

// Starts from the block's own default config and overwrites just the keys in `changes`, so a test
// states what differs and the other settings keep their defaults.
BillBlock block(BillBlockType type, Json changes = Json::object()) {
    BillBlock b = BillBlock::create(type);
    for (auto it = changes.begin(); it != changes.end(); ++it) b.config[it.key()] = it.value();
    return b;
}

// Makes a picture in the form a template stores it, a base64 data URI. The top left quarter is
// black and the rest has the given colour: 160 by 80 pixels get a black area of 80 by 40.
QString pngDataUri(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(QRect(QPoint(0, 0), size / 2), Qt::black);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// What render() hands back. The png path stays empty when the render was given no name.
struct Rendered {
    QByteArray pdf;
    QString text;
    QSizeF page; // points
    QString png; // path of the picture looked at
};

class ReceiptPdfTest : public ::testing::Test {
protected:
    // The fonts are loaded once, at the first call, and kept for the later tests of the same run.
    // That call waits for the asynchronous load and comes from a test body, when `env` already
    // exists.
    BillPdfGenerator::FontFamilies fonts() {
        static const BillPdfGenerator::FontFamilies f = runSync(BillPdfGenerator::loadFonts());
        return f;
    }
    // Prints the job with the template and reads the PDF back. A receipt must be one page, however
    // long it is. An empty name skips the picture, which suits tests that look at sizes or text
    // alone. The checks are EXPECT because gtest's ASSERT macros cannot stand in a function that
    // returns a value.
    Rendered render(const QString &name, const BillBlockTemplate &t, const BillData &job = sampleJob()) {
        Rendered r;
        r.pdf = BillPdfGenerator::renderReceipt(job, t, fonts().regular, fonts().bold);
        // The buffer reads r.pdf in place and the document reads through the buffer, so they are
        // declared in this order and destroyed in the reverse one.
        QBuffer buffer(&r.pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        EXPECT_EQ(doc.status(), QPdfDocument::Status::Ready) << name.toStdString();
        EXPECT_EQ(doc.pageCount(), 1);
        r.page = doc.pagePointSize(0);
        r.text = doc.getAllText(0).text();
        if (!name.isEmpty()) {
            // Four pixels per point: a receipt 70 mm wide, about 198 points, becomes a picture of
            // about 794 pixels. decodeQr() reads its codes from a picture of this scale.
            const QSize px = (r.page * 4).toSize();
            QImage page(px, QImage::Format_RGB32);
            // The rendered page is drawn over white, so that whatever it leaves transparent looks
            // like paper.
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.drawImage(0, 0, doc.render(0, px));
            painter.end();
            r.png = testsupport::saveImage(page, QStringLiteral("receipt_") + name);
        }
        return r;
    }
    // The QR codes zbarimg finds in a picture.
    static QString decodeQr(const QString &png) {
        // With --raw the program prints the bare content of a code, without the kind of code in
        // front. When it cannot start or finish, the returned text says so and can match no
        // payload, so the comparison fails with the reason in its message.
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
        if (!zbar.waitForStarted(5000)) return QStringLiteral("<zbarimg missing: scripts/setup installs zbar-tools>");
        if (!zbar.waitForFinished(20000)) return QStringLiteral("<zbarimg did not finish>");
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }
    // Drops all white space, so that a text wrapped over several lines still compares equal to its
    // unwrapped form.
    static QString compact(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

    // gtest makes a new fixture for each test, so settings stored through one environment object
    // are set up by the test that needs them.
    testsupport::AppEnvironment env;
};

} // namespace

TEST(ReceiptText, MoneyPaymentWordsAndAlignment) {
    // Amounts are rounded to whole đồng with halves going up here (1234.5 gives 1.235đ, 0.5 gives
    // 1đ), grouped by dots, and a minus sign stands in front.
    const std::pair<double, const char *> money[] = {{1234.5, "1.235đ"}, {999, "999đ"},      {1000000, "1.000.000đ"},
                                                     {0, "0đ"},          {85000, "85.000đ"}, {-1500, "-1.500đ"},
                                                     {0.5, "1đ"}};
    for (const auto &[amount, text] : money) EXPECT_EQ(BillPdfGenerator::_money(amount), text) << amount;
    EXPECT_EQ(BillPdfGenerator::_paymentLabel("cash"), "Tiền mặt");
    EXPECT_EQ(BillPdfGenerator::_paymentLabel("card"), "Thẻ");
    EXPECT_EQ(BillPdfGenerator::_paymentLabel("momo"), "MoMo");
    EXPECT_EQ(BillPdfGenerator::_paymentLabel("transfer"), "Chuyển khoản");
    EXPECT_EQ(BillPdfGenerator::_paymentLabel("wallet"), "Ví");
    // A text that is no known code is printed as it is, which lets a job carry a ready-made
    // description of the payment.
    EXPECT_EQ(BillPdfGenerator::_paymentLabel("Ví (24650đ thật + 4350đ bonus)"), "Ví (24650đ thật + 4350đ bonus)");
    EXPECT_EQ(BillPdfGenerator::_pdfAlign("left"), Qt::AlignLeft);
    EXPECT_EQ(BillPdfGenerator::_pdfAlign("right"), Qt::AlignRight);
    // The words are case-sensitive, and one that is not recognised centres the text.
    EXPECT_EQ(BillPdfGenerator::_pdfAlign("Left"), Qt::AlignHCenter);
    // A UTC time is converted before printing, here by seven hours from 07:05 to 14:05. The sample
    // job's local 09:05 prints unchanged.
    EXPECT_EQ(BillPdfGenerator::_fmtDate(QDateTime(QDate(2026, 5, 3), QTime(7, 5), Qt::UTC)), "03/05/2026 14:05");
}

TEST_F(ReceiptPdfTest, TheDefaultReceipt) {
    const Rendered r = render("default", BillBlockTemplate::defaultTemplate());
    // The page is 70 mm wide for 80 mm paper, about 198.4 points. The tolerance of 1.5 points is
    // roughly half a millimetre.
    EXPECT_NEAR(r.page.width(), 70 * kMm, 1.5);
    for (const char *piece : {"Quán Mơ",
                              "12 Lê Lợi, Quận 1",
                              "ĐT: 0909 123 456",
                              "HOA DON",
                              "#VL-20260513-018",
                              "Ngay:",
                              "13/05/2026 09:05",
                              "Bàn:",
                              "Bàn 5",
                              "Mon",
                              "SL",
                              "T.Tien",
                              "Cà phê sữa đá",
                              "x2",
                              "50.000đ",
                              "Tam tinh:",
                              "225.000đ",
                              "Giam gia:",
                              "-15.000đ",
                              "TONG CONG:",
                              "210.000đ",
                              "Thanh toán:",
                              "Chuyển khoản",
                              "Cong 21 diem thuong",
                              "Cảm ơn quý khách!",
                              "Hẹn gặp lại",
                              "Powered by Velico POS"})
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(piece))) << piece << "\n" << r.text.toStdString();
    // The cashier in the order block, the waiter who served the table in the table block; each once.
    EXPECT_EQ(r.text.count("Thu ngan:"), 1);
    EXPECT_EQ(r.text.count("Mai Lan"), 1);
    EXPECT_EQ(r.text.count("Nhan vien:"), 1);
    EXPECT_EQ(r.text.count(QStringLiteral("Trần Tuấn")), 1);
    EXPECT_EQ(r.text.count("Powered by Velico POS"), 1);
    EXPECT_FALSE(r.text.contains("🙏"));
    // The heading is printed without accents, as HOA DON above.
    EXPECT_FALSE(r.text.contains(QStringLiteral("HÓA ĐƠN")));
}

TEST_F(ReceiptPdfTest, AWalletSalesReceiptNamesTheWalletInWords) {
    BillData job = sampleJob();
    job.paymentMethod = QStringLiteral("wallet"); // the counter's automatic receipt, before the wallet's split
    const Rendered r = render("wallet", BillBlockTemplate::defaultTemplate(), job);
    // The label and the word must both appear, and the stored code must not reach the paper.
    EXPECT_TRUE(r.text.contains(QStringLiteral("Thanh toán:"))) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains(QStringLiteral("Ví"))) << r.text.toStdString();
    EXPECT_FALSE(r.text.contains(QStringLiteral("wallet"))) << r.text.toStdString();
}

TEST_F(ReceiptPdfTest, EveryPresetPrintsOnItsPaper) {
    for (const BillPreset &p : billPresets()) {
        const Rendered r = render(p.id, p.templ);
        // The expected page width in millimetres: 48 on 58 mm paper, the full 210 on A4 and 70
        // otherwise.
        const double mm = p.templ.paperSize == "58mm" ? 48 : p.templ.paperSize == "a4" ? 210 : 70;
        EXPECT_NEAR(r.page.width(), mm * kMm, 1.5) << p.id.toStdString();
        EXPECT_EQ(r.text.count("Powered by Velico POS"), 1) << p.id.toStdString();
        EXPECT_TRUE(compact(r.text).contains("TONGCONG:")) << p.id.toStdString();                  // may wrap on 58 mm
        EXPECT_FALSE(r.text.contains(QStringLiteral("Quét để thanh toán"))) << p.id.toStdString(); // no account yet
    }
}

TEST_F(ReceiptPdfTest, PaperWords) {
    // The paper words are case-sensitive too: "A4" and the empty word give the same 70 mm page as
    // "80mm", not the A4 width.
    const std::pair<const char *, double> papers[] = {{"58mm", 48}, {"a4", 210}, {"80mm", 70}, {"A4", 70}, {"", 70}};
    for (const auto &[paper, mm] : papers) {
        BillBlockTemplate t = BillBlockTemplate::defaultTemplate();
        t.paperSize = QString::fromLatin1(paper);
        // Just the 58 mm and A4 pages are saved as pictures; the other words pass an empty name.
        const Rendered r = render(QString::fromLatin1(paper) == "58mm" || QString::fromLatin1(paper) == "a4"
                                      ? QString::fromLatin1(paper)
                                      : QString(),
                                  t);
        EXPECT_NEAR(r.page.width(), mm * kMm, 1.5) << paper;
    }
}

TEST_F(ReceiptPdfTest, AllBlocksWithLogoAndQr) {
    using T = BillBlockType;
    const Json qr{{"accountNo", "0123456789"}, {"accountName", "NGUYEN VAN A"}, {"bankBin", "970422"}};
    // Several blocks are given no changes, so the custom text and the tax lines looked for below
    // come from their default configs.
    const BillBlockTemplate t = templateOf({
        block(T::shopLogo,
              Json{{"imagePath", pngDataUri({160, 80}, QColor(0, 120, 200)).toStdString()}, {"width", 60.0}}),
        block(T::shopHeader, Json{{"tagline", "Cà phê & bánh ngọt"}}),
        block(T::shopAddress),
        block(T::shopPhone),
        block(T::divider, Json{{"style", "double"}}),
        block(T::orderInfo),
        block(T::tableInfo),
        block(T::divider, Json{{"style", "dashed"}}),
        block(T::itemsList),
        block(T::divider),
        block(T::totals),
        block(T::paymentMethod),
        block(T::loyaltyPoints),
        block(T::qrCode, qr),
        block(T::customText),
        block(T::spacer),
        block(T::footer),
        block(T::taxInfo),
        block(T::appBranding),
    });
    const Rendered r = render("all_blocks", t);
    for (const char *piece : {"Cà phê & bánh ngọt", "Quét để thanh toán", "0123456789 - NGUYEN VAN A",
                              "Nhập nội dung...", "Mau so HD:", "1/001", "Ky hieu HD:", "1C26TAA"})
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(piece))) << piece;
    // Built from the job's total and code, as the printed QR code must carry both.
    const QString payload =
        app::VietQrPayload::build({"970422", "0123456789", 210000.0, QStringLiteral("VL-20260513-018")});
    // The amount as a field of the payload: tag 54, length 06, then the six digits 210000.
    EXPECT_TRUE(payload.contains("5406210000"));
    // Goes all the way through the printed picture, so the code must also be sharp and large
    // enough to scan.
    EXPECT_EQ(decodeQr(r.png), payload);

    // "static_amount": neither the amount nor the note.
    const BillBlockTemplate fixedAmount = templateOf(
        {block(T::qrCode, Json{{"accountNo", "0123456789"}, {"qrType", "static_amount"}, {"size", "small"}})});
    const Rendered s = render("qr_static", fixedAmount);
    // The block names neither a bank nor an account holder, and the code still carries 970422,
    // which the defaults supply. The small size must remain readable as well.
    const QString staticPayload = app::VietQrPayload::build({"970422", "0123456789", std::nullopt, std::nullopt});
    EXPECT_EQ(decodeQr(s.png), staticPayload);
    EXPECT_FALSE(staticPayload.contains("5406"));
    // With the note, the payload would hold tag 62 with length 19: the 15 characters of
    // VL-20260513-018 and 4 for the inner tag and length.
    EXPECT_FALSE(staticPayload.contains("6219"));
}

TEST_F(ReceiptPdfTest, LongNamesAndFractionalQuantities) {
    BillData job = sampleJob();
    // The line totals cover a whole quantity and two fractions: 2.5 × 30000 = 75000, and 0.5 ×
    // 2469 = 1234.5, which prints rounded as 1.235đ. The sample's subtotal and total stay as they
    // were, since this test does not look at them.
    job.items = {{QStringLiteral("Bún bò Huế đặc biệt giò heo chả cua thêm huyết và rau sống"), 1, 85000},
                 {QStringLiteral("Lẩu thái hải sản"), 2.5, 30000},
                 {QStringLiteral("Chè bưởi"), 0.5, 2469}};
    const Rendered r = render("long_names", BillBlockTemplate::defaultTemplate(), job);
    // Compared without white space because the long name may break over lines.
    EXPECT_TRUE(compact(r.text).contains(compact(job.items[0].name)));
    for (const char *piece : {"x2.5", "75.000đ", "x0.5", "1.235đ", "85.000đ"})
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(piece))) << piece;
    BillBlockTemplate narrow = BillBlockTemplate::defaultTemplate();
    narrow.paperSize = "58mm";
    const Rendered n = render("long_names_58mm", narrow, job);
    EXPECT_GT(n.page.height(), r.page.height()); // the name wraps over more lines
}

TEST_F(ReceiptPdfTest, WhatTheJobLeavesOutIsLeftOut) {
    // The waiter's name stays set on purpose: his line belongs to the table block and must go when
    // the table does.
    BillData bare = sampleJob();
    bare.discount = 0;
    bare.pointsEarned.reset();
    bare.tableLabel.reset();
    bare.paymentMethod.reset();
    const Rendered r = render("bare_job", BillBlockTemplate::defaultTemplate(), bare);
    EXPECT_FALSE(r.text.contains("Giam gia:"));
    EXPECT_FALSE(r.text.contains("Cong "));
    EXPECT_FALSE(r.text.contains(QStringLiteral("Bàn:")));
    EXPECT_FALSE(r.text.contains(QStringLiteral("Thanh toán:")));
    EXPECT_EQ(r.text.count("Thu ngan:"), 1);
    EXPECT_FALSE(r.text.contains("Nhan vien:")); // no table, no waiter line

    // Zero points must print like no points at all. Comparing the page sizes also catches an empty
    // frame, which a search of the text would miss.
    BillData zeroPoints = bare;
    zeroPoints.pointsEarned = 0;
    EXPECT_EQ(render({}, BillBlockTemplate::defaultTemplate(), zeroPoints).page, r.page); // frame included
}

TEST_F(ReceiptPdfTest, BrandingLine) {
    using T = BillBlockType;
    // Without a branding block the line is added after the last block.
    const Rendered none = render({}, templateOf({block(T::shopHeader), block(T::footer)}));
    EXPECT_TRUE(none.text.trimmed().endsWith("Powered by Velico POS"));

    // With a branding block the line stands where the block does, here before the footer, and is
    // not added a second time at the end.
    const Rendered middle =
        render("branding_middle", templateOf({block(T::shopHeader), block(T::appBranding), block(T::footer)}));
    EXPECT_EQ(middle.text.count("Powered by Velico POS"), 1);
    EXPECT_LT(middle.text.indexOf("Powered by"), middle.text.indexOf(QStringLiteral("Cảm ơn quý khách!")));

    // A disabled block counts as none, so the line comes back at the end instead of disappearing.
    BillBlock disabled = block(T::appBranding);
    disabled.enabled = false;
    const Rendered off = render({}, templateOf({block(T::shopHeader), disabled, block(T::footer)}));
    EXPECT_EQ(off.text.count("Powered by Velico POS"), 1);
    EXPECT_TRUE(off.text.trimmed().endsWith("Powered by Velico POS"));
}

TEST_F(ReceiptPdfTest, SettingsOfTheWrongKindTakeTheirFallback) {
    using T = BillBlockType;
    // The page height of one custom text block stands in for its font size, since larger text
    // makes a taller page.
    const auto height = [&](Json config) {
        return render({}, templateOf({block(T::customText, config)})).page.height();
    };
    // The setting must be an integer. The floating-point 30.0 is not accepted and prints at the
    // same height as size 10, while the integer 30 gives a taller page.
    const double real = height(Json{{"fontSize", 30.0}});
    EXPECT_EQ(real, height(Json{{"fontSize", 10}}));
    EXPECT_GT(height(Json{{"fontSize", 30}}), real);
    // A dashed rule prints as one solid rule: the same space as a solid one.
    EXPECT_EQ(render({}, templateOf({block(T::divider, Json{{"style", "dashed"}})})).page,
              render({}, templateOf({block(T::divider)})).page);
    // An empty account prints nothing of the QR block, caption included.
    const Rendered noAccount = render({}, templateOf({block(T::qrCode)}));
    EXPECT_FALSE(noAccount.text.contains(QStringLiteral("Quét")));
}

TEST_F(ReceiptPdfTest, ABadPictureDropsOnlyItsBlock) {
    using T = BillBlockType;
    // Must exist before the renders whose messages are counted below.
    testsupport::LogCapture log;
    // The same template without the picture block: the size a receipt must have when that block is
    // dropped whole, without a gap.
    const Rendered plain = render({}, templateOf({block(T::shopHeader)}));
    // A valid PNG one pixel over the allowed side. It is just 4 pixels high, so one side over the
    // limit is enough to refuse it.
    const QString tooWide = pngDataUri({BillPdfGenerator::kMaxPictureSide + 1, 4}, Qt::red);
    for (const QString &uri :
         {QStringLiteral("data:image/png;base64,!!!not-base64"), QStringLiteral("data:image/png;base64,"),
          QStringLiteral("data:image/png;base64,aGVsbG8="), tooWide}) {
        const Rendered r =
            render({}, templateOf({block(T::shopLogo, Json{{"imagePath", uri.toStdString()}}), block(T::shopHeader)}));
        EXPECT_EQ(r.page, plain.page);
        EXPECT_TRUE(r.text.contains(QStringLiteral("Quán Mơ")));
    }
    // One message for each of the four pictures, so no failure passes unlogged and none is
    // reported twice.
    EXPECT_EQ(log.count("Error parsing logo: "), 4);

    const Rendered badQr = render(
        {},
        templateOf({block(T::qrCode, Json{{"qrSource", "custom_image"}, {"qrImagePath", "data:image/png;base64,@@"}}),
                    block(T::shopHeader)}));
    // The caption goes with the picture; if it stayed, the page would be taller.
    EXPECT_EQ(badQr.page, plain.page);
    EXPECT_EQ(log.count("Error parsing custom QR in PDF: "), 1);

    // A readable picture of one's own prints with the caption. The account number is set here to
    // show that it is ignored for this source.
    const Rendered customQr =
        render("qr_custom_image",
               templateOf({block(T::qrCode, Json{{"qrSource", "custom_image"},
                                                 {"qrImagePath", pngDataUri({50, 50}, Qt::white).toStdString()},
                                                 {"accountNo", "0123456789"}})}));
    EXPECT_TRUE(customQr.text.contains(QStringLiteral("Quét để thanh toán")));
    EXPECT_FALSE(customQr.text.contains("0123456789")); // the account line is the VietQR code's only
}

TEST_F(ReceiptPdfTest, GenerateReceiptUsesTheStoredTemplate) {
    BillBlockTemplate stored = BillBlockTemplate::defaultTemplate();
    stored.paperSize = "58mm";
    // Stored before the call, because generateReceipt() is given no template. The 58 mm paper
    // makes the result distinct: the default template would give a page of 70 mm, not 48.
    env.fake().prefs["bill_blocks_v2_cashier"] = stored.toJsonText().toStdString();
    const QByteArray pdf = runSync(BillPdfGenerator::generateReceipt(sampleJob()));
    // QBuffer takes a pointer to non-const bytes. It is opened for reading alone, so the const
    // array is not changed.
    QBuffer buffer(const_cast<QByteArray *>(&pdf));
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    EXPECT_NEAR(doc.pagePointSize(0).width(), 48 * kMm, 1.5);
}

TEST_F(ReceiptPdfTest, TheKitchenTicketPreviewNamesItsSenderNotANote) {
    // The board's print job of a ticket: its note holds the member who sent it.
    app::TicketWithItems shown;
    shown.ticket.id = QStringLiteral("abcdef12-0000-4000-8000-000000000001");
    shown.ticket.tableLabel = QStringLiteral("Bàn 3");
    shown.ticket.note = QStringLiteral("Lan Phục Vụ");
    shown.ticket.sentAt = QDateTime(QDate(2026, 12, 15), QTime(9, 30)).toMSecsSinceEpoch();
    app::KitchenTicketItemModel pho;
    pho.productName = QStringLiteral("Phở bò");
    pho.quantity = 2;
    shown.items << pho;
    // The conversion moves the ticket's note into staffName and leaves the job's own note unset;
    // the PDF below must then show the name as the sender.
    const BillData job = app::bep::kitchenPrintJob(shown, QStringLiteral("Quán Mơ"));
    EXPECT_EQ(job.staffName, QStringLiteral("Lan Phục Vụ"));
    EXPECT_EQ(job.note, std::nullopt);

    // Kitchen tickets have their own renderer and template type, so the fixture's render(), which
    // prints receipts, cannot be used here.
    QByteArray pdf = BillPdfGenerator::renderKitchenTicket(job, KitchenTicketTemplate::stationDefault(QStringLiteral("bep_nong")),
                                                           fonts().regular, fonts().bold);
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    ASSERT_EQ(doc.status(), QPdfDocument::Status::Ready);
    const QString text = doc.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("NV Order: Lan Phục Vụ"))) << text.toStdString();
    // The heading of a note must be absent, or the sender's name would read as an instruction to
    // the kitchen.
    EXPECT_FALSE(text.contains(QStringLiteral("Lưu ý"))) << text.toStdString();
    const QSize px = (doc.pagePointSize(0) * 4).toSize();
    QImage page(px, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, doc.render(0, px));
    painter.end();
    // Kept for looking at; no check reads this picture.
    testsupport::saveImage(page, QStringLiteral("kitchen_ticket_sender"));
}
