/*
 * Supplies the small building blocks the module's screens share: labels, chips, cards, inputs, the
 * app bar, a two-part bar and a popup menu. Most are functions that create a widget, style it with
 * a sheet of its own and return it. The parent passed in owns the result, while pageWithBar()
 * returns a page that has no parent yet. Because setStyleSheet() replaces the former sheet, a
 * caller that restyles one of these widgets must repeat or extend what was set here.
 */
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ChipStrip.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/Restyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::khopro {

// Puts the bar above the content and gives the content all remaining height. The page takes
// ownership of `content`, and the caller has to give the page itself a parent or pass it on.
QWidget *pageWithBar(const QString &title, QWidget *content, const QString &name) {
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new KhoProAppBar(title, page));
    content->setParent(page);
    col->addWidget(content, 1);
    return page;
}

QWidget *chipScroller(QWidget *row, QWidget *parent) {
    auto *scroll = new ChipStrip(row, parent);
    scroll->setStyleSheet(clearScrollAreaStyle());
    return scroll;
}

// Writes the complete sheet for either state, so it can be called again at each change of
// selection. With 34 px of content and a 1 px border above and below, the chip is 36 px high, and
// the radius of 18 makes its ends round.
void styleFilterChip(QPushButton *chip, bool on) {
    chip->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 18px;"
                       " padding: 0 14px; min-height: 34px; font-size: 13px; font-weight: %4; }")
            .arg(AppColors::css(on ? palette::purple : AppColors::white),
                 AppColors::css(on ? AppColors::white : palette::subtle),
                 AppColors::css(on ? palette::purple : palette::cardLine))
            .arg(on ? 700 : 500));
}

namespace {
// Shared by textLabel() and nameLabel(). An empty name leaves the object name unset, and the
// transparent background lets a tinted card show through.
QLabel *styledText(QLabel *label, int px, int weight, QRgb color, const QString &name) {
    if (!name.isEmpty()) label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(AppColors::css(color))
                             .arg(px)
                             .arg(weight));
    return label;
}
} // namespace

QLabel *textLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent, const QString &name) {
    return styledText(new QLabel(text, parent), px, weight, color, name);
}

// Differs from textLabel() in that it wraps, so a long name takes more lines and does not widen
// its row.
QLabel *nameLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent, const QString &name) {
    QLabel *label = styledText(new QLabel(text, parent), px, weight, color, name);
    label->setWordWrap(true);
    return label;
}

// Text and background come from one colour, the background as a translucent form of it. The emoji
// fallback lets the text contain symbols. Wrapping is off; callers with long texts turn it on.
QLabel *chip(const QString &text, QRgb color, QWidget *parent, const QString &name) {
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty()) label->setObjectName(name);
    label->setFont(AppEmoji::withFallback(label->font()));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"
                                        " font-size: 11px; font-weight: 700;")
                             .arg(AppColors::css(color), AppColors::css(AppColors::translucent(color, 28))));
    return label;
}

QWidget *sectionTitle(const QString &icon, const QString &text, QWidget *parent, const QString &name) {
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(2, 10, 2, 4);
    h->setSpacing(8);
    auto *glyph = new QLabel(row);
    glyph->setPixmap(AppIcons::pixmap(icon, AppColors::color(palette::purple), 18, row->devicePixelRatioF()));
    h->addWidget(glyph);
    h->addWidget(textLabel(text, 15, 800, palette::text, row, name), 1);
    return row;
}

QFrame *whiteCard(QWidget *parent, QVBoxLayout **column, const QString &name) {
    auto *card = new QFrame(parent);
    // The name must be set before the sheet is built, because the selector is made from it.
    // Without a given name the shared default is used.
    card->setObjectName(name.isEmpty() ? QStringLiteral("khoProCard") : name);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                            .arg(card->objectName(), AppColors::css(AppColors::white), AppColors::css(palette::cardLine)));
    ShadowStyle::apply(card, KhoTheme::subtleShadow());
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(10);
    // Unlike the card, the column is optional: a caller that does not need it may pass null.
    if (column) *column = col;
    return card;
}

// ---- KhoProAppBar

KhoProAppBar::KhoProAppBar(const QString &title, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("khoProAppBar"));
    setStyleSheet(QStringLiteral("#khoProAppBar { background: %1; }").arg(AppColors::css(palette::navy)));
    // 56 px high; a long title (a recipe's name) wraps and the bar grows for its lines.
    setMinimumHeight(56);
    // Fixed in height, so the bar takes what its title needs and leaves spare height to the
    // content below.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 6, 8, 6);
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("khoProBack"));
    m_back->setToolTip(QStringLiteral("Quay lại"));
    m_back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::color(AppColors::white)));
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedWidth(44);
    m_back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    connect(m_back, &QPushButton::clicked, this, [this] {
        // Without a navigator around the bar, the back button does nothing.
        if (auto *nav = platform::ui::Navigator::of(this)) nav->maybePop();
    });
    m_row->addWidget(m_back);
    m_title = textLabel(title, 18, 800, AppColors::white, this, QStringLiteral("khoProTitle"));
    m_title->setWordWrap(true);
    // A wrapping label otherwise asks for at least the width of its longest word. This lets the
    // title shrink and keeps a long word from forcing the whole page wider.
    m_title->setMinimumWidth(1);
    m_row->addWidget(m_title, 1);
}

// Goes after the title, which takes the spare width, so added widgets stand at the right edge in
// the order of the calls.
void KhoProAppBar::addWidget(QWidget *widget) { m_row->addWidget(widget); }

// ---- bars

SplitBar::SplitBar(int first, int second, QColor firstColor, QColor secondColor, QWidget *parent)
    : QWidget(parent), m_first(first), m_second(second), m_firstColor(firstColor), m_secondColor(secondColor) {
    setObjectName(QStringLiteral("splitBar"));
    setFixedHeight(12);
}

// Draws the two parts in proportion, clipped to one rounded shape. With parts 3 and 1 on a width
// of 200, total is 4 and the split lies at 150. With both 0, total is raised to 1, which avoids a
// division by zero, and the whole bar shows the second colour.
void SplitBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 6, 6);
    p.setClipPath(clip);
    const int total = std::max(1, m_first + m_second);
    const qreal split = width() * qreal(m_first) / total;
    p.fillRect(QRectF(0, 0, split, height()), m_firstColor);
    p.fillRect(QRectF(split, 0, width() - split, height()), m_secondColor);
}

// ---- MoreMenu

MoreMenu::MoreMenu(QList<MenuEntry> entries, QWidget *parent) : QFrame(parent, Qt::Popup), m_entries(std::move(entries)) {
    setObjectName(QStringLiteral("moreMenu"));
    // The menu deletes itself once closed, so a pointer from popup() must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("#moreMenu { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(palette::cardLine)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(0);
    for (const MenuEntry &e : std::as_const(m_entries)) {
        auto *row = platform::ui::writtenButton(e.text, this);
        row->setObjectName(e.name);
        row->setCursor(Qt::PointingHandCursor);
        // A colour of 0 counts as not set and gives the normal text colour.
        row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                          " text-align: left; padding: 8px 16px; font-size: 14px; min-height: 24px; }"
                                          " QPushButton:hover { background: %2; }")
                               .arg(AppColors::css(e.color ? e.color : palette::text), AppColors::css(palette::purpleTint)));
        // The name is copied into the connection, and trigger() looks the entry up by it, so a
        // click and a call from code take the same path.
        const QString name = e.name;
        connect(row, &QPushButton::clicked, this, [this, name] { trigger(name); });
        col->addWidget(row);
    }
}

MoreMenu *MoreMenu::popup(QWidget *anchor, QList<MenuEntry> entries) {
    auto *menu = new MoreMenu(std::move(entries), anchor);
    // Sizes the menu before it is shown, because the position below depends on its width.
    menu->adjustSize();
    // Lines up the right edges, directly under the anchor. For an anchor 40 wide and a menu 180
    // wide, x is 40 - 180 = -140, so the menu extends to the left.
    const QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - menu->width(), anchor->height()));
    menu->move(at);
    menu->show();
    return menu;
}

// Runs the first entry with this name and returns true, also when that entry has no action; an
// unknown name returns false and leaves the menu open.
bool MoreMenu::trigger(const QString &name) {
    for (const MenuEntry &e : std::as_const(m_entries)) {
        if (e.name != name) continue;
        // Copied because close() schedules the menu for deletion, and an action that runs an event
        // loop could outlive the entry. Closing first also takes the popup away before the action
        // opens something else.
        const std::function<void()> action = e.action;
        close();
        if (action) action();
        return true;
    }
    return false;
}

} // namespace app::khopro

#include <QComboBox>
#include <QPlainTextEdit>

namespace app::khopro {

QComboBox *khoCombo(const QStringList &entries, const QString &hint, QWidget *parent, const QString &name) {
    auto *combo = new QComboBox(parent);
    if (!name.isEmpty()) combo->setObjectName(name);
    combo->addItems(entries);
    combo->setPlaceholderText(hint);
    // Long entries do not widen the page.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    // Selects nothing, so the hint shows until a choice is made. It has to follow addItems(),
    // which may select the first entry.
    combo->setCurrentIndex(-1);
    combo->setStyleSheet(QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: %3px;"
                                        " padding: 0 10px; min-height: 40px; font-size: 14px; color: %4; }"
                                        " QComboBox:focus { border: 2px solid %5; }"
                                        " QComboBox::drop-down { border: none; width: 24px; }")
                             .arg(AppColors::css(KhoTheme::fill), AppColors::css(KhoTheme::border))
                             .arg(KhoTheme::radius)
                             .arg(AppColors::css(palette::text), AppColors::css(KhoTheme::violet)));
    return combo;
}

QPlainTextEdit *khoTextArea(const QString &hint, int lines, QWidget *parent, const QString &name) {
    auto *edit = new QPlainTextEdit(parent);
    if (!name.isEmpty()) edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    // Tab moves on to the next field and does not insert a tab character into the text.
    edit->setTabChangesFocus(true);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: %3px;"
                                       " padding: 8px; font-size: 14px; }"
                                       " QPlainTextEdit:focus { border: 2px solid %4; }")
                            .arg(AppColors::css(KhoTheme::fill), AppColors::css(KhoTheme::border))
                            .arg(KhoTheme::radius)
                            .arg(AppColors::css(KhoTheme::violet)));
    // The height follows the number of lines wanted plus a fixed allowance for the frame and
    // padding. At a line spacing of 17 and 3 lines it is 17 * 3 + 28 = 79 px; longer text scrolls.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 28);
    return edit;
}

// Starts hidden, so it takes no room in the layout until setFieldError() gives it a text.
QLabel *fieldError(QWidget *parent, const QString &name) {
    QLabel *label = textLabel(QString(), 12, 500, palette::red, parent, name);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// No value and an empty string are treated alike: the label is emptied and hidden. A later call
// with a text shows it again, so one call per check is enough to set or clear an error.
void setFieldError(QLabel *label, const std::optional<QString> &text) {
    label->setText(text.value_or(QString()));
    label->setVisible(text && !text->isEmpty());
}

} // namespace app::khopro

#include "moc_KhoProWidgets.cpp"
