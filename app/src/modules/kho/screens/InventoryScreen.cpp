/*
 * Shows the stock screen and starts the product and stock actions from it. Provider callbacks
 * redraw the header figures, the tab labels and the alert badge, while the lists get the search
 * text from the one field and call back into the screen through StockActions. The goods-received
 * switch decides which tabs exist: a change rebuilds the pages and tabs together, so that tab i,
 * page i and m_tabs[i] belong to each other. Resizing drives two independent states, low
 * (m_compact) and wide (m_panel is set), and both decide whether the header shows its figures.
 * Coroutines that resume later reach the screen through a QPointer, because it may be gone by
 * then.
 */
#include "modules/kho/screens/InventoryScreen.h"

#include "core/providers/AppProviders.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "modules/ban/screens/ModifierManagerSheet.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/screens/AdjustStockDialog.h"
#include "modules/kho/screens/MovementSheets.h"
#include "modules/kho/screens/PhieuNhapHangScreen.h"
#include "modules/kho/screens/ProductEditorSheet.h"
#include "modules/kho/screens/ReceiptListTab.h"
#include "modules/kho/screens/ReceiveStockSheet.h"
#include "modules/kho/screens/ToppingLinkSheet.h"
#include "modules/kho/widgets/InventoryWidgets.h"
#include "modules/kho/widgets/StockList.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/LazyCardList.h"
#include "shared/widgets/LowPage.h"
#include "shared/widgets/SearchField.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
using kho::InventoryTab;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace C = AppColors::inventory;

namespace {

// Heights of the box around the busy ring in a normal and in a low page; setCompact() changes
// between them.
constexpr int kFiguresHeight = 84;
constexpr int kCompactFiguresHeight = 58;

// The first arg() call fills %1 to %4 with colours, and the second fills %5, the lowest place
// left, with the vertical padding. The padding is part of the sheet, so a change of compactness
// has to set the whole style again.
QString tabStyle(bool compact) {
    return QStringLiteral("QTabBar { background: %1; } QTabBar::tab { background: %1; color: %2; border: none;"
                          " border-bottom: 3px solid transparent; padding: %5px 14px; font-size: 13px;"
                          " font-weight: 600; } QTabBar::tab:selected { color: %3; font-weight: 800;"
                          " border-bottom: 3px solid %4; }")
        .arg(AppColors::css(AppColors::navy), AppColors::css(AppColors::white, 0.65), AppColors::css(AppColors::white),
             AppColors::css(AppColors::orange))
        .arg(compact ? 6 : 10);
}
// The round button of the recent movements floats 16 px from the pages' right edge and 80 from their bottom; the
// dock gives every list under it room to scroll its last card clear of it.
constexpr int kRecentSize = 48;
constexpr int kRecentBottom = 80;
// The least height of the tabs in a narrow page: a tab's head and a card of its list above the floating button.
constexpr int kNarrowPagesHeight = 360;

// Builds the ProductModel that the options sheet asks for out of a stock row. The latest cost
// price, isAvailable and isActive are fixed values, not facts about the item, so they should not
// be read as its real state.
ProductModel productOf(const StockItem &i) {
    ProductModel p;
    p.id = i.id;
    p.name = i.name;
    p.sku = i.sku;
    p.category = i.category;
    p.unit = i.unit;
    p.productType = i.productType;
    p.stockQty = i.stockQty;
    p.minStock = i.minStock;
    p.sellPrice = i.sellPrice;
    p.costPrice = i.costPrice;
    p.costPriceLatest = 0;
    p.imageUrl = i.imageUrl;
    p.stationCode = i.stationCode;
    p.isTopping = i.isTopping;
    p.toppingUnit = i.toppingUnit;
    p.isAvailable = true;
    p.isActive = true;
    return p;
}

// Takes both parameters by value, so the coroutine's frame owns them: a reference to the item
// could dangle once the caller has returned. The QPointer becomes null if the screen is destroyed,
// and then no sheet opens.
QCoro::Task<> awaitReceive(QPointer<QWidget> context, StockItem item) {
    if (!context) co_return;
    co_await ReceiveStockSheet::open(context, std::move(item));
}

} // namespace

// The order of the steps matters. buildTabs() uses the tab bar, the search field and its area, the
// page stack and the round button, so it comes after all of them; the providers are watched last,
// because their callbacks draw into those widgets.
InventoryScreen::InventoryScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("inventoryScreen"));
    setFont(AppEmoji::withFallback(font()));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#inventoryScreen { background: %1; }").arg(AppColors::css(AppColors::cream)));
    m_root = new QHBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    auto *main = new QWidget(this);
    auto *col = new QVBoxLayout(main);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildHeader());

    m_tabBar = new QTabBar(main);
    m_tabBar->setObjectName(QStringLiteral("inventoryTabs"));
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->setIconSize(QSize(16, 16));
    m_tabBar->setAutoFillBackground(true);
    // Matches m_compact, which starts as false; setCompact() returns early while nothing changes,
    // so it would not correct a different start.
    m_tabBar->setStyleSheet(tabStyle(false));
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
    col->addWidget(m_tabBar);
    col->addWidget(buildSearch());

    m_pages = new QStackedWidget(main);
    m_pages->setObjectName(QStringLiteral("inventoryPages"));
    // The screen starts narrow, without a panel. updateLayout() touches this height only when the
    // width class changes, so the narrow value has to be set here.
    m_pages->setMinimumHeight(kNarrowPagesHeight);
    col->addWidget(m_pages, 1);
    m_root->addWidget(main, 1);

    // A child of the stack but not one of its pages: it was not added with addWidget(), so
    // buildTabs() does not remove it along with the old pages.
    m_recent = new QToolButton(m_pages);
    m_recent->setObjectName(QStringLiteral("recentMovementsButton"));
    m_recent->setToolTip(QStringLiteral("Biến động kho gần đây"));
    m_recent->setIcon(AppIcons::icon(QStringLiteral("history"), Qt::white, 22));
    m_recent->setFixedSize(kRecentSize, kRecentSize);
    m_recent->setCursor(Qt::PointingHandCursor);
    m_recent->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 24px; }")
                                .arg(AppColors::css(AppColors::navy)));
    ShadowStyle::applyElevation(m_recent, 6);
    connect(m_recent, &QToolButton::clicked, this, [this] { openRecentMovements(); });
    // kRecentBottom includes the dock's own margin, which is therefore taken off the inset.
    FloatingActionDock::attach(m_recent, m_pages)->setBottomInset(kRecentBottom - FloatingActionDock::kMargin);

    // Builds the tabs for a switch that is off; readSwitch() below builds them again if the stored
    // preference says on.
    buildTabs();

    // The callbacks ignore the value they are given and the render methods read the providers
    // themselves, since the badge needs two lists at once, whichever of them changed.
    auto &c = ProviderContainer::instance();
    c.watch(this, khoStatsProvider, [this](const auto &) { renderStats(); });
    c.watch(this, allStockProvider, [this](const auto &) { renderTabLabels(); });
    c.watch(this, lowStockKhoProvider, [this](const auto &) { renderTabLabels(); });
    c.watch(this, outOfStockProvider, [this](const auto &) { renderTabLabels(); });
    // Sets the first visibility of the ring and the tiles. The tab labels need no such call,
    // because buildTabs() has drawn them already.
    renderStats();
    readSwitch(QPointer<InventoryScreen>(this));
}

// ---------------------------------------------------------------------------------------------- header

QWidget *InventoryScreen::buildHeader() {
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("inventoryHeader"));
    header->setStyleSheet(QStringLiteral("#inventoryHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                         " stop:0 %1, stop:1 %2); }")
                              .arg(AppColors::css(AppColors::navy), AppColors::css(AppColors::deepNavy)));
    // Kept in a member because setCompact() changes its margins and spacing later.
    auto *col = m_headerColumn = new QVBoxLayout(header);
    col->setContentsMargins(20, 16, 16, 14);
    col->setSpacing(12);
    auto *top = new QHBoxLayout;
    auto *title = styledLabel(QStringLiteral("Kho hàng"), 22, QFont::ExtraBold, AppColors::css(AppColors::white), header);
    title->setObjectName(QStringLiteral("inventoryTitle"));
    top->addWidget(title, 1);
    auto *add = new QToolButton(header);
    add->setObjectName(QStringLiteral("addProductButton"));
    add->setToolTip(QStringLiteral("Thêm sản phẩm"));
    add->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 24));
    add->setFixedSize(40, 40);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 12px; }")
                           .arg(AppColors::css(AppColors::white, 0.15)));
    connect(add, &QToolButton::clicked, this, [this] { addProduct(); });
    top->addWidget(add);
    col->addLayout(top);

    // The ring and the row of tiles share one place in the column; renderStats() decides which of
    // them is visible.
    m_figuresLoading = new QWidget(header);
    m_figuresLoading->setObjectName(QStringLiteral("figuresLoading"));
    m_figuresLoading->setFixedHeight(kFiguresHeight);
    auto *ring = new QHBoxLayout(m_figuresLoading);
    ring->addWidget(new BusyRing(Qt::white, 20, m_figuresLoading), 0, Qt::AlignCenter);
    col->addWidget(m_figuresLoading);

    m_figures = new QWidget(header);
    m_figures->setObjectName(QStringLiteral("headerFigures"));
    auto *tiles = new QHBoxLayout(m_figures);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    // renderStats() addresses the tiles by position, 0 to 3, so a change of order here has to be
    // made there too.
    const std::pair<const char *, const char *> specs[] = {
        {"inventory", "Sản phẩm"}, {"warning", "Sắp hết"}, {"cancel", "Hết hàng"}, {"payments", "Giá trị kho"}};
    for (const auto &[icon, label] : specs) {
        auto *tile = new HeaderStat(QString::fromLatin1(icon), QString::fromUtf8(label), m_figures);
        m_stats << tile;
        tiles->addWidget(tile, 1);
    }
    col->addWidget(m_figures);
    return header;
}

// Runs when the figures change and also from setCompact() and updateLayout(), because the
// visibility depends on the page's height and on the side panel as well as on the data.
void InventoryScreen::renderStats() {
    const AsyncValue<KhoStats> stats = ProviderContainer::instance().read(khoStatsProvider);
    const KhoStats *s = stats.isLoading() ? nullptr : stats.valueOrNull();
    // A low page beside the side panel leaves the figures to the panel, so the list keeps room for its cards.
    const bool inPanel = m_compact && m_panel;
    m_figuresLoading->setVisible(!inPanel && stats.isLoading() && !stats.hasValue());
    m_figures->setVisible(!inPanel && s != nullptr);
    // The figures are remembered even while there is no panel: updateLayout() creates one later
    // and fills it from m_panelStats. Without a value the last figures stay.
    if (const KhoStats *current = stats.valueOrNull()) {
        m_panelStats = *current;
        if (m_panel) m_panel->setStats(m_panelStats);
    }
    // The tiles keep their old texts here, but they are hidden, and headerFigures() returns empty
    // strings for hidden tiles.
    if (!s) return;
    // A colour is passed only for a count above zero: 3 low items are drawn in the warning colour,
    // while 0 passes nullopt.
    m_stats[0]->setValue(QString::number(s->totalProducts), std::nullopt);
    m_stats[1]->setValue(QString::number(s->lowStockItems),
                         s->lowStockItems > 0 ? std::optional<QRgb>(C::warning) : std::nullopt);
    m_stats[2]->setValue(QString::number(s->outOfStockItems),
                         s->outOfStockItems > 0 ? std::optional<QRgb>(AppColors::red) : std::nullopt);
    m_stats[3]->setValue(_fmt(s->stockValue), std::nullopt);
}

// isVisibleTo() asks whether the tiles would show if this screen did, so the answer does not
// depend on the window being open. The strings are also empty when a low page has left the figures
// to the side panel.
QStringList InventoryScreen::headerFigures() const {
    QStringList out;
    for (const HeaderStat *t : m_stats) out << (m_figures->isVisibleTo(this) ? t->value() : QString());
    return out;
}

// ---------------------------------------------------------------------------------------------- search

QWidget *InventoryScreen::buildSearch() {
    m_searchArea = new QWidget(this);
    m_searchArea->setObjectName(QStringLiteral("searchArea"));
    auto *row = new QHBoxLayout(m_searchArea);
    row->setContentsMargins(16, 10, 16, 6);
    m_search = makeSearchField(m_searchArea, QStringLiteral("stockSearch"), QStringLiteral("Tìm sản phẩm, SKU..."));
    // Passes the text to the lists of all tabs, not just the current one, so the filter still
    // holds after a change of tab. The receipts page fails the cast and is skipped. m_pages is
    // created after this field; the lambda reads the member only when the text changes.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        for (int i = 0; i < m_pages->count(); ++i)
            if (auto *list = qobject_cast<StockList *>(m_pages->widget(i))) list->setQuery(text);
    });
    row->addWidget(m_search);
    return m_searchArea;
}

// isHidden() reports an explicit hide, so this is true for a field that is meant to show even
// before the screen itself is on display.
bool InventoryScreen::isSearchShown() const { return !m_searchArea->isHidden(); }

// ---------------------------------------------------------------------------------------------- tabs

StockActions InventoryScreen::actions(bool toppings, bool options) {
    // The callbacks are stored in the lists and may be called at any later time, so each checks a
    // QPointer to the screen first.
    QPointer<InventoryScreen> self(this);
    const auto bind = [self](void (InventoryScreen::*f)(const StockItem &)) {
        return [self, f](const StockItem &item) {
            if (self) (self->*f)(item);
        };
    };
    StockActions a;
    a.receive = bind(&InventoryScreen::openReceive);
    a.adjust = bind(&InventoryScreen::openAdjust);
    a.history = bind(&InventoryScreen::openHistory);
    a.edit = bind(&InventoryScreen::editProduct);
    // Toppings and options stay unset unless the tab asks for them; the ingredients tab asks for
    // neither.
    if (toppings) a.toppings = bind(&InventoryScreen::openToppings);
    if (options) a.options = bind(&InventoryScreen::openOptions);
    return a;
}

// Replaces the whole set of tabs and pages to suit m_receiptsOn. It is called from the
// constructor, after the preference was read, and after the switch was stored. The tab bar's
// signals are blocked throughout, so showTab() does not run for half-built sets.
void InventoryScreen::buildTabs() {
    QPointer<InventoryScreen> self(this);
    // The returned task is dropped; setReceiptsOn() carries on by itself and reports its own
    // errors.
    const auto toggle = [self](bool on) {
        if (self) self->setReceiptsOn(on);
    };
    // A new set of pages and tabs: the first tab is selected.
    const QSignalBlocker block(m_tabBar);
    while (m_tabBar->count() > 0) m_tabBar->removeTab(0);
    // removeWidget() does not delete the page. Deletion is deferred because the rebuild can start
    // from the toggle card inside one of these pages, whose handler may still be running; hiding
    // keeps the old page out of sight until then.
    while (m_pages->count() > 0) {
        QWidget *w = m_pages->widget(0);
        m_pages->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    // The old badge belonged to a tab that has been removed. A null pointer tells
    // renderTabLabels() to skip the badge if the new set has no alerts tab.
    m_badge = nullptr;
    // From here m_tabs gives the order for both the pages and the tabs: one pass of the loop adds
    // one of each, so a single index serves all three.
    m_tabs = kho::inventoryTabs(m_receiptsOn);
    for (const InventoryTab tab : m_tabs) {
        QWidget *page = nullptr;
        QString label, icon;
        switch (tab) {
        case InventoryTab::all:
            label = QStringLiteral("Tất cả");
            icon = QStringLiteral("inventory");
            page = new StockList([](const QList<StockItem> &all) { return all; }, actions(true, false), {},
                                 new FeatureToggleCard(m_receiptsOn, toggle));
            break;
        // The toggle card appears here only while the switch is off; the "Tất cả" tab above gets
        // one in either case.
        case InventoryTab::goods: {
            label = QStringLiteral("Hàng hoá & Menu");
            icon = QStringLiteral("shopping_bag");
            const auto select = [](const QList<StockItem> &all) {
                QList<StockItem> out;
                for (const StockItem &i : all)
                    if (kho::isGoodsItem(i)) out << i;
                return out;
            };
            page = new StockList(select, actions(true, true),
                                 {QStringLiteral("shopping_bag"), QStringLiteral("Chưa có hàng hoá/menu nào"),
                                  AppColors::mutedGrey},
                                 m_receiptsOn ? nullptr : new FeatureToggleCard(m_receiptsOn, toggle));
            break;
        }
        case InventoryTab::ingredients: {
            label = QStringLiteral("Nguyên liệu");
            icon = QStringLiteral("egg");
            const auto select = [](const QList<StockItem> &all) {
                QList<StockItem> out;
                for (const StockItem &i : all)
                    if (kho::isIngredientItem(i)) out << i;
                return out;
            };
            page = new StockList(select, actions(false, false),
                                 {QStringLiteral("egg"),
                                  QStringLiteral("Chưa có nguyên liệu nào\nThêm SP với danh mục \"Nguyên liệu\""),
                                  AppColors::mutedGrey});
            break;
        }
        // The icon stays empty, so this tab is given none below; it carries the badge instead.
        case InventoryTab::alerts:
            label = QStringLiteral("Cảnh báo");
            page = new StockList(&kho::alertItems, actions(true, true),
                                 {QStringLiteral("check_circle"), QStringLiteral("Tất cả sản phẩm đang đủ hàng 🎉"),
                                  AppColors::green});
            break;
        case InventoryTab::receipts: {
            label = QStringLiteral("Phiếu nhập");
            icon = QStringLiteral("receipt");
            page = new ReceiptListTab([self] {
                if (self) self->openReceiptEntry();
            });
            break;
        }
        }
        // The round button adds its room under the lists.
        if (auto *list = qobject_cast<StockList *>(page)) {
            // The search field outlives a rebuild and sends no textChanged for it, so a new list
            // has to be given the current text here.
            list->setQuery(m_search->text());
            list->list()->setBottomRoom(16);
        }
        if (auto *receipts = qobject_cast<ReceiptListTab *>(page)) receipts->list()->setBottomRoom(16);
        m_pages->addWidget(page);
        const int index = platform::ui::addWrittenTab(m_tabBar, label);
        if (!icon.isEmpty()) m_tabBar->setTabIcon(index, AppIcons::icon(icon, Qt::white, 16));
        if (tab == InventoryTab::alerts) {
            // Kept in m_badge as well, because the number is drawn later, by renderTabLabels().
            m_badge = new TabBadge(m_tabBar);
            m_tabBar->setTabButton(index, QTabBar::RightSide, m_badge);
        }
    }
    // With the signals blocked, showTab() does not follow the tab bar, so its work is done by
    // hand: the current index, the page, the search area and the round button.
    m_current = 0;
    m_tabBar->setCurrentIndex(0);
    m_pages->setCurrentIndex(0);
    m_searchArea->setVisible(true);
    renderTabLabels();
    placeRecent();
}

// Needs m_tabs and m_badge to fit the tab bar, so buildTabs() calls it only after its loop.
void InventoryScreen::renderTabLabels() {
    auto &c = ProviderContainer::instance();
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i] != InventoryTab::all) continue;
        const AsyncValue<QList<StockItem>> all = c.read(allStockProvider);
        // A list that has not loaded or has failed counts as 0. The count is that of the whole
        // stock and does not follow the search: 12 products give "Tất cả (12)" whatever is typed.
        const int count = all.valueOrNull() ? int(all.valueOrNull()->size()) : 0;
        m_tabBar->setTabText(i, QStringLiteral("Tất cả (%1)").arg(count));
    }
    if (!m_badge) return;
    const AsyncValue<QList<StockItem>> low = c.read(lowStockKhoProvider);
    const AsyncValue<QList<StockItem>> out = c.read(outOfStockProvider);
    // Lists without a value are passed as empty ones, so the badge can be worked out from
    // whichever of the two has arrived.
    const kho::AlertBadge badge =
        kho::alertBadge(low.valueOrNull() ? *low.valueOrNull() : QList<StockItem>{},
                        out.valueOrNull() ? *out.valueOrNull() : QList<StockItem>{});
    m_badge->setBadge(badge.count, badge.anyOutOfStock);
}

// Goes through the tab bar, whose currentChanged signal then runs showTab(); switching the page
// directly would leave the bar on the old tab. An index out of range is ignored.
void InventoryScreen::selectTab(int index) {
    if (index >= 0 && index < m_tabBar->count()) m_tabBar->setCurrentIndex(index);
}

// QTabBar reports -1 when it has no current tab, hence the check of the lower bound.
void InventoryScreen::showTab(int index) {
    if (index < 0 || index >= m_pages->count()) return;
    m_current = index;
    m_pages->setCurrentIndex(index);
    // The receipts page does not take the search text, so the field is hidden there.
    m_searchArea->setVisible(!(m_receiptsOn && m_tabs.value(index) == InventoryTab::receipts));
    placeRecent();
}

QWidget *InventoryScreen::page(int index) const { return m_pages->widget(index); }

// Static, with the screen as a QPointer, because the screen may be destroyed while the preferences
// load. A missing value or a failed read counts as off, and a failure is only logged.
QCoro::Task<> InventoryScreen::readSwitch(QPointer<InventoryScreen> self) {
    bool on = false;
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        on = prefs->getBool(kSwitchKey).value_or(false);
    } catch (...) {
        qInfo().noquote() << "[InventoryScreen] reading the goods-received switch failed: "
                                 + platform::errorText(std::current_exception());
    }
    // The tabs are rebuilt only for a different value, since a rebuild goes back to the first tab.
    if (self && on != self->m_receiptsOn) {
        self->m_receiptsOn = on;
        self->buildTabs();
    }
}

// Stores the preference before anything on the screen changes, so a failure leaves the tabs as
// they were. After a co_await the screen is reached through `self` alone, because `this` may have
// been deleted in the meantime.
QCoro::Task<> InventoryScreen::setReceiptsOn(bool on) {
    QPointer<InventoryScreen> self(this);
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        const bool stored = co_await prefs->setBool(kSwitchKey, on);
        // A refused write is turned into an exception, so it takes the same path to the error
        // message as a thrown one.
        if (!stored) throw platform::AppError(QStringLiteral("Không lưu được cài đặt"));
    } catch (...) {
        // The switch stays as it was.
        if (self) platform::ui::Snack::error(self, QStringLiteral("Lỗi: ") + platform::errorText(std::current_exception()));
        co_return;
    }
    if (!self) co_return;
    self->m_receiptsOn = on;
    self->buildTabs();
}

// ---------------------------------------------------------------------------------------------- actions

void InventoryScreen::addProduct() { ProductEditorSheet::open(this, std::nullopt); }

// None of these actions refreshes the screen afterwards: the figures and tab labels change when
// the watched providers do.
void InventoryScreen::editProduct(const StockItem &item) { ProductEditorSheet::open(this, item); }

void InventoryScreen::openToppings(const StockItem &item) { ToppingLinkSheet::open(this, item); }

// The options sheet takes a ProductModel, not a StockItem, hence the conversion.
void InventoryScreen::openOptions(const StockItem &item) { ModifierManagerSheet::open(this, productOf(item)); }

void InventoryScreen::openAdjust(const StockItem &item) { AdjustStockDialog::open(this, item); }

void InventoryScreen::openHistory(const StockItem &item) { HistorySheet::open(this, item); }

void InventoryScreen::openReceive(const StockItem &item) { awaitReceive(QPointer<QWidget>(this), item); }

void InventoryScreen::openRecentMovements() { RecentMovementsSheet::open(this); }

// Without a navigator above this screen nothing happens, and the page is not even created.
void InventoryScreen::openReceiptEntry() {
    if (auto *nav = platform::ui::Navigator::of(this)) nav->push(new PhieuNhapHangScreen);
}

// ---------------------------------------------------------------------------------------------- layout

void InventoryScreen::resizeEvent(QResizeEvent *event) {
    // The button is placed last, because updateLayout() may add or remove the panel and so change
    // the width of the pages.
    QWidget::resizeEvent(event);
    updateLayout();
    placeRecent();
}

// Compactness is settled first, since it can change whether or not the width class does. A width
// of 700 is still narrow and 701 is wide. The panel pointer is itself the record of the wide
// state, so resizing within one class stops at the comparison.
void InventoryScreen::updateLayout() {
    setCompact(isLowPage(height()));
    const bool wide = givenWidth(this) > kWideAbove;
    if (wide == isWide()) return;
    // Narrow, the page scrolls in its host rather than leave a tab's list too low for a card above the floating
    // button; wide, it takes the height it is given.
    m_pages->setMinimumHeight(wide ? 0 : kNarrowPagesHeight);
    if (wide) {
        // The panel starts with the remembered figures; no provider callback is due just because
        // it was created.
        m_panel = new InventoryRightPanel(this);
        m_panel->setStats(m_panelStats);
        m_root->addWidget(m_panel);
    } else {
        // m_panel is not null here, because this branch runs only when a wide page turns narrow.
        // The pointer is cleared at once, though deletion is deferred, so that isWide() and
        // renderStats() see the narrow state.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    // The panel has come or gone, which can move the figures of a low page between the header and
    // the panel.
    renderStats();
}

// The early return spares the style sheet and the margins from being set again on each resize. The
// normal values repeat those of buildHeader() and buildSearch() and have to stay equal to them, or
// a page that was low once would look different from a new one. In a low page the header's
// vertical margins fall from 30 to 16 px and those of the search from 16 to 8.
void InventoryScreen::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    m_headerColumn->setContentsMargins(20, compact ? 8 : 16, 16, compact ? 8 : 14);
    m_headerColumn->setSpacing(compact ? 8 : 12);
    for (HeaderStat *stat : std::as_const(m_stats)) stat->setCompact(compact);
    m_figuresLoading->setFixedHeight(compact ? kCompactFiguresHeight : kFiguresHeight);
    m_tabBar->setStyleSheet(tabStyle(compact));
    m_searchArea->layout()->setContentsMargins(16, compact ? 6 : 10, 16, compact ? 2 : 6);
    // m_compact is already set, as renderStats() reads it to decide who shows the figures.
    renderStats();
}

// Called after a change of tab, a rebuild and a resize, the moments when the page under the button
// or its size may differ.
void InventoryScreen::placeRecent() {
    if (FloatingActionDock *dock = FloatingActionDock::of(m_recent)) dock->update();
}

} // namespace app

#include "moc_InventoryScreen.cpp"
