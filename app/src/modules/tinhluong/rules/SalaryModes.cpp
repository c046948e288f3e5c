/*
 * Supplies the list of salary modes and their wording for the different places that show them. The
 * label functions are separate because M2 and M3 are worded differently on the payslip; a new mode
 * needs an entry in the list and in each of them. Pay itself is decided in calculatePayroll, not
 * here.
 */
#include "modules/tinhluong/rules/SalaryModes.h"

#include "modules/tinhluong/rules/PayrollCalc.h"

namespace app::tinhluong {

const QStringList &salaryModes() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList modes = {QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3"),
                                      QStringLiteral("M4")};
    return modes;
}

QString salaryModeLabel(const QString &mode) {
    if (mode == QLatin1String("M1")) return QStringLiteral("Theo giờ");
    if (mode == QLatin1String("M2")) return QStringLiteral("Cố định");
    if (mode == QLatin1String("M3")) return QStringLiteral("Cố định+OT");
    if (mode == QLatin1String("M4")) return QStringLiteral("Theo ngày");
    return mode;
}

QString salaryModeDescription(const QString &mode) {
    if (mode == QLatin1String("M1")) return QStringLiteral("Lương = giờ làm × đơn giá giờ");
    if (mode == QLatin1String("M2")) return QStringLiteral("Lương = lương cơ bản/tháng");
    if (mode == QLatin1String("M3")) return QStringLiteral("Lương = cơ bản + OT × đơn giá giờ");
    if (mode == QLatin1String("M4")) return QStringLiteral("Lương = số ngày làm × đơn giá ngày");
    return {};
}

QString payslipModeLabel(const QString &mode) {
    if (mode == QLatin1String("M1")) return QStringLiteral("Theo giờ");
    if (mode == QLatin1String("M2")) return QStringLiteral("Cố định tháng");
    if (mode == QLatin1String("M3")) return QStringLiteral("Cố định + OT");
    if (mode == QLatin1String("M4")) return QStringLiteral("Theo ngày");
    return mode;
}

// Halves move away from zero: 25,500 gives "26K" and −1,500 gives "-2K".
QString thousandsK(qint64 amount) { return QString::number(roundDiv(amount, 1000)) + QStringLiteral("K"); }

} // namespace app::tinhluong
