#pragma once
// Fade and slide helpers with durations and curves as parameters, and one switch that makes every
// animation of the toolkit jump to its end (tests and screenshots).
//
//   anim::fade(page, 0.35, 1.0, 150, QEasingCurve::OutCubic);          // opacity, layout-safe
//   anim::slide(panel, {0, h}, {0, 0}, 250, QEasingCurve::OutCubic);     // position of a free-placed widget
//   auto *box = new anim::Transition(tile);                              // a tile inside a layout:
//   box->fadeSlideIn({0, 0.35}, 380, QEasingCurve::OutCubic, 40 + 35 * n); //   fades in, rises from 35 % below
//   anim::crossFade(stack, [=] { stack->setCurrentIndex(1); }, 220);     // old content fades out over the new
//   anim::tween(this, 0, 1, 320, QEasingCurve::OutElastic, [this](qreal v) { m_pop = v; update(); }, 60);
//
// Animations are owned by the animated widget and delete themselves when done. With
// `Motion::setInstant(true)` they apply their end state at once (the returned animation still
// reports `finished`).
#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <functional>

class QStackedWidget;

namespace platform::ui {

class Motion {
public:
    static bool instant();
    static void setInstant(bool on);
    // The duration to use for `ms` (0 when instant).
    static int duration(int ms);
};

namespace anim {

// Opacity from `from` to `to` (0…1) after `delayMs`. The opacity effect is removed when it ends at 1.
QAbstractAnimation *fade(QWidget *widget, qreal from, qreal to, int ms, QEasingCurve curve = QEasingCurve::OutCubic,
                         int delayMs = 0);
// Position from `from` to `to` (parent coordinates) after `delayMs`. For widgets not managed by a layout.
QAbstractAnimation *slide(QWidget *widget, QPoint from, QPoint to, int ms, QEasingCurve curve = QEasingCurve::OutCubic,
                          int delayMs = 0);
// Drives `apply` with values from `from` to `to` over `ms` after `delayMs` (owned by `owner`, which stops it when
// destroyed). `apply(from)` runs at once; with instant motion only `apply(to)`.
QAbstractAnimation *tween(QObject *owner, qreal from, qreal to, int ms, QEasingCurve curve,
                          std::function<void(qreal)> apply, int delayMs = 0);

// Swaps what `widget` shows with a cross-fade: `change` runs at once and the widget fades in from 0, while a
// picture of the old content laid over it (a sibling, named "crossFadePicture") fades out; halfway both show.
// The animation is a child of `widget` named "crossFade"; the picture goes when it ends. A cross-fade started
// while another runs replaces it. Instant motion only runs `change`.
QAbstractAnimation *crossFade(QWidget *widget, const std::function<void()> &change, int ms,
                              QEasingCurve curve = QEasingCurve::InOutQuad);
// The stack's page `index`, cross-faded.
QAbstractAnimation *crossFade(QStackedWidget *stack, int index, int ms, QEasingCurve curve = QEasingCurve::InOutQuad);

// Sets the opacity of a widget at once (1 removes the effect).
void setOpacity(QWidget *widget, qreal opacity);
qreal opacity(const QWidget *widget);

// Holds one child and draws it shifted by a fraction of its own size: slides that survive layouts.
class Transition : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset)
public:
    explicit Transition(QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

    // Offset as a fraction of the size ({0, 0.35} = 35 % of the height below its place).
    QPointF offset() const { return m_offset; }
    void setOffset(QPointF offset);

    QAbstractAnimation *slideTo(QPointF offset, int ms, QEasingCurve curve = QEasingCurve::OutCubic, int delayMs = 0);
    // Starts hidden at `from` and moves to its place (`slideCurve`) while fading in (`fadeCurve`).
    QAbstractAnimation *fadeSlideIn(QPointF from, int ms, QEasingCurve slideCurve = QEasingCurve::OutCubic,
                                    int delayMs = 0, QEasingCurve fadeCurve = QEasingCurve::OutQuad);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();
    QWidget *m_child;
    QPointF m_offset;
    // The child's sizes as the box last gave them to its layout.
    mutable QSize m_givenHint, m_givenMinimum;
    mutable int m_askedWidth = -1, m_givenHeight = -1;
};

} // namespace anim
} // namespace platform::ui
