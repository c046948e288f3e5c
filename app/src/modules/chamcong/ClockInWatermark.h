#pragma once
// The clock-in photo's stamp: the photo scaled to at most 480 px wide, a translucent black band across the
// bottom 12 % and, in it, "⏰ " + time and "📍 " + place in white bold type (two lines at most), as JPEG.
//
//   QByteArray stamped = _addWatermarkToImage(bytes, "07:05 03/02/2026", "10.762600, 106.660200");
#include <QByteArray>
#include <QString>

namespace app::chamcong {

// Sizes of the output in pixels, as real numbers until the final size is taken.
struct WatermarkGeometry {
    double width = 0;
    double height = 0;
    double band = 0;      // band height; the band starts at height − band
    double fontSize = 0;  // pixels, 0.035 × width held to [10, 20]
};
WatermarkGeometry watermarkGeometry(int photoWidth, int photoHeight);

// The two lines as drawn for `width` pixels at `fontSize`: how many lines the text takes (at most 2 are drawn).
int watermarkLineCount(const QString &timeText, const QString &placeText, double width, double fontSize);

inline constexpr int kWatermarkMaxWidth = 480;
inline constexpr int kWatermarkJpegQuality = 85;

// Throws AppError when the bytes are not a picture or the result cannot be encoded.
QByteArray _addWatermarkToImage(const QByteArray &photo, const QString &timeText, const QString &placeText);

} // namespace app::chamcong
