#pragma once
// What the payroll report shows: the store's twelve latest periods (by start date) with their totals, the cash
// book's income in the newest period, and per period its staff ranked by net pay.
#include <velico/Json.h>

#include <QList>
#include <QString>
#include <optional>

namespace app::tinhluong {

struct ReportPeriod {
    QString id;
    QString name;
    QString status = QStringLiteral("draft");
    QString fromDate;
    QString toDate;
    qint64 total = 0; // the records' net pay; the stored total for a period without records
    int staffCount = 0;

    bool isApprovedOrPaid() const { return status == QLatin1String("approved") || status == QLatin1String("paid"); }
};

struct PayrollReportData {
    QList<ReportPeriod> periods; // newest first, at most 12
    qint64 revenue = 0;          // income of the newest period
    qint64 previousTotal = 0;    // the second period's total (0 with fewer than two)

    qint64 newest() const { return periods.isEmpty() ? 0 : periods.first().total; }
    // The sum of the totals of the paid periods.
    qint64 paid() const;
    qint64 largest() const;
};

struct ReportStaff {
    QString id;
    QString staffName;
    std::optional<QString> role;
    QString salaryMode = QStringLiteral("M1");
    double totalHours = 0;
    qint64 netPay = 0;

    // A row of "id, staff_name, role, salary_mode, total_hours, net_pay". Throws RowFormatError.
    static ReportStaff fromMap(const Json &row);
};

} // namespace app::tinhluong
