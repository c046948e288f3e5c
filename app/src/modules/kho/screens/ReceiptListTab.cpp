/*
 * Shows the goods-received notes as cards in one scrolling page, with filters by period, supplier
 * and cancelled state. The user's choices are kept in m_view and m_supplier; changing either, or a
 * change in purchaseOrdersProvider, leads to render(), which brings the filter widgets up to date
 * and then shows either the cards or one state page. The notes go from the provider into m_all,
 * through the filter into m_shown, and from there into PoCards that the lazy list asks for by
 * index. The state pages sit in the list's footer, and fitState() gives them their height. Taps
 * push the detail or supplier screen onto the navigator.
 */
#include "modules/kho/screens/ReceiptListTab.h"

#include "shared/widgets/ReflowBox.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/screens/PoDetailScreen.h"
#include "modules/kho/screens/SupplierListScreen.h"
#include "modules/kho/widgets/InventoryWidgets.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/CurrentPageSize.h"
#include "shared/widgets/LazyCardList.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

using cashbook::ChoicePill;
using cashbook::nameLabel;
using cashbook::PillLook;
using cashbook::styledLabel;
using kho::ReceiptView;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace C = AppColors::inventory;

namespace {

// Shared by all tabs in the process; while it is empty, now() falls back to the system time.
std::function<QDateTime()> g_clock;

QDateTime now() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

// The transparent background lets the colour of the strip or card show behind the icon. A caller
// that sets its own style sheet, as the receipt square does, replaces it.
QLabel *icon(const QString &name, QRgb color, int size, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(AppIcons::pixmap(name, AppColors::color(color), size));
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

} // namespace

// Takes effect at the next render(), as nothing is redrawn here. Passing an empty function brings
// the system time back.
void ReceiptListTab::setClockForTests(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

// ---------------------------------------------------------------------------------------------- card

PoCard::PoCard(PurchaseOrderModel note, QWidget *parent) : TapArea(parent), m_note(std::move(note)) {
    // Read from m_note, as the parameter has been moved from by now.
    const bool cancelled = m_note.isCancelled();
    setObjectName(QStringLiteral("poCard"));
    // Lets a custom widget class paint the background and border its style sheet asks for.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#poCard { background: %1; border: 1px solid %2; border-radius: 18px; }")
                      .arg(AppColors::css(AppColors::white),
                           AppColors::css(cancelled ? C::greyEdge : AppColors::line)));
    ShadowStyle::apply(this, {BoxShadow{AppColors::translucent(AppColors::black, 14), {0, 2}, 8, 0}});
    // A cancelled note uses the same layout in greys: accent colours the icon and the total, ink
    // the time and the supplier's name.
    const QRgb accent = cancelled ? C::greyEdge : C::violet;
    const QRgb ink = cancelled ? AppColors::mutedGrey : AppColors::ink;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(8);

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("poStrip"));
    // The top corners have the card's radius of 18, so the strip does not stick out over the
    // card's rounded edge.
    strip->setStyleSheet(QStringLiteral("#poStrip { background: %1; border-top-left-radius: 18px;"
                                        " border-top-right-radius: 18px; }")
                             .arg(AppColors::css(cancelled ? C::greyCard : C::paleViolet)));
    auto *top = new QHBoxLayout(strip);
    top->setContentsMargins(14, 10, 14, 10);
    auto *square = icon(QStringLiteral("receipt"), accent, 20, strip);
    square->setFixedSize(36, 36);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(accent, 0.15)));
    top->addWidget(square);
    auto *when = new QVBoxLayout;
    when->setSpacing(2);
    auto *time = styledLabel(kho::receiptTimeText(m_note.createdAt), 14, QFont::Bold, AppColors::css(ink), strip);
    time->setObjectName(QStringLiteral("poTime"));
    when->addWidget(time);
    when->addWidget(styledLabel(QString::number(m_note.items.size()) + QStringLiteral(" sản phẩm nhập"), 12,
                                QFont::Normal, AppColors::css(AppColors::mutedGrey), strip));
    top->addLayout(when, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    auto *total = styledLabel(_fmt(m_note.totalAmount), 16, QFont::Black, AppColors::css(accent), strip);
    total->setObjectName(QStringLiteral("poTotal"));
    total->setAlignment(Qt::AlignRight);
    if (cancelled) {
        // The label's own font is copied, changed and set again, so that the size and weight given
        // above are kept.
        QFont f = total->font();
        f.setStrikeOut(true);
        total->setFont(f);
    }
    right->addWidget(total);
    auto *badge = styledLabel(cancelled ? QStringLiteral("Đã huỷ") : QStringLiteral("Đã nhập"), 11, QFont::Bold,
                              QString(), strip);
    badge->setObjectName(QStringLiteral("poStatus"));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                             .arg(AppColors::css(cancelled ? AppColors::mutedGrey : C::received),
                                  AppColors::css(cancelled ? C::greyCard : C::receivedTint)));
    right->addWidget(badge, 0, Qt::AlignRight);
    top->addLayout(right);
    col->addWidget(strip);

    // Adds one row of icon and text to the card's column. It captures the constructor's locals by
    // reference, so it must not be stored or called later. The icon is aligned to the top to stay
    // beside the first line of a text that wraps.
    const auto line = [&](const QString &iconName, QLabel *text) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(14, 0, 14, 0);
        row->addWidget(icon(iconName, AppColors::mutedGrey, 16, this), 0, Qt::AlignTop);
        row->addWidget(text, 1);
        col->addLayout(row);
    };
    // A note without a supplier and one with an empty name are treated alike: both get the grey
    // placeholder text.
    const QString supplier = m_note.supplierName.value_or(QString());
    auto *supplierText = supplier.isEmpty() ? styledLabel(QStringLiteral("Không có nhà cung cấp"), 13, QFont::Normal,
                                                          AppColors::css(AppColors::mutedGrey), this)
                                            : nameLabel(supplier, 13, QFont::Bold, AppColors::css(ink), this);
    supplierText->setObjectName(QStringLiteral("poSupplier"));
    line(QStringLiteral("store"), supplierText);
    if (!m_note.items.isEmpty()) {
        auto *lines = styledLabel(kho::receiptLinesText(m_note.items), 12, QFont::Normal,
                                  AppColors::css(AppColors::labelBrown), this);
        lines->setObjectName(QStringLiteral("poLines"));
        lines->setWordWrap(true);
        // Caps the product lines at two lines of text plus 2 pixels: with a line spacing of 15
        // that is 32 pixels. Further text is cut off, so a note with many products does not
        // stretch its card.
        lines->setMaximumHeight(lines->fontMetrics().lineSpacing() * 2 + 2);
        line(QStringLiteral("inventory"), lines);
    }
    // The optional is tested before it is read; a missing note and an empty one both leave the row
    // out.
    if (m_note.note && !m_note.note->isEmpty()) {
        auto *text = styledLabel(*m_note.note, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
        text->setObjectName(QStringLiteral("poNote"));
        text->setWordWrap(true);
        QFont f = text->font();
        f.setItalic(true);
        text->setFont(f);
        line(QStringLiteral("notes"), text);
    }
    auto *more = new QHBoxLayout;
    more->setContentsMargins(14, 0, 14, 0);
    more->addStretch(1);
    more->addWidget(styledLabel(QStringLiteral("Xem chi tiết"), 12, QFont::Bold, AppColors::css(C::violet), this));
    more->addWidget(icon(QStringLiteral("chevron_right"), C::violet, 14, this));
    col->addLayout(more);
}

// Icon labels hold a pixmap and have no text, so the check leaves them out.
QStringList PoCard::texts() const {
    QStringList out;
    for (QLabel *l : findChildren<QLabel *>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

// ---------------------------------------------------------------------------------------------- tab

ReceiptListTab::ReceiptListTab(std::function<void()> onCreate, QWidget *parent)
    : QWidget(parent), m_onCreate(std::move(onCreate)) {
    setObjectName(QStringLiteral("receiptListTab"));
    // One page that scrolls: the header, the filters and the suppliers' row above the cards (or the state shown in
    // their place), so a low window leaves the cards the tab's whole height as they scroll.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The list fills the tab. The head becomes its header and the state pages its footer, so both
    // scroll together with the cards.
    m_list = new LazyCardList({.stepMs = 50, .durationMs = 250, .from = {0, 0.05}}, this);
    // fitState() counts with these numbers: its 32 is the two side margins of 16, and its two 12s
    // come from here as well. Change them together.
    m_list->setMargins(16, 12, 16, LazyCardList::kEndRoom, 12);
    outer->addWidget(m_list);
    auto *head = new QWidget(this);
    auto *col = new QVBoxLayout(head);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(styledLabel(QStringLiteral("Lịch sử nhập hàng"), 16, QFont::ExtraBold,
                                  AppColors::css(AppColors::ink), this), 1);
    m_cancelledChip = new QPushButton(QStringLiteral("Đã huỷ"), this);
    m_cancelledChip->setObjectName(QStringLiteral("cancelledChip"));
    m_cancelledChip->setCursor(Qt::PointingHandCursor);
    connect(m_cancelledChip, &QPushButton::clicked, this, [this] {
        // A second tap goes back to all notes, not to the period that was chosen before.
        setView(m_view == ReceiptView::cancelled ? ReceiptView::all : ReceiptView::cancelled);
    });
    header->addWidget(m_cancelledChip);
    auto *create = new QPushButton(QStringLiteral("Tạo phiếu"), this);
    create->setObjectName(QStringLiteral("createReceipt"));
    create->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 16));
    create->setCursor(Qt::PointingHandCursor);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                         " padding: 7px 12px; font-weight: 700; font-size: 12px; }")
                              .arg(AppColors::css(C::violet)));
    connect(create, &QPushButton::clicked, this, [this] {
        // The callback may be empty; the button then does nothing.
        if (m_onCreate) m_onCreate();
    });
    header->addWidget(create);
    col->addLayout(header);

    m_filterBar = new QFrame(this);
    m_filterBar->setObjectName(QStringLiteral("receiptFilters"));
    m_filterBar->setStyleSheet(QStringLiteral("#receiptFilters { background: %1; border-radius: 12px; }")
                                   .arg(AppColors::css(C::paleViolet)));
    // The periods and the supplier on one line where it is wide enough, else the supplier under the periods.
    auto *frame = new QVBoxLayout(m_filterBar);
    frame->setContentsMargins(4, 4, 4, 4);
    auto *bar = new ReflowBox(m_filterBar, 4, 4);
    frame->addWidget(bar);
    PillLook look;
    look.fill = AppColors::color(AppColors::white);
    look.border = AppColors::color(AppColors::white);
    look.text = AppColors::color(C::violet);
    look.idleFill = Qt::transparent;
    look.idleBorder = Qt::transparent;
    look.idleText = AppColors::color(C::violetGrey);
    look.height = 32;
    look.shadow = true;
    // The order must match keys[] in render(), which picks the selected pill by its index in
    // m_segments.
    const std::pair<const char *, ReceiptView> segments[] = {{"Tất cả", ReceiptView::all},
                                                              {"Hôm nay", ReceiptView::today},
                                                              {"Tuần này", ReceiptView::week},
                                                              {"Tháng", ReceiptView::month}};
    for (const auto &[label, view] : segments) {
        auto *pill = new ChoicePill(QString::fromUtf8(label), look, bar);
        const ReceiptView v = view;
        pill->onTap = [this, v] {
            // Periods do not apply in the cancelled view, so a tap there must not leave it; only
            // the chip does.
            if (m_view != ReceiptView::cancelled) setView(v);
        };
        m_segments << pill;
    }
    m_supplierDivider = new QWidget(bar);
    m_supplierDivider->setFixedSize(1, 22);
    m_supplierDivider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(C::violetGrey)));
    m_supplierPicker = new QComboBox(bar);
    m_supplierPicker->setObjectName(QStringLiteral("supplierPicker"));
    m_supplierPicker->setMaximumWidth(130);
    m_supplierPicker->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none; color: %1;"
                                                   " font-size: 12px; font-weight: 600; padding: 2px 4px; }")
                                        .arg(AppColors::css(C::violet)));
    // activated is sent for the user's choice only, not when render() refills the box, so the
    // refill does not call back into setSupplier(). Entry 0 stands for all suppliers and is stored
    // as an empty string.
    connect(m_supplierPicker, &QComboBox::activated, this, [this](int index) {
        setSupplier(index <= 0 ? QString() : m_supplierPicker->itemText(index));
    });
    using Cell = ReflowBox::Cell;
    ReflowBox::Row periods;
    for (ChoicePill *pill : m_segments) periods << Cell{{pill}, 1};
    // Both arrangements place the same widgets: the first has pills, divider and picker in one
    // row, the second has the pills in one row and the divider and picker in the next.
    bar->setArrangements({{periods + ReflowBox::Row{Cell{{m_supplierDivider}, 0, Qt::AlignVCenter}, Cell{{m_supplierPicker}}}},
                          {periods, {Cell{{m_supplierDivider}, 0, Qt::AlignVCenter}, Cell{{m_supplierPicker}, 1}}}});
    col->addWidget(m_filterBar);

    auto *suppliers = new TapArea(this);
    suppliers->setObjectName(QStringLiteral("manageSuppliers"));
    auto *srow = new QHBoxLayout(suppliers);
    srow->setContentsMargins(4, 6, 4, 6);
    srow->addWidget(icon(QStringLiteral("store"), C::violet, 18, suppliers));
    srow->addWidget(styledLabel(QStringLiteral("Quản lý nhà cung cấp"), 14, QFont::DemiBold,
                                AppColors::css(AppColors::ink), suppliers), 1);
    srow->addWidget(icon(QStringLiteral("chevron_right"), AppColors::mutedGrey, 18, suppliers));
    suppliers->onTap = [this] { openSuppliers(); };
    col->addWidget(suppliers);
    m_list->setHeader(head);

    // The states in the cards' place: loading, an error, nothing to show, and none (the cards show).
    m_pages = new QStackedWidget(this);
    auto *loading = new QWidget(m_pages);
    auto *lc = new QVBoxLayout(loading);
    lc->addWidget(new BusyRing(AppColors::color(AppColors::navy), 28, loading), 0, Qt::AlignCenter);
    m_pages->addWidget(loading);
    m_error = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), m_pages);
    m_error->setObjectName(QStringLiteral("receiptError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_pages->addWidget(m_error);
    auto *empty = new QWidget(m_pages);
    auto *ec = new QVBoxLayout(empty);
    ec->addStretch(1);
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    ec->addWidget(m_emptyIcon);
    m_emptyText = styledLabel(QString(), 15, QFont::Bold, AppColors::css(AppColors::mutedGrey), empty);
    m_emptyText->setObjectName(QStringLiteral("receiptEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    ec->addWidget(m_emptyText);
    m_emptyHint = styledLabel(QString(), 13, QFont::Normal, AppColors::css(AppColors::mutedGrey), empty);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    ec->addWidget(m_emptyHint);
    ec->addStretch(2);
    m_pages->addWidget(empty);
    // The blank page for index 3; fitState() gives it no minimum height, so it claims no room
    // below the cards.
    m_pages->addWidget(new QWidget(m_pages));
    sizeByCurrentPage(m_pages);
    m_list->setFooter(m_pages);

    // Comes last because render() uses the widgets built above and can run from here on.
    ProviderContainer::instance().watch(this, purchaseOrdersProvider, [this](const auto &) { render(); });
}

void ReceiptListTab::setView(ReceiptView view) {
    m_view = view;
    render();
}

// An empty string means all suppliers.
void ReceiptListTab::setSupplier(const QString &supplier) {
    m_supplier = supplier;
    render();
}

QStringList ReceiptListTab::supplierChoices() const {
    QStringList out;
    // Starts at 1 to skip the entry for all suppliers.
    for (int i = 1; i < m_supplierPicker->count(); ++i) out << m_supplierPicker->itemText(i);
    return out;
}

// isHidden() reports only whether the picker itself was hidden; isVisible() would also be false
// while the tab or a parent is not on screen.
bool ReceiptListTab::isSupplierPickerShown() const { return !m_supplierPicker->isHidden(); }

// Brings everything on the tab in line with m_view, m_supplier and the provider's value. The
// filter widgets are updated first, before the early returns, so they are right in the loading and
// error states too. After that exactly one of the four pages is chosen.
void ReceiptListTab::render() {
    const bool cancelledView = m_view == ReceiptView::cancelled;
    m_cancelledChip->setIcon(AppIcons::icon(QStringLiteral("cancel"), cancelledView ? Qt::white : AppColors::color(C::cancelled), 14));
    m_cancelledChip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                                  " border-radius: 10px; padding: 7px 10px; font-weight: 700; font-size: 12px; }")
                                       .arg(AppColors::css(cancelledView ? C::cancelled : C::cancelledTint),
                                            AppColors::css(cancelledView ? AppColors::white : C::cancelled)));
    // With the cancelled view on, no period pill is selected, whatever this value is.
    const ReceiptView shownView = cancelledView ? ReceiptView::all : m_view;
    const ReceiptView keys[] = {ReceiptView::all, ReceiptView::today, ReceiptView::week, ReceiptView::month};
    for (int i = 0; i < m_segments.size(); ++i) m_segments[i]->setSelected(!cancelledView && keys[i] == shownView);
    // The cancelled view draws the filters faint and ignores taps on them.
    auto *faint = new QGraphicsOpacityEffect(m_filterBar);
    faint->setOpacity(cancelledView ? 0.4 : 1.0);
    m_filterBar->setGraphicsEffect(faint);
    // The attribute covers the child widgets too, so neither the pills nor the supplier picker
    // gets mouse events.
    m_filterBar->setAttribute(Qt::WA_TransparentForMouseEvents, cancelledView);

    const AsyncValue<QList<PurchaseOrderModel>> value = ProviderContainer::instance().read(purchaseOrdersProvider);
    // m_all is replaced only when there is a value, so during a load or an error without one the
    // supplier list is still built from the last notes received.
    if (const QList<PurchaseOrderModel> *all = value.valueOrNull()) m_all = *all;
    const QStringList suppliers = kho::receiptSuppliers(m_all);
    m_supplierPicker->clear();
    m_supplierPicker->addItem(QStringLiteral("Tất cả NCC"));
    m_supplierPicker->addItems(suppliers);
    // The box has the entry for all suppliers in front, so positions move up by one: in a list A,
    // B, C the supplier B has index 1 and becomes entry 2.
    m_supplierPicker->setCurrentIndex(m_supplier.isEmpty() ? 0 : std::max(0, int(suppliers.indexOf(m_supplier)) + 1));
    m_supplierPicker->setVisible(!suppliers.isEmpty());
    m_supplierDivider->setVisible(!suppliers.isEmpty());

    // Nothing has been loaded yet. An error shows only once no load is running; during a retry the
    // loading page stands in its place.
    if (!value.hasValue()) {
        if (value.hasError() && !value.isLoading()) {
            m_error->setText(QStringLiteral("Lỗi: ") + value.errorText());
            showState(1);
        } else {
            showState(0);
        }
        return;
    }
    // Notes are there but the latest load failed: the error takes the place of the cards. While a
    // new load is running this is passed over, and the notes already held stay on show.
    if (value.hasError() && !value.isLoading()) {
        m_error->setText(QStringLiteral("Lỗi: ") + value.errorText());
        showState(1);
        return;
    }
    // Uses m_view itself, not shownView, as the filter has to know about the cancelled view. The
    // time is taken at each call, so "today" and "this week" are as of the last render().
    m_shown = kho::filterReceipts(m_all, m_view, m_supplier, now());
    if (m_shown.isEmpty()) {
        m_emptyIcon->setPixmap(AppIcons::pixmap(cancelledView ? QStringLiteral("cancel") : QStringLiteral("receipt"),
                                                AppColors::color(AppColors::line), 56));
        if (cancelledView) {
            m_emptyText->setText(QStringLiteral("Chưa có phiếu nào bị huỷ"));
            m_emptyHint->clear();
        } else if (m_all.isEmpty()) {
            // No notes at all: the hint points to the create button. In the branch below there are
            // notes, but the current filters leave none.
            m_emptyText->setText(QStringLiteral("Chưa có phiếu nhập nào"));
            m_emptyHint->setText(QStringLiteral("Nhấn \"Tạo phiếu\" để bắt đầu"));
        } else {
            m_emptyText->setText(QStringLiteral("Không có phiếu trong kỳ này"));
            m_emptyHint->clear();
        }
        m_emptyHint->setVisible(!m_emptyHint->text().isEmpty());
        showState(2);
        return;
    }
    // Set directly and not through showState(), which would empty the list and throw away the
    // cards before setItems() can compare them.
    m_pages->setCurrentIndex(3);
    fitState();
    QPointer<ReceiptListTab> self(this);
    QStringList ids;
    // The ids are in the order of m_shown, so index i means the same note in both. The functions
    // below read m_shown when they are called, which is why each change of m_shown here is
    // followed by a new setItems(), on the empty path through showState().
    for (const PurchaseOrderModel &note : std::as_const(m_shown)) ids << note.id;
    m_list->setItems(
        ids,
        [self](int i) -> QWidget * {
            auto *card = new PoCard(self->m_shown[i]);
            // The tap handler gets its own copy of the note, because m_shown may have been
            // replaced by the time of the tap. It also checks self, in case the tab is gone by
            // then.
            const PurchaseOrderModel note = self->m_shown[i];
            card->onTap = [self, note] {
                if (self) self->openDetail(note);
            };
            return card;
        },
        [self](QWidget *card, int i) { return static_cast<PoCard *>(card)->note() == self->m_shown[i]; });
}

// Puts a state page in the cards' place. The page has to be switched before fitState(), which
// decides by the current index.
void ReceiptListTab::showState(int page) {
    m_list->setItems({}, {});
    m_pages->setCurrentIndex(page);
    fitState();
}

void ReceiptListTab::fitState() {
    // A state stands in the middle of the room the head leaves above the list's end room; the cards take none.
    int room = 0;
    if (m_pages->currentIndex() != 3) {
        const QWidget *head = m_list->header();
        // 32 is the left and right margin of 16 each. The filter bar may break into two rows, so
        // the head's height has to be asked for at the width it really gets.
        const int width = m_list->viewport()->width() - 32;
        const int headHeight = head->hasHeightForWidth() ? head->heightForWidth(width) : head->sizeHint().height();
        // With a viewport 800 high and a head of 150 this is 626 less the end room. In a low
        // window the result would be negative, so it stops at 0 and the page scrolls.
        room = std::max(0, m_list->viewport()->height() - 12 - headHeight - 12 - LazyCardList::kEndRoom);
    }
    // Setting the height only when it differs avoids a needless new layout on each resize or
    // render.
    if (m_pages->minimumHeight() != room) m_pages->setMinimumHeight(room);
}

void ReceiptListTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The room depends on the viewport's size, so it is worked out again each time the tab changes
    // size.
    fitState();
}

QString ReceiptListTab::state() const {
    // The names are in page order; a page added to m_pages needs its name here at the same index.
    static const char *names[] = {"loading", "error", "empty", "list"};
    return QString::fromLatin1(names[m_pages->currentIndex()]);
}

QString ReceiptListTab::errorText() const { return m_error->text(); }

QString ReceiptListTab::emptyText() const {
    // Goes by the hint's text and not its visibility, so the answer does not depend on whether the
    // tab is on screen.
    return m_emptyHint->text().isEmpty() ? m_emptyText->text() : m_emptyText->text() + QLatin1Char('\n') + m_emptyHint->text();
}

void ReceiptListTab::openSuppliers() {
    // The screen is created only once a navigator is found, so none is left without an owner;
    // without a navigator the tap does nothing.
    if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new SupplierListScreen);
}

void ReceiptListTab::openDetail(const PurchaseOrderModel &note) {
    if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new PoDetailScreen(note));
}

} // namespace app

#include "moc_ReceiptListTab.cpp"
