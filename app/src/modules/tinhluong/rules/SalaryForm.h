#pragma once
// The salary configuration sheet's numbers as typed, and what a save writes. Money fields are whole đồng as a
// person types them ("25.000", "25,000", "25000"); the threshold and multiplier take one decimal mark and at
// most two decimals. An empty field takes its default (rates 0, 26 days, 50,000 per late arrival, 8 h, 1.5);
// text that is not such a number is refused with a message naming the field, never saved as the default.
#include "modules/tinhluong/models/StaffSalaryConfig.h"

#include <QString>
#include <optional>

namespace app::tinhluong {

struct SalaryFormText {
    QString hourlyRate;
    QString baseSalary;
    QString dailyRate;
    QString expectedDays;
    QString deductionPerLate;
    QString otThreshold;
    QString otMultiplier;
};

// Adding: 25000 đ/h, no base or daily rate, 26 days, 50000, "8.0", "1.5". Editing: the configuration's rates
// when above 0 (else empty), days, penalty, and the threshold and multiplier in their shortest decimal form.
SalaryFormText initialSalaryForm(const std::optional<StaffSalaryConfig> &config);

// The rates, days, penalty and overtime rule of a configuration (its other fields as defaults). Throws AppError ("Đơn
// giá giờ không hợp lệ", "Ngưỡng OT không hợp lệ" …) for a field that cannot be read or lies outside what a
// configuration holds (money up to 1,000,000,000,000 đ, 0–366 days, 0–24 h, 0–100×).
StaffSalaryConfig parseSalaryForm(const SalaryFormText &text);

} // namespace app::tinhluong
