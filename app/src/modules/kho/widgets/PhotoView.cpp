/*
 * Shows one picture from a file or a URL, with a busy ring while loading and a sign when it fails.
 * Both setters end in show(image), which picks the state from whether the image is null. The state
 * then drives the height, the painting and the stateChanged signal, so it is set before
 * updateGeometry and the signal.
 */
#include "modules/kho/widgets/PhotoView.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/widgets/ImageLoader.h"
#include "shared/widgets/BusyRing.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {
constexpr int kLoadingHeight = 120;
constexpr int kBrokenHeight = 80;
constexpr int kRadius = 12;
constexpr int kCornerInset = 8;
} // namespace

PhotoView::PhotoView(Fit fit, int cropHeight, QWidget *parent) : QWidget(parent), m_fit(fit), m_cropHeight(cropHeight) {
    setObjectName(QStringLiteral("photoView"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_ring = new BusyRing(AppColors::color(AppColors::kho::accent), 28, this);
    m_ring->hide();
}

void PhotoView::setFile(const QString &path) {
    m_source = path;
    // A file that cannot be read gives a null image, which show() turns into Broken.
    QImage image(path);
    show(image);
}

void PhotoView::setUrl(const QString &url) {
    m_source = url;
    m_image = QImage();
    // Set before the load starts, so an answer that came at once would not be overwritten by
    // Loading.
    m_state = State::Loading;
    m_ring->show();
    updateGeometry();
    update();
    emit stateChanged(m_state);
    ImageLoader::load(url, this, [this, url](const QImage &image) {
        // A late answer is dropped: after setUrl(a) and setUrl(b), the image of a finds m_source
        // equal to b.
        if (url == m_source) show(image);
    });
}

void PhotoView::show(const QImage &image) {
    m_image = image;
    m_state = image.isNull() ? State::Broken : State::Picture;
    m_ring->hide();
    updateGeometry();
    update();
    emit stateChanged(m_state);
}

void PhotoView::addCorner(QWidget *child, Qt::Corner corner) {
    child->setParent(this);
    m_corners.append({child, corner});
    // setParent hides a widget, so it must be shown again; raise puts it above the ring.
    child->show();
    child->raise();
    place();
}

int PhotoView::heightForWidth(int width) const {
    switch (m_state) {
    case State::Empty:
        return 0;
    case State::Loading:
        return kLoadingHeight;
    case State::Broken:
        return kBrokenHeight;
    case State::Picture:
        break;
    }
    if (m_fit == Fit::Crop) return m_cropHeight;
    // Small pictures are not enlarged: at width 400, one of 200 x 100 stays 100 high and one of
    // 800 x 600 becomes 300.
    if (m_image.width() <= width) return m_image.height();
    return int(double(m_image.height()) * width / m_image.width());
}

QSize PhotoView::sizeHint() const {
    const int w = m_state == State::Picture && m_fit == Fit::Whole ? std::min(m_image.width(), 360) : 320;
    return {w, heightForWidth(w)};
}

void PhotoView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

// Needed after each resize, because positions count from the right and bottom edges: a child 30
// wide in a view 320 wide goes to x = 320 - 30 - 8 = 282.
void PhotoView::place() {
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
    for (const auto &[child, corner] : std::as_const(m_corners)) {
        const QSize s = child->sizeHint();
        child->resize(s);
        const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
        const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
        child->move(right ? width() - s.width() - kCornerInset : kCornerInset,
                    bottom ? height() - s.height() - kCornerInset : kCornerInset);
    }
}

void PhotoView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    if (m_state != State::Picture) {
        p.fillPath(clip, AppColors::color(AppColors::kho::detailBox));
        if (m_state == State::Broken) {
            const QPixmap sign = AppIcons::pixmap(QStringLiteral("broken_image"), AppColors::color(AppColors::mutedGrey), 36,
                                                  devicePixelRatioF());
            p.drawPixmap(QPointF((width() - 36) / 2.0, (height() - 36) / 2.0), sign);
        }
        return;
    }
    p.setClipPath(clip);
    if (m_fit == Fit::Whole) {
        const QSize shown = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        // boundedTo keeps the drawn size within the picture's own, matching heightForWidth.
        p.drawImage(QRect(QPoint(0, 0), shown.boundedTo(m_image.size())), m_image);
        return;
    }
    // Fills the view and lets the clip cut the excess: 800 x 600 in 320 x 160 scales to 320 x 240
    // and starts at y = -40, so the middle shows.
    const QSize fill = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRect(QPoint((width() - fill.width()) / 2, (height() - fill.height()) / 2), fill), m_image);
}

} // namespace app

#include "moc_PhotoView.cpp"
