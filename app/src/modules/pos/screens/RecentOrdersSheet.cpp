/*
 * Shows today's orders as a list of cards that is rebuilt from state whenever something changes.
 * The sheet holds the state: the latest orders, the id of the one unfolded order and whether the
 * user is a manager. The session watch, the order stream and a tap on a card each update one of
 * these and then call the same render step. A card is a snapshot that never changes its own fold;
 * its tap goes back to the sheet, which builds new cards. An unfolded card starts a coroutine that
 * reads the order's items and adds their rows when they arrive, so each rebuild reads them again.
 */
#include "modules/pos/screens/RecentOrdersSheet.h"

#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/pos/PosText.h"
#include "modules/pos/providers/PosProviders.h"
#include "modules/pos/widgets/PosControls.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app::pos {

using platform::state::ProviderContainer;

namespace {

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. NaN and infinity become 0, because converting
// them to an integer is undefined.
long long whole(double amount) { return std::isfinite(amount) ? static_cast<long long>(std::trunc(amount)) : 0; }

// Fills the box of an unfolded card. The box comes as a QPointer and the id by value, since the
// card may be replaced while the read is pending.
QCoro::Task<> loadItems(QPointer<QWidget> box, QString orderId) {
    // The local shared pointer keeps the repository alive for as long as the await lasts.
    const std::shared_ptr<PosRepository> repo = ProviderContainer::instance().read(posRepositoryProvider);
    QList<OrderItemModel> items;
    try {
        items = co_await repo->getOrderItems(orderId);
    } catch (...) {
        co_return; // no rows, no message
    }
    // A new order list or another tap rebuilds the cards during the await. The old box may then be
    // gone, and its rows are dropped.
    if (!box) co_return;
    // The cast relies on the card's constructor having given this box a QVBoxLayout that ends with
    // a stretch.
    auto *col = static_cast<QVBoxLayout *>(box->layout());
    for (const OrderItemModel &item : items) {
        auto *row = new QWidget(box);
        row->setObjectName(QStringLiteral("orderItemRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(8);
        QLabel *qty = textLabel(QString::number(whole(item.quantity)), 11, 800, AppColors::white, row);
        qty->setAlignment(Qt::AlignCenter);
        qty->setFixedSize(22, 22);
        // `setStyleSheet` replaces the whole sheet, so the colour and font set by `textLabel` are
        // put in front of the new declarations.
        qty->setStyleSheet(
            qty->styleSheet() +
            QStringLiteral(" background: %1; border-radius: 6px;").arg(AppColors::css(AppColors::deepNavy)));
        line->addWidget(qty);
        line->addWidget(textLabel(item.name, 13, 600, AppColors::deepNavy, row), 1);
        line->addWidget(textLabel(_fmtV(whole(item.subtotal)), 13, 700, AppColors::labelBrown, row));
        // The row's three texts in one string, which `itemTexts` reads back without looking into
        // the labels.
        row->setProperty("itemText", QString::number(whole(item.quantity)) + QLatin1Char(' ') + item.name +
                                         QLatin1Char(' ') + _fmtV(whole(item.subtotal)));
        // Inserts just before the closing stretch: with only the stretch the count is 1 and the
        // first row goes to index 0, the next one to index 1. The items so keep the order in which
        // they were read.
        col->insertWidget(col->count() - 1, row);
    }
}

} // namespace

// `expanded` is fixed for the life of the card. It decides the border and the arrow, and whether
// the lower half is built at all.
PosOrderCard::PosOrderCard(const OrderModel &order, bool expanded, QWidget *parent) : QFrame(parent), m_id(order.id) {
    setObjectName(QStringLiteral("posOrderCard"));
    setAccessibleName(order.orderNumber);
    setCursor(Qt::PointingHandCursor);
    platform::ui::Tap::on(this, [this] {
        // Calls a copy of the handler: the tap makes the sheet rebuild its list, which may drop
        // this card, and its `onTap` with it, while the handler is still running.
        if (const auto tap = onTap) tap();
    });
    // The selector names the card's object, so the border does not spread to the labels and frames
    // inside it.
    setStyleSheet(QStringLiteral("#posOrderCard { background: %1; border: %2px solid %3; border-radius: 14px; }")
                      .arg(AppColors::css(AppColors::white))
                      .arg(expanded ? 2 : 1)
                      .arg(AppColors::css(expanded ? AppColors::deepNavy : AppColors::pos::cardEdge)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    auto *dot = new QLabel(this);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(AppColors::green)));
    line->addWidget(dot);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *number = textLabel(order.orderNumber, 14, 800, AppColors::deepNavy, this);
    number->setObjectName(QStringLiteral("orderNumber"));
    texts->addWidget(number);
    QDateTime at = order.createdInstant();
    // An order without a valid creation time shows the time at which the card was built.
    if (!at.isValid()) at = QDateTime::currentDateTime();
    QStringList meta{at.toLocalTime().toString(QStringLiteral("HH:mm")), paymentMethodLabel(order.paymentMethod)};
    if (order.customerName && !order.customerName->isEmpty()) meta << QStringLiteral("👤 ") + *order.customerName;
    // `timeText` splits this line at the same separator and takes the first part, so the time has
    // to stay first and both separators have to match.
    m_time = textLabel(meta.join(QStringLiteral("  ·  ")), 12, 500, AppColors::mutedGrey, this);
    m_time->setObjectName(QStringLiteral("orderMeta"));
    m_time->setWordWrap(true);
    m_time->setFont(AppEmoji::withFallback(m_time->font()));
    texts->addWidget(m_time);
    line->addLayout(texts, 1);
    auto *right = new QVBoxLayout;
    QLabel *amount = textLabel(_fmtV(whole(order.totalAmount)), 14, 800, AppColors::pos::accent, this);
    amount->setObjectName(QStringLiteral("orderTotal"));
    amount->setAlignment(Qt::AlignRight);
    right->addWidget(amount);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(AppIcons::pixmap(expanded ? QStringLiteral("arrow_up") : QStringLiteral("expand_more"),
                                      AppColors::color(AppColors::mutedGrey), 18));
    right->addWidget(arrow, 0, Qt::AlignRight);
    line->addLayout(right);
    col->addLayout(line);
    // A folded card ends here: `m_items` stays null and no items are read.
    if (!expanded) return;
    auto *divider = new QFrame(this);
    AppTheme::setRole(divider, AppTheme::Role::Divider);
    col->addWidget(divider);
    auto *items = new QWidget(this);
    items->setObjectName(QStringLiteral("orderItems"));
    m_items = new QVBoxLayout(items);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(2);
    // Added before there are any rows, because `loadItems` counts on it as the last entry of the
    // layout.
    m_items->addStretch(0);
    col->addWidget(items);
    if (order.note && !order.note->isEmpty()) {
        auto *divider2 = new QFrame(this);
        AppTheme::setRole(divider2, AppTheme::Role::Divider);
        col->addWidget(divider2);
        auto *noteRow = new QHBoxLayout;
        auto *icon = new QLabel(this);
        icon->setPixmap(
            AppIcons::pixmap(QStringLiteral("description"), AppColors::color(AppColors::pos::noteText), 16));
        noteRow->addWidget(icon);
        QLabel *note = textLabel(*order.note, 13, 500, AppColors::pos::noteText, this);
        note->setObjectName(QStringLiteral("orderNote"));
        note->setWordWrap(true);
        note->setStyleSheet(note->styleSheet() + QStringLiteral(" font-style: italic;"));
        noteRow->addWidget(note, 1);
        col->addLayout(noteRow);
    }
    // Comes last because the coroutine starts at once and may add rows before this call returns;
    // the box needs its layout and stretch by then.
    loadItems(QPointer<QWidget>(items), m_id);
}

// For example, "14:05  ·  ..." gives "14:05".
QString PosOrderCard::timeText() const { return m_time->text().section(QStringLiteral("  ·  "), 0, 0); }

// Empty for a folded card, and also for an unfolded one until its items have arrived or when
// reading them failed.
QList<QString> PosOrderCard::itemTexts() const {
    QList<QString> out;
    for (QWidget *row : findChildren<QWidget *>(QStringLiteral("orderItemRow")))
        out << row->property("itemText").toString();
    return out;
}

RecentOrdersSheet::RecentOrdersSheet(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("recentOrdersSheet"));
    setFont(AppEmoji::withFallback(font()));
    setStyleSheet(QStringLiteral("#recentOrdersSheet { background: %1; border-top-left-radius: 16px;"
                                 " border-top-right-radius: 16px; }")
                      .arg(AppColors::css(AppColors::pos::page)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("history"), AppColors::color(AppColors::deepNavy), 22));
    head->addWidget(icon);
    head->addWidget(textLabel(QStringLiteral("Đơn gần đây"), 18, 800, AppColors::deepNavy, this));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("ordersCount"));
    m_count->setFixedHeight(20);
    m_count->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 1px 8px;"
                                          " font-size: 12px; font-weight: 800;")
                               .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::pos::accent)));
    head->addWidget(m_count);
    head->addStretch(1);
    m_totalBox = new QWidget(this);
    auto *totalCol = new QVBoxLayout(m_totalBox);
    totalCol->setContentsMargins(0, 0, 0, 0);
    totalCol->setSpacing(0);
    m_total = textLabel(QString(), 16, 900, AppColors::green, m_totalBox);
    m_total->setObjectName(QStringLiteral("dayTotal"));
    m_total->setAlignment(Qt::AlignRight);
    totalCol->addWidget(m_total);
    QLabel *caption = textLabel(QStringLiteral("tổng hôm nay"), 11, 500, AppColors::mutedGrey, m_totalBox);
    caption->setAlignment(Qt::AlignRight);
    totalCol->addWidget(caption);
    head->addWidget(m_totalBox);
    col->addLayout(head);
    auto *divider = new QFrame(this);
    AppTheme::setRole(divider, AppTheme::Role::Divider);
    col->addWidget(divider);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(clearScrollAreaStyle());
    auto *body = new QWidget(scroll);
    m_list = new QVBoxLayout(body);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    // Subscribed only after all widgets exist, because both callbacks end in `render`, which uses
    // the count, the total and the list.
    auto &c = ProviderContainer::instance();
    c.watch(this, sessionProvider, [this](const std::optional<SessionData> &s) {
        m_manager = isManager(s);
        render();
    });
    QPointer<RecentOrdersSheet> self(this);
    // The callback holds a QPointer instead of `this`, so a list delivered after the sheet is
    // destroyed is ignored.
    m_sub = c.read(posRepositoryProvider)->watchTodayOrders().listen([self](QList<OrderModel> orders) {
        if (!self) return;
        // Each delivery replaces the whole list. `m_expanded` is left alone, so the unfolded order
        // stays unfolded when a new one arrives.
        self->m_orders = std::move(orders);
        self->render();
    });
}

void RecentOrdersSheet::open(QWidget *context) {
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.82;
    options.transparentBackground = true;
    platform::ui::showBottomSheet(context, new RecentOrdersSheet, options);
}

QList<PosOrderCard *> RecentOrdersSheet::cards() const {
    QList<PosOrderCard *> out;
    // The search goes through all descendants, which can still include cards already taken off the
    // list; those marked `discarded` are left out.
    for (PosOrderCard *card : findChildren<PosOrderCard *>())
        if (!card->property("discarded").toBool()) out << card;
    return out;
}

// `isHidden` reports only an explicit hide, so the text can be read before the sheet itself is on
// screen. The same holds for `totalText`.
QString RecentOrdersSheet::countText() const { return m_count->isHidden() ? QString() : m_count->text(); }

QString RecentOrdersSheet::totalText() const { return m_totalBox->isHidden() ? QString() : m_total->text(); }

// At most one order is unfolded. With A open, toggling B folds A and opens B; toggling B again
// leaves none open.
void RecentOrdersSheet::toggle(const QString &orderId) {
    m_expanded = m_expanded == orderId ? std::nullopt : std::optional<QString>(orderId);
    render();
}

// Draws everything from `m_orders`, `m_expanded` and `m_manager`, and may be called at any time
// after construction has built the widgets.
void RecentOrdersSheet::render() {
    m_count->setVisible(!m_orders.isEmpty());
    m_count->setText(QString::number(m_orders.size()) + QStringLiteral(" đơn"));
    double sum = 0;
    for (const OrderModel &o : m_orders) sum += o.totalAmount;
    // The total needs both a manager and at least one order. Its text is set either way, but
    // `totalText` returns nothing while the box is hidden.
    m_totalBox->setVisible(m_manager && !m_orders.isEmpty());
    // The fraction is cut once, after adding: 0.5 and 0.5 show as 1, where cutting each amount
    // first would give 0.
    m_total->setText(_fmtV(whole(sum)));
    clearLayout(m_list);
    QWidget *body = m_list->parentWidget();
    if (m_orders.isEmpty()) {
        // One part of the free space goes above the message and two parts below, which places it
        // higher than the middle.
        m_list->addStretch(1);
        auto *icon = new QLabel(body);
        icon->setPixmap(
            AppIcons::pixmap(QStringLiteral("receipt"), AppColors::color(AppColors::loyalty::emptyIcon), 56));
        m_list->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel *none = textLabel(QStringLiteral("Chưa có đơn nào hôm nay"), 14, 600, AppColors::mutedGrey, body);
        none->setObjectName(QStringLiteral("noOrders"));
        m_list->addWidget(none, 0, Qt::AlignHCenter);
        m_list->addStretch(2);
        return;
    }
    for (const OrderModel &o : m_orders) {
        // With nothing unfolded `m_expanded` holds no value and equals no id, so all cards are
        // built folded.
        auto *card = new PosOrderCard(o, m_expanded == o.id, body);
        // Copied because `o` refers into `m_orders`, which the next delivery replaces while the
        // handler is still in use.
        const QString id = o.id;
        card->onTap = [this, id] { toggle(id); };
        m_list->addWidget(card);
    }
    // Takes up the spare height, so that a few cards stay at the top at their natural size.
    m_list->addStretch(1);
}

} // namespace app::pos

#include "moc_RecentOrdersSheet.cpp"
