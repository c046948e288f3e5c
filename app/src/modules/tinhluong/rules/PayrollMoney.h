#pragma once
// The payroll screens' and payslips' money text: whole đồng (halves away from zero), "." between groups of
// three digits, "đ" right after ("1.500.000đ", "-120.000đ", 999.5 → "1.000đ"). `_fmtM` and `_fmtM2` of the
// report and the PDF's `_money` are the same text.
#include "core/utils/MoneyText.h"

#include <QString>
#include <concepts>

namespace app::tinhluong {

template <typename T>
requires std::integral<T> || std::floating_point<T> QString _fmtMoney(T amount) { return fmtDong(amount); }
template <typename T>
QString _fmtM(T amount) {
    return _fmtMoney(amount);
}
template <typename T>
QString _fmtM2(T amount) {
    return _fmtMoney(amount);
}

// A subtracted amount: "-" and the money of the (positive) amount (50000 → "-50.000đ").
inline QString _minusMoney(qint64 amount) { return QStringLiteral("-") + _fmtMoney(amount); }

} // namespace app::tinhluong
