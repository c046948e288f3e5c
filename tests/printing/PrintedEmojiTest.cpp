// Names with emoji on paper: every PDF document, rendered back to a picture, shows each emoji in colour where it
// stands in its name, in room of its own, and keeps the rest of the name as written.
#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/bill_printer/pdf/PdfPage.h"
#include "modules/reports/revenue/RevenueReportPdf.h"
#include "modules/tinhluong/pdf/PayslipPdfService.h"
#include "platform/services/PdfFontService.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::runSync;

namespace {

QString compact(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

constexpr qreal kScale = 4; // pixels per point of the pictures looked at

const QString kShop = QStringLiteral("Quán ☕ Mơ");
const QString kTable = QStringLiteral("Bàn <3> 🔥");
const QString kDrink = QStringLiteral("Trà & Sữa <b>mới</b> %1 🧋");
const QString kCashier = QStringLiteral("Thu Hà 🔥");

// An emoji of a document: the text it follows on its line and, when the name goes on, the text after it.
struct Emoji {
    QString before;
    QString after;
};

struct Document {
    QString name;
    // The document's bytes, its names with their emoji or, for the comparison, without.
    std::function<QByteArray(bool withEmoji)> render;
    QList<Emoji> emoji;
    QStringList texts; // as they must read, emoji aside
};

// The name without its emoji (and the space before each).
QString bare(const QString &name) {
    return QString(name).remove(QRegularExpression(QStringLiteral(" ?(?:[^\\x{0}-\\x{FFFF}]|☕)")));
}

BillData emojiJob(bool withEmoji) {
    const auto name = [&](const QString &s) { return withEmoji ? s : bare(s); };
    BillData d;
    d.shopName = name(kShop);
    d.code = QStringLiteral("VL-018");
    d.time = QDateTime(QDate(2026, 5, 13), QTime(9, 5));
    d.tableLabel = name(kTable);
    d.items = {{name(kDrink), 2, 30000, std::nullopt, QStringLiteral("bep_bar")},
               {name(QStringLiteral("Bánh 🧋 flan")), 1, 20000}};
    d.subtotal = d.total = 80000;
    d.paymentMethod = QStringLiteral("cash");
    d.staffName = name(kCashier);
    return d;
}

struct DocumentFonts {
    BillPdfGenerator::FontFamilies noto;
    QString roboto;
    QString robotoBold;
};

const DocumentFonts &documentFonts() {
    static const DocumentFonts f = [] {
        DocumentFonts out;
        out.noto = runSync(BillPdfGenerator::loadFonts());
        out.roboto = runSync(platform::PdfFontService::instance().family(platform::PdfFont::RobotoRegular));
        out.robotoBold = runSync(platform::PdfFontService::instance().family(platform::PdfFont::RobotoBold));
        return out;
    }();
    return f;
}

QList<Document> documents() {
    using app::tinhluong::PayslipPdfService;
    const auto payslip = [](bool withEmoji, bool a4) {
        app::tinhluong::PayrollPeriodModel period;
        period.name = QStringLiteral("Tháng 6/2025");
        period.fromDate = QStringLiteral("2025-06-01");
        period.toDate = QStringLiteral("2025-06-30");
        app::tinhluong::PayrollRecordModel record;
        record.staffName = withEmoji ? kCashier : bare(kCashier);
        record.salaryMode = QStringLiteral("M1");
        record.regularPay = record.grossPay = record.netPay = 5000000;
        const app::tinhluong::PayslipStoreInfo store{withEmoji ? kShop : bare(kShop), {}, {}, QStringLiteral("Cảm ơn")};
        const app::tinhluong::PayslipFonts f{documentFonts().noto.regular, documentFonts().noto.bold};
        const QDateTime at(QDate(2025, 7, 2), QTime(9, 5));
        return a4 ? PayslipPdfService::renderA4({}, period, record, store, f, at)
                  : PayslipPdfService::render80mm({}, period, record, store, f, at);
    };
    const QList<Emoji> shopAndCashier{{QStringLiteral("Quán"), QStringLiteral("Mơ")}, {QStringLiteral("Thu Hà"), {}}};
    return {
        {QStringLiteral("receipt"),
         [](bool e) {
             return BillPdfGenerator::renderReceipt(emojiJob(e), BillBlockTemplate::defaultTemplate(),
                                                    documentFonts().noto.regular, documentFonts().noto.bold);
         },
         {{QStringLiteral("Quán"), QStringLiteral("Mơ")},
          {QStringLiteral("Bàn <3>"), {}},
          {QStringLiteral("mới</b> %1"), {}},
          {QStringLiteral("Bánh"), QStringLiteral("flan")},
          {QStringLiteral("Thu Hà"), {}}},
         {QStringLiteral("Trà & Sữa <b>mới</b> %1"), QStringLiteral("Bàn <3>")}},
        {QStringLiteral("kitchen_ticket"),
         [](bool e) {
             return BillPdfGenerator::renderKitchenTicket(emojiJob(e),
                                                          KitchenTicketTemplate::stationDefault("bep_nong"),
                                                          documentFonts().noto.regular, documentFonts().noto.bold);
         },
         {{QStringLiteral("Bàn <3>"), {}},
          {QStringLiteral("Bánh"), QStringLiteral("flan")},
          {QStringLiteral("Thu Hà"), {}}},
         {QStringLiteral("Trà & Sữa <b>mới</b> %1"), QStringLiteral("NV Order: Thu Hà")}},
        {QStringLiteral("cup_label"),
         [](bool e) {
             return BillPdfGenerator::renderBarLabels(emojiJob(e), documentFonts().noto.regular,
                                                      documentFonts().noto.bold)
                 .value(0);
         },
         {{QStringLiteral("Bàn <3>"), {}}},
         {QStringLiteral("#VL-018 - Bàn <3>")}},
        {QStringLiteral("payslip_a4"),
         [=](bool e) { return payslip(e, true); },
         shopAndCashier,
         {QStringLiteral("Thu Hà"), QStringLiteral("PHIẾU LƯƠNG")}},
        {QStringLiteral("payslip_80mm"),
         [=](bool e) { return payslip(e, false); },
         shopAndCashier,
         {QStringLiteral("Thu Hà"), QStringLiteral("PHIẾU LƯƠNG")}},
        {QStringLiteral("shift_report"),
         [](bool e) {
             app::reports::RevenueReportContent content;
             content.firstDay = content.lastDay = QDate(2025, 3, 12);
             content.printedAt = QDateTime(QDate(2025, 3, 12), QTime(22, 0));
             content.figures.revenue = 80000;
             content.figures.cashiers = {{e ? kCashier : bare(kCashier), 80000, std::nullopt}};
             return app::reports::RevenueReportPdf::render(content, documentFonts().roboto, documentFonts().robotoBold);
         },
         {{QStringLiteral("Thu Hà"), {}}},
         {QStringLiteral("Thu Hà")}},
    };
}

// A page read back: its text and its picture.
struct Page {
    mutable QPdfDocument doc;
    QByteArray bytes;
    QBuffer buffer;
    QString text;
    QImage picture;

    Page(QByteArray pdf, const QString &shot) : bytes(std::move(pdf)), buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
        doc.load(&buffer);
        text = doc.getAllText(0).text();
        const QSize px = (doc.pagePointSize(0) * kScale).toSize();
        picture = QImage(px, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawImage(0, 0, doc.render(0, px));
        painter.end();
        testsupport::saveImage(picture, QStringLiteral("emoji_") + shot);
    }
    // Where the text stands, in pixels of the picture; null when it is not there.
    QRectF bounds(const QString &piece) const {
        const qsizetype at = text.indexOf(piece);
        if (at < 0) return {};
        const QRectF points = doc.getSelectionAtIndex(0, int(at), int(piece.size())).boundingRectangle();
        return {points.topLeft() * kScale, points.size() * kScale};
    }
    // The pixels inside `area` that are not its background (its top left pixel), and those of them in a colour
    // (not black, white, grey or the documents' navy).
    std::pair<int, int> inkAndColourIn(const QRectF &area) const {
        int ink = 0;
        int colour = 0;
        const QRect px = area.toAlignedRect().intersected(picture.rect());
        const QColor background = picture.pixelColor(px.topLeft());
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                const int off = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                std::abs(c.blue() - background.blue());
                if (off > 60) ++ink;
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60) ++colour;
            }
        return {ink, colour};
    }
};

// Between the text before an emoji and the text after it, or from the text before over twice its line's height.
QRectF roomAfter(const Page &page, const Emoji &emoji) {
    const QRectF before = page.bounds(emoji.before);
    if (before.isNull()) return {};
    const qreal right = emoji.after.isEmpty() ? before.right() + 2 * before.height() : page.bounds(emoji.after).left();
    return QRectF(QPointF(before.right(), before.top()), QPointF(right, before.bottom()));
}

class PrintedEmojiTest : public ::testing::Test {
protected:
    testsupport::AppEnvironment env;
};

} // namespace

TEST_F(PrintedEmojiTest, EveryDocumentDrawsEachEmojiWhereItStands) {
    for (const Document &d : documents()) {
        SCOPED_TRACE(d.name.toStdString());
        const Page with(d.render(true), d.name);
        const Page without(d.render(false), d.name + QStringLiteral("_plain"));
        ASSERT_EQ(with.doc.status(), QPdfDocument::Status::Ready);
        for (const QString &text : d.texts)
            EXPECT_TRUE(compact(with.text).contains(compact(text))) << text.toStdString() << "\n"
                                                                    << with.text.toStdString();
        for (const Emoji &emoji : d.emoji) {
            SCOPED_TRACE(emoji.before.toStdString());
            const QRectF room = roomAfter(with, emoji);
            ASSERT_FALSE(room.isNull()) << with.text.toStdString();
            // Room as wide as a glyph of its line, a picture drawn there, in colour; no colour without the emoji.
            const qreal square = room.height() * room.height();
            const auto [ink, colour] = with.inkAndColourIn(room);
            EXPECT_GE(room.width(), 0.8 * room.height());
            EXPECT_GE(ink, 0.2 * square);
            EXPECT_GE(colour, 0.01 * square);
            EXPECT_EQ(without.inkAndColourIn(roomAfter(without, emoji)).second, 0);
            if (!emoji.after.isEmpty()) {
                EXPECT_EQ(with.inkAndColourIn(with.bounds(emoji.after)).second, 0); // none over the text
            }
        }
    }
}

TEST_F(PrintedEmojiTest, AnEmojiTakesTheSameRoomAfterADocumentDrewIt) {
    QImage screen(1, 1, QImage::Format_ARGB32_Premultiplied); // the previews' device: 72 dpi, as the documents
    screen.setDotsPerMeterX(qRound(72 / 0.0254));
    screen.setDotsPerMeterY(qRound(72 / 0.0254));
    const pdf::Fonts f{&screen, documentFonts().noto.regular, documentFonts().noto.bold};
    const QString name = QStringLiteral("Thu Hà 🔥 ☕");
    const QFont font = f.bold(11.5); // a size no other document here draws
    const qreal before = pdf::textWidth(f, name, font);
    pdf::writePage(QStringLiteral("t"), {}, [&](QPaintDevice *device) {
        const pdf::Fonts on{device, documentFonts().noto.regular, documentFonts().noto.bold};
        return pdf::text(on, name, on.bold(11.5));
    });
    EXPECT_EQ(pdf::textWidth(f, name, font), before);
    EXPECT_GT(before, pdf::textWidth(f, QStringLiteral("Thu Hà  "), font) + 2 * 11.5);
}
