/*
 * Shows the best sellers of a chosen period, optionally narrowed to one category. Each change of
 * period or category ends in reload(), which works out the time range, starts the reads and hands
 * their result to apply(). apply() stores it in m_held, and rebuild() then draws the whole column
 * from m_held and m_category alone. The pills built there call chooseCategory(), which closes the
 * circle with another reload. The scroll area, m_content and m_column are made once in the
 * constructor and outlive the rebuilds; only what the column holds is replaced.
 */
#include "modules/reports/products/ProductSalesTab.h"

#include "core/providers/DashboardProviders.h"
#include "core/utils/NameText.h"
#include "modules/reports/products/ProductRankCard.h"
#include "modules/reports/products/ProductRankRules.h"
#include "modules/reports/revenue/RevenuePieces.h"
#include "modules/reports/widgets/ReportPieces.h"
#include "modules/reports/revenue/RevenuePalette.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Motion.h"
#include "platform/ui/SidewaysScroll.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app::reports {

using platform::state::ProviderContainer;

namespace {

// An orange pill when selected, white with a light border otherwise.
QPushButton *catPill(const QString &label, bool selected, QWidget *parent) {
    auto *pill = platform::ui::writtenButton(label, parent);
    pill->setObjectName(QStringLiteral("catPill"));
    // A click toggles the check mark by itself; the row built after the next load sets it again
    // from m_category.
    pill->setCheckable(true);
    pill->setChecked(selected);
    pill->setCursor(Qt::PointingHandCursor);
    pill->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 16px;"
                       " padding: 0 14px; min-height: 32px; max-height: 32px; font-family: Outfit; font-size: 13px;"
                       " font-weight: 600; }"
                       " QPushButton:checked { background: %3; color: white; border-color: %3; }")
            .arg(AppColors::css(AppColors::ink), AppColors::css(AppColors::line),
                 AppColors::css(AppColors::warmOrange)));
    return pill;
}

} // namespace

ProductSalesTab::ProductSalesTab(QWidget *parent) : ReportTab(parent) {
    setObjectName(QStringLiteral("productTab"));
    auto *controls = new QWidget(controlsArea());
    auto *col = new QVBoxLayout(controls);
    col->setContentsMargins(16, 12, 16, 4);
    m_bar = new ReportPeriodBar(PeriodSelection::initial(ReportPeriod::today, reportNow()), controls);
    m_bar->changed = [this] { reload(); };
    // A period pill, the selected one too, starts over with all categories; steps and picks keep the category.
    std::function<void(ReportPeriod)> choose = m_bar->pills()->onChosen;
    // The bar's own handler is copied before it is replaced, then called after the category is
    // cleared, so a reload that it sets off already reads all categories. The test covers a bar
    // that came without a handler.
    m_bar->pills()->onChosen = [this, choose](ReportPeriod period) {
        m_category.reset();
        if (choose) choose(period);
    };
    col->addWidget(m_bar);
    controlsLayout()->addWidget(controls);

    // scrollingColumn also fills m_content and m_column, which rebuild() uses without a null
    // check, so this must run before the first result arrives.
    m_scroll = qobject_cast<QScrollArea *>(scrollingColumn(this, QStringLiteral("product"), &m_content, &m_column));
    setContent(m_scroll);
}

// Static and with parameters by value: the coroutine's frame owns the range, the category and the
// repository pointer across both waits and never touches the tab. The second read starts only
// after the first has finished.
QCoro::Task<ProductLoad> ProductSalesTab::fetch(ReportRange range, std::optional<QString> category) {
    const std::shared_ptr<DashboardRepository> repo = ProviderContainer::instance().read(dashboardRepositoryProvider);
    ProductLoad out;
    out.top = co_await repo->getTopProductsForRangeCompat(range.start, range.end, category);
    // Read without the category, so the other pills stay on offer while one of them is selected.
    out.categories = co_await repo->getProductCategoriesSold(range.start, range.end);
    co_return out;
}

ProductSalesTab::Fetcher &ProductSalesTab::fetcherForTests() {
    // One object shared by all tabs. It starts as an empty function, which reload() takes as the
    // sign to use fetch().
    static Fetcher fetcher;
    return fetcher;
}

void ProductSalesTab::reload() {
    // The range is worked out from the clock at each reload, so a tab left open past midnight
    // reads the new day the next time it reloads.
    const ReportRange range = m_bar->selection().range(reportNow());
    QCoro::Task<ProductLoad> task = fetcherForTests() ? fetcherForTests()(range, m_category) : fetch(range, m_category);
    // The task can only be moved, not copied, so it is handed over here and must not be used
    // afterwards.
    load<ProductLoad>(std::move(task), [this](ProductLoad loaded) { apply(std::move(loaded)); });
}

void ProductSalesTab::chooseCategory(std::optional<QString> category) {
    m_category = std::move(category);
    reload();
}

void ProductSalesTab::apply(ProductLoad load) {
    // Stored before any drawing, because rebuild() and categoryRow() take their data from m_held
    // and not from a parameter.
    m_held = std::move(load);
    if (!latestIsRefresh()) {
        rebuild();
        return;
    }
    // A refresh redraws in place: the place in the list stays and the cards stand still.
    ScrollAnchor keep(m_scroll);
    // `keep` is created before the rebuild and destroyed after it, so it spans the whole exchange
    // of widgets. The old cards are gone by then; the product names set as keys in rebuild() are
    // what the old and new holders have in common.
    rebuild(false);
}

QWidget *ProductSalesTab::categoryRow(QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("categoryPills"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    platform::ui::SidewaysScroll::install(scroll);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *strip = new QWidget(scroll);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QPushButton *all = catPill(QStringLiteral("Tất cả"), !m_category.has_value(), strip);
    connect(all, &QPushButton::clicked, this, [this] { chooseCategory(std::nullopt); });
    row->addWidget(all);
    for (const QString &name : m_held.categories) {
        // The optional is tested before it is dereferenced, so with no category chosen none of the
        // named pills is checked.
        QPushButton *pill = catPill(name, m_category && sameName(*m_category, name), strip);
        // The lambda keeps its own copy of the name, since the list it came from is replaced when
        // the next result is stored.
        connect(pill, &QPushButton::clicked, this, [this, name] { chooseCategory(name); });
        row->addWidget(pill);
    }
    // Takes up the spare width, so a few pills stay together at the left instead of spreading out.
    row->addStretch(1);
    scroll->setWidget(strip);
    // Measured only now that all pills are in the strip. The height of the horizontal scroll bar
    // is added so that the bar does not cover the pills when it appears; with vertical scrolling
    // switched off, a lower row would cut them.
    scroll->setFixedHeight(strip->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    return scroll;
}

void ProductSalesTab::rebuild(bool motion) {
    // The column is emptied first because everything below is appended, the closing stretch
    // included; without this a second rebuild would add to the first.
    clearLayout(m_column);
    if (!m_held.categories.isEmpty()) m_column->addWidget(categoryRow(m_content));
    m_column->addWidget(sectionHeader(QStringLiteral("star"), QStringLiteral("Top sản phẩm bán chạy"), m_content));
    if (m_held.top.isEmpty()) {
        m_column->addWidget(emptyState(QStringLiteral("inventory"), QStringLiteral("Chưa có đơn hàng nào kỳ này"),
                                       m_content, QStringLiteral("productEmpty")));
    } else {
        QList<double> quantities;
        for (const TopProduct &p : m_held.top) quantities << p.quantity;
        // Taken over the whole list so that all bars share one measure: with quantities 8, 4 and 2
        // each card is given 8.
        const double largest = largestQuantity(quantities);
        for (int i = 0; i < m_held.top.size(); ++i) {
            // The card sits in a holder that fades in and slides up a little, so rank 1 keeps its shadow.
            auto *card = new QWidget;
            auto *hl = new QVBoxLayout(card);
            hl->setContentsMargins(0, 0, 0, 0);
            // The rank is just the position in the result, counted from 1. Nothing is sorted here,
            // so the order the repository returns decides the medals.
            hl->addWidget(productRankCard(m_held.top.at(i), i + 1, largest, card));
            auto *holder = new platform::ui::anim::Transition(card, m_content);
            holder->setObjectName(QStringLiteral("productHolder"));
            m_column->addWidget(holder);
            ScrollAnchor::setKey(holder, m_held.top.at(i).name);
            // The last argument grows by 40 ms per card: 0, 40 and 80 for ranks 1 to 3. A refresh
            // passes `motion` as false and skips this.
            if (motion) holder->fadeSlideIn({0, 0.08}, kFadeMs, QEasingCurve::OutCubic, kStaggerMs * i);
        }
    }
    // Pushes the content to the top when the list is shorter than the page.
    m_column->addStretch(1);
}

} // namespace app::reports

#include "moc_ProductSalesTab.cpp"
