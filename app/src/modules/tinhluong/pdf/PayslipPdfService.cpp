/*
 * Turns one payroll record into the bytes of a PDF payslip, in an A4 and an 80 mm layout. The
 * generate functions wait for the fonts and hand over to the render functions, which build boxes,
 * measure them against the usable width and paint them through QPainter into a memory buffer. Both
 * layouts take their breakdown from amountLines, so a change there shows in both. The page size
 * must be set before the painter begins, and the painter must end before the bytes are read,
 * because ending it completes the PDF.
 */
#include "modules/tinhluong/pdf/PayslipPdfService.h"

#include "core/models/RoleNames.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/tinhluong/pdf/PayslipBoxes.h"
#include "modules/tinhluong/rules/PayrollMoney.h"
#include "modules/tinhluong/rules/PayrollScreenText.h"
#include "modules/tinhluong/rules/SalaryModes.h"
#include "platform/errors/AppError.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace app::tinhluong {

namespace pdf = bill_printer::pdf;
using payslip::PanelStyle;
using pdf::BoxPtr;

namespace {

namespace tone {
const QColor navy(0x1C, 0x21, 0x51);
const QColor accent(0xFF, 0x6B, 0x35);
const QColor green(0x2E, 0x7D, 0x32);
const QColor red(0xC6, 0x28, 0x28);
const QColor orange(0xEF, 0x6C, 0x00);
const QColor midGrey(0x75, 0x75, 0x75);
const QColor lightGrey(0xBD, 0xBD, 0xBD);
const QColor paleGrey(0xE0, 0xE0, 0xE0);
const QColor warmBorder = QColor::fromRgbF(0.88f, 0.85f, 0.80f);
const QColor warmPanel = QColor::fromRgbF(0.98f, 0.97f, 0.94f);
// The roll's payment status has its own pair of colours; the amounts on the roll use the same
// green and red as the A4 table.
const QColor rollPaid(0x38, 0x8E, 0x3C);
const QColor rollUnpaid(0xF5, 0x7C, 0x00);
const QColor rollGrey(0x9E, 0x9E, 0x9E);
} // namespace tone

// Points per millimetre, about 2.835: the painter works in points, while the roll's sizes below
// are in millimetres and need this factor. kA4Margin is already in points (36 is half an inch).
constexpr qreal kPointsPerMm = 72.0 / 25.4;
constexpr qreal kA4Margin = 36;
constexpr qreal kRollWidthMm = 80;
constexpr qreal kRollMarginMm = 4;

// One amount of the breakdown, with the words of both layouts.
struct AmountLine {
    // The A4 label carries the detail in brackets, such as "Trừ đi muộn (3 lần)". The roll label
    // leaves it out, because the roll lists the mode, hours and counts in rows of their own.
    QString a4Label;
    QString rollLabel;
    qint64 amount = 0;
    // Selects the deduction format in value() and, in both layouts, red instead of green. The
    // amount itself is handed on with its sign unchanged.
    bool subtract = false;

    QString value() const { return subtract ? _minusMoney(amount) : _fmtMoney(amount); }
};

// Base pay, then the additions that are above zero and the addition items, then the deductions above zero and
// the deduction items (items of other types nowhere).
QList<AmountLine> amountLines(const PayrollRecordModel &r, const QList<PayrollItemModel> &items) {
    const QString mode = payslipModeLabel(r.salaryMode);
    QList<AmountLine> out;
    // Base pay is added without a test, so a record with no regular pay still has a first row.
    out << AmountLine{QStringLiteral("Lương cơ bản (") + mode + QLatin1Char(')'), QStringLiteral("Lương cơ bản"),
                      r.regularPay, false};
    if (r.overtimePay > 0)
        out << AmountLine{QStringLiteral("Tăng ca (") + PayslipPdfService::_hours(r.overtimeHours) + QLatin1Char(')'),
                          QStringLiteral("Tăng ca"), r.overtimePay, false};
    if (r.bonusRevenue > 0)
        out << AmountLine{QStringLiteral("Thưởng doanh thu"), QStringLiteral("Thưởng DT"), r.bonusRevenue, false};
    if (r.bonusManual > 0)
        out << AmountLine{QStringLiteral("Thưởng thủ công"), QStringLiteral("Thưởng thủ công"), r.bonusManual, false};
    // Items are chosen by type with no test of the amount here, unlike the fixed additions above,
    // which need to be above zero.
    for (const PayrollItemModel &item : items)
        if (item.isAddition()) out << AmountLine{item.label, item.label, item.amount, false};
    if (r.deductionLate > 0)
        out << AmountLine{QStringLiteral("Trừ đi muộn (%1 lần)").arg(r.lateCount), QStringLiteral("Trừ đi muộn"),
                          r.deductionLate, true};
    // The day count goes through shownAbsentDays with the salary mode, as in the attendance
    // summary, so the two places print the same number.
    if (r.deductionAbsent > 0)
        out << AmountLine{QStringLiteral("Trừ nghỉ (%1 ngày)").arg(shownAbsentDays(r.salaryMode, r.absentDays)),
                          QStringLiteral("Trừ nghỉ"), r.deductionAbsent, true};
    if (r.deductionManual > 0)
        out << AmountLine{QStringLiteral("Khấu trừ khác"), QStringLiteral("Khấu trừ khác"), r.deductionManual, true};
    for (const PayrollItemModel &item : items)
        if (item.isDeduction()) out << AmountLine{item.label, item.label, item.amount, true};
    return out;
}

// Converts to the machine's time zone first: 17:30 UTC on 1 June 2025 prints as "02/06/2025 00:30"
// on a machine at UTC+7.
QString printTime(const QDateTime &at) { return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

// "2025-06-01" and "2025-06-30" give "01/06/2025 - 30/06/2025".
QString periodDates(const PayrollPeriodModel &p) {
    return PayslipPdfService::_date(p.fromDate) + QStringLiteral(" - ") + PayslipPdfService::_date(p.toDate);
}

// A writer into `bytes` at 72 dpi (painter units are points).
struct PdfTarget {
    explicit PdfTarget(const QString &title) : buffer(&bytes), writer(&openBuffer(buffer)) {
        // QPdfWriter starts at 1200 dpi, where a margin of 36 units would be 0.03 inch instead of
        // half an inch. Set here, the resolution is in place before a font is measured against the
        // writer.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Velico POS"));
        writer.setTitle(title);
    }
    // Opens the buffer inside the initialiser list, so that the writer is constructed on a device
    // that is already open.
    static QBuffer &openBuffer(QBuffer &b) {
        b.open(QIODevice::WriteOnly);
        return b;
    }
    // Members are initialised in this order and destroyed in reverse: the buffer needs `bytes` and
    // the writer needs the buffer. Moving one of them would leave a pointer to an object not yet
    // constructed.
    QByteArray bytes;
    QBuffer buffer;
    QPdfWriter writer;
};

// Call it after the page layout is set, since the first page takes its size when painting begins.
// The hints come after begin() because begin() resets the painter's settings.
void beginOrFail(QPainter &painter, QPdfWriter &writer) {
    if (!painter.begin(&writer)) throw platform::AppError(QStringLiteral("Không tạo được tệp PDF phiếu lương"));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

// ------------------------------------------------------------------------------------------------------ A4

class A4Layout {
public:
    A4Layout(const pdf::Fonts &f) : f(f) {}

    BoxPtr text(const QString &s, bool bold, qreal size, QColor color = Qt::black,
                Qt::Alignment align = Qt::AlignLeft) const {
        return pdf::text(f, s, f.face(bold, size), align, color);
    }

    // An empty address or phone adds no text box, so it leaves no blank line in the band. The two
    // columns have equal weights and share what is left of the width after the padding and the 12
    // point spacing.
    BoxPtr header(const PayslipStoreInfo &store, const PayrollPeriodModel &period) const {
        QList<BoxPtr> left{text(store.storeName, true, 20, Qt::white)};
        if (!store.address.isEmpty()) left << text(store.address, false, 10, tone::paleGrey);
        if (!store.phone.isEmpty()) left << text(QStringLiteral("SĐT: ") + store.phone, false, 10, tone::paleGrey);
        const QList<BoxPtr> right{text(QStringLiteral("PHIẾU LƯƠNG"), true, 16, Qt::white, Qt::AlignRight),
                                  text(period.name, false, 12, tone::paleGrey, Qt::AlignRight),
                                  text(periodDates(period), false, 10, tone::paleGrey, Qt::AlignRight)};
        return payslip::panel(payslip::sideBySide({pdf::column(left), pdf::column(right)}, {1, 1}, 12),
                              PanelStyle{.fill = tone::navy, .radius = 12, .padding = QMarginsF(20, 20, 20, 20)});
    }

    BoxPtr staffPanel(const PayrollRecordModel &r) const {
        QList<BoxPtr> left{text(QStringLiteral("Nhân viên"), false, 10, tone::midGrey), pdf::gap(2),
                           text(r.staffName, true, 16)};
        // The role is optional: the first test guards the dereference, and an empty role is left
        // out like a missing one.
        if (r.role && !r.role->isEmpty()) left << text(roleDisplayName(*r.role), false, 11, tone::midGrey);
        // Any status other than "paid" is orange, so "hold" differs from a waiting payment by its
        // label and not by its colour.
        const QColor statusColor = r.paymentStatus == QLatin1String("paid") ? tone::green : tone::orange;
        const QList<BoxPtr> right{
            text(QStringLiteral("Chế độ lương"), false, 10, tone::midGrey, Qt::AlignRight),
            text(payslipModeLabel(r.salaryMode), true, 13, Qt::black, Qt::AlignRight), pdf::gap(4),
            text(QStringLiteral("Trạng thái thanh toán"), false, 10, tone::midGrey, Qt::AlignRight),
            text(PayslipPdfService::_payStatusLabel(r.paymentStatus), true, 13, statusColor, Qt::AlignRight)};
        return payslip::panel(payslip::sideBySide({pdf::column(left), pdf::column(right)}, {1, 1}, 12),
                              PanelStyle{.fill = tone::warmPanel,
                                         .border = tone::warmBorder,
                                         .borderWidth = 1,
                                         .radius = 8,
                                         .padding = QMarginsF(16, 16, 16, 16)});
    }

    // The gaps are part of the title's box, so paintFlow moves them to the next page together with
    // the text.
    BoxPtr sectionTitle(const QString &title) const {
        return pdf::column({pdf::gap(20), text(title, true, 11, tone::navy), pdf::gap(8)});
    }

    BoxPtr statBox(const QString &value, const QString &caption, const QColor &color) const {
        return payslip::panel(
            pdf::column({text(value, true, 13, color, Qt::AlignHCenter), pdf::gap(2),
                         text(caption, false, 9, tone::midGrey, Qt::AlignHCenter)}),
            PanelStyle{.border = color, .borderWidth = 0.5, .radius = 6, .padding = QMarginsF(10, 10, 10, 10)});
    }

    // The four boxes are shown even when their values are zero, which keeps the row's shape; the
    // 80 mm layout drops absence and lateness at zero.
    BoxPtr stats(const PayrollRecordModel &r) const {
        return payslip::sideBySide(
            {statBox(PayslipPdfService::_hours(r.totalHours), QStringLiteral("Tổng giờ làm"), tone::navy),
             statBox(PayslipPdfService::_hours(r.overtimeHours), QStringLiteral("Tăng ca"), tone::navy),
             statBox(QStringLiteral("%1 ngày").arg(shownAbsentDays(r.salaryMode, r.absentDays)),
                     QStringLiteral("Nghỉ không phép"), tone::red),
             statBox(QStringLiteral("%1 lần").arg(r.lateCount), QStringLiteral("Đi muộn"), tone::orange)},
            {1, 1, 1, 1}, 8);
    }

    // Header, amount rows and the gross row all go through here, so their columns line up. Weights
    // 3 and 1.5 give the label two thirds of the width: of 523 points, about 349 for the label and
    // 174 for the amount.
    BoxPtr tableRow(const QString &label, const QString &amount, bool bold, QColor color,
                    QColor fill = Qt::transparent) const {
        return payslip::tableRow({text(label, bold, 11, color), text(amount, bold, 11, color, Qt::AlignRight)},
                                 {3, 1.5}, 0.5, tone::warmBorder, fill, QMarginsF(8, 6, 8, 6));
    }

    BoxPtr tableHeader() const {
        return tableRow(QStringLiteral("Khoản mục"), QStringLiteral("Số tiền"), true, Qt::white, tone::navy);
    }

    // Centred vertically because the 14 point label and the 22 point amount differ in height;
    // aligned at the top they would look uneven.
    BoxPtr netBand(const PayrollRecordModel &r) const {
        return payslip::panel(payslip::sideBySide({text(QStringLiteral("THỰC LĨNH (NET)"), true, 14, Qt::white),
                                                   text(_fmtMoney(r.netPay), true, 22, tone::accent, Qt::AlignRight)},
                                                  {1, 1}, 8, true),
                              PanelStyle{.fill = tone::navy, .radius = 8, .padding = QMarginsF(20, 14, 20, 14)});
    }

    BoxPtr signature(const QString &title, const QString &caption) const {
        return pdf::column({text(title, true, 11, Qt::black, Qt::AlignHCenter), pdf::gap(40),
                            payslip::line(0.5, tone::lightGrey, 150), pdf::gap(4),
                            text(caption, false, 10, tone::midGrey, Qt::AlignHCenter)});
    }

    // Both signatures and the space above them form one box, and paintFlow does not split a box,
    // so they stay on the same page.
    BoxPtr signatures() const {
        return pdf::column(
            {pdf::gap(24),
             payslip::sideBySide({signature(QStringLiteral("Chủ quán / Kế toán"), QStringLiteral("Ký tên")),
                                  signature(QStringLiteral("Nhân viên"), QStringLiteral("Ký nhận"))},
                                 {1, 1}, 40)});
    }

    BoxPtr footer(const PayslipStoreInfo &store, const QDateTime &printedAt) const {
        return pdf::column(
            {payslip::line(0.5, tone::warmBorder, 0, 0, 8),
             text(store.footer, false, 10, tone::midGrey, Qt::AlignHCenter),
             text(QStringLiteral("In lúc: ") + printTime(printedAt), false, 9, tone::lightGrey, Qt::AlignHCenter)});
    }

private:
    // A reference, not a copy: the Fonts object has to outlive the layout, which is why the render
    // function declares it first.
    const pdf::Fonts &f;
};

// Blocks painted top to bottom over as many pages as they need; a table row that starts a page is preceded by
// the table's header again.
struct FlowBlock {
    BoxPtr box;
    bool tableBody = false;
};

// Measures each block at the full text width and moves y down by its height. An A4 page is 595 by
// 842 points, so blocks are 523 wide and lie between y = 36 and y = 806. Blocks are not split: one
// that does not fit moves to the next page whole.
void paintFlow(QPainter &painter, QPdfWriter &writer, const QSizeF &page, const QList<FlowBlock> &blocks,
               const BoxPtr &tableHeader, const BoxPtr &footer) {
    const qreal width = page.width() - 2 * kA4Margin;
    const qreal top = kA4Margin;
    const qreal bottom = page.height() - kA4Margin;
    qreal y = top;
    const auto newPage = [&] {
        if (!writer.newPage()) throw platform::AppError(QStringLiteral("Không tạo được trang mới của phiếu lương"));
        y = top;
    };
    for (const FlowBlock &block : blocks) {
        const qreal h = block.box->height(width);
        // With y = 790 and a row 26 high, 816 is past 806 and a new page begins. The test y > top
        // stops a block taller than a page from leaving an empty page before it.
        if (y + h > bottom && y > top) {
            newPage();
            // The title block holds the first table header and is not marked as table body, so
            // moving it to a new page does not print the header twice.
            if (block.tableBody) {
                const qreal hh = tableHeader->height(width);
                tableHeader->paint(painter, QRectF(kA4Margin, y, width, hh));
                // The row now starts below the repeated header; its height h is still valid
                // because the width has not changed.
                y += hh;
            }
        }
        block.box->paint(painter, QRectF(kA4Margin, y, width, h));
        y += h;
    }
    // The footer is placed from the bottom margin upwards, not after the last block. If it is 40
    // high it is painted at y = 766, and content ending below that sends it to a page of its own.
    const qreal footerHeight = footer->height(width);
    if (y + footerHeight > bottom) newPage();
    footer->paint(painter, QRectF(kA4Margin, bottom - footerHeight, width, footerHeight));
}

// ---------------------------------------------------------------------------------------------------- 80 mm

class RollLayout {
public:
    RollLayout(const pdf::Fonts &f) : f(f) {}

    BoxPtr text(const QString &s, bool bold, qreal size, QColor color = Qt::black) const {
        return pdf::text(f, s, f.face(bold, size), Qt::AlignHCenter, color);
    }
    // Takes 8.5 points of height: the 0.5 line with 4 points above and 4 below.
    BoxPtr rule() const { return payslip::line(0.5, tone::lightGrey, 0, 4, 4); }
    // Label at the left (bold only in a bold row), value at the right, always bold.
    BoxPtr row(const QString &label, const QString &value, bool boldRow = false, QColor valueColor = Qt::black) const {
        return pdf::row(f, pdf::Span{label, f.face(boldRow, 9), Qt::black}, pdf::Span{value, f.bold(9), valueColor});
    }

private:
    const pdf::Fonts &f;
};

} // namespace

// -------------------------------------------------------------------------------------------------- service

QString PayslipPdfService::_date(const QString &ymd) { return dayMonthYear(ymd); }

QString PayslipPdfService::_payStatusLabel(const QString &status) {
    if (status == QLatin1String("paid")) return QStringLiteral("ĐÃ THANH TOÁN");
    if (status == QLatin1String("hold")) return QStringLiteral("TẠM GIỮ");
    return QStringLiteral("CHỜ THANH TOÁN");
}

QString PayslipPdfService::_hours(double hours) { return hoursText(hours); }

QCoro::Task<PayslipFonts> PayslipPdfService::_fonts() {
    const bill_printer::BillPdfGenerator::FontFamilies families = co_await bill_printer::BillPdfGenerator::loadFonts();
    co_return PayslipFonts{families.regular, families.bold};
}

// The arguments are taken by value because the coroutine suspends while the fonts load, and
// references to the caller's objects could be gone when it resumes.
QCoro::Task<QByteArray> PayslipPdfService::generateA4(QList<PayrollItemModel> items, PayrollPeriodModel period,
                                                      PayrollRecordModel record, PayslipStoreInfo store) {
    const PayslipFonts fonts = co_await _fonts();
    // The print time is read after the fonts have arrived. renderA4 does not suspend, so it can
    // take references to the values held by this coroutine.
    co_return renderA4(items, period, record, store, fonts, QDateTime::currentDateTime());
}

QCoro::Task<QByteArray> PayslipPdfService::generate80mm(QList<PayrollItemModel> items, PayrollPeriodModel period,
                                                        PayrollRecordModel record, PayslipStoreInfo store) {
    const PayslipFonts fonts = co_await _fonts();
    co_return render80mm(items, period, record, store, fonts, QDateTime::currentDateTime());
}

QByteArray PayslipPdfService::renderA4(const QList<PayrollItemModel> &items, const PayrollPeriodModel &period,
                                       const PayrollRecordModel &record, const PayslipStoreInfo &store,
                                       const PayslipFonts &fonts, const QDateTime &printedAt) {
    PdfTarget target(QStringLiteral("Phiếu lương ") + record.staffName);
    const QPageSize a4(QPageSize::A4);
    // With zero page margins the painter's origin is the corner of the paper; paintFlow adds
    // kA4Margin itself, and margins here would be added on top of it.
    target.writer.setPageLayout(QPageLayout(a4, QPageLayout::Portrait, QMarginsF()));
    const pdf::Fonts f{&target.writer, fonts.regular, fonts.bold};
    const A4Layout layout(f);

    QList<FlowBlock> blocks;
    blocks << FlowBlock{layout.header(store, period)} << FlowBlock{pdf::gap(20)} << FlowBlock{layout.staffPanel(record)}
           << FlowBlock{layout.sectionTitle(QStringLiteral("TÓM TẮT CHẤM CÔNG"))} << FlowBlock{layout.stats(record)};
    // The same box serves in the title block below and as the header paintFlow repeats, so both
    // look alike.
    const BoxPtr header = layout.tableHeader();
    // The table's title stays with its header row.
    blocks << FlowBlock{pdf::column({layout.sectionTitle(QStringLiteral("CHI TIẾT KHOẢN LƯƠNG")), header})};
    for (const AmountLine &line : amountLines(record, items))
        blocks << FlowBlock{layout.tableRow(line.a4Label, line.value(), false, line.subtract ? tone::red : tone::green),
                            true};
    // The gross row counts as table body, so it gets the header above it when it starts a page.
    // Its amount is the record's grossPay, not a sum of the lines above.
    blocks << FlowBlock{layout.tableRow(QStringLiteral("Tổng (gross)"), _fmtMoney(record.grossPay), true, Qt::black),
                        true};
    blocks << FlowBlock{pdf::gap(12)} << FlowBlock{layout.netBand(record)} << FlowBlock{layout.signatures()};

    // Declared after the target, so if painting throws, the painter is destroyed before the writer
    // it paints on.
    QPainter painter;
    beginOrFail(painter, target.writer);
    paintFlow(painter, target.writer, a4.size(QPageSize::Point), blocks, header, layout.footer(store, printedAt));
    // Ending the painter writes the rest of the PDF into the buffer; bytes taken earlier would be
    // an incomplete document.
    painter.end();
    target.buffer.close();
    return target.bytes;
}

// Builds the whole slip as one column first, because the page height is known only after the
// column has been measured. Text is measured against the writer before its page size is set, which
// works because the resolution is already fixed.
QByteArray PayslipPdfService::render80mm(const QList<PayrollItemModel> &items, const PayrollPeriodModel &period,
                                         const PayrollRecordModel &record, const PayslipStoreInfo &store,
                                         const PayslipFonts &fonts, const QDateTime &printedAt) {
    PdfTarget target(QStringLiteral("Phiếu lương ") + record.staffName);
    const pdf::Fonts f{&target.writer, fonts.regular, fonts.bold};
    const RollLayout roll(f);

    QList<BoxPtr> boxes{roll.text(store.storeName, true, 14)};
    if (!store.address.isEmpty()) boxes << roll.text(store.address, false, 8);
    if (!store.phone.isEmpty()) boxes << roll.text(QStringLiteral("SĐT: ") + store.phone, false, 8);
    boxes << pdf::gap(4) << roll.text(QStringLiteral("--- PHIẾU LƯƠNG ---"), true, 11)
          << roll.text(period.name, false, 9) << roll.text(periodDates(period), false, 8) << roll.rule();

    boxes << roll.row(QStringLiteral("Nhân viên"), record.staffName, true);
    if (record.role && !record.role->isEmpty()) boxes << roll.row(QStringLiteral("Chức vụ"), roleDisplayName(*record.role));
    boxes << roll.row(QStringLiteral("Chế độ"), payslipModeLabel(record.salaryMode)) << roll.rule();

    boxes << roll.row(QStringLiteral("Tổng giờ làm"), _hours(record.totalHours))
          << roll.row(QStringLiteral("Tăng ca"), _hours(record.overtimeHours));
    // Rows for absence and lateness appear only above zero, while total hours and overtime are
    // printed even at zero.
    if (shownAbsentDays(record.salaryMode, record.absentDays) > 0)
        boxes << roll.row(QStringLiteral("Nghỉ không phép"),
                          QStringLiteral("%1 ngày").arg(shownAbsentDays(record.salaryMode, record.absentDays)));
    if (record.lateCount > 0)
        boxes << roll.row(QStringLiteral("Đi muộn"), QStringLiteral("%1 lần").arg(record.lateCount));
    boxes << roll.rule();

    for (const AmountLine &line : amountLines(record, items))
        boxes << roll.row(line.rollLabel, line.value(), false, line.subtract ? tone::red : tone::green);
    // Gross and net come straight from the record, as on the A4 payslip, and are not recalculated
    // from the rows.
    boxes << roll.rule() << roll.row(QStringLiteral("Tổng (gross)"), _fmtMoney(record.grossPay), true)
          << roll.row(QStringLiteral("THỰC LĨNH"), _fmtMoney(record.netPay), true, tone::green);

    const bool paid = record.paymentStatus == QLatin1String("paid");
    boxes << roll.rule()
          << roll.text(_payStatusLabel(record.paymentStatus), true, 11, paid ? tone::rollPaid : tone::rollUnpaid)
          << roll.rule() << roll.text(store.footer, false, 8)
          << roll.text(printTime(printedAt), false, 8, tone::rollGrey);
    const BoxPtr content = pdf::column(boxes);

    // The margin is 4 mm, about 11.3 points, and the width 226.8 - 22.7, about 204.1 points. The
    // content has to be measured at the width it is painted in, or its line breaks and height
    // would differ.
    const qreal margin = kRollMarginMm * kPointsPerMm;
    const qreal width = kRollWidthMm * kPointsPerMm - 2 * margin;
    const qreal height = content->height(width) + 2 * margin;
    // The height goes back to millimetres for the page size: 400 points of content plus both
    // margins is about 422.7 points, or 149.1 mm.
    target.writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(kRollWidthMm, height / kPointsPerMm), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    beginOrFail(painter, target.writer);
    content->paint(painter, QRectF(margin, margin, width, height - 2 * margin));
    painter.end();
    target.buffer.close();
    return target.bytes;
}

} // namespace app::tinhluong
