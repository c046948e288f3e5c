/*
 * Assembles the loyalty page from a header with four figures, a tab bar, a search strip, a stack
 * of five bodies and one floating button, plus a side panel when the page is wide. A tab change
 * runs through showTab(), and the m_tab it stores decides whether the search strip is open and
 * what the button says and does. Figures arrive from the stats provider in renderStats(), which
 * shows them in the header or leaves them to the panel, depending on m_low and m_panel as set by
 * updateLayout(). A change of store clears the panel's figures and starts the seeding of default
 * packages, after which the package list is read again.
 */
#include "modules/loyalty/screens/LoyaltyScreen.h"

#include "core/modules/ModuleRegistry.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/ShadowStyle.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"
#include "modules/loyalty/screens/AddRewardSheet.h"
#include "modules/loyalty/screens/CustomerSheets.h"
#include "modules/loyalty/screens/CustomersTab.h"
#include "modules/loyalty/screens/PackageEditSheet.h"
#include "modules/loyalty/screens/PackagesTab.h"
#include "modules/loyalty/screens/RewardsTab.h"
#include "modules/loyalty/screens/WalletTab.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/LowPage.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/PlaceholderScreen.h"
#include "shared/widgets/SearchField.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::styledLabel;
using platform::state::AsyncValue;
using platform::state::ProviderContainer;
namespace L = AppColors::loyalty;

namespace {

constexpr int kFiguresHeight = 66;
// The open height of the search strip; animateSearch moves its maximum height between this and 0.
constexpr int kSearchHeight = 64;

// The voucher screen of the counter module (its route), else the labelled placeholder. Its own floating button
// sits above this screen's.
QWidget *voucherPage(QWidget *parent) {
    const auto &routes = ModuleRegistry::instance().routes();
    const auto found = routes.find(QStringLiteral("/discount_management"));
    // The placeholder keeps a fifth body in the stack, so that the last tab's index has a page to
    // show.
    if (found == routes.end()) return new PlaceholderScreen(QStringLiteral("Khuyến mãi / Voucher"), parent);
    QWidget *page = found.value()(platform::ui::RouteSettings{QStringLiteral("/discount_management"), {}});
    // The route's factory is given no parent, so the page is handed to the stack's ownership here.
    page->setParent(parent);
    page->setProperty("fabBottomInset", 72); // this screen's button (48) and a gap
    return page;
}

} // namespace

LoyaltyScreen::LoyaltyScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loyaltyScreen"));
    setFont(AppEmoji::withFallback(font()));
    // A plain QWidget subclass paints a style sheet background only with this attribute; the
    // #loyaltyScreen selector keeps that background off the children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#loyaltyScreen { background: %1; }").arg(AppColors::css(AppColors::cream)));
    m_root = new QHBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    auto *main = new QWidget(this);
    auto *col = new QVBoxLayout(main);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildHeader());

    m_tabs = new QTabBar(main);
    m_tabs->setObjectName(QStringLiteral("loyaltyTabs"));
    // The tabs share the width; each keeps its whole label, and the bar scrolls when they do not fit.
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(true);
    const QString tabsStyle =
        QStringLiteral("QTabBar { background: %1; } QTabBar::tab { background: transparent; color: %2; border: none;"
                       " border-bottom: 3px solid transparent; padding: 10px 6px; font-size: 13px; font-weight: 600; }"
                       " QTabBar::tab:selected { color: %3; font-weight: 800; border-bottom: 3px solid %3; }")
            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::mutedGrey), AppColors::css(L::purple));
    m_tabs->setStyleSheet(tabsStyle);
    for (const char *label : {"Khách", "Ví", "Thưởng", "Gói nạp", "Khuyến mãi / Voucher"})
        m_tabs->addTab(QString::fromUtf8(label));
    // Connected after the tabs are added: the first addTab already emits currentChanged(0), at a
    // time when m_bodies doesn't exist yet.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
    col->addWidget(m_tabs);
    col->addWidget(buildSearch());

    m_bodies = new QStackedWidget(main);
    m_bodies->setObjectName(QStringLiteral("loyaltyBodies"));
    m_customers = new CustomersTab(m_bodies);
    m_wallet = new WalletTab(m_bodies);
    m_rewards = new RewardsTab(m_bodies);
    m_packages = new PackagesTab(m_bodies);
    // The bodies go in the order of the tab labels, because showTab uses the tab's index as the
    // page's index. The tests on tab 0 (search) and tab 3 (packages) rest on the same order.
    m_bodies->addWidget(m_customers);
    m_bodies->addWidget(m_wallet);
    m_bodies->addWidget(m_rewards);
    m_bodies->addWidget(m_packages);
    m_bodies->addWidget(voucherPage(m_bodies));
    col->addWidget(m_bodies, 1);
    m_root->addWidget(main, 1);

    // A child of the stack itself and not of one page, so the same button stays over all five
    // bodies.
    m_fab = new QPushButton(m_bodies);
    m_fab->setObjectName(QStringLiteral("loyaltyFab"));
    m_fab->setCursor(Qt::PointingHandCursor);
    m_fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                        " padding: 12px 18px; font-size: 15px; font-weight: 700; }")
                             .arg(AppColors::css(L::purple), AppColors::css(AppColors::white)));
    ShadowStyle::applyElevation(m_fab, 6);
    connect(m_fab, &QPushButton::clicked, this, &LoyaltyScreen::runFab);
    // The dock is attached before the first renderFab, which looks it up to place the button.
    FloatingActionDock::attach(m_fab, m_bodies);
    renderFab(false);

    // The watches come last because their callbacks use the pills, the figure widgets and the
    // panel's figures set up above.
    auto &c = ProviderContainer::instance();
    c.watch(this, _loyaltyStatsProvider, [this](const auto &) { renderStats(); });
    c.watch(this, currentStoreIdProvider, [this](const std::optional<QString> &store) { onStore(store); });
}

// ---------------------------------------------------------------------------------------------- header

QWidget *LoyaltyScreen::buildHeader() {
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("loyaltyHeader"));
    header->setStyleSheet(QStringLiteral("#loyaltyHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                         " stop:0 %1, stop:1 %2); }")
                              .arg(AppColors::css(L::headerTop), AppColors::css(L::headerBottom)));
    auto *col = new QVBoxLayout(header);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(iconLabel(QStringLiteral("premium"), AppColors::color(L::gold), 28, header));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    QLabel *title = styledLabel(QStringLiteral("Khách hàng thân thiết"), 20, QFont::ExtraBold,
                                AppColors::css(AppColors::white), header);
    title->setObjectName(QStringLiteral("loyaltyTitle"));
    titles->addWidget(title);
    titles->addWidget(styledLabel(QStringLiteral("Loyalty & Ví điện tử"), 12, QFont::Normal,
                                  AppColors::css(AppColors::white, 0.6), header));
    top->addLayout(titles, 1);
    auto *gift = new CircleIconBtn(QStringLiteral("card_giftcard"), header);
    gift->setObjectName(QStringLiteral("giftButton"));
    gift->setToolTip(QStringLiteral("Thêm phần thưởng"));
    gift->onTap = [this] { openAddReward(this); };
    top->addWidget(gift);
    col->addLayout(top);

    // The ring and the figures take turns in the same place of the header; renderStats shows at
    // most one of them.
    m_figuresLoading = new QWidget(header);
    m_figuresLoading->setObjectName(QStringLiteral("figuresLoading"));
    m_figuresLoading->setFixedHeight(kFiguresHeight);
    auto *ring = new QHBoxLayout(m_figuresLoading);
    ring->addWidget(new BusyRing(AppColors::color(AppColors::white), 20, m_figuresLoading), 0, Qt::AlignCenter);
    col->addWidget(m_figuresLoading);

    m_figures = new QWidget(header);
    m_figures->setObjectName(QStringLiteral("headerFigures"));
    auto *pills = new QHBoxLayout(m_figures);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    const struct {
        const char *label, *icon;
        bool highlight;
    } spec[] = {{"Khách", "people", false},
                {"Có điểm", "star", true},
                {"Điểm active", "loyalty", false},
                {"Đã đổi", "card_giftcard", false}};
    for (const auto &s : spec) {
        auto *pill = new StatPill(QString::fromUtf8(s.label), QString::fromLatin1(s.icon), s.highlight, m_figures);
        m_pills << pill;
        pills->addWidget(pill, 1);
    }
    col->addWidget(m_figures);
    return header;
}

void LoyaltyScreen::renderStats() {
    const AsyncValue<LoyaltyStats> stats = ProviderContainer::instance().read(_loyaltyStatsProvider);
    const bool loading = stats.isLoading();
    // A loading state counts as having no figures, even if it still carried an earlier value. With
    // neither loading nor a value, both header widgets end up hidden.
    const LoyaltyStats *s = loading ? nullptr : stats.valueOrNull();
    // A low page beside the side panel leaves the figures to the panel, so a tab's list keeps room for its cards.
    const bool inPanel = m_low && m_panel;
    m_figuresLoading->setVisible(!inPanel && loading);
    m_figures->setVisible(!inPanel && s != nullptr);
    // The visibility is already set at this point; the pills and m_panelStats keep their last
    // numbers until new ones arrive.
    if (!s) return;
    m_pills[0]->setValue(QString::number(s->customerCount));
    m_pills[1]->setValue(QString::number(s->customersWithPoints));
    m_pills[2]->setValue(_fmtPts(s->activePoints));
    m_pills[3]->setValue(_fmtPts(s->pointsRedeemed));
    // Kept even when there is no panel, so that placePanel can fill a new one at once.
    m_panelStats = *s;
    if (m_panel) m_panel->setStats(m_panelStats);
}

QStringList LoyaltyScreen::headerFigures() const {
    QStringList out;
    // isVisibleTo(this) asks about the figures relative to this screen, so the answer holds even
    // while the screen itself isn't shown. Hidden figures give four empty strings, not an empty
    // list.
    for (const StatPill *p : m_pills) out << (m_figures->isVisibleTo(this) ? p->value() : QString());
    return out;
}

// ---------------------------------------------------------------------------------------------- search

QWidget *LoyaltyScreen::buildSearch() {
    m_searchArea = new QWidget(this);
    m_searchArea->setObjectName(QStringLiteral("searchArea"));
    m_searchArea->setMaximumHeight(kSearchHeight);
    auto *row = new QHBoxLayout(m_searchArea);
    row->setContentsMargins(16, 10, 16, 8);
    m_search = makeSearchField(m_searchArea, QStringLiteral("customerSearch"), QStringLiteral("Tìm khách hàng..."));
    // Every edit filters the customer list. The text isn't cleared on a tab change, so the filter
    // is still there on return to the first tab.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_customers->setQuery(text);
    });
    row->addWidget(m_search);
    return m_searchArea;
}

// Read from the height itself, so a strip that is closing counts as shown until it reaches 0.
bool LoyaltyScreen::isSearchShown() const { return m_searchArea->maximumHeight() > 0; }

void LoyaltyScreen::animateSearch(bool shown) {
    const int target = shown ? kSearchHeight : 0;
    auto *anim = new QPropertyAnimation(m_searchArea, "maximumHeight", m_searchArea);
    anim->setDuration(platform::ui::Motion::duration(kSearchMs));
    // Starts from the present height, not from 0 or 64: a quick switch back at height 30 goes on
    // from 30 without a jump.
    anim->setStartValue(m_searchArea->maximumHeight());
    anim->setEndValue(target);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // With a zero duration the height is set directly. The animation is never started, so
    // DeleteWhenStopped can't free it and it is deleted by hand.
    if (anim->duration() == 0) {
        m_searchArea->setMaximumHeight(target);
        delete anim;
        return;
    }
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---------------------------------------------------------------------------------------------- tabs

void LoyaltyScreen::selectTab(int index) {
    // Goes through the tab bar, whose currentChanged signal then runs showTab, so the selected tab
    // and the body stay in step. An index out of range is ignored.
    if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

// Notes what the old tab showed before m_tab is replaced, then animates just what differs. From 0
// to 3 the search closes and the button fades in with its new text; from 1 to 2 neither moves;
// from 2 to 3 only the button fades.
void LoyaltyScreen::showTab(int index) {
    // QTabBar reports -1 when it has no current tab, which has no body to show.
    if (index < 0 || index == m_tab) return;
    const bool searchBefore = m_tab == 0;
    const bool fabBefore = m_tab == 3;
    m_tab = index;
    m_bodies->setCurrentIndex(index);
    if (searchBefore != (index == 0)) animateSearch(index == 0);
    renderFab(fabBefore != (index == 3));
}

QWidget *LoyaltyScreen::currentBody() const { return m_bodies->currentWidget(); }

void LoyaltyScreen::renderFab(bool animate) {
    const bool packages = m_tab == 3;
    m_fab->setText(packages ? QStringLiteral("Thêm gói") : QStringLiteral("Thêm khách"));
    m_fab->setIcon(AppIcons::icon(packages ? QStringLiteral("add") : QStringLiteral("person_add"),
                                  AppColors::color(AppColors::white)));
    // The two texts differ in width, so the button is resized before the dock places it.
    m_fab->adjustSize();
    placeFab();
    // QStackedWidget raises the page it switches to, which would cover the button, its sibling;
    // this brings the button back on top.
    m_fab->raise();
    if (animate) platform::ui::anim::fade(m_fab, 0, 1, kFabFadeMs);
}

void LoyaltyScreen::placeFab() {
    if (FloatingActionDock *dock = FloatingActionDock::of(m_fab)) dock->update();
}

void LoyaltyScreen::runFab() {
    // The same test as in renderFab, so the action matches the text on the button; std::nullopt
    // opens the package sheet without an existing package.
    if (m_tab == 3)
        openEditPackage(this, std::nullopt);
    else
        openAddCustomer(this);
}

// ---------------------------------------------------------------------------------------------- layout

void LoyaltyScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

// Runs on every resize but acts only when the page crosses the low or the wide limit. A width of
// exactly kWideAbove still counts as narrow.
void LoyaltyScreen::updateLayout() {
    const bool low = isLowPage(givenHeight(this));
    const bool wide = givenWidth(this) > kWideAbove;
    if (low == m_low && wide == isWide()) return;
    // m_low and the panel must both be settled before renderStats, which uses the two to decide
    // where the figures go. A low page without a panel keeps them in the header.
    m_low = low;
    if (wide != isWide()) placePanel(wide);
    renderStats();
}

void LoyaltyScreen::placePanel(bool wide) {
    if (wide) {
        m_panel = new LoyaltyRightPanel(this);
        m_panel->setStats(m_panelStats);
        m_root->addWidget(m_panel);
    } else {
        // Called from within a resize, so the panel is hidden at once, which frees its room in the
        // layout, and deleted later from the event loop. m_panel must become null here, as
        // renderStats and onStore test it before use.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------- store and seeding

void LoyaltyScreen::onStore(const std::optional<QString> &store) {
    // m_storeSeen lets the first report through even when it says there is no store, which would
    // otherwise equal the still empty m_store. Later repeats of the same store are dropped, so
    // they don't seed again.
    if (m_storeSeen && store == m_store) return;
    m_storeSeen = true;
    m_store = store;
    // Nothing of the previous store stays in the side panel.
    m_panelStats = LoyaltyStats{};
    if (m_panel) m_panel->setStats(m_panelStats);
    // Fills the panel again if the stats provider already has figures that aren't loading.
    renderStats();
    if (!store) return;
    QPointer<LoyaltyScreen> self(this);
    // Puts the seeding off until control is back in the event loop, outside the provider's
    // notification. With `this` as context the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [self] { seedPackages(self); });
}

// Static, with a QPointer in place of `this`, because the screen may be destroyed while the
// coroutine waits. The repository is held by a shared_ptr in the coroutine's frame, so it lives
// through the wait regardless of the screen.
QCoro::Task<> LoyaltyScreen::seedPackages(QPointer<LoyaltyScreen> self) {
    const std::shared_ptr<LoyaltyRepository> repo = ProviderContainer::instance().read(loyaltyRepositoryProvider);
    try {
        co_await repo->seedDefaultPackagesIfEmpty();
    } catch (...) {
        // A failure is only logged: the user sees no message, the package list isn't invalidated,
        // and the next change of store brings the next try.
        qInfo().noquote() << "[LoyaltyScreen] seeding of the default packages failed:"
                          << platform::errorText(std::current_exception());
        co_return;
    }
    // Makes the package list load again so that it includes newly seeded packages; skipped if the
    // screen has gone meanwhile.
    if (self) ProviderContainer::instance().invalidate(_packagesProvider);
}

} // namespace app::loyalty

#include "moc_LoyaltyScreen.cpp"
