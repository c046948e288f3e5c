/*
 * Builds a payslip from one joined row: the record comes from the row itself, the name, dates and
 * status from the period object nested in it.
 */
#include "modules/tinhluong/models/MyPayslipEntry.h"

#include "core/models/RowReader.h"

namespace app::tinhluong {

MyPayslipEntry MyPayslipEntry::fromMap(const Json &row) {
    MyPayslipEntry e;
    e.record = PayrollRecordModel::fromMap(row);
    const auto period = row.find("payroll_periods");
    // A null or a list under this key is refused like a missing one, before the reader touches it.
    if (period == row.end() || !period->is_object())
        throw RowFormatError(QStringLiteral("Không đọc được dòng payroll_records: thiếu kỳ lương"));
    const RowReader p(*period, "payroll_periods");
    e.periodName = p.requiredText("name");
    e.fromDate = p.requiredText("from_date");
    e.toDate = p.requiredText("to_date");
    e.periodStatus = p.requiredText("status");
    return e;
}

} // namespace app::tinhluong
