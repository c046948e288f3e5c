#pragma once
// Words and small texts of the payroll screens: status badges, mode labels, hours, dates, the new period's
// defaults, payslip file names and the payslip footer.
#include <QColor>
#include <QDate>
#include <QString>

namespace app::tinhluong {

// A badge: its words and colour.
struct Badge {
    QString label;
    QColor color;
};

// Period status: "Đã trả" green, "Đã duyệt" blue, "Chờ duyệt" orange, anything else "Nháp" grey.
Badge periodBadge(const QString &status);
// Payment status: "Đã trả" green, "Tạm giữ" amber, anything else "Chờ trả" orange.
Badge paymentBadge(const QString &status);
// A dispute as its sender sees it: "Đã xử lý" green, "Không giải quyết" grey, anything else "Chờ phản hồi" orange.
Badge disputeStateBadge(const QString &status);

// The record page's card: "Theo giờ", "Cố định", "CĐ+OT", "Theo ngày"; any other mode unchanged.
QString shortModeLabel(const QString &mode);

// Worked hours as pay counts them: up to two decimals (halves away from zero), no trailing zeros, and "h":
// 57 minutes → "0.95h", 8 → "8h", 7 h 59 min → "7.98h".
QString hoursText(double hours);
// Hours as the member's own payslips show them: one decimal (halves away from zero) and "h": 20 minutes →
// "0.3h", none → "0.0h", 8 → "8.0h".
QString payslipHoursText(double hours);
// The absent days a record shows: its own in modes whose pay deducts them, else 0 (records stored before
// hourly workers' absent days were left out hold some).
int shownAbsentDays(const QString &salaryMode, int absentDays);
// "2025-06-01" → "01/06/2025"; a text that is not a date as it is.
QString dayMonthYear(const QString &ymd);
QString dayMonthYear(const QDate &day);
// "yyyy-MM-dd".
QString isoDay(const QDate &day);

// "Tháng 2/2028": the month without a leading zero.
QString monthPeriodName(const QDate &day);
// The create sheet's defaults: the month of `today`, first to last day, and its name.
struct NewPeriodDefaults {
    QDate from;
    QDate to;
    QString name;
};
NewPeriodDefaults newPeriodDefaults(const QDate &today);
// "2/5 kỳ đã trả".
QString paidPill(int paid, int periods);

// "PhieuLuong_" + staff name (spaces "_") + "_" + period name ("/" "-") + "_" + layout + ".pdf", with "/", "\",
// ".." and control characters of the names made "_", so the file stays in its folder:
// ("Nhân Viên A", "Tháng 06/2025", "A4") → "PhieuLuong_Nhân_Viên_A_Tháng 06-2025_A4.pdf".
QString payslipFileName(const QString &staffName, const QString &periodName, const QString &layout);
// The payslip's closing line from the store's "bill_footer": the receipt's thanks (or nothing) becomes
// "Cảm ơn bạn vì sự cố gắng trong tháng qua!"; any other text is kept as stored.
QString payslipFooter(const QString &billFooter);

} // namespace app::tinhluong
