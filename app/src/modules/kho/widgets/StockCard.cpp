/*
 * Shows one StockItem as a card and offers the actions that apply to it. The constructor builds
 * the fixed widgets empty and ends with render, which fills them from m_item and makes the action
 * buttons anew; setItem stores another item and runs the same render. Colours and wording come
 * from the kho rules, so the badge, the stock line and the border painted in paintEvent follow one
 * status. A tap on a StockActionButton passes the card's current item to the matching function in
 * StockActions.
 */
#include "modules/kho/widgets/StockCard.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/rules/InventoryRules.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/NetworkImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
namespace C = AppColors::inventory;

namespace {

// The category picture: its icon in its colour on a 10 % tint.
void paintCategory(QPainter &p, const QRectF &box, const std::optional<QString> &category) {
    // The icon takes half the box, so 26 in the card's 52 pixel picture, and starts at 26 - 13 =
    // 13 when the box is at the origin. It is made for the pixel ratio of the device painted on,
    // which keeps it sharp on dense screens.
    const kho::CategoryLook look = kho::categoryLook(category);
    p.fillRect(box, AppColors::translucent(look.color, 26));
    const int size = int(box.width() * 0.5);
    const QPixmap icon = AppIcons::pixmap(look.icon, AppColors::color(look.color), size, p.device()->devicePixelRatioF());
    p.drawPixmap(QPointF(box.center().x() - size / 2.0, box.center().y() - size / 2.0), icon);
}

QWidget *divider(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
    return line;
}

} // namespace

// The label is painted by hand, so the accessible name is what gives it to screen readers. The
// object name is built from the label too and changes with it.
StockActionButton::StockActionButton(const QString &icon, const QString &label, QRgb color, QWidget *parent)
    : TapArea(parent), m_icon(icon), m_label(label), m_color(color) {
    setObjectName(QStringLiteral("action_") + label);
    setAccessibleName(label);
    setMinimumHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StockActionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = AppColors::color(m_color);
    const int icon = 18;
    p.drawPixmap((width() - icon) / 2, 6, AppIcons::pixmap(m_icon, color, icon, devicePixelRatioF()));
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(color);
    // The text starts below the icon, at 6 + 18 + 2 = 26, and its box ends at the lower edge: at
    // the minimum height of 46 it is 46 - 26 = 20 high.
    PaintedText::draw(p, this, QRect(0, 6 + icon + 2, width(), height() - icon - 8), Qt::AlignHCenter | Qt::AlignTop, m_label);
}

StockCard::StockCard(StockItem item, StockActions actions, QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("stockCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 4);
    col->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    // The lambda reads the category from m_item when it paints, not when it is made, so it follows
    // setItem. It captures this, which holds because the picture is a child of the card.
    m_picture = new NetworkImage(kPicture, 10, [this](QPainter &p, const QRectF &box) {
        paintCategory(p, box, m_item.category);
    }, this);
    m_picture->setObjectName(QStringLiteral("stockPicture"));
    top->addWidget(m_picture, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    // The product's name, whole: a long one goes on over more lines.
    m_name = new QLabel(this);
    m_name->setWordWrap(true);
    m_name->setFont(cashbook::pixelFont(m_name->font(), 15, QFont::Bold));
    m_name->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::ink)));
    m_name->setObjectName(QStringLiteral("stockName"));
    // Allows the layout to narrow the wrapping name down to 40 pixels, leaving room for the badge
    // beside it.
    m_name->setMinimumWidth(40);
    first->addWidget(m_name, 1);
    m_badge = styledLabel(QString(), 11, QFont::Bold, QString(), this);
    m_badge->setObjectName(QStringLiteral("statusBadge"));
    first->addWidget(m_badge, 0, Qt::AlignTop);
    texts->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(0);
    m_stock = styledLabel(QString(), 13, QFont::Bold, QString(), this);
    m_stock->setObjectName(QStringLiteral("stockLine"));
    second->addWidget(m_stock);
    m_min = styledLabel(QString(), 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
    m_min->setObjectName(QStringLiteral("minLine"));
    second->addWidget(m_min);
    second->addStretch(1);
    m_value = styledLabel(QString(), 13, QFont::Bold, AppColors::css(AppColors::navy), this);
    m_value->setObjectName(QStringLiteral("stockValue"));
    second->addWidget(m_value);
    texts->addLayout(second);
    top->addLayout(texts, 1);
    col->addLayout(top);

    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
    col->addWidget(line);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(0);
    col->addLayout(m_buttons);
    // Has to come last, since render uses all the widgets created above, including the button row.
    render();
}

// An equal item is dropped here, which saves rebuilding the action buttons when a list hands the
// same data to its cards again.
void StockCard::setItem(StockItem item) {
    if (item == m_item) return;
    m_item = std::move(item);
    render();
}

void StockCard::render() {
    const kho::StatusLook look = kho::statusLook(m_item.status());
    m_name->setText(m_item.name);
    platform::ui::setWrittenToolTip(m_name, m_item.name);
    m_badge->setText(look.label);
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 8px;")
                               .arg(AppColors::css(look.text), AppColors::css(look.badge)));
    m_stock->setText(kho::stockLine(m_item));
    m_stock->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(look.text)));
    m_min->setText(kho::minLine(m_item));
    const std::optional<QString> value = kho::stockValueText(m_item);
    m_value->setText(value.value_or(QString()));
    // An item without a value text hides the label, and valueText then gives an empty string.
    m_value->setVisible(value.has_value());
    m_picture->setUrl(m_item.imageUrl.value_or(QString()));
    // The address may be the same while the category has changed, so a repaint is asked for in any
    // case.
    m_picture->update();

    // Which buttons belong here depends on the item, so the row is emptied and made again. A
    // button got from action() earlier is no longer the one in the row after this.
    clearLayout(m_buttons);
    struct Spec {
        const char *icon, *label;
        QRgb color;
        const StockActions::Action *action;
    };
    const bool extras = !m_item.isTopping;
    // The order here is the order on the card. A null pointer leaves a button out because the item
    // is a topping or the action is unset. With all six actions set, an ordinary item gets six
    // buttons, a topping four: receive, adjust, history and edit.
    const Spec specs[] = {
        {"add", "Nhập", AppColors::green, &m_actions.receive},
        {"tune", "Điều chỉnh", AppColors::navy, &m_actions.adjust},
        {"schedule", "Lịch sử", AppColors::mutedGrey, &m_actions.history},
        {"add_circle", "Topping", AppColors::orange, extras && m_actions.toppings ? &m_actions.toppings : nullptr},
        {"tune", "Tùy chọn", C::violet, extras && m_actions.options ? &m_actions.options : nullptr},
        {"edit", "Sửa", AppColors::orange, &m_actions.edit},
    };
    bool first = true;
    for (const Spec &s : specs) {
        // The second test also leaves out receive, adjust, history or edit when its function is
        // empty; calling an empty std::function would throw.
        if (!s.action || !*s.action) continue;
        // A divider goes before each button but the first one really added, so left-out actions
        // cause no stray line: four buttons have three dividers.
        if (!first) m_buttons->addWidget(divider(this));
        first = false;
        auto *button = new StockActionButton(QString::fromLatin1(s.icon), QString::fromUtf8(s.label), s.color, this);
        // Copied because the lambda lives on after specs is gone. The item is not copied: the tap
        // reads m_item as it is then.
        const StockActions::Action action = *s.action;
        button->onTap = [this, action] { action(m_item); };
        m_buttons->addWidget(button, 1);
    }
    // The border is painted by the card itself from the status, so new label texts alone would not
    // be sure to refresh it.
    update();
}

QString StockCard::nameText() const { return m_name->text(); }
QString StockCard::statusText() const { return m_badge->text(); }
QString StockCard::stockText() const { return m_stock->text() + m_min->text(); }
// Asks about visibility relative to the card, so the value is also given while the card is not on
// the screen.
QString StockCard::valueText() const { return m_value->isVisibleTo(this) ? m_value->text() : QString(); }

// The row holds dividers as well; the cast gives null for them, and they are skipped.
QStringList StockCard::actionLabels() const {
    QStringList out;
    for (int i = 0; i < m_buttons->count(); ++i)
        if (auto *b = qobject_cast<StockActionButton *>(m_buttons->itemAt(i)->widget())) out << b->text();
    return out;
}

// Gives the first button with exactly this label, or null when the item or the actions leave it
// out, so the caller must check.
StockActionButton *StockCard::action(const QString &label) const {
    for (int i = 0; i < m_buttons->count(); ++i)
        if (auto *b = qobject_cast<StockActionButton *>(m_buttons->itemAt(i)->widget()); b && b->text() == label)
            return b;
    return nullptr;
}

void StockCard::paintEvent(QPaintEvent *) {
    const kho::StatusLook look = kho::statusLook(m_item.status());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen draws half its width on either side of the outline. Moving the box in by that half
    // keeps the border inside the card: with a width of 2, a 300 by 100 card gets a box of 298 by
    // 98 starting at 1, 1.
    const qreal half = look.borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setPen(QPen(AppColors::color(look.border), look.borderWidth));
    p.setBrush(AppColors::color(AppColors::white));
    p.drawRoundedRect(box, 14, 14);
}

} // namespace app

#include "moc_StockCard.cpp"
