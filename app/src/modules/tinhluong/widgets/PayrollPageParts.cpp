/*
 * Supplies the shared pieces of the payroll pages: a title bar with a back button, a tappable
 * card, and functions that build headings, amount rows, figure cells, notes, cards and pill
 * buttons. The functions keep no state: each creates a widget under the given parent, which owns
 * it, and the caller still has to put it into a layout. Object names are passed in by the caller
 * so that a page can find its own parts again.
 */
#include "modules/tinhluong/widgets/PayrollPageParts.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/tinhluong/widgets/PayrollWidgets.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::tinhluong {

namespace {

// Gives the back button and the later actions one look. The fixed width of 44 px keeps them the
// same size whatever the icon.
QPushButton *barButton(const QString &icon, const QString &name, const QString &tooltip, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setToolTip(tooltip);
    b->setIcon(AppIcons::icon(icon, AppColors::color(AppColors::white)));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"
                                    " QPushButton:disabled { background: transparent; }"));
    b->setFixedWidth(44);
    return b;
}

} // namespace

// The names of title and subtitle are derived from `backName`: "reportBack" gives
// "reportBackTitle" and "reportBackSubtitle". Two bars in one window therefore need different back
// names to be told apart.
PayrollPageBar::PayrollPageBar(const QString &backName, QWidget *parent) : QFrame(parent) {
    AppTheme::setRole(this, AppTheme::Role::AppBar);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 6, 8, 6);
    m_back = barButton(QStringLiteral("arrow_back"), backName, QStringLiteral("Quay lại"), this);
    connect(m_back, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click and not in the constructor, when the bar may not
        // be inside a page yet. Without one the click does nothing.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->maybePop();
    });
    m_row->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // A long period name goes on over more lines: the bar's buttons keep their room.
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    AppTheme::setRole(m_title, AppTheme::Role::AppBarTitle);
    m_title->setObjectName(backName + QStringLiteral("Title"));
    titles->addWidget(m_title);
    m_subtitle = new ElidedLabel(this);
    m_subtitle->setObjectName(backName + QStringLiteral("Subtitle"));
    m_subtitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::white, 0.75)));
    m_subtitle->hide();
    titles->addWidget(m_subtitle);
    // The titles take the spare width, so widgets added to the row afterwards stand at the right
    // edge in the order they were added.
    m_row->addLayout(titles, 1);
}

// An empty subtitle is hidden, so it takes no line under the title; a later call with text shows
// it again.
void PayrollPageBar::setTitles(const QString &title, const QString &subtitle) {
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QPushButton *PayrollPageBar::addAction(const QString &icon, const QString &name, const QString &tooltip) {
    QPushButton *b = barButton(icon, name, tooltip, this);
    m_row->addWidget(b);
    return b;
}

void PayrollPageBar::addWidget(QWidget *widget) { m_row->addWidget(widget); }

TapCard::TapCard(QWidget *parent) : QFrame(parent) {
    AppTheme::setRole(this, AppTheme::Role::Card);
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(this, [this] {
        // `onTap` is read at the tap, so it can be set or replaced after construction, and an
        // empty one is ignored. Calling a copy keeps the function alive even if the handler
        // replaces `onTap` or deletes the card.
        if (const auto tap = onTap) tap();
    });
}

QWidget *sectionHeader(const QString &title, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 12, 0, 4);
    row->setSpacing(10);
    row->addWidget(payrollHeading(title, 15, box));
    auto *rule = new QFrame(box);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
    // The rule has the row's only stretch, so it fills whatever width the heading leaves.
    row->addWidget(rule, 1, Qt::AlignVCenter);
    return box;
}

// The label has the stretch and may wrap, so a long one grows downwards while the amount stays
// whole at the right. `bold` makes the label 700 and the value 800; otherwise the value is still
// heavier than its label, at 600.
QWidget *amountRow(const QString &label, const QString &value, const QColor &color, QWidget *parent, bool bold,
                   int valuePixelSize, const QString &valueName) {
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 3, 0, 3);
    auto *left = new QLabel(label, box);
    left->setWordWrap(true);
    left->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px;%2")
            .arg(AppColors::css(AppColors::ink), bold ? QStringLiteral(" font-weight: 700;") : QString()));
    row->addWidget(left, 1);
    auto *right = new QLabel(value, box);
    right->setObjectName(valueName);
    right->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                             .arg(AppColors::css(color))
                             .arg(valuePixelSize)
                             .arg(bold ? 800 : 600));
    row->addWidget(right, 0, Qt::AlignRight);
    return box;
}

// An invalid colour, such as a default-made QColor(), means the theme's navy, so callers pass one
// just for figures that should stand out.
QWidget *figureCell(const QString &value, const QString &caption, QWidget *parent, const QString &valueName,
                    const QColor &color) {
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(2, 4, 2, 4);
    col->setSpacing(2);
    auto *v = new QLabel(value, box);
    v->setObjectName(valueName);
    v->setAlignment(Qt::AlignCenter);
    v->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 700;")
                         .arg(AppColors::css(color.isValid() ? color : AppColors::color(AppColors::deepNavy))));
    col->addWidget(v);
    auto *c = payrollMuted(caption, 12, box);
    c->setAlignment(Qt::AlignCenter);
    col->addWidget(c);
    return box;
}

QLabel *noteBox(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 10px; color: %2; }")
                             .arg(AppColors::css(AppColors::payroll::infoBox), AppColors::css(AppColors::ink)));
    return label;
}

// `column` is an optional out parameter: when not null it receives the card's layout, to which the
// caller adds its rows. The layout belongs to the card and must not be deleted by the caller. An
// empty name leaves the object name unset.
QFrame *payrollCard(QWidget *parent, QVBoxLayout **column, const QString &name) {
    auto *card = new QFrame(parent);
    if (!name.isEmpty()) card->setObjectName(name);
    AppTheme::setRole(card, AppTheme::Role::Card);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);
    if (column) *column = col;
    return card;
}

// Disabling changes the background alone, to light grey; the caption stays white. An empty `name`
// keeps the object name the button already has.
QPushButton *pillButton(const QString &text, const QColor &color, QWidget *parent, const QString &name) {
    auto *b = platform::ui::writtenButton(text, parent);
    if (!name.isEmpty()) b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                       " padding: 4px 14px; font-size: 13px; font-weight: 700; min-height: 0; }"
                       " QPushButton:disabled { background: %3; }")
            .arg(AppColors::css(color), AppColors::css(AppColors::white), AppColors::css(AppColors::lightGrey)));
    return b;
}

} // namespace app::tinhluong

#include "moc_PayrollPageParts.cpp"
