#include "platform/ui/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVariantAnimation>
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

QAbstractAnimation *tween(QObject *owner, qreal from, qreal to, int ms, QEasingCurve curve,
                          std::function<void(qreal)> apply, int delayMs) {
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(Motion::duration(ms));
    a->setEasingCurve(curve);
    apply(Motion::instant() ? to : from);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner, [apply](const QVariant &v) { apply(v.toReal()); });
    QObject::connect(a, &QAbstractAnimation::finished, owner, [apply, to] { apply(to); });
    return startWithDelay(owner, a, delayMs);
}

namespace {
// The old content of a cross-fade, painted at the opacity the animation gives it.
class CrossFadePicture : public QWidget {
public:
    CrossFadePicture(QPixmap picture, QWidget *parent) : QWidget(parent), m_picture(std::move(picture)) {
        setObjectName(QStringLiteral("crossFadePicture"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLevel(qreal level) {
        m_level = level;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setOpacity(m_level);
        p.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_level = 1.0;
};
} // namespace

QAbstractAnimation *crossFade(QWidget *widget, const std::function<void()> &change, int ms, QEasingCurve curve) {
    // A running cross-fade ends first (its picture goes, the widget shows fully).
    if (auto *running =
            widget->findChild<QAbstractAnimation *>(QStringLiteral("crossFade"), Qt::FindDirectChildrenOnly)) {
        // Running or paused: to its end, which takes its picture away; one not started yet has none.
        if (running->state() != QAbstractAnimation::Stopped)
            running->setCurrentTime(running->totalDuration());
        else
            delete running;
    }
    const int duration = Motion::duration(ms);
    if (duration == 0 || !widget->isVisible() || !widget->parentWidget()) {
        change();
        setOpacity(widget, 1.0);
        auto *none = new QVariantAnimation(widget);
        none->setObjectName(QStringLiteral("crossFade"));
        return startWithDelay(widget, none, 0);
    }
    // The old content as drawn over what lies behind it (its own background only where it paints one).
    const qreal dpr = widget->devicePixelRatioF();
    QPixmap shot(widget->size() * dpr);
    shot.setDevicePixelRatio(dpr);
    shot.fill(Qt::transparent);
    widget->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    auto *picture = new CrossFadePicture(shot, widget->parentWidget());
    picture->setGeometry(QRect(widget->geometry().topLeft(), widget->size()));
    picture->show();
    picture->raise();
    QObject::connect(widget, &QObject::destroyed, picture, &QObject::deleteLater);
    change();
    QPointer<CrossFadePicture> old(picture);
    QPointer<QWidget> guard(widget);
    auto *a = new QVariantAnimation(widget);
    a->setObjectName(QStringLiteral("crossFade"));
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(duration);
    a->setEasingCurve(curve);
    setOpacity(widget, 0.0);
    QObject::connect(a, &QVariantAnimation::valueChanged, widget, [guard, old](const QVariant &v) {
        const qreal t = v.toReal();
        if (guard) opacityEffect(guard)->setOpacity(t);
        if (old) old->setLevel(1.0 - t);
    });
    auto finish = [guard, old] {
        if (guard) setOpacity(guard, 1.0);
        if (old) old->deleteLater();
    };
    QObject::connect(a, &QAbstractAnimation::finished, widget, finish);
    return startWithDelay(widget, a, 0);
}

QAbstractAnimation *crossFade(QStackedWidget *stack, int index, int ms, QEasingCurve curve) {
    QPointer<QStackedWidget> guard(stack);
    return crossFade(
        stack,
        [guard, index] {
            if (guard) guard->setCurrentIndex(index);
        },
        ms, curve);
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

QSize Transition::sizeHint() const { return m_givenHint = m_child->sizeHint(); }
QSize Transition::minimumSizeHint() const { return m_givenMinimum = m_child->minimumSizeHint(); }
bool Transition::hasHeightForWidth() const { return m_child->hasHeightForWidth(); }
int Transition::heightForWidth(int w) const {
    m_askedWidth = w;
    return m_givenHeight = m_child->heightForWidth(w);
}

void Transition::resizeEvent(QResizeEvent *) { place(); }

bool Transition::event(QEvent *event) {
    // The child asks for another size (a part of it shown or hidden, a text grown): so does the box, when its
    // layout holds other sizes than the child's now. Every layout pass of the child asks; most change nothing.
    if (event->type() == QEvent::LayoutRequest &&
        (m_child->sizeHint() != m_givenHint || m_child->minimumSizeHint() != m_givenMinimum ||
         (m_askedWidth >= 0 && m_child->heightForWidth(m_askedWidth) != m_givenHeight)))
        updateGeometry();
    return QWidget::event(event);
}

void Transition::place() {
    const QSize s = size();
    m_child->setGeometry(QRect(QPoint(qRound(m_offset.x() * s.width()), qRound(m_offset.y() * s.height())), s));
}

} // namespace anim
} // namespace platform::ui

#include "moc_Motion.cpp"
