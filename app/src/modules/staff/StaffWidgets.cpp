/*
 * Small building blocks for the staff screens: drawn icons, styled labels, scrolling containers,
 * and the dot, circle, card, chip and pill widgets. The factory functions create their widget
 * under the given parent; chipStrip() and pageScroll() also hand out the layout to fill through a
 * reference parameter. Widgets that can change later keep their colour or size in fields and, when
 * set, either repaint from them or write a new style sheet. Several derive their look from one
 * accent colour, used in full for the text and at low alpha for the background.
 */
#include "modules/staff/StaffWidgets.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "platform/ui/Motion.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ChipStrip.h"
#include "shared/widgets/Restyle.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace app::staff {

QIcon dotIcon(const QColor &color, int size) {
    // Twice the pixels at a device pixel ratio of 2, so the icon stays sharp on dense screens
    // while the drawing uses plain units. For size 10 the pixmap has 20 by 20 pixels and the
    // circle is 8 units wide with a margin of 1.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return QIcon(pm);
}

QIcon swatchIcon(const QColor &color, bool selected, int size) {
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The selection ring is 3 units wide and centred on the edge of this box, so an inset of 1.5
    // lets its outer half end exactly at the icon's border. At size 28 the box is 25 wide and the
    // ring reaches 28.
    const QRectF box(1.5, 1.5, size - 3, size - 3);
    p.setPen(selected ? QPen(AppColors::color(AppColors::deepNavy), 3) : Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(box);
    if (selected) {
        QPen check(AppColors::color(AppColors::white), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(check);
        // The tick's points are fractions of the size, so it scales with the swatch: at size 50 it
        // runs from (15, 26) through (22, 33) to (35.5, 18.5).
        const qreal s = size;
        p.drawPolyline(
            QPolygonF({QPointF(s * 0.30, s * 0.52), QPointF(s * 0.44, s * 0.66), QPointF(s * 0.71, s * 0.37)}));
    }
    return QIcon(pm);
}

QLabel *glyphLabel(const QString &glyph, int size, QWidget *parent) {
    auto *label = new QLabel(glyph, parent);
    label->setFont(AppEmoji::font(size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *heading(const QString &text, int pixelSize, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 700;")
                             .arg(AppColors::css(AppColors::deepNavy))
                             .arg(pixelSize));
    return label;
}

QLabel *mutedLine(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::mutedGrey)));
    return label;
}

QLabel *noRolesNotice(QWidget *parent) {
    auto *notice = new QLabel(
        QStringLiteral("⚠️ Chưa có vai trò nào. Tạo vai trò trong tab Phân quyền trước."), parent);
    notice->setObjectName(QStringLiteral("noRolesNotice"));
    notice->setWordWrap(true);
    notice->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 10px; font-size: 13px;")
            .arg(AppColors::css(AppColors::translucent(AppColors::staff::notice, 30)),
                 AppColors::css(AppColors::staff::notice)));
    return notice;
}

QWidget *chipStrip(const QString &name, int height, QHBoxLayout *&row, QWidget *parent) {
    auto *strip = new ChipStrip(parent);
    strip->setObjectName(name);
    strip->setLeastHeight(height);
    strip->setStyleSheet(clearScrollAreaStyle());
    // The layout belongs to the strip; the caller only adds chips to it.
    row = strip->row();
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    return strip;
}

QScrollArea *pageScroll(QVBoxLayout *&column, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("staffPageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so wrapped texts reflow and scrolling is needed
    // only vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    column = new QVBoxLayout(content);
    scroll->setWidget(content);
    return scroll;
}

// ---------------------------------------------------------------------------------------------- status dot

StatusDot::StatusDot(QColor color, int size, QWidget *parent) : QWidget(parent), m_color(std::move(color)) {
    setFixedSize(size, size);
}

// Moves the dot from the colour it shows now to a new one. A running animation is stopped first,
// so two never write m_color in turn, and the new one starts at the colour reached so far, without
// a jump.
void StatusDot::animateTo(QColor color, int ms) {
    if (m_anim) m_anim->stop();
    if (color == m_color) return;
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(m_color);
    m_anim->setEndValue(color);
    m_anim->setDuration(platform::ui::Motion::duration(ms));
    // Each step is stored in m_color, which both paintEvent() and the next animateTo() read.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_color = v.value<QColor>();
        update();
    });
    // With motion turned off the final colour is set at once and does not wait for the animation's
    // first step.
    if (platform::ui::Motion::instant()) {
        m_color = color;
        update();
    }
    // The animation deletes itself when it ends or is stopped; otherwise each colour change would
    // leave one more child on the dot.
    m_anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void StatusDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(rect());
}

// ---------------------------------------------------------------------------------------------- initial circle

InitialCircle::InitialCircle(const QString &initial, QColor color, int size, QWidget *parent)
    : QLabel(parent), m_size(size) {
    // The name comes before setAccent(), whose style sheet selects the label by it.
    setObjectName(QStringLiteral("initialCircle"));
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    setAccent(initial, color);
}

// Radius and font size follow from the fixed size in whole numbers: 40 gives a radius of 20, which
// makes the square a circle, and a font of 16 px. The background is the accent at alpha 38 of 255,
// about 15 percent.
void InitialCircle::setAccent(const QString &initial, QColor color) {
    setText(initial);
    QColor tint = color;
    tint.setAlpha(38);
    setStyleSheet(QStringLiteral("#initialCircle { background: %1; color: %2; border-radius: %3px; font-size: %4px;"
                                 " font-weight: 800; }")
                      .arg(AppColors::css(tint), AppColors::css(color))
                      .arg(m_size / 2)
                      .arg(m_size * 2 / 5));
}

// ---------------------------------------------------------------------------------------------- stripe card

StripeCard::StripeCard(QColor stripe, QWidget *parent) : QFrame(parent), m_stripe(std::move(stripe)) {
    // The card draws its own background in paintEvent(), so the style sheet's background is
    // switched off.
    setAttribute(Qt::WA_StyledBackground, false);
}

void StripeCard::setStripe(QColor stripe) {
    m_stripe = std::move(stripe);
    update();
}

void StripeCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border is 1 unit wide and centred on the path, so without this half-unit inset its outer
    // half would be cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    p.fillPath(path, AppColors::color(AppColors::white));
    // The clip makes the 5-unit stripe follow the rounded corners on the left. It must be lifted
    // again before the border is drawn, or the outer half of that line would be clipped away.
    p.save();
    p.setClipPath(path);
    p.fillRect(QRectF(box.left(), box.top(), 5, box.height()), m_stripe);
    p.restore();
    QColor border = m_stripe;
    border.setAlpha(60);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

// ---------------------------------------------------------------------------------------------- chips

ChipButton::ChipButton(const QString &glyph, const QString &label, QColor accent, QWidget *parent)
    : QPushButton(parent), m_accent(std::move(accent)) {
    platform::ui::setWritten(this, label); // a role's or a shift's own name
    setCursor(Qt::PointingHandCursor);
    if (!glyph.isEmpty()) setIcon(AppEmoji::icon(glyph, 16));
    // Without a glyph the caller may give it a dot.
    setIconSize(glyph.isEmpty() ? QSize(10, 10) : QSize(16, 16));
    // Writes the first style sheet; without this call a new chip would look like a plain button
    // until someone selects it.
    setSelected(false);
}

// Changes this chip's look and flag only. In a group where one chip may be selected, the caller
// has to clear the others.
void ChipButton::setSelected(bool selected) {
    m_selected = selected;
    QColor tint = m_accent;
    tint.setAlpha(30);
    const QString style =
        selected
            ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1.5px solid %2; border-radius: 16px;"
                             " padding: 6px 10px; font-size: 13px; font-weight: 700; min-height: 18px; }")
                  .arg(AppColors::css(tint), AppColors::css(m_accent))
            : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
                             " padding: 6px 10px; font-size: 13px; font-weight: 500; min-height: 18px; }")
                  .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::mutedGrey),
                       AppColors::css(AppColors::staff::chipBorder));
    setStyleSheet(style);
}

// ---------------------------------------------------------------------------------------------- pill button

QPushButton *pillButton(const QString &glyph, const QString &text, QColor color, QWidget *parent) {
    auto *pill = platform::ui::writtenButton(text, parent);
    pill->setCursor(Qt::PointingHandCursor);
    // An empty glyph leaves the pill with text alone.
    if (!glyph.isEmpty()) {
        pill->setIcon(AppEmoji::icon(glyph, 14));
        pill->setIconSize(QSize(14, 14));
    }
    // The tint is a copy, so the text below keeps the full colour while the background gets alpha
    // 28 of 255, about 11 percent.
    QColor tint = color;
    tint.setAlpha(28);
    pill->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                       " padding: 4px 10px; font-size: 12px; font-weight: 700; min-height: 16px; }")
                            .arg(AppColors::css(tint), AppColors::css(color)));
    return pill;
}

} // namespace app::staff

#include "moc_StaffWidgets.cpp"
