/*
 * Hosts one tab page at a time under a collapsing header. Tab clicks, swipes and selectTab() all
 * go through the tab bar's current index, whose change signal calls showTab() to replace the page
 * and fade in the new one. The page's scrolled signal drives the header height, and the end of the
 * fade moves the side panel. Header, body and panel must exist before the first showTab(), which
 * uses the first two at once and the panel when the fade ends.
 */
#include "modules/kho_chuyen_nghiep/screens/KhoProScreen.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "main/shell/NavProviders.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/screens/IngredientListScreen.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProDashboardScreen.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProReportScreen.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProSidePanel.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProTabPage.h"
#include "modules/kho_chuyen_nghiep/screens/ProductionOrderScreen.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeListScreen.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/state/State.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/SwipeWatcher.h"

#include <QAbstractAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace app {

using namespace khopro;
using platform::state::ProviderContainer;

// Makes a new page owned by `parent` at each call. The cases follow the order of khoProTabs(), so
// a reordered list needs the same change here. The last tab, 4, falls under default, as does any
// other number.
QWidget *KhoProScreen::pageFor(int index, QWidget *parent) {
    switch (index) {
    case 0:
        return new KhoProDashboardScreen(parent);
    case 1:
        return new IngredientListScreen(parent);
    case 2:
        return new RecipeListScreen(parent);
    case 3:
        return new ProductionOrderScreen(parent);
    default:
        return new KhoProReportScreen(parent);
    }
}

KhoProScreen::KhoProScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("khoProScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#khoProScreen { background: %1; }").arg(AppColors::css(palette::page)));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *main = new QWidget(this);
    auto *col = new QVBoxLayout(main);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildHeader());

    m_tabs = new QTabBar(main);
    m_tabs->setObjectName(QStringLiteral("khoProTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setIconSize(QSize(16, 16));
    m_tabs->setFixedHeight(kTabBarHeight);
    m_tabs->setAutoFillBackground(true);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: %1; } QTabBar::tab { background: %1; color: %2; border: none;"
                       " border-bottom: 3px solid transparent; padding: 0 14px; height: 41px; font-size: 13px;"
                       " font-weight: 600; } QTabBar::tab:selected { color: %3; font-weight: 800;"
                       " border-bottom: 3px solid %4; } QTabBar QToolButton { background: %1; border: none; }")
            .arg(AppColors::css(palette::navy), AppColors::css(AppColors::white, 0.65), AppColors::css(AppColors::white),
                 AppColors::css(palette::purple)));
    // Filled before the connection below: the first addTab() makes tab 0 current and emits the
    // signal, and showTab() would then run without a body to put the page in.
    for (const KhoProTab &tab : khoProTabs()) {
        const int i = m_tabs->addTab(tab.label);
        m_tabs->setTabIcon(i, AppIcons::icon(tab.icon, AppColors::color(AppColors::white), 16));
    }
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
    col->addWidget(m_tabs);

    m_body = new QWidget(main);
    m_body->setObjectName(QStringLiteral("khoProBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_body, 1);
    root->addWidget(main, 1);

    m_panel = new KhoProSidePanel(this);
    root->addWidget(m_panel);

    // The step is added to the current tab. With five tabs, +1 on tab 4 gives 5 and -1 on tab 0
    // gives -1; both are refused with false and the page stays.
    m_swipe = new SwipeWatcher(
        m_body,
        [this](int step) {
            const int next = m_tabs->currentIndex() + step;
            if (next < 0 || next >= m_tabs->count()) return false;
            selectTab(next);
            return true;
        },
        this);
    // The signal for tab 0 went out before anything listened, so the first page is put up by hand.
    showTab(0);
    m_settled = 0;
    updateWidth();
}

QWidget *KhoProScreen::buildHeader() {
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("khoProHeader"));
    m_header->setStyleSheet(
        QStringLiteral("#khoProHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(AppColors::css(palette::navy), AppColors::css(palette::navyLight)));
    m_header->setFixedHeight(kHeaderOpen);
    auto *col = new QVBoxLayout(m_header);
    col->setContentsMargins(4, 0, 16, 0);
    col->setSpacing(0);
    auto *bar = new QWidget(m_header);
    // The title row has exactly the collapsed height, so it stays whole when the header closes.
    // The subtitle takes what is left, 54 pixels when fully open.
    bar->setFixedHeight(kHeaderClosed);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_back = new QPushButton(bar);
    m_back->setObjectName(QStringLiteral("khoProHubBack"));
    m_back->setToolTip(QStringLiteral("Về trang chủ"));
    m_back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::color(AppColors::white)));
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedWidth(44);
    m_back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    connect(m_back, &QPushButton::clicked, this, [] { ProviderContainer::instance().set(navTabProvider, 0); });
    row->addWidget(m_back);
    row->addWidget(textLabel(QStringLiteral("Kho Chuyên Nghiệp"), 20, 800, AppColors::white, bar,
                             QStringLiteral("khoProHubTitle")),
                   1);
    col->addWidget(bar);
    m_subtitle = new QLabel(QStringLiteral("Định lượng & giá vốn nhà hàng"), m_header);
    m_subtitle->setObjectName(QStringLiteral("khoProSubtitle"));
    m_subtitle->setContentsMargins(16, 0, 0, 14);
    m_subtitle->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::white, 0.75)));
    col->addWidget(m_subtitle, 1);
    return m_header;
}

int KhoProScreen::tabIndex() const { return m_tabs->currentIndex(); }

// An index out of range is ignored. Choosing the current tab emits no signal, so its page is kept
// with its state and not made again.
void KhoProScreen::selectTab(int index) {
    if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

// Asks for the hidden flag and not isVisible(), which would be false for a wide page whose window
// isn't shown yet.
bool KhoProScreen::isWide() const { return !m_panel->isHidden(); }

// The old page is hidden at once, which takes it out of the layout, but deleted only from the
// event loop, since the switch may have started inside one of its own event handlers.
void KhoProScreen::showTab(int index) {
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    QWidget *page = pageFor(index, m_body);
    m_page = page;
    // Connected to the new page alone; the connection to the old one ends when that page is
    // deleted.
    if (auto *tabPage = qobject_cast<KhoProTabPage *>(page))
        connect(tabPage, &KhoProTabPage::scrolled, this, &KhoProScreen::collapseHeader);
    m_bodyLayout->addWidget(page);
    // A new page starts at its top, so the header opens again even if the last page had collapsed
    // it.
    collapseHeader(0);
    QAbstractAnimation *entry = platform::ui::anim::fade(page, 0.0, 1.0, kSwitchMs);
    // The handler needs to know which page its fade belonged to. Going quickly from tab 1 to 2 to
    // 3, a fade of page 2 that ends late finds page 3 in m_page and returns, so the panel doesn't
    // jump back to 2.
    QPointer<QWidget> shown(page);
    connect(entry, &QAbstractAnimation::finished, this, [this, shown, index] {
        // A later switch has taken over: that one moves the panel.
        if (!shown || shown != m_page) return;
        m_settled = index;
        m_panel->setCurrent(index);
    });
}

// Height is 110 less the offset, held between 56 and 110. An offset of 30 gives 80, and 54 or more
// gives 56; a negative offset stays at 110. The subtitle needs more than 72, so it disappears from
// an offset of 38, before it would be squeezed.
void KhoProScreen::collapseHeader(int offset) {
    const int height = qBound(kHeaderClosed, kHeaderOpen - offset, kHeaderOpen);
    m_header->setFixedHeight(height);
    m_subtitle->setVisible(height > kHeaderClosed + 16);
}

// Strictly above the limit: 700 hides the panel, 701 shows it. The width measured is that of the
// whole screen, which the panel's own appearance doesn't reduce, so the two can't switch each
// other back and forth.
void KhoProScreen::updateWidth() { m_panel->setVisible(width() > kWideAbove); }

void KhoProScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateWidth();
}

} // namespace app

#include "moc_KhoProScreen.cpp"
#include "moc_KhoProTabPage.cpp"
