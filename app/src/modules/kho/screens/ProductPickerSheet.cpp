/*
 * Runs a bottom sheet in which one product is searched for and picked. open() creates the sheet,
 * shows it and suspends until it closes. Each change of the search text runs filter(), which works
 * out m_offered afresh and rebuilds the rows from it. A tap on a row closes the sheet with that
 * product, which open() passes to its caller; the close button closes it without one. m_offered is
 * the shared state: the rows, the empty text and offeredNames() all follow it.
 */
#include "modules/kho/screens/ProductPickerSheet.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/theme/KhoTheme.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/rules/PurchaseEntryRules.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/TapArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;

namespace {

constexpr double kHeightShare = 0.75;

// One product: type sign, name, type badge and stock, a plus at the right.
TapArea *productRow(const StockItem &item, QWidget *parent) {
    const kho::ProductTypeInfo type = kho::typeInfo(item.productType);
    auto *row = new TapArea(parent);
    // rowOf() finds rows by this object name and tells them apart by the accessible name, so a
    // change to either one has to be made there too.
    row->setObjectName(QStringLiteral("pickerRow"));
    row->setAccessibleName(item.name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(12);
    auto *sign = new QLabel(row);
    sign->setPixmap(AppIcons::pixmap(type.icon, AppColors::color(type.color), 20));
    sign->setFixedSize(40, 40);
    sign->setAlignment(Qt::AlignCenter);
    sign->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(type.color, 0.12)));
    line->addWidget(sign);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *name = styledLabel(item.name, 14, QFont::Bold, AppColors::css(AppColors::ink), row);
    name->setWordWrap(true); // a long name goes on over lines, broken between words
    texts->addWidget(name);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(8);
    auto *badge = styledLabel(type.label, 10, QFont::Bold, QString(), row);
    badge->setObjectName(QStringLiteral("typeBadge"));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                             .arg(AppColors::css(type.color), AppColors::css(type.color, 0.12)));
    meta->addWidget(badge);
    auto *stock = styledLabel(kho::pickerStockText(item), 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), row);
    stock->setObjectName(QStringLiteral("stockText"));
    meta->addWidget(stock);
    meta->addStretch(1);
    texts->addLayout(meta);
    // The stretch gives the texts all the spare width, which keeps the plus at the right edge and
    // leaves a long name room to wrap.
    line->addLayout(texts, 1);
    auto *plus = new QLabel(row);
    plus->setPixmap(AppIcons::pixmap(QStringLiteral("add_circle"), AppColors::color(AppColors::kho::accent), 24));
    line->addWidget(plus);
    return row;
}

} // namespace

// The list and the ids are taken by value and moved in, so the sheet has its own data to search
// for as long as it is open. The body must create every widget filter() touches before the call at
// its end.
ProductPickerSheet::ProductPickerSheet(QList<StockItem> products, QSet<QString> onNote, QWidget *parent)
    : QFrame(parent), m_products(std::move(products)), m_onNote(std::move(onNote)) {
    setObjectName(QStringLiteral("productPicker"));
    // The id selector keeps the white background and the round corners on the sheet itself; a bare
    // rule would be passed on to the child widgets.
    setStyleSheet(QStringLiteral("#productPicker { background: %1; border-top-left-radius: 20px;"
                                 " border-top-right-radius: 20px; }")
                      .arg(AppColors::css(AppColors::white)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 12, 0);
    header->addWidget(styledLabel(QStringLiteral("Chọn sản phẩm"), 18, QFont::ExtraBold, AppColors::css(AppColors::deepNavy), this), 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closePicker"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::mutedGrey)));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    platform::ui::setClosesSheet(close);
    header->addWidget(close);
    col->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    KhoInputOptions searchOptions;
    searchOptions.prefix = AppIcons::icon(QStringLiteral("search"), AppColors::color(KhoTheme::hintGrey), 18);
    KhoTheme::inputDecoration(QStringLiteral("Tìm sản phẩm..."), searchOptions).applyTo(m_search);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(m_search);
    col->addLayout(searchRow);
    // The new text is not passed on, because filter() reads the field itself; that lets the
    // constructor call it the same way.
    connect(m_search, &QLineEdit::textChanged, this, [this] { filter(); });

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pickerList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(clearScrollAreaStyle());
    m_list = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 16);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    m_scroll = scroll;
    col->addWidget(scroll, 1);
    // The list and this label have the same stretch in the column, and filter() shows just one of
    // them, so whichever is on show fills the height under the search field.
    m_empty = styledLabel(QStringLiteral("Không tìm thấy sản phẩm"), 14, QFont::Medium, AppColors::css(AppColors::mutedGrey), this);
    m_empty->setObjectName(QStringLiteral("pickerEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    col->addWidget(m_empty, 1);
    // First fill, with nothing typed yet; it also settles which of the list and the empty text is
    // visible.
    filter();
}

// A coroutine: the products and ids arrive by value, so they live in its frame and do not depend
// on the caller's variables. The type read from the result has to be the one filter() wraps in
// std::any, StockItem.
QCoro::Task<std::optional<StockItem>> ProductPickerSheet::open(QWidget *context, QList<StockItem> products,
                                                                QSet<QString> onNote) {
    auto *sheet = new ProductPickerSheet(std::move(products), std::move(onNote));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    options.heightFactor = kHeightShare;
    const std::any result = co_await platform::ui::showBottomSheet(context, sheet, options);
    co_return platform::ui::resultAs<StockItem>(result);
}

void ProductPickerSheet::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    // Focus is set on the next turn of the event loop, once the show event has been dealt with.
    // The field is the timer's context object, so the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(); });
}

// Rebuilds the whole list from m_products, m_onNote and the search text. The rows are made anew
// each time, so no pointer to a row should be kept across a call.
void ProductPickerSheet::filter() {
    m_offered = kho::pickerProducts(m_products, m_onNote, m_search->text());
    clearLayout(m_rows);
    for (int i = 0; i < m_offered.size(); ++i) {
        // Dividers go between rows only: three products get two, before the second and before the
        // third.
        if (i > 0) m_rows->addWidget(AppTheme::makeDivider(m_list));
        TapArea *row = productRow(m_offered[i], m_list);
        // The tap handler holds its own copy, since m_offered is replaced by the next search and
        // an index or reference into it would no longer fit.
        const StockItem item = m_offered[i];
        // Closed after the tap's event has returned: closing removes the sheet, and the row with it, at once.
        row->onTap = [this, item] {
            QTimer::singleShot(0, this, [this, item] { platform::ui::closeSheet(this, std::any(item)); });
        };
        m_rows->addWidget(row);
    }
    // Takes up the height left over, so that a few rows stay together at the top.
    m_rows->addStretch(1);
    m_scroll->setVisible(!m_offered.isEmpty());
    m_empty->setVisible(m_offered.isEmpty());
}

QStringList ProductPickerSheet::offeredNames() const {
    QStringList out;
    for (const StockItem &item : m_offered) out << item.name;
    return out;
}

// Returns the first match, so of two products with the same name the upper row is found. Rows
// marked "discarded" are still children of m_list but no longer part of the list, hence the check.
QWidget *ProductPickerSheet::rowOf(const QString &productName) const {
    for (QWidget *row : m_list->findChildren<QWidget *>(QStringLiteral("pickerRow")))
        if (!row->property("discarded").toBool() && row->accessibleName() == productName) return row;
    return nullptr;
}

} // namespace app

#include "moc_ProductPickerSheet.cpp"
