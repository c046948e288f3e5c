#include "modules/kho/widgets/KhoChip.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/ui/Motion.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

constexpr int kHeight = 34;
constexpr int kIcon = 15;
constexpr int kMotionMs = 150;

QColor mix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QFont chipFont(const QFont &base, bool marked) {
    QFont f = base;
    f.setPixelSize(13);
    f.setWeight(marked ? QFont::Bold : QFont::Medium);
    return f;
}

} // namespace

KhoChip::Look KhoChip::accentLook() { return filledLook(AppColors::color(AppColors::kho::accent)); }

KhoChip::Look KhoChip::filledLook(QColor fill) {
    return {fill, fill, Qt::white, Qt::white, AppColors::color(AppColors::kho::chipIdleBorder),
            AppColors::color(AppColors::kho::chipIdleText)};
}

KhoChip::KhoChip(QString label, Look look, QWidget *parent)
    : TapArea(parent), m_label(std::move(label)), m_look(std::move(look)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(kHeight);
    setAccessibleName(m_label);
}

void KhoChip::setMarked(bool marked, bool animate) {
    if (marked == m_marked) return;
    m_marked = marked;
    if (!animate) {
        m_t = marked ? 1 : 0;
        update();
        return;
    }
    platform::ui::anim::tween(this, m_t, marked ? 1 : 0, kMotionMs, QEasingCurve::InOutQuad, [this](qreal v) {
        m_t = v;
        update();
    });
}

void KhoChip::setRemovable(bool removable) {
    m_removable = removable;
    updateGeometry();
    update();
}

QSize KhoChip::sizeHint() const {
    const QFontMetrics fm(chipFont(font(), true));
    int w = fm.horizontalAdvance(m_label) + 30; // 2 to spare: the painter elides at the exact width
    if (!m_icon.isEmpty()) w += kIcon + 6;
    if (m_removable) w += kIcon + 4;
    return {w, kHeight};
}

QSize KhoChip::minimumSizeHint() const {
    const QFontMetrics fm(chipFont(font(), true));
    int w = fm.horizontalAdvance(QStringLiteral("Mmmm…")) + 30;
    if (!m_icon.isEmpty()) w += kIcon + 6;
    if (m_removable) w += kIcon + 4;
    return {qMin(w, sizeHint().width()), kHeight};
}

void KhoChip::changeEvent(QEvent *event) {
    TapArea::changeEvent(event);
    // The style sheet's font arrives after the chip was measured: measure again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}

void KhoChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = 1 + 0.5 * m_t;
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(QPen(mix(m_look.idleBorder, m_look.border, m_t), bw));
    p.setBrush(mix(m_look.idleFill, m_look.fill, m_t));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const QColor ink = mix(m_look.idleText, m_look.text, m_t);
    qreal x = 14;
    if (!m_icon.isEmpty()) {
        p.drawPixmap(QPointF(x, (height() - kIcon) / 2.0), AppIcons::pixmap(m_icon, ink, kIcon, devicePixelRatioF()));
        x += kIcon + 6;
    }
    const qreal right = width() - 14 - (m_removable ? kIcon + 4 : 0);
    p.setPen(ink);
    p.setFont(chipFont(font(), m_marked));
    PaintedText::draw(p, this, QRectF(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    if (m_removable)
        p.drawPixmap(QPointF(right + 4, (height() - kIcon) / 2.0),
                     AppIcons::pixmap(QStringLiteral("close"), ink, kIcon, devicePixelRatioF()));
}

} // namespace app

#include "moc_KhoChip.cpp"
