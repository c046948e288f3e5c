/*
 * Draws a pill-shaped chip by hand and works out its own size. Two values carry the marked state:
 * m_marked flips at once, while m_t moves from 0 to 1 and blends colours and border width in
 * paintEvent. Measuring and painting share the same paddings and icon widths, so a change to one
 * must be made in the other or labels will be cut or wrap wrongly.
 */
#include "modules/kho/widgets/KhoChip.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/ui/Motion.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

constexpr int kHeight = 34; // one line
constexpr int kPadX = 14;
constexpr int kPadY = 8;
constexpr int kIcon = 15;
constexpr int kMotionMs = 150;

// Linear blend per channel, alpha included: t = 0 gives a, t = 1 gives b.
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
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred); // as tall as its lines (heightForWidth)
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_label);
}

void KhoChip::setMarked(bool marked, bool animate) {
    // A repeated call with the same value returns here, so it does not restart the animation.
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
    // The close mark widens the chip, so the layout has to ask for its size again; a repaint alone
    // would squeeze the label.
    updateGeometry();
    update();
}

int KhoChip::besideLabel() const {
    // A plain chip needs 2 * 14 + 2 = 30; an icon adds 21 and a close mark 19, so both together
    // make 70.
    int w = 2 * kPadX + 2; // 2 to spare: fractional advances
    if (!m_icon.isEmpty()) w += kIcon + 6;
    if (m_removable) w += kIcon + 4;
    return w;
}

QSize KhoChip::sizeHint() const {
    // Measured in bold even when idle, so marking a chip does not change its width and shift its
    // neighbours.
    const QFontMetrics fm(chipFont(font(), true));
    return {fm.horizontalAdvance(m_label) + besideLabel(), kHeight};
}

QSize KhoChip::minimumSizeHint() const {
    const QFontMetrics fm(chipFont(font(), true));
    int word = 0;
    // The longest single word sets the minimum, as wrapping happens between words.
    for (const QString &w : m_label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) word = qMax(word, fm.horizontalAdvance(w));
    return {qMin(word + besideLabel(), sizeHint().width()), kHeight};
}

// A width of 130 without icons leaves 130 - 30 + 2 = 102 for the text, the same as paintEvent's
// 116 - 14. If the wrapped text is 32 high, the chip becomes 32 + 16 = 48.
int KhoChip::heightForWidth(int width) const {
    const QFontMetrics fm(chipFont(font(), true));
    // The label's box as painted (the 2 spared px of the width are the box's).
    const QRect need = fm.boundingRect(QRect(0, 0, qMax(1, width - besideLabel() + 2), 100000), Qt::TextWordWrap, m_label);
    return qMax(kHeight, need.height() + 2 * kPadY);
}

void KhoChip::changeEvent(QEvent *event) {
    TapArea::changeEvent(event);
    // The style sheet's font arrives after the chip was measured: measure again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}

void KhoChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so the rectangle shrinks by half the pen's width to keep
    // the border inside the widget.
    const qreal bw = 1 + 0.5 * m_t;
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(QPen(mix(m_look.idleBorder, m_look.border, m_t), bw));
    p.setBrush(mix(m_look.idleFill, m_look.fill, m_t));
    // Capped at 17, so a chip of several lines keeps the corners of a single-line one.
    const qreal radius = qMin(r.height(), qreal(kHeight)) / 2;
    p.drawRoundedRect(r, radius, radius);

    const QColor ink = mix(m_look.idleText, m_look.text, m_t);
    qreal x = kPadX;
    if (!m_icon.isEmpty()) {
        p.drawPixmap(QPointF(x, (height() - kIcon) / 2.0), AppIcons::pixmap(m_icon, ink, kIcon, devicePixelRatioF()));
        x += kIcon + 6;
    }
    const qreal right = width() - kPadX - (m_removable ? kIcon + 4 : 0);
    p.setPen(ink);
    p.setFont(chipFont(font(), m_marked));
    // A name longer than the row wraps (the chip grows taller for it).
    PaintedText::draw(p, this, QRectF(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                      m_label);
    if (m_removable)
        p.drawPixmap(QPointF(right + 4, (height() - kIcon) / 2.0),
                     AppIcons::pixmap(QStringLiteral("close"), ink, kIcon, devicePixelRatioF()));
}

} // namespace app

#include "moc_KhoChip.cpp"
