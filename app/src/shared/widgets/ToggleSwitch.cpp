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
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        auto *a = new QPropertyAnimation(this, "position", this);
        a->setStartValue(m_position);
        a->setEndValue(on ? 1.0 : 0.0);
        a->setDuration(platform::ui::Motion::duration(150));
        a->setEasingCurve(QEasingCurve::OutCubic);
        if (platform::ui::Motion::instant()) setPosition(on ? 1.0 : 0.0);
        a->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void ToggleSwitch::setPosition(qreal position) {
    m_position = position;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    QColor on = m_onColor;
    QColor off = AppColors::color(AppColors::lightGrey);
    if (!isEnabled()) {
        on.setAlpha(110);
        off.setAlpha(110);
    }
    QColor fill;
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * m_position,
                 off.greenF() + (on.greenF() - off.greenF()) * m_position,
                 off.blueF() + (on.blueF() - off.blueF()) * m_position,
                 off.alphaF() + (on.alphaF() - off.alphaF()) * m_position);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 4;
    const qreal x = 2 + (width() - 4 - d) * m_position;
    p.setBrush(AppColors::color(AppColors::white));
    p.drawEllipse(QRectF(x, 2, d, d));
}

} // namespace app

#include "moc_ToggleSwitch.cpp"
