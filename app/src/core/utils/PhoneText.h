#pragma once
// What counts as a phone number where people sign in: digits, with spaces, "-", "(" and ")" as separators and a
// leading "+84" or "0" (the sign-in normalisation turns "0…" into "+84…"; see UserAuthService::_normalizePhone).
//
//   PhoneText::isTypable("+84 90-12")     // true: a phone number on its way
//   PhoneText::isPhoneNumber("+84901234567") // true (normalised form)
#include <QString>

namespace app::PhoneText {

// Under a phone field that was given something else.
inline const QString kOnlyDigits =
    QStringLiteral("Số điện thoại chỉ gồm chữ số, ví dụ 0901 234 567 hoặc +84 901 234 567.");

// Text a phone field may hold while typing: digits and separators, "+" only as the first character.
bool isTypable(const QString &text);
// A normalised number (separators removed, a leading "0" made "+84"): digits, optionally after "+84".
bool isPhoneNumber(const QString &normalised);

} // namespace app::PhoneText
