/*
 * Provides the building blocks of the cash book screen: font and label helpers, pills and a press
 * button that paint themselves, and small composed widgets for figures, days and empty lists. The
 * six pill factories differ just in the PillLook they fill in; ChoicePill does all measuring and
 * painting from that look. Widgets hold display state and no finance data: the owner pushes
 * changes through setSelected, setAmount and setGrowth. A pill never selects itself or clears its
 * neighbours, so the owner must keep a group of pills consistent.
 */
#include "modules/finance/widgets/FinanceWidgets.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "modules/finance/FinanceText.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <algorithm>

namespace app::cashbook {

namespace {

// Shortens the factories below: the palette holds QRgb values, while PillLook wants QColor.
QColor c(QRgb rgb) { return AppColors::color(rgb); }

// The pixmap is made for the label's device pixel ratio, while the fixed size is in logical
// pixels, so the icon stays sharp and keeps its size on a scaled screen.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(AppIcons::pixmap(icon, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// Works on a copy, so the family and other traits of the base remain and the caller's font is
// untouched. setPixelSize replaces a size given in points.
QFont pixelFont(const QFont &base, int px, QFont::Weight weight) {
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

void holdInk(QLabel *label) {
    QMargins margins = label->contentsMargins();
    // A bottom margin of 1 or more is already enough, so calling this twice does not add a second
    // pixel and a larger margin set by the caller is kept.
    if (margins.bottom() >= 1) return;
    margins.setBottom(1);
    label->setContentsMargins(margins);
}

namespace {
QLabel *styled(QLabel *label, int px, QFont::Weight weight, const QString &cssColor) {
    label->setFont(pixelFont(label->font(), px, weight));
    holdInk(label);
    // With an empty colour no style sheet is set at all, which leaves the text to the palette and
    // lets a later palette change show.
    if (!cssColor.isEmpty()) label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor));
    return label;
}
} // namespace

QLabel *styledLabel(const QString &text, int px, QFont::Weight weight, const QString &cssColor, QWidget *parent) {
    return styled(new QLabel(text, parent), px, weight, cssColor);
}

QLabel *nameLabel(const QString &text, int px, QFont::Weight weight, const QString &cssColor, QWidget *parent) {
    QLabel *label = styled(new QLabel(text, parent), px, weight, cssColor);
    label->setWordWrap(true);
    return label;
}

// ---- choice pills

ChoicePill::ChoicePill(QString text, PillLook look, QWidget *parent)
    : TapArea(parent), m_text(std::move(text)), m_look(std::move(look)) {
    // The height comes from the look and is fixed; the width is left to the layout, between
    // minimumSizeHint and whatever room there is.
    setFixedHeight(m_look.height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // paintEvent draws a rounded shape and leaves the corners untouched, so what lies behind the
    // pill has to show through there.
    setAttribute(Qt::WA_TranslucentBackground);
    // The text is painted and not held by a child label, so assistive tools would find no name
    // without this.
    setAccessibleName(m_text);
}

// The one place where m_selected changes. It repaints but reports nothing, so an owner can set a
// whole group from its state without causing another tap action.
void ChoicePill::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

QSize ChoicePill::sizeHint() const {
    // Measured in ExtraBold, the weight of the selected text, although idle text is painted in
    // Bold. The hint is therefore the same in both states and a row of pills does not shift on
    // selection. The 28 leaves 14 on each side: a text 40 wide asks for 68.
    const QFontMetrics fm(pixelFont(font(), m_look.pixelSize, QFont::ExtraBold));
    return {fm.horizontalAdvance(m_text) + 28, m_look.height};
}

// Lets a long pill shrink to 96 when the row is tight, while a short one keeps its full hint: a
// hint of 148 gives a minimum of 96, a hint of 68 gives 68.
QSize ChoicePill::minimumSizeHint() const { return {std::min(sizeHint().width(), 96), m_look.height}; }

void ChoicePill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = m_selected ? m_look.borderWidth : m_look.idleBorderWidth;
    // The pen is centred on the outline, so the shape moves in by half the border plus 1. The
    // bottom gives up one more for the shadow: with a border of 1.5 the insets are 1.75 at the
    // left, top and right and 2.75 at the bottom. The shadow, moved down by 2, then ends 0.75
    // above the widget's edge and is not clipped.
    const QRectF r = QRectF(rect()).adjusted(bw / 2 + 1, bw / 2 + 1, -bw / 2 - 1, -bw / 2 - 2);
    // Painted before the pill, which then covers all but the lower rim of it.
    if (m_selected && m_look.shadow) {
        QColor shade = m_look.fill;
        shade.setAlpha(50);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(r.translated(0, 2), m_look.radius, m_look.radius);
    }
    const QColor border = m_selected ? m_look.border : m_look.idleBorder;
    // A fully transparent border, as in the idle state of typeTab, takes no pen.
    p.setPen(border.alpha() ? QPen(border, bw) : QPen(Qt::NoPen));
    p.setBrush(m_selected ? m_look.fill : m_look.idleFill);
    p.drawRoundedRect(r, m_look.radius, m_look.radius);
    p.setPen(m_selected ? m_look.text : m_look.idleText);
    p.setFont(pixelFont(font(), m_look.pixelSize, m_selected ? QFont::ExtraBold : QFont::Bold));
    PaintedText::draw(p, this, r, Qt::AlignCenter, m_text);
}

ChoicePill *fundTabButton(const QString &label, QWidget *parent) {
    // The six colours follow the field order of PillLook: fill, border and text when selected,
    // then the same three when idle. Fields not assigned afterwards keep the defaults of the
    // struct.
    PillLook look{c(AppColors::navy), c(AppColors::navy), Qt::white, Qt::white, c(AppColors::line), c(AppColors::ink)};
    look.shadow = true;
    look.height = 40;
    return new ChoicePill(label, look, parent);
}

ChoicePill *periodButton(const QString &label, QWidget *parent) {
    // The idle colours are white at alpha 20, 60 and 200, so the navy behind the button shows
    // through the fill and the border while the text stays readable.
    PillLook look{Qt::white,
                  Qt::white,
                  c(AppColors::navy),
                  AppColors::translucent(AppColors::white, 20),
                  AppColors::translucent(AppColors::white, 60),
                  AppColors::translucent(AppColors::white, 200)};
    look.borderWidth = 1;
    look.radius = 14;
    look.height = 30;
    look.pixelSize = 12;
    return new ChoicePill(label, look, parent);
}

ChoicePill *filterChip(const QString &label, QColor color, QWidget *parent) {
    PillLook look{color, color, Qt::white, c(AppColors::cream), c(AppColors::line), c(AppColors::mutedGrey)};
    look.borderWidth = 1;
    look.radius = 16;
    look.height = 32;
    look.pixelSize = 12;
    return new ChoicePill(label, look, parent);
}

ChoicePill *typeTab(const QString &label, QColor color, QWidget *parent) {
    // Transparent idle fill and border leave just grey text, so the tab takes its shape when it is
    // selected.
    PillLook look{color, color, Qt::white, Qt::transparent, Qt::transparent, c(AppColors::mutedGrey)};
    look.radius = 12;
    look.height = 42;
    look.pixelSize = 15;
    return new ChoicePill(label, look, parent);
}

ChoicePill *fundSelector(const QString &label, QWidget *parent) {
    PillLook look{c(AppColors::navy),  c(AppColors::navy), Qt::white,
                  c(AppColors::cream), c(AppColors::line), c(AppColors::ink)};
    // The border, radius and text size stay at the struct's defaults of 1.5, 10 and 13.
    look.height = 44;
    return new ChoicePill(label, look, parent);
}

ChoicePill *categoryChip(const QString &label, QColor color, QWidget *parent) {
    PillLook look{color, color, Qt::white, Qt::white, c(AppColors::line), c(AppColors::ink)};
    look.borderWidth = 1;
    look.radius = 16;
    look.height = 34;
    return new ChoicePill(label, look, parent);
}

// ---- ActionBtn

ActionBtn::ActionBtn(QString label, QColor color, QColor shadow, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_color(std::move(color)), m_shadow(std::move(shadow)),
      m_onTap(std::move(onTap)), m_anim(new QVariantAnimation(this)) {
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_label);
    m_anim->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation does not touch the geometry: it writes m_scale and repaints, so the layout
    // around the button stays still during a press.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toReal();
        update();
    });
    auto *tap = platform::ui::Tap::on(this, [this] {
        // Runs a copy of the action, which stays alive to the end of the call even if the action
        // destroys this button. An empty action does nothing.
        if (const auto act = m_onTap) act();
    });
    tap->pressedChanged = [this](bool down) { animateTo(down ? 0.93 : 1.0); };
}

// Starts from the scale shown at the moment and not from a fixed end. A button released at 0.96 on
// its way down grows from 0.96 back to 1.0 without a jump.
void ActionBtn::animateTo(qreal scale) {
    m_anim->stop();
    const int ms = platform::ui::Motion::duration(100);
    // With no duration to play, the final scale is set at once; the running animation was stopped
    // above and cannot overwrite it.
    if (ms <= 0) {
        m_scale = scale;
        update();
        return;
    }
    m_anim->setDuration(ms);
    m_anim->setStartValue(m_scale);
    m_anim->setEndValue(scale);
    m_anim->start();
}

void ActionBtn::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moves the origin to the centre, scales, and moves it back, so the button shrinks evenly
    // towards its middle. Scaling alone would pull it to the top left corner.
    p.translate(centre);
    p.scale(m_scale, m_scale);
    p.translate(-centre);
    // Leaves room below for the shadow. At a height of 44 the body runs from 1 to 39 and the
    // shadow, 4 lower, from 5 to 43, so both stay inside the widget.
    const QRectF body = QRectF(rect()).adjusted(2, 1, -2, -5);
    QColor shade = m_shadow;
    // Replaces any alpha the given shadow colour had.
    shade.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(body.translated(0, 4), 12, 12);
    p.setBrush(m_color);
    p.drawRoundedRect(body, 12, 12);
    p.setPen(Qt::white);
    p.setFont(pixelFont(font(), 14, QFont::ExtraBold));
    PaintedText::draw(p, this, body, Qt::AlignCenter, m_label);
}

// ---- StatTile

StatTile::StatTile(const QString &label, const QString &icon, QColor color, QWidget *parent) : QFrame(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, color, 20, this));
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *caption = styledLabel(label, 11, QFont::Medium, AppColors::css(AppColors::white, 0.7), this);
    // Empty until the first setAmount call; the tile has no loading or placeholder text of its
    // own.
    m_amount = styledLabel(QString(), 16, QFont::ExtraBold, AppColors::css(color), this);
    m_amount->setObjectName(QStringLiteral("statAmount"));
    col->addWidget(caption);
    col->addWidget(m_amount);
    row->addLayout(col, 1);
}

// Painted by hand instead of with a style sheet: white at alpha 26 lightens whatever background
// the tile lies on.
void StatTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::translucent(AppColors::white, 26));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

void StatTile::setAmount(double amount) { m_amount->setText(_fmt(amount)); }
QString StatTile::amountText() const { return m_amount->text(); }

// ---- GrowthBadge

GrowthBadge::GrowthBadge(QWidget *parent) : QFrame(parent) {
    // Must stay equal to the selector in setGrowth, otherwise the badge loses its background.
    setObjectName(QStringLiteral("growthBadge"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(4);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(14, 14);
    m_text = new QLabel(this);
    m_text->setFont(pixelFont(font(), 12, QFont::Bold));
    row->addWidget(m_icon);
    row->addWidget(m_text);
    // Gives the badge an icon, a text and a background from the start, so it is complete before
    // real growth arrives.
    setGrowth(0);
}

void GrowthBadge::setGrowth(double growth) {
    // Arrow, text colour and background all follow this one answer, so they cannot contradict each
    // other.
    m_up = growthIsUp(growth);
    const QRgb tone = m_up ? AppColors::incomeOnNavy : AppColors::expenseOnNavy;
    m_icon->setPixmap(AppIcons::pixmap(m_up ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"),
                                       AppColors::color(tone), 14, devicePixelRatioF()));
    m_text->setText(growthText(growth));
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(tone)));
    // The id selector limits the background to the badge itself; a bare rule would pass to the
    // icon and text labels too.
    setStyleSheet(
        QStringLiteral("#growthBadge { background: %1; border-radius: 10px; }").arg(AppColors::css(tone, 0.2)));
}

QString GrowthBadge::text() const { return m_text->text(); }

// ---- loading, day header, empty view

QWidget *headerSkeleton(QWidget *parent) {
    auto *area = new QWidget(parent);
    area->setObjectName(QStringLiteral("headerSkeleton"));
    area->setFixedHeight(130);
    auto *layout = new QVBoxLayout(area);
    layout->addWidget(new BusyRing(AppColors::translucent(AppColors::white, 150), 22, area), 0, Qt::AlignCenter);
    return area;
}

// The label is worked out once from the given day and `now`. It does not change by itself when the
// date moves on, so the list has to build a new header for that.
DateHeader::DateHeader(const QDateTime &day, const QDateTime &now, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 14, 4, 6);
    row->setSpacing(10);
    m_label = styledLabel(dateHeaderLabel(day, now), 12, QFont::ExtraBold, AppColors::css(AppColors::mutedGrey), this);
    auto *line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
    row->addWidget(m_label);
    // The stretch lets the line fill the row up to the right edge, whatever the length of the
    // day's label.
    row->addWidget(line, 1, Qt::AlignVCenter);
}

QString DateHeader::text() const { return m_label->text(); }

QWidget *emptyState(const QString &icon, const QString &message, const QString &hint, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 48, 16, 48);
    col->setSpacing(12);
    auto *square = new QLabel(box);
    square->setFixedSize(72, 72);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(AppIcons::pixmap(icon, AppColors::color(AppColors::mutedGrey), 36, box->devicePixelRatioF()));
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(AppColors::css(AppColors::sand)));
    col->addWidget(square, 0, Qt::AlignHCenter);
    auto *text = styledLabel(message, 15, QFont::Bold, AppColors::css(AppColors::mutedGrey), box);
    text->setObjectName(QStringLiteral("emptyMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    col->addWidget(text);
    // Without a hint no second label is created, so the column gets no extra spacing and a lookup
    // of "emptyHint" finds nothing.
    if (!hint.isEmpty()) {
        auto *sub = new QLabel(hint, box);
        sub->setObjectName(QStringLiteral("emptyHint"));
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::mutedGrey)));
        col->addWidget(sub);
    }
    return box;
}

} // namespace app::cashbook

#include "moc_FinanceWidgets.cpp"
