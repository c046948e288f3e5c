#pragma once
// One member's salary configuration in a store (`staff_salary_configs`). Money in whole đồng; the overtime
// threshold (hours of one shift) and multiplier in hundredths (800 = 8 h, 150 = 1.5).
#include <velico/Json.h>

#include <QString>

namespace app::tinhluong {

struct StaffSalaryConfig {
    QString id;
    QString userId;
    QString staffName;
    QString role;
    QString salaryMode = QStringLiteral("M1");
    qint64 baseSalary = 0;
    qint64 hourlyRate = 0;
    qint64 dailyRate = 0;
    int expectedDays = 26;
    qint64 deductionPerLate = 50000;
    int otThresholdHundredths = 800;
    int otMultiplierHundredths = 150;

    double otThresholdHours() const { return otThresholdHundredths / 100.0; }
    double otMultiplier() const { return otMultiplierHundredths / 100.0; }

    // Empty columns take the defaults above. Throws RowFormatError without id, store or member.
    static StaffSalaryConfig fromMap(const Json &row);
};

} // namespace app::tinhluong
