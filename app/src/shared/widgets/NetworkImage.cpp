/*
 * Shows a picture that arrives later: setUrl drops the old one, repaints with the placeholder and
 * asks the loader, whose answer comes to loaded. That keeps the image, repaints and emits settled,
 * also for a null image. paintEvent picks picture or placeholder by whether the image is null.
 */
#include "shared/widgets/NetworkImage.h"

#include "core/widgets/ImageLoader.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace app {

NetworkImage::NetworkImage(int size, int radius, Placeholder placeholder, QWidget *parent)
    : QWidget(parent), m_size(size), m_radius(radius), m_placeholder(std::move(placeholder)) {
    if (size > 0) setFixedSize(size, size);
}

void NetworkImage::clearCache() { ImageLoader::clearCache(); }

void NetworkImage::setUrl(const QString &url) {
    if (url == m_url) return;
    m_url = url;
    m_image = QImage();
    m_settled = url.isEmpty();
    update();
    // Without an address the widget is already settled, and no signal is sent.
    if (url.isEmpty()) return;
    ImageLoader::load(url, this, [this, url](const QImage &image) { loaded(url, image); });
}

void NetworkImage::loaded(const QString &url, const QImage &image) {
    // An answer for an address that has since been replaced is dropped, so a slow load cannot
    // cover a newer picture.
    if (url != m_url) return;
    m_image = image;
    m_settled = true;
    update();
    emit settled(!image.isNull());
}

void NetworkImage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF box = m_size > 0 ? QRectF(0, 0, m_size, m_size) : QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    p.setClipPath(clip);
    if (m_image.isNull()) {
        if (m_placeholder) m_placeholder(p, box);
        return;
    }
    // Cropped to fill the square.
    const QSizeF source = m_image.size();
    // The larger ratio fills both sides: 200 × 100 in a box of 44 gives 0.44, so the middle 100 ×
    // 100 is taken, from x = 50.
    const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    p.drawImage(box, m_image, from);
}

} // namespace app

#include "moc_NetworkImage.cpp"
