/*
 * Renders payslips to PDF bytes and reads them back with QPdfDocument, so the checks look at the
 * page a reader would get. The fixture's a4 and roll pass the same sample period, store, fonts and
 * print time to the two renderers and hand the bytes to read, which collects page count, sizes and
 * text and saves pictures. Text is compared with whitespace removed on both sides, so where a line
 * wraps does not matter but the order of characters does.
 */
#include "modules/tinhluong/pdf/PayslipPdfService.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QRegularExpression>

using namespace app::tinhluong;
using testsupport::runSync;

namespace {

// sizes and texts hold one entry per page in page order, so index i means the same page in both
// and both are as long as pages. Sizes are in points, 72 to the inch.
struct Pdf {
    int pages = 0;
    QList<QSizeF> sizes;
    QStringList texts; // per page, whitespace removed
};

// Takes its argument by value, so the caller's string stays as it was. "Tháng 6/2025" becomes
// "Tháng6/2025"; a string searched directly in Pdf::texts must be written in this form too.
QString compact(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

PayrollPeriodModel period() {
    PayrollPeriodModel p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("Tháng 6/2025");
    p.fromDate = QStringLiteral("2025-06-01");
    p.toDate = QStringLiteral("2025-06-30");
    return p;
}

PayrollRecordModel record() {
    PayrollRecordModel r;
    r.id = QStringLiteral("r1");
    r.staffName = QStringLiteral("Nguyễn Thị Hương");
    r.salaryMode = QStringLiteral("M1");
    // 17 h 29 min is 62940 s; divided by 3600.0 it gives 17.4833, which the payslip shows as
    // "17.48h". An integer divisor would cut it to 17.
    r.totalSeconds = 17 * 3600 + 29 * 60;
    r.totalHours = r.totalSeconds / 3600.0;
    // Base, gross and net agree because there is nothing to add or deduct. Nothing here
    // recalculates them, so a test that sets a bonus or a deduction must set gross and net as
    // well.
    r.regularPay = 5000000;
    r.grossPay = 5000000;
    r.netPay = 5000000;
    return r;
}

PayslipStoreInfo store() {
    return {QStringLiteral("Cà phê Sớm Mai"), QStringLiteral("0909 123 456"), QStringLiteral("12 Lê Lợi, Quận 1"),
            QStringLiteral("Cảm ơn bạn đã đồng hành!")};
}

// The label doubles as the id, so items in one list need different labels to have different ids.
PayrollItemModel item(const char *type, const QString &label, qint64 amount) {
    PayrollItemModel i;
    i.id = label;
    i.itemType = QString::fromLatin1(type);
    i.label = label;
    i.amount = amount;
    return i;
}

class PayslipPdfTest : public ::testing::Test {
protected:
    static PayslipFonts fonts() {
        // Loaded once, at the first call, by running the asynchronous loader to its end; later
        // tests in this process reuse the same fonts.
        static const PayslipFonts f = runSync(PayslipPdfService::_fonts());
        return f;
    }
    // A fixed time in place of the clock, so that "02/07/2025 09:05" can be expected word for
    // word.
    static QDateTime printedAt() { return QDateTime(QDate(2025, 7, 2), QTime(9, 5)); }

    // Reads the document back; each page is rendered to payslip_<name>[_<n>].png.
    static Pdf read(const QString &name, QByteArray bytes) {
        Pdf out;
        // The buffer reads from the local copy in bytes, and the document reads from the buffer.
        // Declared in this order, the document is destroyed first and never outlives its source.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. The tests
        // that index into pages assert the page count before they do so.
        EXPECT_EQ(doc.status(), QPdfDocument::Status::Ready) << name.toStdString();
        out.pages = doc.pageCount();
        for (int i = 0; i < out.pages; ++i) {
            out.sizes << doc.pagePointSize(i);
            out.texts << compact(doc.getAllText(i).text());
            // Two pixels per point: an A4 page of 595.28 x 841.89 points becomes a picture of 1191
            // x 1684.
            const QSize px = (doc.pagePointSize(i) * 2).toSize();
            QImage page(px, QImage::Format_RGB32);
            // A new QImage has undefined pixels, and the parts of the rendered page that are
            // transparent would let them show through.
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.drawImage(0, 0, doc.render(i, px));
            painter.end();
            // The first page has no number and the second gets "_2". The suffix from a4 or roll
            // keeps the two layouts of one test from overwriting each other.
            testsupport::saveImage(page, QStringLiteral("payslip_") + name +
                                             (i == 0 ? QString() : QStringLiteral("_%1").arg(i + 1)));
        }
        return out;
    }
    Pdf a4(const QString &name, const QList<PayrollItemModel> &items, const PayrollRecordModel &r) {
        return read(name + QStringLiteral("_a4"),
                    PayslipPdfService::renderA4(items, period(), r, store(), fonts(), printedAt()));
    }
    Pdf roll(const QString &name, const QList<PayrollItemModel> &items, const PayrollRecordModel &r) {
        return read(name + QStringLiteral("_80mm"),
                    PayslipPdfService::render80mm(items, period(), r, store(), fonts(), printedAt()));
    }

    testsupport::AppEnvironment env;
};

// Pages are joined first, so this does not tell which page holds the text. It is a substring
// search: "0 ngày" would also be found in "10 ngày". Because spaces are gone, a label written
// directly before an amount checks that the two stand next to each other.
bool has(const Pdf &pdf, const QString &text) { return pdf.texts.join(QString()).contains(compact(text)); }

} // namespace

TEST(PayslipWords, DatesStatusesAndHours) {
    EXPECT_EQ(PayslipPdfService::_date(QStringLiteral("2025-06-01")), "01/06/2025");
    // Text that is no date comes back unchanged.
    EXPECT_EQ(PayslipPdfService::_date(QStringLiteral("đầu tháng")), "đầu tháng");
    EXPECT_EQ(PayslipPdfService::_payStatusLabel(QStringLiteral("paid")), "ĐÃ THANH TOÁN");
    EXPECT_EQ(PayslipPdfService::_payStatusLabel(QStringLiteral("hold")), "TẠM GIỮ");
    EXPECT_EQ(PayslipPdfService::_payStatusLabel(QStringLiteral("pending")), "CHỜ THANH TOÁN");
    // An unknown status reads as awaiting payment, the same as "pending".
    EXPECT_EQ(PayslipPdfService::_payStatusLabel(QStringLiteral("x")), "CHỜ THANH TOÁN");
    EXPECT_EQ(PayslipPdfService::_hours(17.483333), "17.48h");
    EXPECT_EQ(PayslipPdfService::_hours(1.25), "1.25h");
}

TEST_F(PayslipPdfTest, PlainRecordHasBaseAndGrossOnly) {
    PayrollRecordModel plain = record();
    plain.absentDays = 25; // an hourly record stored before absence was left out of hourly pay: shown as none
    const Pdf page = a4(QStringLiteral("no_items"), {}, plain);
    ASSERT_EQ(page.pages, 1);
    // A4 is 210 x 297 mm: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 = 841.89 points.
    EXPECT_NEAR(page.sizes[0].width(), 595.28, 1);
    EXPECT_NEAR(page.sizes[0].height(), 841.89, 1);
    for (const char *text :
         {"PHIẾU LƯƠNG", "Cà phê Sớm Mai", "SĐT: 0909 123 456", "Tháng 6/2025", "01/06/2025 - 30/06/2025",
          "Nguyễn Thị Hương", "TÓM TẮT CHẤM CÔNG", "17.48h", "0 ngày", "0 lần", "Lương cơ bản (Theo giờ)", "5.000.000đ",
          "Tổng (gross)", "THỰC LĨNH (NET)", "CHỜ THANH TOÁN", "Chủ quán / Kế toán", "Ký nhận",
          "Cảm ơn bạn đã đồng hành!", "In lúc: 02/07/2025 09:05"})
        EXPECT_TRUE(has(page, QString::fromUtf8(text))) << text;
    // The search is case-sensitive, so "Trừ" does not cover "Khấu trừ khác", which needs its own
    // entry. "25 ngày" is the stored absence that an M1 record must not show; "0 ngày" is expected
    // above instead.
    for (const char *absent : {"Tăng ca (", "Thưởng", "Trừ", "Khấu trừ khác", "25 ngày"})
        EXPECT_FALSE(has(page, QString::fromUtf8(absent))) << absent;

    const Pdf slip = roll(QStringLiteral("no_items"), {}, plain);
    ASSERT_EQ(slip.pages, 1);
    // The roll is 80 mm wide: 80 / 25.4 * 72 = 226.77 points. Its height follows the content, so
    // no fixed value is expected.
    EXPECT_NEAR(slip.sizes[0].width(), 226.77, 1);
    EXPECT_TRUE(has(slip, QStringLiteral("--- PHIẾU LƯƠNG ---")));
    EXPECT_TRUE(has(slip, QStringLiteral("THỰC LĨNH5.000.000đ")));
    EXPECT_TRUE(has(slip, QStringLiteral("02/07/2025 09:05")));
    // The roll leaves out the role, absence and lateness lines when they have nothing to show, and
    // prints the time without the "In lúc" label that A4 uses.
    for (const char *absent : {"Chức vụ", "Nghỉ không phép", "Đi muộn", "In lúc"})
        EXPECT_FALSE(has(slip, QString::fromUtf8(absent))) << absent;
}

TEST_F(PayslipPdfTest, ItemsDeductionsAndStatus) {
    PayrollRecordModel r = record();
    r.salaryMode = QStringLiteral("M3");
    r.role = QStringLiteral("Pha chế");
    r.overtimeSeconds = 5400;
    r.overtimeHours = 1.5;
    r.overtimePay = 56250;
    r.bonusManual = 100000;
    r.lateCount = 3;
    r.deductionLate = 150000;
    r.absentDays = 2;
    r.deductionAbsent = 600000;
    r.paymentStatus = QStringLiteral("hold");
    // 5000000 + 56250 + 100000 + 300000 - 150000 - 600000 - 50000 = 4656250. The last item, of
    // type "note", is not part of the sum.
    r.grossPay = 4656250;
    r.netPay = 4656250;
    // Deductions are given as positive amounts and the minus sign is added in print: 50000 becomes
    // "-50.000đ".
    const QList<PayrollItemModel> items{item("deduction", QStringLiteral("Làm vỡ ly"), 50000),
                                        item("allowance", QStringLiteral("Phụ cấp gửi xe"), 300000),
                                        item("note", QStringLiteral("Không tính"), 7777)};
    const Pdf page = a4(QStringLiteral("items"), items, r);
    const QString text = page.texts.join(QString());
    for (const char *expected :
         {"Tăng ca (1.5h)56.250đ", "Thưởng thủ công100.000đ", "Phụ cấp gửi xe300.000đ", "Trừ đi muộn (3 lần)-150.000đ",
          "Trừ nghỉ (2 ngày)-600.000đ", "Làm vỡ ly-50.000đ", "TẠM GIỮ", "Pha chế", "2 ngày", "3 lần"})
        EXPECT_TRUE(has(page, QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(has(page, QStringLiteral("Không tính")));
    // Additions before deductions: the allowance item after the manual bonus, the deduction item last.
    EXPECT_LT(text.indexOf(QStringLiteral("Thưởngthủcông")), text.indexOf(QStringLiteral("Phụcấpgửixe")));
    // indexOf gives -1 for missing text, which would pass as "before"; the loop above has already
    // required both lines on the page.
    EXPECT_LT(text.indexOf(QStringLiteral("Trừnghỉ")), text.indexOf(QStringLiteral("Làmvỡly")));

    const Pdf slip = roll(QStringLiteral("items"), items, r);
    // The roll's late deduction carries no count, unlike "(3 lần)" on A4; the count stands in its
    // own "Đi muộn" line.
    for (const char *expected : {"Chức vụPha chế", "Nghỉ không phép2 ngày", "Đi muộn3 lần", "Trừ đi muộn-150.000đ",
                                 "Làm vỡ ly-50.000đ", "TẠM GIỮ"})
        EXPECT_TRUE(has(slip, QString::fromUtf8(expected))) << expected;
}

TEST_F(PayslipPdfTest, TheDefaultRoleByItsVietnameseName) {
    PayrollRecordModel r = record();
    r.role = QStringLiteral("waiter"); // a member who joined by the store's code
    const Pdf page = a4(QStringLiteral("default_role"), {}, r);
    EXPECT_TRUE(has(page, QStringLiteral("Phục vụ")));
    EXPECT_FALSE(has(page, QStringLiteral("waiter")));
    const Pdf slip = roll(QStringLiteral("default_role"), {}, r);
    EXPECT_TRUE(has(slip, QStringLiteral("Chức vụPhục vụ")));
    EXPECT_FALSE(has(slip, QStringLiteral("waiter")));
}

TEST_F(PayslipPdfTest, NegativeGrossAndHalfDong) {
    PayrollRecordModel r = record();
    r.regularPay = 30000;
    r.deductionLate = 150000;
    r.lateCount = 3;
    // 30000 - 150000 = -120000. The gross is printed with its minus sign while the net is printed
    // as the stored 0, not as a copy of the gross.
    r.grossPay = -120000;
    r.netPay = 0;
    r.paymentStatus = QStringLiteral("paid");
    const Pdf page = a4(QStringLiteral("negative_gross"), {}, r);
    EXPECT_TRUE(has(page, QStringLiteral("Tổng (gross)-120.000đ")));
    EXPECT_TRUE(has(page, QStringLiteral("THỰC LĨNH (NET)0đ")));
    EXPECT_TRUE(has(page, QStringLiteral("ĐÃ THANH TOÁN")));

    // Built from a JSON row because this is where a fractional amount can enter: 999.5 has to
    // appear as 1.000đ, a half rounded up.
    Json row = {{"id", "r2"},           {"period_id", "p1"},  {"user_id", "u1"}, {"staff_name", "Lê Văn Tư"},
                {"regular_pay", 999.5}, {"gross_pay", 999.5}, {"net_pay", 999.5}};
    const Pdf half = roll(QStringLiteral("half_dong"), {}, PayrollRecordModel::fromMap(row));
    EXPECT_TRUE(has(half, QStringLiteral("Lương cơ bản1.000đ")));
    EXPECT_FALSE(has(half, QStringLiteral("999")));
}

TEST_F(PayslipPdfTest, LongNamesWrapAndFortyItemsContinueOnTheNextPage) {
    PayrollRecordModel r = record();
    r.staffName = QStringLiteral("Tôn Nữ Hoàng Phương Thảo Nguyên Bảo Ngọc Khánh Linh Thị Mỹ Duyên Hạnh Phúc An Khang");
    r.role = QStringLiteral("Trưởng ca pha chế kiêm thu ngân và phụ trách kho nguyên liệu ca tối cuối tuần");
    QList<PayrollItemModel> items;
    // Every fourth item is a deduction, which gives 10 deductions and 30 bonuses. The word after
    // the number keeps the count below exact: "số1cho" does not occur in "số10cho".
    for (int i = 1; i <= 40; ++i)
        items << item(
            i % 4 == 0 ? "deduction" : "bonus",
            QStringLiteral("Khoản điều chỉnh số %1 cho tháng sáu năm hai nghìn không trăm hai mươi lăm").arg(i),
            1000 * i);
    // The same record without items, kept as the height that the roll with forty items must
    // exceed.
    const Pdf longNames = roll(QStringLiteral("long_names"), {}, r);
    ASSERT_EQ(longNames.pages, 1);
    EXPECT_TRUE(has(longNames, r.staffName));

    const Pdf page = a4(QStringLiteral("forty_items"), items, r);
    // Asserted because the second page's text is read by index further down.
    ASSERT_GE(page.pages, 2);
    for (const QSizeF &size : page.sizes) EXPECT_NEAR(size.height(), 841.89, 1);
    // Every item is printed once; the table header starts the next page again; the footer closes the last.
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(page.texts.join(QString()).count(compact(QStringLiteral("số %1 cho").arg(i))), 1) << i;
    EXPECT_TRUE(page.texts[1].startsWith(compact(QStringLiteral("Khoản mục Số tiền"))));
    EXPECT_TRUE(page.texts.last().contains(compact(QStringLiteral("In lúc: 02/07/2025 09:05"))));
    EXPECT_FALSE(page.texts.first().contains(QStringLiteral("Inlúc")));

    const Pdf slip = roll(QStringLiteral("forty_items"), items, r);
    ASSERT_EQ(slip.pages, 1);
    // More items make the roll longer instead of starting a second page.
    EXPECT_GT(slip.sizes[0].height(), longNames.sizes[0].height());
}
