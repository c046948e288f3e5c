/*
 * Keeps one box and shows it through a cached image. setBox and a resize drop the image, and the
 * next paintEvent paints the box into a new one at the screen's pixel ratio. Measuring and
 * painting both use the resolution of measuringDevice, so the painted layout agrees with the
 * height that heightForWidth reported.
 */
#include "modules/bill_printer/preview/BoxView.h"

#include "core/theme/AppEmoji.h"

#include <QPainter>
#include <QtMath>

namespace app::bill_printer {

namespace {

// 72 dots per inch is 72 / 0.0254, rounded to 2835 per metre; at that resolution a font's size in
// points is also its size in pixels.
QImage &measuringDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(qRound(72 / 0.0254));
        image.setDotsPerMeterY(qRound(72 / 0.0254));
        return image;
    }();
    return device;
}

} // namespace

BoxView::BoxView(QWidget *parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

const pdf::Fonts &BoxView::fonts() {
    static const pdf::Fonts f{&measuringDevice(), QString(), QString(), true};
    return f;
}

QFont BoxView::font(const QStringList &families, qreal size, int weight, bool italic) {
    QFont f;
    f.setFamilies(families + QStringList{QString::fromLatin1(AppEmoji::kFamily)});
    f.setPointSizeF(std::max<qreal>(1, size)); // a point is a pixel on the measuring device
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    f.setItalic(italic);
    return f;
}

void BoxView::setBox(pdf::BoxPtr box) {
    m_box = std::move(box);
    m_painted = QImage();
    // The new box may need another height at the same width, so the layout has to ask again.
    updateGeometry();
    update();
}

int BoxView::heightForWidth(int width) const {
    if (!m_box || width <= 0) return 0;
    return qCeil(m_box->height(width));
}

QSize BoxView::sizeHint() const {
    const int w = std::max(width(), 200);
    return {w, heightForWidth(w)};
}

void BoxView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_painted = QImage();
}

void BoxView::paintEvent(QPaintEvent *) {
    if (!m_box || width() <= 0) return;
    const qreal dpr = devicePixelRatioF();
    // The image size includes the pixel ratio, so a change of ratio, as on a move to another
    // screen, also paints the box anew.
    if (m_painted.isNull() || m_painted.size() != size() * dpr) {
        // Painted on a device of the measuring resolution, as the layout was measured.
        m_painted = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        m_painted.setDotsPerMeterX(measuringDevice().dotsPerMeterX());
        m_painted.setDotsPerMeterY(measuringDevice().dotsPerMeterY());
        m_painted.fill(Qt::transparent);
        QPainter p(&m_painted);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(dpr, dpr);
        m_box->paint(p, QRectF(0, 0, width(), m_box->height(width())));
    }
    QPainter p(this);
    QImage shown = m_painted;
    // With a ratio of 2, a widget of 300 x 400 has an image of 600 x 800, which this brings back
    // to 300 x 400 on drawing.
    shown.setDevicePixelRatio(dpr);
    p.drawImage(QPointF(0, 0), shown);
}

} // namespace app::bill_printer

#include "moc_BoxView.cpp"
