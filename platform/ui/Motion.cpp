#include "platform/ui/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QSequentialAnimationGroup>
#include <QTimer>

namespace platform::ui {

namespace {
bool s_instant = false;

QGraphicsOpacityEffect *opacityEffect(QWidget *w) {
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(1.0);
        w->setGraphicsEffect(effect);
    }
    return effect;
}

// Wraps `anim` in a pause of `delayMs` when needed, starts it and hands it back.
QAbstractAnimation *startWithDelay(QObject *owner, QAbstractAnimation *anim, int delayMs) {
    QAbstractAnimation *top = anim;
    const int delay = Motion::duration(delayMs);
    if (delay > 0) {
        auto *seq = new QSequentialAnimationGroup(owner);
        seq->addPause(delay);
        seq->addAnimation(anim);
        top = seq;
    }
    if (top->totalDuration() == 0) {
        // A zero-length animation would finish inside start(), before the caller connects to `finished`: start it
        // on the next turn of the event loop instead (its end values are already set where it matters).
        QTimer::singleShot(0, top, [top] { top->start(QAbstractAnimation::DeleteWhenStopped); });
        return top;
    }
    top->start(QAbstractAnimation::DeleteWhenStopped);
    return top;
}
} // namespace

bool Motion::instant() { return s_instant; }
void Motion::setInstant(bool on) { s_instant = on; }
int Motion::duration(int ms) { return s_instant ? 0 : qMax(0, ms); }

namespace anim {

void setOpacity(QWidget *widget, qreal value) {
    if (!widget) return;
    if (value >= 1.0) {
        if (qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect())) widget->setGraphicsEffect(nullptr);
        return;
    }
    opacityEffect(widget)->setOpacity(value);
}

qreal opacity(const QWidget *widget) {
    auto *effect = widget ? qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

QAbstractAnimation *fade(QWidget *widget, qreal from, qreal to, int ms, QEasingCurve curve, int delayMs) {
    auto *effect = opacityEffect(widget);
    effect->setOpacity(from);
    auto *a = new QPropertyAnimation(effect, "opacity", widget);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(Motion::duration(ms));
    a->setEasingCurve(curve);
    QPointer<QWidget> guard(widget);
    QObject::connect(a, &QAbstractAnimation::finished, widget, [guard, to]() {
        if (guard) setOpacity(guard, to);
    });
    if (Motion::instant()) effect->setOpacity(to);
    return startWithDelay(widget, a, delayMs);
}

QAbstractAnimation *slide(QWidget *widget, QPoint from, QPoint to, int ms, QEasingCurve curve, int delayMs) {
    widget->move(from);
    auto *a = new QPropertyAnimation(widget, "pos", widget);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(Motion::duration(ms));
    a->setEasingCurve(curve);
    if (Motion::instant()) widget->move(to);
    return startWithDelay(widget, a, delayMs);
}

Transition::Transition(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
    m_child->setParent(this);
    setSizePolicy(child->sizePolicy());
    place();
}

void Transition::setOffset(QPointF offset) {
    m_offset = offset;
    place();
}

QAbstractAnimation *Transition::slideTo(QPointF offset, int ms, QEasingCurve curve, int delayMs) {
    auto *a = new QPropertyAnimation(this, "offset", this);
    a->setStartValue(m_offset);
    a->setEndValue(offset);
    a->setDuration(Motion::duration(ms));
    a->setEasingCurve(curve);
    if (Motion::instant()) setOffset(offset);
    return startWithDelay(this, a, delayMs);
}

QAbstractAnimation *Transition::fadeSlideIn(QPointF from, int ms, QEasingCurve slideCurve, int delayMs,
                                            QEasingCurve fadeCurve) {
    setOffset(from);
    setOpacity(m_child, 0.0);
    auto *group = new QParallelAnimationGroup(this);
    auto *move = new QPropertyAnimation(this, "offset", group);
    move->setStartValue(from);
    move->setEndValue(QPointF());
    move->setDuration(Motion::duration(ms));
    move->setEasingCurve(slideCurve);
    auto *effect = opacityEffect(m_child);
    auto *show = new QPropertyAnimation(effect, "opacity", group);
    show->setStartValue(0.0);
    show->setEndValue(1.0);
    show->setDuration(Motion::duration(ms));
    show->setEasingCurve(fadeCurve);
    group->addAnimation(move);
    group->addAnimation(show);
    QPointer<QWidget> child(m_child);
    connect(group, &QAbstractAnimation::finished, this, [child]() {
        if (child) setOpacity(child, 1.0);
    });
    if (Motion::instant()) {
        setOffset(QPointF());
        effect->setOpacity(1.0);
    }
    return startWithDelay(this, group, delayMs);
}

QSize Transition::sizeHint() const { return m_child->sizeHint(); }
QSize Transition::minimumSizeHint() const { return m_child->minimumSizeHint(); }
bool Transition::hasHeightForWidth() const { return m_child->hasHeightForWidth(); }
int Transition::heightForWidth(int w) const { return m_child->heightForWidth(w); }

void Transition::resizeEvent(QResizeEvent *) { place(); }

void Transition::place() {
    const QSize s = size();
    m_child->setGeometry(QRect(QPoint(qRound(m_offset.x() * s.width()), qRound(m_offset.y() * s.height())), s));
}

} // namespace anim
} // namespace platform::ui
