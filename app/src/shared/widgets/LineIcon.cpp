/*
 * Draws icons as strokes and fills on one grid; a single static routine serves the icon widget,
 * the QIcon maker and the fallback of the application's icon. Both widgets keep a size and a
 * scale: setScale stores the scale and asks for a repaint, and paintEvent centres a square of size
 * times scale in the widget. scaleIn hands setScale to springScale, which calls it with each
 * animated value until it rests at 1. The widget's fixed size does not change meanwhile, so a
 * layout around it stays still.
 */
#include "shared/widgets/LineIcon.h"

#include "core/theme/AppColors.h"
#include "platform/ui/Motion.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVariantAnimation>

namespace app {

namespace {

// The start value is applied at once, so no frame shows the full size before the first step. The
// animation is a child of `owner`, so it goes with the widget that `apply` writes to; it also
// deletes itself when it stops, so the returned pointer must not be kept past that.
QVariantAnimation *springScale(QWidget *owner, qreal from, int ms, std::function<void(qreal)> apply) {
    apply(from);
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(from);
    a->setEndValue(1.0);
    a->setDuration(platform::ui::Motion::duration(ms));
    // The elastic curve runs past its end value before it settles, so `apply` also gets scales
    // above 1; the widget's edge then cuts what is drawn outside it.
    a->setEasingCurve(QEasingCurve::OutElastic);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner, [apply](const QVariant &v) { apply(v.toReal()); });
    QObject::connect(a, &QVariantAnimation::finished, owner, [apply] { apply(1.0); });
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

} // namespace

LineIcon::LineIcon(Kind kind, QColor color, int size, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_color(std::move(color)), m_size(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LineIcon::setScale(qreal scale) {
    m_scale = scale;
    update();
}

void LineIcon::scaleIn(qreal from, int ms) {
    springScale(this, from, ms, [this](qreal s) { setScale(s); });
}

void LineIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = m_size * m_scale;
    // Size 56 at scale 0.5 gives a side of 28 and a box from (14, 14); above scale 1 the offset
    // turns negative and the drawing still grows from the centre.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paint(p, m_kind, box, m_color);
}

QIcon LineIcon::icon(Kind kind, QColor color, int size) {
    QPixmap pm(size * 2, size * 2);
    // A new pixmap's content is undefined, so it is cleared before the strokes go on.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, kind, QRectF(0, 0, size * 2, size * 2), color);
    p.end();
    // The ratio is set only after painting, so the drawing above works in raw pixels: size 24 is
    // painted over 48 × 48 pixels and then counts as 24 × 24, sharp on a dense screen.
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

void LineIcon::paint(QPainter &p, Kind kind, const QRectF &box, const QColor &color) {
    // A scale of 0 gives an empty box, which would make the painter's transform impossible to
    // invert.
    if (box.width() <= 0) return;
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);  // drawn on a 24 × 24 grid
    // The width is in grid units and grows with the box: 2 units are 4 pixels in a box of 48.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Mail:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF({{3.5, 6.5}, {12, 13}, {20.5, 6.5}}));
        break;
    case MailRead:
        p.drawPolygon(QPolygonF({{3, 10}, {12, 4}, {21, 10}, {21, 20}, {3, 20}}));
        p.drawPolyline(QPolygonF({{3.5, 10.5}, {12, 16}, {20.5, 10.5}}));
        break;
    case Lock:
    case LockOpen: {
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 7.5);
        // From the left leg's top (8, 7.5) over the top to (16, 7.5): angles count
        // counter-clockwise, so the negative sweep runs clockwise. The right leg then meets the
        // body at 11 when locked and stops at 8, 3 units short of it, when open.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, kind == Lock ? 11 : 8);
        p.drawPath(shackle);
        // With a round cap a point comes out as a dot as wide as the pen.
        p.drawPoint(QPointF(12, 16));
        break;
    }
    case CheckCircle:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(1, 1, 22, 22));
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{7, 12.5}, {10.5, 16}, {17.5, 8.5}}));
        break;
    case Error:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16.5));
        break;
    case Backspace:
        p.drawPolygon(QPolygonF({{8, 5}, {21, 5}, {21, 19}, {8, 19}, {2, 12}}));
        p.drawLine(QPointF(11, 9), QPointF(17, 15));
        p.drawLine(QPointF(17, 9), QPointF(11, 15));
        break;
    case ArrowRight:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({{14, 6}, {20, 12}, {14, 18}}));
        break;
    case ArrowLeft:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({{10, 6}, {4, 12}, {10, 18}}));
        break;
    case Store:
        p.drawPolyline(QPolygonF({{4, 10}, {4, 20}, {20, 20}, {20, 10}}));
        p.drawPolygon(QPolygonF({{3, 10}, {5, 4}, {19, 4}, {21, 10}}));
        p.drawRect(QRectF(10, 14, 4, 6));
        break;
    case Person:
        p.drawEllipse(QRectF(8, 3, 8, 8));
        // drawArc counts in sixteenths of a degree, unlike the path's arcTo. This is the upper
        // half of an ellipse centred at y = 20, so the shoulders end there, inside the grid.
        p.drawArc(QRectF(4, 13, 16, 14), 0, 180 * 16);
        break;
    case Phone:
        p.drawRoundedRect(QRectF(7, 2, 10, 20), 2, 2);
        p.drawLine(QPointF(11, 18.5), QPointF(13, 18.5));
        break;
    case AtSign:
        p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        // Starts 30 degrees below the right side and runs 300 degrees counter-clockwise to the
        // bottom, leaving the lower right 60 degrees open.
        p.drawArc(QRectF(3, 3, 18, 18), -30 * 16, 300 * 16);
        p.drawLine(QPointF(15.5, 9), QPointF(15.5, 14));
        break;
    case Place: {
        QPainterPath pin;
        pin.moveTo(12, 22);
        pin.cubicTo(6, 15, 5, 12, 5, 9);
        // The arc's box is centred at (12, 9), so it takes over at (5, 9), where the left curve
        // ends, and leaves off at (19, 9), where the right one starts; other numbers would add a
        // joining line.
        pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
        pin.cubicTo(19, 12, 18, 15, 12, 22);
        p.drawPath(pin);
        p.drawEllipse(QRectF(10, 7, 4, 4));
        break;
    }
    case AppMark: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
        p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{7, 7}, {12, 17.5}, {17, 7}}));
        break;
    }
    }
    p.restore();
}

AppIconView::AppIconView(int size, QWidget *parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    const QString path = QStringLiteral(":/app/assets/branding/app_icon.png");
    // A picture that is absent or fails to load leaves the pixmap null, which is what paintEvent
    // goes by to draw the mark instead.
    if (QFile::exists(path)) m_picture.load(path);
}

void AppIconView::setSize(int size) {
    if (size == m_size) return;
    m_size = size;
    setFixedSize(size, size);
    update();
}

void AppIconView::setScale(qreal scale) {
    m_scale = scale;
    update();
}

void AppIconView::scaleIn(qreal from, int ms) {
    springScale(this, from, ms, [this](qreal s) { setScale(s); });
}

void AppIconView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal side = m_size * m_scale;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    if (box.width() <= 0) return;
    if (!m_picture.isNull()) {
        QPainterPath clip;
        // The corner radius follows the animated side, so the shape stays the same at every scale:
        // a side of 50 has corners of 11.
        clip.addRoundedRect(box, side * 0.22, side * 0.22);
        p.setClipPath(clip);
        p.drawPixmap(box, m_picture, QRectF(m_picture.rect()));
        return;
    }
    LineIcon::paint(p, LineIcon::AppMark, box, AppColors::color(AppColors::orange));
}

} // namespace app

#include "moc_LineIcon.cpp"
