/*
 * Paints a blurred silhouette of a path, keeping finished pictures in a list shared by all
 * callers. A miss grows or shrinks the path, draws it into an image, blurs its alpha as a plain
 * integer mask and tints the result. A hit skips all that and only draws the stored image at its
 * origin plus the offset.
 */
#include "platform/ui/Shadow.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPaintDevice>
#include <QtMath>
#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

// One pass of a running-average blur of `radius` over rows (or columns) of an 8-bit mask.
void boxBlur(std::vector<int> &mask, int w, int h, int radius, bool horizontal) {
    if (radius <= 0) return;
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // Sums are taken from a copy, since the results overwrite the mask in place.
    std::vector<int> line(length);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> int & { return horizontal ? mask[l * w + i] : mask[i * w + l]; };
        for (int i = 0; i < length; ++i) line[i] = at(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = sum / window;
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0) sum -= line[out];
            if (in < length) sum += line[in];
        }
    }
}

// The first five fields are the key a lookup compares; the offset is not among them, so a shadow
// that only moves reuses its picture.
struct Cached {
    QPainterPath shape;
    QRgb color;
    qreal blur;
    qreal spread;
    qreal dpr;
    QImage image;
    QPointF origin;  // where the image's top-left corner lies in the shape's coordinates
};

QList<Cached> &cache() {
    static QList<Cached> entries;
    return entries;
}

Cached render(const QPainterPath &shape, const QColor &color, qreal blurRadius, qreal spread, qreal dpr) {
    QPainterPath grown = shape;
    if (spread > 0) {
        QPainterPathStroker stroker;
        // The stroke is centred on the outline, so half its width falls outside: a spread of 4
        // needs a stroke of 8. A negative spread cuts away the inner half instead.
        stroker.setWidth(2 * spread);
        stroker.setJoinStyle(Qt::RoundJoin);
        grown = shape.united(stroker.createStroke(shape));
    } else if (spread < 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(-2 * spread);
        grown = shape.subtracted(stroker.createStroke(shape));
    }
    const qreal sigma = blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
    // Room for the blur to fade out before the image's edge: a blur of 18 gives sigma 10.89 and a
    // margin of 34. At dpr 1 the box radius is 9, so three passes reach 27 pixels.
    const qreal margin = std::ceil(3 * sigma) + 1;
    const QRectF box = grown.boundingRect().adjusted(-margin, -margin, margin, margin);
    const int w = qMax(1, qCeil(box.width() * dpr));
    const int h = qMax(1, qCeil(box.height() * dpr));
    QImage shapeImage(w, h, QImage::Format_ARGB32_Premultiplied);
    shapeImage.fill(Qt::transparent);
    {
        QPainter p(&shapeImage);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        // Applied after the scale, so the shift is in the shape's units, not in device pixels.
        p.translate(-box.topLeft());
        p.fillPath(grown, Qt::white);
    }
    std::vector<int> mask(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(shapeImage.constScanLine(y));
        for (int x = 0; x < w; ++x) mask[size_t(y) * w + x] = qAlpha(row[x]);
    }
    // Three box passes each way approximate the Gaussian.
    const int radius = qMax(0, qRound(sigma * dpr * 0.85));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask, w, h, radius, true);
        boxBlur(mask, w, h, radius, false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const int r = color.red(), g = color.green(), b = color.blue(), a = color.alpha();
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = mask[size_t(y) * w + x] * a / 255;
            // The format is premultiplied, so each colour channel is scaled by alpha: red 200 at
            // alpha 107 is stored as 83.
            row[x] = qRgba(r * alpha / 255, g * alpha / 255, b * alpha / 255, alpha);
        }
    }
    out.setDevicePixelRatio(dpr);
    return Cached{shape, color.rgba(), blurRadius, spread, dpr, out, box.topLeft()};
}

} // namespace

void paintShadow(QPainter &painter, const QPainterPath &shape, const QColor &color, QPointF offset, qreal blurRadius,
                 qreal spread) {
    if (shape.isEmpty() || color.alpha() == 0) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QList<Cached> &entries = cache();
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Cached &c) {
        // qFuzzyCompare is relative and fails near zero, hence the + 1 for blur and spread, which
        // may be 0.
        return c.color == color.rgba() && qFuzzyCompare(c.blur + 1, blurRadius + 1) &&
               qFuzzyCompare(c.spread + 1, spread + 1) && qFuzzyCompare(c.dpr, dpr) && c.shape == shape;
    });
    if (found == entries.end()) {
        entries.prepend(render(shape, color, blurRadius, spread, dpr));
        // New pictures go in front and a hit does not move its entry, so the one rendered longest
        // ago is dropped.
        if (entries.size() > 32) entries.removeLast();
        found = entries.begin();
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(found->origin + offset, found->image);
    painter.restore();
}

} // namespace platform::ui
