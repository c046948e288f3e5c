/*
 * Maps stored payroll values to the words, colours, dates and file names that people see. The
 * functions keep no state and depend only on their arguments. Unknown input falls through to a
 * fallback instead of failing: a status gets the last badge of its function, and a mode or an
 * unreadable date comes back as it was. File names pass through fileSafe, while shownAbsentDays
 * follows the pay rule in absenceCounts so that screen and calculation agree.
 */
#include "modules/tinhluong/rules/PayrollScreenText.h"

#include "core/theme/AppColors.h"
#include "core/utils/DecimalText.h"
#include "modules/tinhluong/rules/PayrollCalc.h"

namespace app::tinhluong {

using namespace AppColors::payroll;

Badge periodBadge(const QString &status) {
    if (status == QLatin1String("paid")) return {QStringLiteral("Đã trả"), AppColors::color(paid)};
    if (status == QLatin1String("approved")) return {QStringLiteral("Đã duyệt"), AppColors::color(approved)};
    if (status == QLatin1String("pending_review")) return {QStringLiteral("Chờ duyệt"), AppColors::color(pending)};
    return {QStringLiteral("Nháp"), AppColors::color(draft)};
}

Badge paymentBadge(const QString &status) {
    if (status == QLatin1String("paid")) return {QStringLiteral("Đã trả"), AppColors::color(paid)};
    if (status == QLatin1String("hold")) return {QStringLiteral("Tạm giữ"), AppColors::color(hold)};
    return {QStringLiteral("Chờ trả"), AppColors::color(pending)};
}

Badge disputeStateBadge(const QString &status) {
    if (status == QLatin1String("resolved")) return {QStringLiteral("Đã xử lý"), AppColors::color(paid)};
    if (status == QLatin1String("dismissed")) return {QStringLiteral("Không giải quyết"), AppColors::color(draft)};
    return {QStringLiteral("Chờ phản hồi"), AppColors::color(pending)};
}

QString shortModeLabel(const QString &mode) {
    if (mode == QLatin1String("M1")) return QStringLiteral("Theo giờ");
    if (mode == QLatin1String("M2")) return QStringLiteral("Cố định");
    if (mode == QLatin1String("M3")) return QStringLiteral("CĐ+OT");
    if (mode == QLatin1String("M4")) return QStringLiteral("Theo ngày");
    return mode;
}

QString hoursText(double hours) {
    QString text = roundedDecimalText(hours, 2);
    // Zeros are cut only behind a decimal point, otherwise "10" would shrink to "1". "7.50"
    // becomes "7.5", and "8.00" loses both zeros and then the point.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text + QStringLiteral("h");
}

QString payslipHoursText(double hours) { return roundedDecimalText(hours, 1) + QStringLiteral("h"); }

int shownAbsentDays(const QString &salaryMode, int absentDays) { return absenceCounts(salaryMode) ? absentDays : 0; }

QString dayMonthYear(const QString &ymd) {
    // Parses strictly as an ISO date; the validity test is what lets free text through unchanged
    // instead of turning it into an empty string.
    const QDate d = QDate::fromString(ymd, Qt::ISODate);
    return d.isValid() ? dayMonthYear(d) : ymd;
}

QString dayMonthYear(const QDate &day) { return day.toString(QStringLiteral("dd/MM/yyyy")); }

QString isoDay(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QString monthPeriodName(const QDate &day) { return QStringLiteral("Tháng %1/%2").arg(day.month()).arg(day.year()); }

NewPeriodDefaults newPeriodDefaults(const QDate &today) {
    // Stepping to the next month and back one day finds the last day without a table of month
    // lengths: 2028-02-01 → 2028-03-01 → 2028-02-29.
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addMonths(1).addDays(-1), monthPeriodName(today)};
}

QString paidPill(int paid, int periods) { return QStringLiteral("%1/%2 kỳ đã trả").arg(paid).arg(periods); }

namespace {

// A name part that cannot leave its folder: "/", "\", ".." and control characters become "_".
QString fileSafe(QString text) {
    for (QChar &c : text) {
        const ushort u = c.unicode();
        // U+2028 and U+2029 are line and paragraph separators, not control characters, so the
        // category test would miss them.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || u < 0x20 || (u >= 0x7F && u <= 0x9F) ||
            c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029)
            c = QLatin1Char('_');
    }
    // Runs after the slashes are gone and replaces pairs from left to right: "..." becomes "_.",
    // which holds no ".." any more.
    return text.replace(QStringLiteral(".."), QStringLiteral("_"));
}

} // namespace

QString payslipFileName(const QString &staffName, const QString &periodName, const QString &layout) {
    QString staff = staffName;
    staff.replace(QLatin1Char(' '), QLatin1Char('_'));
    QString period = periodName;
    // Must come before fileSafe, which would turn the slash into "_": "06/2025" is to read
    // "06-2025".
    period.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("PhieuLuong_") + fileSafe(staff) + QLatin1Char('_') + fileSafe(period) + QLatin1Char('_') +
           layout + QStringLiteral(".pdf");
}

QString payslipFooter(const QString &billFooter) {
    const QString t = billFooter.trimmed();
    // Trimming serves the comparison only; a custom footer is returned with its own spacing.
    if (t.isEmpty() || t == QStringLiteral("Cảm ơn quý khách!") || t == QStringLiteral("Cảm ơn quý khách"))
        return QStringLiteral("Cảm ơn bạn vì sự cố gắng trong tháng qua!");
    return billFooter;
}

} // namespace app::tinhluong
