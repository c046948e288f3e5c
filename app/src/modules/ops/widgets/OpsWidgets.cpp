/*
 * Draws the small bars and dots of the operations screens and builds their styled labels, cards
 * and scrolling pages. The widget classes paint or style themselves from values given once at
 * construction and have no setters. The free functions return plain Qt widgets owned by the parent
 * passed in; with a null parent the caller has to place or delete them. Two helpers at the end
 * turn a share into a colour or a text by the shared dashboard rules.
 */
#include "modules/ops/widgets/OpsWidgets.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "modules/ops/rules/OpsDashboard.h"
#include "modules/ops/rules/OpsStaffRules.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace app::ops {

// The share is clamped before it is stored, so 1.3 is kept and reported as 1.0. The track is the
// bar's own colour with a lower alpha.
OpsBar::OpsBar(double share, QColor color, int height, double trackOpacity, QWidget *parent)
    : QWidget(parent), m_share(std::clamp(share, 0.0, 1.0)), m_color(color), m_height(height) {
    setObjectName(QStringLiteral("opsBar"));
    m_track = color;
    m_track.setAlphaF(trackOpacity);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OpsBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal r = height() / 2.0;
    p.setBrush(m_track);
    p.drawRoundedRect(QRectF(rect()), r, r);
    // A share of zero shows the bare track; without this return, the minimum width below would
    // draw a dot for no progress.
    if (m_share <= 0) return;
    p.setBrush(m_color);
    // The fill is never narrower than the bar is high, so its round ends keep their shape. On a
    // bar 300 wide and 6 high, a share of 0.01 would give 3 px and is drawn as 6.
    p.drawRoundedRect(QRectF(0, 0, std::max(qreal(height()), width() * m_share), height()), r, r);
}

OpsDot::OpsDot(QColor color, int size, QWidget *parent) : QWidget(parent), m_color(color), m_size(size) {
    setObjectName(QStringLiteral("opsDot"));
    setFixedSize(size, size);
}

void OpsDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}

InitialBadge::InitialBadge(const QString &name, QColor color, int size, QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("initialBadge"));
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    setText(initialOf(name));
    // The radius of half the size makes the square label round, and the letter scales with it: a
    // size of 34 gives a radius of 17 and, by whole-number division, a 13 px font.
    setStyleSheet(QStringLiteral("#initialBadge { background: %1; color: %2; border-radius: %3px; font-size: %4px;"
                                 " font-weight: 800; }")
                      .arg(AppColors::css(AppColors::translucent(color.rgb(), 38)), AppColors::css(color))
                      .arg(size / 2)
                      .arg(size * 2 / 5));
}

QString InitialBadge::initialOf(const QString &name) {
    if (name.isEmpty()) return QStringLiteral("?");
    // The first character (a surrogate pair stays whole).
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QLabel *glyph(const QString &emoji, int size, QWidget *parent) {
    auto *l = new QLabel(parent);
    // The picture is made for the label's pixel ratio at this moment and is not made again if the
    // label later moves to a screen with another ratio.
    l->setPixmap(AppEmoji::pixmap(emoji, size, l->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

QLabel *lineIcon(const QString &name, QColor color, int size, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(AppIcons::pixmap(name, color, size, l->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

QLabel *textLabel(const QString &text, int pixelSize, QColor color, int weight, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    // Colour, size and weight live in the label's own style sheet, so a later setStyleSheet() on
    // it replaces all three. The transparent background lets the card behind show through.
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(AppColors::css(color))
                         .arg(pixelSize)
                         .arg(weight));
    return l;
}

QLabel *pill(const QString &text, QColor color, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("opsPill"));
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 2px 8px;"
                                    " font-size: 11px; font-weight: 700; }")
                         .arg(AppColors::css(AppColors::translucent(color.rgb(), 31)), AppColors::css(color)));
    return l;
}

QLabel *sectionLabel(const QString &text, QWidget *parent) {
    auto *l = textLabel(text, 15, AppColors::color(AppColors::deepNavy), 800, parent);
    l->setObjectName(QStringLiteral("sectionLabel"));
    // The extra room is part of the label, 10 px above and 2 px below, and comes on top of the
    // spacing of the layout it is put in.
    l->setContentsMargins(0, 10, 0, 2);
    return l;
}

QFrame *card(const QString &objectName, QWidget *parent) {
    auto *f = new QFrame(parent);
    f->setObjectName(objectName);
    // The rule is tied to the object name, so widgets inside the card do not take on its border.
    // The name must therefore be a usable style sheet id, and renaming the frame later would drop
    // its look.
    f->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                         .arg(objectName, AppColors::css(AppColors::white), AppColors::css(AppColors::ops::cardLine)));
    return f;
}

// Whatever `column` pointed to before is overwritten. The layout belongs to the content widget,
// which the scroll area owns, so the caller only adds to it and must not delete it.
QScrollArea *scrollPage(QVBoxLayout *&column, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("opsPageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view; with the horizontal bar switched off, anything
    // that cannot shrink to that width is cut at the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("opsPageContent"));
    content->setStyleSheet(
        QStringLiteral("#opsPageContent { background: %1; }").arg(AppColors::css(AppColors::ops::page)));
    column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);
    scroll->setWidget(content);
    return scroll;
}

QColor bandColor(double share, double amberFrom) {
    switch (bandOf(share, amberFrom)) {
    case OpsBand::Done:
        return AppColors::color(AppColors::ops::done);
    case OpsBand::Close:
        return AppColors::color(AppColors::ops::close);
    // Behind leaves the switch for the return below, which also catches a value outside the three
    // bands, so every path returns a colour.
    case OpsBand::Behind:
        break;
    }
    return AppColors::color(AppColors::ops::behind);
}

QString percentText(double share) { return QString::number(wholePercent(share)) + QLatin1Char('%'); }

} // namespace app::ops

#include "moc_OpsWidgets.cpp"
