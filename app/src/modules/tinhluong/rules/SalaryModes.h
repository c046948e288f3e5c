#pragma once
// The salary modes and their words. "M1" "Theo giờ", "M2" "Cố định", "M3" "Cố định+OT", "M4" "Theo ngày"; any
// other value is shown as stored.
#include <QString>
#include <QStringList>

namespace app::tinhluong {

// "M1" … "M4", in the order the configuration sheet offers them.
const QStringList &salaryModes();
// "Theo giờ", "Cố định", "Cố định+OT", "Theo ngày"; any other mode unchanged.
QString salaryModeLabel(const QString &mode);
// The configuration sheet's line under a mode ("Lương = giờ làm × đơn giá giờ" …); empty for other modes.
QString salaryModeDescription(const QString &mode);
// The payslip PDF's words: "Theo giờ", "Cố định tháng", "Cố định + OT", "Theo ngày"; others unchanged.
QString payslipModeLabel(const QString &mode);

// An amount in thousands, rounded halves away from zero, with "K": 25000 → "25K", 7500000 → "7500K".
QString thousandsK(qint64 amount);

} // namespace app::tinhluong
