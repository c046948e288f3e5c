/*
 * Reduces colours to relative luminance, ignoring alpha, and compares them; the other two
 * functions choose by that ratio, one by stepping lightness, the other between white and ink.
 */
#include "core/theme/ColorContrast.h"

#include "core/theme/AppColors.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor &c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

// Argument order doesn't matter; black on white gives 1.05 / 0.05 = 21.
double contrastRatio(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &color, const QColor &background, double minRatio) {
    if (contrastRatio(color, background) >= minRatio) return color;
    // Around 0.18 black and white contrast about equally (0.23 / 0.05 = 4.6, 1.05 / 0.23 = 4.57),
    // so above it darkening has more range.
    const bool darken = luminance(background) > 0.18;
    const float hue = color.hslHueF(), saturation = color.hslSaturationF();
    float lightness = color.lightnessF();
    // Steps of 1 % of lightness keep the hue; the far end (black or white) is the best there is.
    for (int i = 0; i < 100; ++i) {
        lightness = std::clamp(lightness + (darken ? -0.01f : 0.01f), 0.0f, 1.0f);
        // Greys report hue -1; 0 replaces it harmlessly, as their saturation is 0.
        const QColor candidate = QColor::fromHslF(std::max(hue, 0.0f), saturation, lightness);
        if (contrastRatio(candidate, background) >= minRatio || lightness == 0.0f || lightness == 1.0f)
            return candidate;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

QColor textOn(const QColor &fill) {
    const QColor white = AppColors::color(AppColors::white), ink = AppColors::color(AppColors::ink);
    const double onWhite = contrastRatio(white, fill);
    return onWhite >= kTextContrast || onWhite >= contrastRatio(ink, fill) ? white : ink;
}

} // namespace app
