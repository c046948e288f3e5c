#pragma once
// Colours of the revenue and product report tabs (tokens of AppColors::revenue).
#include "core/theme/AppColors.h"

namespace app::AppColors::revenue {
inline constexpr QRgb barTop = 0xFF3D3A8C;      // the last bar (this hour or day), top of its gradient
inline constexpr QRgb barBottom = deepNavy;     // … and its foot
inline constexpr QRgb barLightTop = 0xFFB4B6DE; // other bars with revenue
inline constexpr QRgb barLightBottom = 0xFF7F83C0;
inline constexpr QRgb barSelectedTop = 0xFFFF9A6B; // the tapped bar
inline constexpr QRgb barSelectedBottom = warmOrange;
inline constexpr QRgb stub = 0xFFE3E4F0;         // a point without revenue
inline constexpr QRgb gridLine = 0xFFEDEAF3;     // the scale's lines
inline constexpr QRgb axisText = 0xFF9E9E9E;     // milestones and plain axis labels
inline constexpr QRgb tooltip = 0xFF151A3F;      // the bar tooltip's box
inline constexpr QRgb tooltipMuted = 0xFFB8BBD9; // its order count
inline constexpr QRgb cash = green;              // "Tiền mặt"
inline constexpr QRgb transfer = 0xFF1565C0;     // "Chuyển khoản"
inline constexpr QRgb card = 0xFF6A1B9A;         // "Thẻ ngân hàng", the customers card
inline constexpr QRgb wallet = 0xFF00897B;       // "Ví"
inline constexpr QRgb cashier = warmOrange;      // revenue per cashier
inline constexpr QRgb discount = red;            // the daily table's "Khuyến mại"
inline constexpr QRgb bannerTop = deepNavy;      // the total banner's gradient
inline constexpr QRgb bannerBottom = 0xFF2D3480;
inline constexpr QRgb gold = 0xFFF5B301; // rank 1: medal, border, bar
inline constexpr QRgb goldLight = 0xFFFFD95A;
inline constexpr QRgb silver = 0xFF9EA7B3; // rank 2's medal
inline constexpr QRgb silverLight = 0xFFD5DAE1;
inline constexpr QRgb bronze = 0xFFB8733A; // rank 3's medal
inline constexpr QRgb bronzeLight = 0xFFE0A274;
inline constexpr QRgb rankFace = 0xFFF1EEE9;   // rank 4 and later: the number's light face
inline constexpr QRgb topRevenue = 0xFFE65100; // rank 1's revenue (deep orange)
inline constexpr QRgb rankGrey = 0xFF9E9E9E;   // later ranks' bars (translucent)
} // namespace app::AppColors::revenue
