#pragma once
// One of the signed-in member's payslips: the record with its period's name and dates (my_payslips()).
#include "modules/tinhluong/models/PayrollRecordModel.h"

namespace app::tinhluong {

struct MyPayslipEntry {
    PayrollRecordModel record;
    QString periodName;
    QString fromDate;
    QString toDate;
    QString periodStatus;

    // A record row with "payroll_periods": {name, from_date, to_date, status} (all text). Throws RowFormatError.
    static MyPayslipEntry fromMap(const Json &row);
};

} // namespace app::tinhluong
