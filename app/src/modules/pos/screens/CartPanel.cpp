/*
 * Shows the cart, either as a standing panel or as a bottom sheet, with its lines, order note,
 * customer, total and checkout button. Data flows one way: the buttons call the cart notifier, and
 * the state watched through cartProvider comes back to render(), which builds the line rows anew.
 * Layout is settled in the resize events instead: each line row chooses among four arrangements
 * for its width, and the panel moves the note and customer rows into the scrolled list when its
 * height leaves the lines too little room.
 */
#include "modules/pos/screens/CartPanel.h"

#include "core/permissions/PermissionGuard.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/MoneyText.h"
#include "core/widgets/SaveNotice.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/screens/CustomerPickerRow.h"
#include "modules/pos/widgets/PosControls.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ElidedLabel.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/TapArea.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app::pos {

using platform::state::ProviderContainer;

namespace {

// The least room of the lines' list beside the note and customer rows: two lines, a long name on three lines.
constexpr int kLinesRoom = 180;

// Cuts toward zero instead of rounding, so 2.9 shows as "2".
QString whole(double quantity) { return QString::number(static_cast<long long>(std::trunc(quantity))); }

// The note chip of a line: its note with an edit icon, or "Ghi chú" with a plus; at most 80 pixels wide, the
// note cut with "…" to the room it gets.
class NoteChip : public TapArea {
public:
    // Shows the note as it was when the row was built; a changed note appears through the new row
    // that the next render() makes.
    NoteChip(const CartLine &line, QWidget *parent) : TapArea(parent) {
        setObjectName(QStringLiteral("noteChip"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 2, 6, 2);
        row->setSpacing(3);
        auto *icon = new QLabel(this);
        icon->setPixmap(AppIcons::pixmap(line.note ? QStringLiteral("edit") : QStringLiteral("add"),
                                         AppColors::color(AppColors::pos::accent), 12));
        row->addWidget(icon);
        const QString shown = line.note.value_or(QStringLiteral("Ghi chú"));
        auto *label = new ElidedLabel(shown, this);
        label->setObjectName(QStringLiteral("noteChipText"));
        if (line.note) label->setProperty("elides", true); // a note may be cut; "Ghi chú" never is
        platform::ui::setWrittenToolTip(label, shown);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::css(AppColors::pos::accent)));
        row->addWidget(label, 1);
        setMaximumWidth(80);
        setStyleSheet(QStringLiteral("#noteChip { background: %1; border-radius: 8px; }")
                          .arg(AppColors::css(AppColors::pos::selectedTint)));
        // Has the style sheet's background painted on this custom widget.
        setAttribute(Qt::WA_StyledBackground);
        // The line is captured by value, since the constructor's reference does not last until the
        // tap. While no hook is installed a tap does nothing.
        onTap = [this, line] {
            if (CartNoteSheets::itemNote) CartNoteSheets::itemNote(this, line);
        };
    }
};

} // namespace

// Builds four blocks (name, price with note chip, quantity, total) and leaves their placing to
// arrange(). A sent line gets a badge and no quantity buttons, so its quantity cannot be changed
// from here, though its note chip stays.
CartLineRow::CartLineRow(const CartLine &line, bool sent, QWidget *parent) : QFrame(parent), m_lineId(line.lineId) {
    setObjectName(QStringLiteral("cartLineRow"));
    setAccessibleName(line.productName);
    // As wide as the cart, whatever its figures: the row arranges them to that width (arrange()).
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 6, 0, 6);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(3);
    m_grid->setColumnStretch(0, 1);

    // The name wraps between words beside the figures; a word too wide for its column puts it above them.
    m_head = new QWidget(this);
    auto *nameRow = new QHBoxLayout(m_head);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(6);
    if (sent) {
        auto *badge = new StockBadge(QStringLiteral("đã gửi bếp"), AppColors::color(AppColors::white),
                                     AppColors::color(AppColors::pos::sentBadge), m_head);
        badge->setObjectName(QStringLiteral("sentBadge"));
        nameRow->addWidget(badge, 0, Qt::AlignTop);
    }
    auto *name = textLabel(line.productName, 14, 700, AppColors::deepNavy, m_head, true);
    name->setObjectName(QStringLiteral("lineName"));
    nameRow->addWidget(name, 1);

    m_sub = new QWidget(this);
    auto *sub = new QHBoxLayout(m_sub);
    sub->setContentsMargins(0, 0, 0, 0);
    sub->setSpacing(6);
    auto *price = textLabel(fmtVnd(line.unitPrice), 12, 500, AppColors::mutedGrey, m_sub);
    price->setObjectName(QStringLiteral("linePrice"));
    sub->addWidget(price);
    sub->addWidget(new NoteChip(line, m_sub));
    sub->addStretch(1);

    m_qty = new QWidget(this);
    auto *qty = new QHBoxLayout(m_qty);
    qty->setContentsMargins(0, 0, 0, 0);
    qty->setSpacing(6);
    if (!sent) {
        const QString id = line.lineId;
        // At a quantity of 1 or less the button shows a red bin, at 2 a plain minus. Both call
        // decreaseQty(); only the look differs here.
        const bool last = line.quantity <= 1;
        qty->addWidget(new QtyButton(
            last ? QStringLiteral("delete") : QStringLiteral("remove"),
            AppColors::color(last ? AppColors::red : AppColors::deepNavy), [id] { cart().decreaseQty(id); }, m_qty));
    }
    auto *count = textLabel(whole(line.quantity), 14, 800, AppColors::deepNavy, m_qty);
    count->setObjectName(QStringLiteral("lineQty"));
    // Gives short counts the same room, so the buttons beside them keep their places.
    count->setMinimumWidth(20);
    count->setAlignment(Qt::AlignCenter);
    qty->addWidget(count);
    if (!sent) {
        const QString id = line.lineId;
        qty->addWidget(new QtyButton(
            QStringLiteral("add"), AppColors::color(AppColors::pos::accent), [id] { cart().increaseQty(id); }, m_qty));
    }
    // The amount is cut, not rounded, to a whole figure before formatting: 12500.7 is shown as
    // 12500.
    m_total = textLabel(fmtVnd(std::trunc(line.amount())), 13, 800, AppColors::deepNavy, this);
    m_total->setObjectName(QStringLiteral("lineTotal"));
    m_total->setMinimumWidth(66);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Needed for the first placing: resizeEvent() calls arrange() only when the arrangement
    // changes, so without this the grid could stay empty.
    arrange(false, false);
}

// The width at which price and chip, quantity and total stand side by side: with hints of 130, 90
// and 66 and a gap of 6 it is 130 + 6 + 90 + 6 + 66 = 298. It rests on size hints, not on current
// sizes, so the present arrangement does not sway the choice.
int CartLineRow::oneRowWidth() const {
    const int gap = m_grid->horizontalSpacing();
    return m_sub->sizeHint().width() + gap + m_qty->sizeHint().width() + gap + m_total->sizeHint().width();
}

// Places the blocks for one of four cases. Normally name and price fill column 0 on two rows, with
// quantity and total beside them across both rows. nameAbove gives the name all of row 0 and puts
// the rest on row 1. stacked puts the total under the quantity in the joined columns 1 and 2. With
// both set, the quantity stands beside the price on row 1 and the total on row 2.
void CartLineRow::arrange(bool stacked, bool nameAbove) {
    m_stacked = stacked;
    m_nameAbove = nameAbove;
    // The cells and spans differ between the cases, so the blocks leave the grid first; they
    // remain children of this row.
    for (QWidget *w : {m_head, m_sub, m_qty, static_cast<QWidget *>(m_total)}) m_grid->removeWidget(w);
    // First row of the stacked figures: 0 beside the name, or 1 when the name has row 0 to itself.
    const int top = nameAbove ? 1 : 0;
    if (nameAbove)
        m_grid->addWidget(m_head, 0, 0, 1, 3);
    else
        m_grid->addWidget(m_head, 0, 0);
    m_grid->addWidget(m_sub, 1, 0);
    if (stacked) {
        m_grid->addWidget(m_qty, top, 1, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
        m_grid->addWidget(m_total, top + 1, 1, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    } else if (nameAbove) {
        m_grid->addWidget(m_qty, 1, 1, Qt::AlignVCenter);
        m_grid->addWidget(m_total, 1, 2, Qt::AlignVCenter);
    } else {
        m_grid->addWidget(m_qty, 0, 1, 2, 1, Qt::AlignVCenter);
        m_grid->addWidget(m_total, 0, 2, 2, 1, Qt::AlignVCenter);
    }
}

void CartLineRow::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // One row while the quantity box and the total fit beside the price and the whole chip; otherwise the total
    // goes under the box, so a figure never passes the cart's edge and the note keeps its room. The name wraps in
    // what the figures leave; a word wider than that puts the name above them.
    const int gap = m_grid->horizontalSpacing();
    const bool stacked = width() < oneRowWidth();
    // Take hints of 130, 90 and 66, a gap of 6 and a name that needs 170. At a width of 280 (below
    // 298) the figures stack and take max(90, 66) = 90, leaving 280 - 90 - 6 = 184, so the name
    // stays beside them. At 300 they stand in one row and take 162, leaving 132, so the name goes
    // above. A wider row can thus move the name up.
    const int figures = stacked ? std::max(m_qty->sizeHint().width(), m_total->sizeHint().width())
                                : m_qty->sizeHint().width() + gap + m_total->sizeHint().width();
    const bool nameAbove = m_head->minimumSizeHint().width() > width() - figures - gap;
    // Rebuilding the grid only on a change keeps an ordinary resize from starting another layout
    // pass.
    if (stacked != m_stacked || nameAbove != m_nameAbove) arrange(stacked, nameAbove);
}

// Creates the fixed parts once; render() later fills in what depends on the cart. asSheet changes
// the object name, the top margin, the drag handle, the list's size policy and whether clearing or
// checking out closes the sheet first or last.
CartPanel::CartPanel(bool asSheet, QWidget *parent) : QFrame(parent), m_asSheet(asSheet) {
    setObjectName(asSheet ? QStringLiteral("cartSheet") : QStringLiteral("cartPanel"));
    setStyleSheet(QStringLiteral("#cartPanel, #cartSheet { background: %1; }").arg(AppColors::css(AppColors::white)));
    auto *col = m_column = new QVBoxLayout(this);
    col->setContentsMargins(16, asSheet ? 8 : 16, 16, 16);
    col->setSpacing(10);
    if (asSheet) col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(textLabel(QStringLiteral("Giỏ hàng"), 18, 800, AppColors::deepNavy, this));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("cartCount"));
    m_count->setFixedHeight(22);
    m_count->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px;"
                                          " font-size: 12px; font-weight: 800;")
                               .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::pos::accent)));
    head->addWidget(m_count);
    head->addStretch(1);
    auto *clear = new QPushButton(QStringLiteral("Xóa hết"), this);
    clear->setObjectName(QStringLiteral("clearAll"));
    AppTheme::setRole(clear, AppTheme::Role::TextButton);
    clear->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::red)));
    connect(clear, &QPushButton::clicked, this, [this] {
        // The cart is emptied before the sheet closes, so the handler's use of the cart does not
        // depend on what closing does to this panel.
        cart().clearCart();
        if (m_asSheet) platform::ui::closeSheet(this);
    });
    m_clear = new PermissionGuard(QStringLiteral("pos.cancel_bill"), clear, PermissionBehavior::blockWithToast,
                                  QStringLiteral("Bạn không có quyền huỷ đơn hàng"), this);
    head->addWidget(m_clear);
    col->addLayout(head);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // In the sheet (of a fixed height) the lines take the room its head and foot leave, whatever they would like:
    // only they scroll, "Thanh toán" stays in view.
    if (asSheet) m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *body = new QWidget(m_scroll);
    m_body = new QVBoxLayout(body);
    // A gap between the lines' figures and the list's scroll bar, which stands beside them once the lines outgrow
    // the list.
    m_body->setContentsMargins(0, 0, 6, 0);
    m_body->setSpacing(10);
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(0);
    // The lines' layout is item 0 of m_body and the stretch is item 1. placeRows() inserts at
    // index 1 and relies on this order.
    m_body->addLayout(m_lines);
    m_body->addStretch(1);
    m_scroll->setWidget(body);
    col->addWidget(m_scroll, 1);

    auto *note = new TapArea(this);
    note->setObjectName(QStringLiteral("orderNoteRow"));
    note->setAttribute(Qt::WA_StyledBackground);
    note->setStyleSheet(QStringLiteral("#orderNoteRow { background: %1; border-radius: 10px; }")
                            .arg(AppColors::css(AppColors::pos::page)));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(10, 8, 6, 8);
    auto *noteIcon = new QLabel(note);
    noteIcon->setPixmap(AppIcons::pixmap(QStringLiteral("edit"), AppColors::color(AppColors::mutedGrey), 16));
    noteRow->addWidget(noteIcon);
    m_noteText = new ElidedLabel(note);
    m_noteText->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 500;").arg(AppColors::css(AppColors::labelBrown)));
    m_noteText->setObjectName(QStringLiteral("orderNoteText"));
    m_noteText->setProperty("elides", true); // a note may end with "…" at the row's width
    noteRow->addWidget(m_noteText, 1);
    auto *noteClear = new TapArea(note);
    noteClear->setObjectName(QStringLiteral("orderNoteClear"));
    noteClear->setFixedSize(22, 22);
    auto *x = new QLabel(noteClear);
    x->setPixmap(AppIcons::pixmap(QStringLiteral("close"), AppColors::color(AppColors::mutedGrey), 16));
    x->setGeometry(3, 3, 16, 16);
    // An empty text stands for no note, the same value that the note sheet's clear button sends.
    noteClear->onTap = [] { cart().setOrderNote(QString()); };
    m_noteClear = noteClear;
    noteRow->addWidget(noteClear);
    // The note is read from the provider at the moment of the tap, so the sheet opens with the
    // current one and not with that of the panel's creation.
    note->onTap = [this] {
        if (CartNoteSheets::orderNote)
            CartNoteSheets::orderNote(this, ProviderContainer::instance().read(cartProvider).orderNote);
    };
    m_noteRow = note;
    col->addWidget(note);

    m_customer = new CustomerPickerRow(this);
    col->addWidget(m_customer);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(textLabel(QStringLiteral("Tổng cộng"), 15, 700, AppColors::labelBrown, this));
    totalRow->addStretch(1);
    m_total = textLabel(QString(), 20, 900, AppColors::pos::accent, this);
    m_total->setObjectName(QStringLiteral("cartTotal"));
    totalRow->addWidget(m_total);
    col->addLayout(totalRow);

    m_notice = widgets::makeSaveNotice(this);
    col->addWidget(m_notice);

    m_checkout = new QPushButton(QStringLiteral("Thanh toán"), this);
    m_checkout->setObjectName(QStringLiteral("checkoutButton"));
    m_checkout->setCursor(Qt::PointingHandCursor);
    m_checkout->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                       " min-height: 50px; font-size: 16px; font-weight: 800; }")
            .arg(AppColors::css(AppColors::pos::accent), AppColors::css(AppColors::white)));
    connect(m_checkout, &QPushButton::clicked, this, [this] {
        // The callback is copied out first because closing the sheet may destroy this panel and
        // onCheckout with it. After the close only the local copy is used, so nothing that touches
        // a member may be added below it.
        const std::function<void()> open = onCheckout;
        if (m_asSheet) platform::ui::closeSheet(this);
        if (open) open();
    });
    col->addWidget(m_checkout);

    // Comes last because render() writes to the labels, rows and notice created above; they must
    // exist by the time a state is delivered.
    ProviderContainer::instance().watch(this, cartProvider, [this](const CartState &c) { render(c); });
}

// Brings the whole panel in line with one cart state. The line rows are thrown away and made again
// each time, so a CartLineRow pointer must not be kept across a cart change.
void CartPanel::render(const CartState &c) {
    m_count->setText(QString::number(c.itemCount()) + QStringLiteral(" món"));
    {
        // The line in view keeps its place, and a line that came under the pointer takes no press at once.
        ScrollAnchor keep(m_scroll);
        clearLayout(m_lines);
        for (const CartLine &line : c.lines) {
            // The row is made without a parent and gets one from addWidget(), as m_lines already
            // belongs to the list body's layout.
            auto *row = new CartLineRow(line, c.isLineSent(line.lineId));
            // The line's id stays the same across renders while the widget does not, so it can tie
            // a new row to the one it replaces.
            ScrollAnchor::setKey(row, line.lineId);
            m_lines->addWidget(row);
        }
    }
    m_noteText->setText(c.orderNote ? *c.orderNote : QStringLiteral("Thêm ghi chú đơn hàng"));
    m_noteClear->setVisible(c.orderNote.has_value());
    m_customer->setCart(c);
    // The cut is made once, on the subtotal: 2001.9 is shown as 2001.
    m_total->setText(fmtVnd(std::trunc(c.subtotal())));
    // The notice follows the state in both directions, so it goes away with the first state that
    // no longer has the flag.
    if (c.outcomeUnknown)
        widgets::showSaveNotice(m_notice, saleOutcomeUnknownText());
    else
        widgets::hideSaveNotice(m_notice);
}

void CartPanel::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    placeRows();
}

// Decides whether the note and customer rows stand under the list or scroll inside it, and moves
// them only when the answer changes.
void CartPanel::placeRows() {
    // The lines' room with the two rows under the list, whichever place they have now.
    const int rows = m_noteRow->sizeHint().height() + m_customer->sizeHint().height() + 2 * m_column->spacing();
    // Subtracting the rows' share keeps the choice stable. With a list 170 high the room is below
    // 180 and the rows move in; the list then grows to 274, but 274 - 104 is again 170, so they
    // stay. Judged by the bare height they would move out and back without end.
    const int room = m_scroll->height() - (m_rowsAfterLines ? rows : 0);
    const bool after = room < kLinesRoom;
    if (after == m_rowsAfterLines) return;
    m_rowsAfterLines = after;
    QVBoxLayout *from = after ? m_column : m_body;
    QVBoxLayout *to = after ? m_body : m_column;
    from->removeWidget(m_noteRow);
    from->removeWidget(m_customer);
    // In the list: after the lines, before its stretch; under it: where they stand in a roomy panel.
    const int at = after ? 1 : to->indexOf(m_scroll) + 1;
    // Both go to the same index, so the one inserted second ends up on top: the note first, the
    // customer below it, as in the constructor.
    to->insertWidget(at, m_customer);
    to->insertWidget(at, m_noteRow);
}

QString CartPanel::totalText() const { return m_total->text(); }

// Finds the rows among the panel's children. A row marked "discarded" can still be a child until
// it is deleted, so it is left out; otherwise a line could be listed twice just after a render.
QList<CartLineRow *> CartPanel::lineRows() const {
    QList<CartLineRow *> rows;
    for (CartLineRow *r : findChildren<CartLineRow *>())
        if (!r->property("discarded").toBool()) rows << r;
    return rows;
}

} // namespace app::pos

#include "moc_CartPanel.cpp"
