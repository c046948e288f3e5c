/*
 * Collects products with quantities and notes, and touches the cart only when the choice is
 * confirmed. The choice lives in m_chosen, apart from the rows: a new search text, a new product
 * list or a press on a stepper ends in render(), which builds the rows again from that state. The
 * note fields are the exception, as m_notes keeps them and they move from row to row. _confirm
 * looks the chosen ids up in the latest product list, passes them to the cart notifier and closes
 * the sheet.
 */
#include "modules/pos/screens/PosAddItemsSheet.h"

#include "core/providers/SharedCells.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/CompactMoney.h"
#include "core/utils/Diacritics.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/widgets/PosControls.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app::pos {

using platform::state::ProviderContainer;

PosAddItemsSheet::PosAddItemsSheet(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("addItemsSheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("addItemsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm sản phẩm..."));
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::color(AppColors::mutedGrey), 20),
                        QLineEdit::LeadingPosition);
    // The search only filters what is drawn: a chosen product that no longer matches stays in
    // m_chosen, still counts in the total and is still added on confirm.
    connect(m_search, &QLineEdit::textChanged, this, [this] { render(); });
    col->addWidget(m_search);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The bar's room always kept: a row's note field that makes the list scroll moves no "+" sideways under a finger.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_scroll->setWidget(body);
    col->addWidget(m_scroll, 1);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("addItemsConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, &PosAddItemsSheet::_confirm);
    col->addWidget(m_confirm);

    // Set up last, because its callback renders, and render() needs the search field, the rows and
    // the confirm button to exist.
    ProviderContainer::instance().watch(this, posProductsProvider,
                                        [this](const platform::state::AsyncValue<QList<ProductModel>> &v) {
                                            if (const QList<ProductModel> *list = v.valueOrNull()) {
                                                m_products = *list;
                                                m_loaded = true;
                                                m_failure.clear();
                                            } else if (v.hasError()) {
                                                // Only the product list is marked unusable; m_chosen
                                                // is left alone, so the choice is back in the rows
                                                // when a list arrives again.
                                                m_loaded = false;
                                                m_failure = platform::errorText(v.error());
                                            } else {
                                                m_loaded = false;
                                            }
                                            render();
                                        });
}

// Nothing is returned to the caller: what was chosen reaches the rest of the app through the cart
// provider alone.
void PosAddItemsSheet::open(QWidget *context) {
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.85;
    options.minHeightFactor = 0.5;
    options.maxHeightFactor = 0.95;
    platform::ui::showBottomSheet(context, new PosAddItemsSheet, options);
}

// Zero means "not chosen". A stored quantity is at least 1, since add() starts there and remove()
// drops an entry that reaches zero.
int PosAddItemsSheet::quantityOf(const QString &id) const {
    for (const auto &c : m_chosen)
        if (c.first == id) return c.second;
    return 0;
}

// Counts pieces, not products: two of one product and one of another give 3.
int PosAddItemsSheet::total() const {
    int n = 0;
    for (const auto &c : m_chosen) n += c.second;
    return n;
}

void PosAddItemsSheet::add(const QString &id) {
    for (auto &c : m_chosen) {
        if (c.first == id) {
            ++c.second;
            // Nothing may use id after this call: it can refer to the string held by the pressed
            // button's callback, and render() clears the row which that button belongs to. The
            // same holds in remove().
            render();
            return;
        }
    }
    m_chosen.append({id, 1});
    render();
}

void PosAddItemsSheet::remove(const QString &id) {
    for (int i = 0; i < m_chosen.size(); ++i) {
        if (m_chosen[i].first != id) continue;
        // From 2 the entry goes down to 1 and keeps its place; from 1 it is taken out, and
        // choosing the product again appends it at the end. The loop returns right after, so the
        // shifted indexes do no harm. An id that was not chosen changes nothing and draws nothing.
        if (--m_chosen[i].second <= 0) m_chosen.removeAt(i);
        render();
        return;
    }
}

QLineEdit *PosAddItemsSheet::noteField(const QString &id) {
    // A reference to the hash's own slot: operator[] inserts a null pointer for a new id, and the
    // assignment below fills that slot, so each product gets one field however often it is asked
    // for.
    QLineEdit *&field = m_notes[id];
    if (!field) {
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("kitchenNote"));
        field->setPlaceholderText(QStringLiteral("Ghi chú bếp (vd: ít rau, không cay)"));
        field->hide();
    }
    return field;
}

void PosAddItemsSheet::render() {
    // Rows are built anew, keyed by their product: a "+" pressed again is the same "+".
    ScrollAnchor keep(m_scroll);
    // The note fields outlive the rows (they keep their text while the sheet is open).
    for (QLineEdit *field : std::as_const(m_notes)) {
        field->hide();
        // Has to happen before the rows are cleared: a field shown in a row is that row's child
        // and would be deleted with it, leaving a dangling pointer in m_notes.
        field->setParent(this);
    }
    clearLayout(m_rows);
    QWidget *body = m_rows->parentWidget();
    if (!m_loaded) {
        if (!m_failure.isEmpty()) {
            auto *error = new QLabel(m_failure, body);
            error->setAlignment(Qt::AlignCenter);
            error->setWordWrap(true);
            error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::red)));
            m_rows->addWidget(error);
        } else {
            m_rows->addWidget(new BusyRing(AppColors::color(AppColors::pos::accent), 28, body), 0, Qt::AlignHCenter);
        }
        m_rows->addStretch(1);
        // Without a product list _confirm could not find the chosen ids, so the button is hidden
        // until a later render() has a list.
        m_confirm->hide();
        return;
    }
    const QString query = m_search->text();
    int shown = 0;
    for (const ProductModel &p : m_products) {
        if (!query.isEmpty() && !containsSearch(p.name, query)) continue;
        ++shown;
        const int qty = quantityOf(p.id);
        auto *row = new QFrame(body);
        row->setObjectName(QStringLiteral("addItemRow"));
        row->setAccessibleName(p.name);
        ScrollAnchor::setKey(row, p.id);
        row->setStyleSheet(QStringLiteral("#addItemRow { background: %1; border-radius: 12px; }")
                               .arg(AppColors::css(qty > 0 ? AppColors::pos::selectedTint : AppColors::white)));
        auto *rcol = new QVBoxLayout(row);
        rcol->setContentsMargins(12, 8, 8, 8);
        rcol->setSpacing(6);
        auto *line = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(p.name, row);
        name->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(AppColors::css(AppColors::deepNavy)));
        texts->addWidget(name);
        // The fraction is cut off before formatting: 12500.75 is passed on as 12500.
        auto *price = new QLabel(_fmt(std::trunc(p.sellPrice)), row);
        price->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::pos::accent)));
        texts->addWidget(price);
        line->addLayout(texts, 1);
        // The callbacks capture this copy, since p refers into m_products, which the watch
        // replaces when a new list comes.
        const QString id = p.id;
        // "+" is made first: the row's first stepper whether or not "−" shows beside it (the press guard knows a
        // row's controls by their kind and order in the row).
        auto *plus = new QtyButton(
            QStringLiteral("add"), AppColors::color(AppColors::pos::accent), [this, id] { add(id); }, row);
        // "−" and the count exist only for a chosen product. They enter the layout before "+", so
        // the row reads minus, count, plus although "+" was created first.
        if (qty > 0) {
            line->addWidget(new QtyButton(
                QStringLiteral("remove"), AppColors::color(AppColors::deepNavy), [this, id] { remove(id); }, row));
            auto *count = new QLabel(QString::number(qty), row);
            count->setObjectName(QStringLiteral("addItemQty"));
            count->setMinimumWidth(22);
            count->setAlignment(Qt::AlignCenter);
            count->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 800;"));
            line->addWidget(count);
        }
        line->addWidget(plus);
        rcol->addLayout(line);
        if (qty > 0) {
            QLineEdit *note = noteField(id);
            // Changing the parent hides a widget in Qt, so the show() below is needed even if the
            // field was visible in the previous row.
            note->setParent(row);
            rcol->addWidget(note);
            note->show();
        }
        m_rows->addWidget(row);
    }
    // Covers both a search without a match and an empty product list.
    if (shown == 0) {
        auto *none = new QLabel(QStringLiteral("Không tìm thấy sản phẩm"), body);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(AppColors::css(AppColors::mutedGrey)));
        m_rows->addWidget(none);
    }
    m_rows->addStretch(1);
    const int n = total();
    // Undoes the hide() of the branch for a list that has not loaded.
    m_confirm->show();
    // With nothing chosen the button is grey but can still be pressed, and _confirm then just
    // closes the sheet. With 2 and 1 pieces chosen it reads "Thêm 3 món vào giỏ".
    m_confirm->setText(n == 0 ? QStringLiteral("Chọn món")
                              : QStringLiteral("Thêm ") + QString::number(n) + QStringLiteral(" món vào giỏ"));
    m_confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                       " min-height: 50px; font-size: 16px; font-weight: 800; }")
            .arg(AppColors::css(n == 0 ? AppColors::pos::disabledText : AppColors::pos::accent),
                 AppColors::css(AppColors::white)));
}

void PosAddItemsSheet::_confirm() {
    const int n = total();
    if (n == 0) {
        platform::ui::closeSheet(this);
        return;
    }
    CartNotifier &cart = ProviderContainer::instance().notifier(cartProvider);
    for (const auto &[id, qty] : m_chosen) {
        // m_chosen holds only ids, so the full model is taken from the latest list, with the price
        // it has now rather than when it was chosen.
        const auto it =
            std::find_if(m_products.begin(), m_products.end(), [&](const ProductModel &p) { return p.id == id; });
        if (it == m_products.end()) continue; // left the sellable list meanwhile: skipped
        // A note of spaces only trims to nothing, so the product is added as one without a note. A
        // product whose field was not made yet gets an empty one here, with the same result.
        const QString note = noteField(id)->text().trimmed();
        if (!note.isEmpty())
            cart.addProductWithNote(*it, note, qty);
        else
            cart.addProduct(*it, qty);
    }
    platform::ui::SnackOptions options;
    options.durationMs = platform::ui::SnackDuration::Short;
    options.icon = AppIcons::icon(QStringLiteral("cart"), Qt::white);
    options.bottomMargin = 100;
    // Shown before the sheet is closed, while this is still a usable context for the message.
    platform::ui::Snack::show(this, QStringLiteral("Đã thêm ") + QString::number(n) + QStringLiteral(" món vào giỏ"),
                              options);
    platform::ui::closeSheet(this);
}

} // namespace app::pos

#include "moc_PosAddItemsSheet.cpp"
