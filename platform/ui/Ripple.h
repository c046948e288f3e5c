#pragma once
// A touch ripple: a disc that spreads from the press point across a shape and fades (0.35 → 0 opacity, radius
// up to 0.85 × the shape's longer side), repainting its widget as it goes.
//
//   m_ripple = new Ripple(this);                       // in the widget
//   m_ripple->start(event->position());                // press
//   m_ripple->paint(p, shapeRect, Qt::white);          // in paintEvent, clipped to the shape
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class QPainter;
class QVariantAnimation;
class QWidget;

namespace platform::ui {

class Ripple : public QObject {
    Q_OBJECT
public:
    explicit Ripple(QWidget *widget, int ms = 400);
    // Starts again from `at` (widget coordinates); a point that is not finite spreads from the shape's centre.
    void start(QPointF at);
    // Stops where it is (a cancelled press).
    void stop();
    qreal progress() const { return m_progress; }
    QPointF centre() const { return m_centre; }
    void paint(QPainter &painter, const QRectF &shape, const QColor &color) const;

private:
    QPointer<QWidget> m_widget;
    int m_ms;
    qreal m_progress = 0;
    QPointF m_centre;
    QVariantAnimation *m_anim = nullptr;
};

} // namespace platform::ui
