/*
 * Computes the report's totals from its list of periods and reads the staff rows shown under a
 * period. Unlike a full pay record, a staff row may lack its id and name, which then stay empty.
 */
#include "modules/tinhluong/models/PayrollReport.h"

#include "core/models/RowReader.h"
#include "modules/tinhluong/models/PayrollRowReading.h"

#include <algorithm>

namespace app::tinhluong {

qint64 PayrollReportData::paid() const {
    qint64 sum = 0;
    for (const ReportPeriod &p : periods)
        if (p.status == QLatin1String("paid")) sum += p.total;
    return sum;
}

// Starts from 0, so the result is 0 for no periods and is never negative.
qint64 PayrollReportData::largest() const {
    qint64 most = 0;
    for (const ReportPeriod &p : periods) most = std::max(most, p.total);
    return most;
}

ReportStaff ReportStaff::fromMap(const Json &row) {
    const RowReader r(row, "payroll_records");
    ReportStaff s;
    s.id = r.text("id", QString());
    s.staffName = r.text("staff_name", QString());
    s.role = r.optionalText("role");
    s.salaryMode = r.text("salary_mode", QStringLiteral("M1"));
    const auto seconds = row.find("total_seconds");
    // Exact seconds win over the hours column when present and not null: 27000 seconds become 7.5
    // hours.
    s.totalHours = seconds != row.end() && !seconds->is_null() ? double(moneyColumn(row, r, "total_seconds")) / 3600.0
                                                               : r.number("total_hours", 0);
    s.netPay = moneyColumn(row, r, "net_pay");
    return s;
}

} // namespace app::tinhluong
