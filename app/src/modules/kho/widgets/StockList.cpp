/*
 * Shows the products of allStockProvider as cards, narrowed first by the caller's select function
 * and then by the search text. The constructor adds four pages and starts watching the provider; a
 * change there or a new query runs render, which reads the value afresh, refills m_shown and picks
 * the page. The list's callbacks look up items in m_shown by index, so m_shown and the ids given
 * to the list must stay in step.
 */
#include "modules/kho/widgets/StockList.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/rules/InventoryRules.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/LazyCardList.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;

// The pages are numbered by the order of addWidget: 0 loading, 1 error, 2 empty, 3 list. render,
// state and showsNotFound rely on these numbers. Of the footer, just its presence is kept, for
// choosing the page.
StockList::StockList(Select select, StockActions actions, StockListEmpty empty, QWidget *footer, QWidget *parent)
    : QStackedWidget(parent), m_select(std::move(select)), m_actions(std::move(actions)), m_hasFooter(footer) {
    setObjectName(QStringLiteral("stockList"));
    auto *loading = new QWidget(this);
    auto *lc = new QVBoxLayout(loading);
    lc->addWidget(new BusyRing(AppColors::color(AppColors::navy), 28, loading), 0, Qt::AlignCenter);
    addWidget(loading);

    m_error = styledLabel(QString(), 14, QFont::Medium, AppColors::css(AppColors::red), this);
    m_error->setObjectName(QStringLiteral("stockListError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(24, 0, 24, 0);
    addWidget(m_error);

    auto *emptyPage = new QWidget(this);
    auto *ec = new QVBoxLayout(emptyPage);
    ec->addStretch(1);
    auto *icon = new QLabel(emptyPage);
    icon->setPixmap(AppIcons::pixmap(empty.icon, AppColors::translucent(empty.color, 102), 64));
    icon->setAlignment(Qt::AlignCenter);
    ec->addWidget(icon);
    m_emptyText = styledLabel(empty.text, 14, QFont::Medium, AppColors::css(empty.color, 0.7), emptyPage);
    m_emptyText->setObjectName(QStringLiteral("stockListEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    ec->addWidget(m_emptyText);
    ec->addStretch(1);
    addWidget(emptyPage);

    m_list = new LazyCardList({.stepMs = 40, .durationMs = 200, .from = {0.05, 0}}, this);
    m_list->setFooter(footer);
    // Above the (empty) list, so a footer stays below it.
    m_notFound = styledLabel(QStringLiteral("Không tìm thấy sản phẩm"), 14, QFont::Medium,
                             AppColors::css(AppColors::mutedGrey), m_list);
    m_notFound->setObjectName(QStringLiteral("stockListNotFound"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_notFound->setContentsMargins(24, 48, 24, 24);
    m_notFound->hide();
    m_list->setHeader(m_notFound);
    addWidget(m_list);

    ProviderContainer::instance().watch(this, allStockProvider, [this](const auto &) { render(); });
}

void StockList::setQuery(const QString &query) {
    if (query == m_query) return;
    m_query = query;
    render();
}

void StockList::render() {
    const AsyncValue<QList<StockItem>> value = ProviderContainer::instance().read(allStockProvider);
    const QList<StockItem> *all = value.valueOrNull();
    // A value at hand is shown even if there is also an error or a reload. Without one, the error
    // appears once loading has ended, so a retry goes back to the ring. m_shown and the list stay
    // untouched on this path.
    if (!all) {
        if (value.hasError() && !value.isLoading()) {
            m_error->setText(QStringLiteral("Lỗi: ") + value.errorText());
            setCurrentIndex(1);
        } else {
            setCurrentIndex(0);
        }
        return;
    }
    m_shown.clear();
    const SearchQuery query(m_query);
    for (const StockItem &item : m_select(*all))
        if (kho::matchesStockSearch(item, query)) m_shown.append(item);
    // A query of spaces counts as no search. With nothing to show, a real query gives the list
    // page with the not-found line, no query gives the empty page, and no query with a footer
    // gives the list page, so the footer stays reachable.
    const bool searching = !m_query.trimmed().isEmpty();
    m_notFound->setVisible(m_shown.isEmpty() && searching);
    if (m_shown.isEmpty() && !searching && !m_hasFooter) {
        // The list's earlier callbacks index m_shown, which is now empty, so its items are removed
        // along with it.
        m_list->setItems({}, {});
        setCurrentIndex(2);
        return;
    }
    setCurrentIndex(3);
    QStringList ids;
    for (const StockItem &item : std::as_const(m_shown)) ids << item.id;
    // The first callback makes a card for an index, the second puts the current item into an
    // existing one. The casts to StockCard hold because no other kind of card is made here.
    m_list->setItems(
        ids, [this](int i) { return new StockCard(m_shown[i], m_actions); },
        [this](QWidget *card, int i) {
            static_cast<StockCard *>(card)->setItem(m_shown[i]);
            return true;
        });
}

QString StockList::state() const {
    static const char *names[] = {"loading", "error", "empty", "list"};
    return QString::fromLatin1(names[currentIndex()]);
}

// Keeps the last message after the error page is left, so check state() first.
QString StockList::errorText() const { return m_error->text(); }
QString StockList::emptyText() const { return m_emptyText->text(); }
// The page is tested too, because the label keeps its flag when render returns early: a failed
// search followed by an error would otherwise still count.
bool StockList::showsNotFound() const { return currentIndex() == 3 && !m_notFound->isHidden(); }

QList<StockCard *> StockList::builtCards() const {
    QList<StockCard *> out;
    for (int i = 0; i < m_list->builtCount(); ++i) out << static_cast<StockCard *>(m_list->cardAt(i));
    return out;
}

} // namespace app

#include "moc_StockList.cpp"
