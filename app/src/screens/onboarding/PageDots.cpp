/*
 * Paints a row of dots in which the current one is a wider pill. setCurrent gives each dot a
 * target width and its own animation, whose values land in m_widths, and paintEvent lays the row
 * out from those widths.
 */
#include "screens/onboarding/PageDots.h"

#include "core/theme/AppColors.h"
#include "platform/ui/Motion.h"

#include <QPainter>
#include <QVariantAnimation>

namespace app {

namespace {
constexpr qreal kDot = 8;
constexpr qreal kWide = 24;
constexpr qreal kGap = 8;
} // namespace

PageDots::PageDots(int count, QWidget *parent) : QWidget(parent), m_count(count) {
    for (int i = 0; i < count; ++i) {
        m_widths << (i == 0 ? kWide : kDot);
        auto *a = new QVariantAnimation(this);
        a->setEasingCurve(QEasingCurve::OutCubic);
        connect(a, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &v) {
            m_widths[i] = v.toReal();
            update();
        });
        m_anims << a;
    }
    setFixedSize(sizeHint());
}

// One wide dot plus a narrow dot and a gap for each further one: three dots give 24 + 2 * 16 = 56
// wide and 8 + 4 = 12 high.
QSize PageDots::sizeHint() const { return {int(kWide + (m_count - 1) * (kDot + kGap)), int(kDot) + 4}; }

void PageDots::setCurrent(int index) {
    m_current = index;
    for (int i = 0; i < m_count; ++i) {
        const qreal target = i == index ? kWide : kDot;
        QVariantAnimation *a = m_anims[i];
        // Stopped before its width is read, so an interrupted change goes on from where it stands
        // instead of jumping.
        a->stop();
        const int ms = platform::ui::Motion::duration(300);
        // With a duration of 0 the width is set at once.
        if (ms == 0) {
            m_widths[i] = target;
            continue;
        }
        a->setDuration(ms);
        a->setStartValue(m_widths[i]);
        a->setEndValue(target);
        a->start();
    }
    update();
}

void PageDots::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    qreal x = 0;
    const qreal y = (height() - kDot) / 2;
    for (int i = 0; i < m_count; ++i) {
        p.setBrush(i == m_current ? AppColors::color(AppColors::orange) : AppColors::translucent(AppColors::white, 90));
        p.drawRoundedRect(QRectF(x, y, m_widths[i], kDot), kDot / 2, kDot / 2);
        x += m_widths[i] + kGap;
    }
}

} // namespace app

#include "moc_PageDots.cpp"
