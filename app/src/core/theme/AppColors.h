#pragma once
// The palette of the application's theme, and the colours screens use by role.
#include <QColor>

namespace app::AppColors {

inline constexpr QRgb navy = 0xFF1E1C5E;        // primary; app bars, snack bars, neutral notices
inline constexpr QRgb orange = 0xFFE85D20;      // secondary; elevated buttons, text buttons, FAB
inline constexpr QRgb cream = 0xFFFAF7F2;       // surface; page and dialog background
inline constexpr QRgb ink = 0xFF1A1207;         // text and icons on the surface
inline constexpr QRgb mutedGrey = 0xFF9E9085;   // hints, secondary text
inline constexpr QRgb labelBrown = 0xFF5C5248;  // input labels
inline constexpr QRgb line = 0xFFE0D8CC;        // borders and dividers
inline constexpr QRgb red = 0xFFC62828;         // errors and decreases
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb green = 0xFF2E7D32;       // success and increases
inline constexpr QRgb deepNavy = 0xFF1C2151;    // headings and body text of many screens
inline constexpr QRgb warmOrange = 0xFFFF6B35;  // accents of many screens

inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }

} // namespace app::AppColors
