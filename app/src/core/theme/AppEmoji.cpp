#include "core/theme/AppEmoji.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

namespace app::AppEmoji {

QFont font(int pixelSize) {
    QFont f;
    f.setFamilies({QString::fromLatin1(kFamily)});
    f.setPixelSize(pixelSize);
    return f;
}

QFont withFallback(const QFont &base) {
    QFont f = base;
    // An alias such as "Sans Serif" is no family of its own: a list headed by it would start at the emoji font.
    const QString own = QFontInfo(base).family();
    if (own != QLatin1String(kFamily)) f.setFamilies({own, QString::fromLatin1(kFamily)});
    return f;
}

QPixmap pixmap(const QString &glyph, int size, qreal dpr) {
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    // The font's pictures are a little wider than its pixel size: fit the advance into the square.
    QFont f = font(size);
    const qreal advance = QFontMetricsF(f).horizontalAdvance(glyph);
    if (advance > size) f.setPixelSize(qMax(1, int(size * size / advance)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setFont(f);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
    return pm;
}

QIcon icon(const QString &glyph, int size) {
    QIcon icon;
    icon.addPixmap(pixmap(glyph, size, 1.0));
    icon.addPixmap(pixmap(glyph, size, 2.0));
    return icon;
}

} // namespace app::AppEmoji
