/*
 * Converts between a salary configuration and the text fields of its form. initialSalaryForm fills
 * the fields from a stored configuration or from starting values; parseSalaryForm reads them back
 * through money and hundredths, which share one rule: blank means the fallback, and unreadable or
 * too large means an AppError naming the field. The first bad field stops the parse, so no partly
 * read configuration is returned.
 */
#include "modules/tinhluong/rules/SalaryForm.h"

#include "core/utils/TypedNumber.h"
#include "modules/tinhluong/rules/Hundredths.h"
#include "platform/errors/AppError.h"

namespace app::tinhluong {

namespace {

constexpr qint64 kMoneyMax = 1000000000000LL;

// Being noreturn, it lets the helpers dereference their optional right after the check.
[[noreturn]] void refuse(const QString &field) { throw platform::AppError(field + QStringLiteral(" không hợp lệ")); }

qint64 money(const QString &text, qint64 fallback, const QString &field) {
    if (text.trimmed().isEmpty()) return fallback;
    const std::optional<qint64> v = parseTypedMoney(text);
    if (!v || *v > kMoneyMax) refuse(field);
    return *v;
}

int hundredths(const QString &text, int fallback, int max, const QString &field) {
    if (text.trimmed().isEmpty()) return fallback;
    const std::optional<int> v = parseHundredths(text);
    if (!v || *v > max) refuse(field);
    return *v;
}

// Zero is shown as blank, which parseSalaryForm reads back as 0 for the three rates.
QString wholeOrEmpty(qint64 amount) { return amount > 0 ? QString::number(amount) : QString(); }

} // namespace

SalaryFormText initialSalaryForm(const std::optional<StaffSalaryConfig> &config) {
    SalaryFormText t;
    if (!config) {
        t.hourlyRate = QStringLiteral("25000");
        t.expectedDays = QStringLiteral("26");
        t.deductionPerLate = QStringLiteral("50000");
        t.otThreshold = QStringLiteral("8.0");
        t.otMultiplier = QStringLiteral("1.5");
        return t;
    }
    t.hourlyRate = wholeOrEmpty(config->hourlyRate);
    t.baseSalary = wholeOrEmpty(config->baseSalary);
    t.dailyRate = wholeOrEmpty(config->dailyRate);
    // Days and penalty are written out even when 0: a blank would be read back as 26 days or
    // 50,000.
    t.expectedDays = QString::number(config->expectedDays);
    t.deductionPerLate = QString::number(config->deductionPerLate);
    t.otThreshold = hundredthsText(config->otThresholdHundredths);
    t.otMultiplier = hundredthsText(config->otMultiplierHundredths);
    return t;
}

StaffSalaryConfig parseSalaryForm(const SalaryFormText &text) {
    StaffSalaryConfig n;
    n.hourlyRate = money(text.hourlyRate, 0, QStringLiteral("Đơn giá giờ"));
    n.baseSalary = money(text.baseSalary, 0, QStringLiteral("Lương cơ bản"));
    n.dailyRate = money(text.dailyRate, 0, QStringLiteral("Đơn giá ngày"));
    const qint64 days = money(text.expectedDays, 26, QStringLiteral("Số ngày làm chuẩn"));
    // The money limit is far above what an int holds, so this tighter bound must come before the
    // cast below.
    if (days > 366) refuse(QStringLiteral("Số ngày làm chuẩn"));
    n.expectedDays = int(days);
    n.deductionPerLate = money(text.deductionPerLate, 50000, QStringLiteral("Phạt đi trễ"));
    // Fallbacks and limits are in hundredths: 800 is 8 hours and 2400 is 24.
    n.otThresholdHundredths = hundredths(text.otThreshold, 800, 2400, QStringLiteral("Ngưỡng OT"));
    n.otMultiplierHundredths = hundredths(text.otMultiplier, 150, 10000, QStringLiteral("Hệ số OT"));
    return n;
}

} // namespace app::tinhluong
