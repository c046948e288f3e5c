/*
 * Draws the switch and keeps its thumb in step with the checked state. Changes of state reach
 * follow() from checkStateSet() or from the toggled signal, and it either jumps or starts an
 * animation on the position property. Each step of that animation calls setPosition(), which
 * stores m_position and repaints. Painting reads position() rather than m_position, so a slide
 * towards an outdated state does not show.
 */
#include "shared/widgets/ToggleSwitch.h"

#include "core/theme/AppColors.h"
#include "platform/ui/Motion.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace app {

ToggleSwitch::ToggleSwitch(QColor onColor, QWidget *parent) : QAbstractButton(parent), m_onColor(std::move(onColor)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // A click changes the state without checkStateSet().
    connect(this, &QAbstractButton::toggled, this, [this] { follow(); });
}

void ToggleSwitch::checkStateSet() {
    QAbstractButton::checkStateSet();
    follow();
}

void ToggleSwitch::follow() {
    const qreal target = isChecked() ? 1.0 : 0.0;
    if (m_slide) {
        // setChecked() can come here twice for one change, through checkStateSet() and through
        // toggled; the second call finds a slide to the same end and leaves it running.
        if (m_slide->endValue().toReal() == target) return;
        m_slide->stop(); // deletes itself
        // The deletion is deferred, so the QPointer would not be null yet.
        m_slide = nullptr;
    }
    // position() would already answer with the new state's end here, so the start is read from the
    // field.
    const qreal from = m_position; // where the thumb was last drawn
    if (from == target || !isVisible() || platform::ui::Motion::instant()) {
        setPosition(target);
        return;
    }
    m_slide = new QPropertyAnimation(this, "position", this);
    m_slide->setStartValue(from);
    m_slide->setEndValue(target);
    m_slide->setDuration(platform::ui::Motion::duration(150));
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_slide->start(QAbstractAnimation::DeleteWhenStopped);
}

qreal ToggleSwitch::position() const {
    // A slide towards another state than the current one is not drawn.
    const qreal target = isChecked() ? 1.0 : 0.0;
    if (m_slide && m_slide->state() == QAbstractAnimation::Running && m_slide->endValue().toReal() == target)
        return m_position;
    return target;
}

bool ToggleSwitch::isSliding() const { return m_slide && m_slide->state() == QAbstractAnimation::Running; }

void ToggleSwitch::setPosition(qreal position) {
    m_position = position;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const qreal at = position();
    QColor on = m_onColor;
    QColor off = AppColors::color(AppColors::lightGrey);
    if (!isEnabled()) {
        on.setAlpha(110);
        off.setAlpha(110);
    }
    QColor fill;
    // Mixes all four channels by the thumb's place, so the track changes colour along with the
    // slide.
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * at, off.greenF() + (on.greenF() - off.greenF()) * at,
                 off.blueF() + (on.blueF() - off.blueF()) * at, off.alphaF() + (on.alphaF() - off.alphaF()) * at);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 4;
    // At 46 by 26 the thumb is 22 wide and x runs from 2 to 22, which leaves 2 pixels free at
    // either end.
    const qreal x = 2 + (width() - 4 - d) * at;
    p.setBrush(AppColors::color(AppColors::white));
    p.drawEllipse(QRectF(x, 2, d, d));
}

} // namespace app

#include "moc_ToggleSwitch.cpp"
