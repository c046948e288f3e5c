/*
 * Builds the staff screen as a collapsing header over one live page, a side panel and a floating
 * action button, and redraws them from two watched providers. A session change decides the manager
 * flag and the store, which lead to new tabs or just a new page; a staff list change refreshes the
 * count and the panel. Every page change ends in showPage, which sets m_tabIndex, and the action
 * button takes its text and its work from that index. The synchronisation controller is pointed at
 * the session from the event loop, not directly from the watcher.
 */
#include "modules/staff/NhanVienScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ShadowStyle.h"
#include "modules/staff/AddStaffSheet.h"
#include "modules/staff/PermissionsTab.h"
#include "modules/staff/RoleManagerScreen.h"
#include "modules/staff/StaffCells.h"
#include "modules/staff/StaffListTab.h"
#include "modules/staff/StaffRightPanel.h"
#include "modules/staff/StaffRules.h"
#include "modules/staff/StaffSyncController.h"
#include "platform/state/State.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/FloatingActionDock.h"
#include "shared/widgets/HeaderTabBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app::staff {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// Full height of the member count line; collapseHeader takes the scroll offset off it.
constexpr int kCountLineHeight = 20;


} // namespace

// The provider watches come last because their callbacks use the tabs, the page layout, the panel,
// the button and the controller, so all of these must exist by then.
NhanVienScreen::NhanVienScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nhanVienScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("staffHeader"));
    m_header->setStyleSheet(
        QStringLiteral("#staffHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1,"
                       " stop:1 %2); }")
            .arg(AppColors::css(AppColors::staff::headerTop), AppColors::css(AppColors::staff::headerBottom)));
    auto *headCol = new QVBoxLayout(m_header);
    headCol->setContentsMargins(20, 18, 20, 0);
    headCol->setSpacing(2);
    m_title = new QLabel(QStringLiteral("Nhân Viên"), m_header);
    m_title->setObjectName(QStringLiteral("staffTitle"));
    m_title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 24px; font-weight: 800;").arg(AppColors::css(AppColors::white)));
    m_count = new QLabel(headerCountText({}), m_header);
    m_count->setObjectName(QStringLiteral("staffCount"));
    m_count->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::white, 0.75)));
    m_count->setMaximumHeight(kCountLineHeight);
    headCol->addWidget(m_title);
    headCol->addWidget(m_count);
    headCol->addSpacing(6);
    m_tabs = headerTabBar(QStringLiteral("staffTabs"), AppColors::color(AppColors::staff::roleDot), m_header);
    // QTabBar reports -1 when it has no current tab, which is no page to show. Comparing with
    // m_tabIndex avoids throwing away and rebuilding the page already on screen.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_tabIndex) showPage(index);
    });
    headCol->addWidget(m_tabs, 0, Qt::AlignLeft);
    root->addWidget(m_header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_pagesHost = new QWidget(this);
    m_pagesHost->setObjectName(QStringLiteral("staffPages"));
    m_pagesLayout = new QVBoxLayout(m_pagesHost);
    m_pagesLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_pagesHost, 1);
    m_rightPanel = new StaffRightPanel(this);
    // Hidden until resizeEvent knows the real width and decides.
    m_rightPanel->hide();
    body->addWidget(m_rightPanel);
    root->addLayout(body, 1);

    // A child of the pages host but not in its layout, so it floats over the page and has to be
    // sized and placed by hand.
    m_action = new QPushButton(m_pagesHost);
    m_action->setObjectName(QStringLiteral("staffActionButton"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                           " padding: 12px 18px; font-size: 15px; font-weight: 700; }")
                                .arg(AppColors::css(AppColors::staff::roleDot), AppColors::css(AppColors::white)));
    ShadowStyle::applyElevation(m_action, 6);
    connect(m_action, &QPushButton::clicked, this, &NhanVienScreen::runAction);
    m_action->hide();
    FloatingActionDock::attach(m_action, m_pagesHost);

    m_sync = new StaffSyncController(this);

    auto &container = ProviderContainer::instance();
    container.watch(this, sessionProvider, [this](const std::optional<SessionData> &s) { onSession(s); });
    container.watch(this, _staffListProvider, [this](const auto &) { onList(); });
    // The synchronisation starts once the screen is built (the shell keeps hidden pages alive, unpainted).
    QTimer::singleShot(0, this, [this] {
        // From here on onSession schedules follow() itself. Sessions that came earlier need no
        // replay, since the call below reads the current one.
        m_firstFrameDone = true;
        m_sync->follow(ProviderContainer::instance().read(sessionProvider));
    });
}

NhanVienScreen::~NhanVienScreen() = default;

int NhanVienScreen::tabCount() const { return m_tabs->count(); }

// Three cases: the first session or a changed manager flag rebuilds the tabs, and with them the
// page; a changed store alone rebuilds just the current page; anything else leaves the page and
// its state alone. The controller is told in all three cases once the first timer has run.
void NhanVienScreen::onSession(const std::optional<SessionData> &session) {
    const bool manager = isManagerSession(session);
    const QString store = sessionStore(session);
    // Must be worked out before m_storeId is overwritten on the next line. The first session does
    // not count as a store change, because buildTabs creates the page then.
    const bool storeChanged = m_tabsBuilt && store != m_storeId;
    m_storeId = store;
    if (!m_tabsBuilt || manager != m_manager) {
        m_manager = manager;
        buildTabs();
    } else if (storeChanged) {
        showPage(m_tabIndex);
    }
    if (m_firstFrameDone) {
        // Not from inside a synchronisation callback: its service may be the one replaced.
        QPointer<StaffSyncController> sync = m_sync;
        // The session is read when the timer fires, not captured, so two quick changes both end at
        // the latest one. The timer is dropped if the screen goes first, and the QPointer covers
        // the controller.
        QTimer::singleShot(0, this, [sync] {
            if (sync) sync->follow(ProviderContainer::instance().read(sessionProvider));
        });
    }
}

void NhanVienScreen::buildTabs() {
    m_tabsBuilt = true;
    const int wanted = m_manager ? 2 : 1;
    // Keeps the selected tab if it still exists. A manager on tab 1 who loses the role has wanted
    // = 1, and 1 < 1 fails, so the list tab 0 is shown.
    const int keep = m_tabIndex < wanted ? m_tabIndex : 0;
    {
        // Removing and adding tabs moves the current index, and each move would build a page
        // through currentChanged. With the signals blocked, one showPage call after the block does
        // it.
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > 0) m_tabs->removeTab(0);
        m_tabs->addTab(QStringLiteral("Nhân viên"));
        if (m_manager) m_tabs->addTab(QStringLiteral("Phân quyền"));
        m_tabs->setCurrentIndex(keep);
    }
    // Called directly because the signals were blocked, and because keep may equal m_tabIndex,
    // which the currentChanged handler skips although the page must be renewed.
    showPage(keep);
}

// Goes through the tab bar, so the page follows by currentChanged. An index out of range is
// ignored, and choosing the current tab changes nothing.
void NhanVienScreen::selectTab(int index) {
    if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

// Builds a new page on each call, even for the same index, so a page never outlives the store or
// manager flag it was made for. The old page is hidden at once, which frees its room in the
// layout, and deleted later from the event loop.
void NhanVienScreen::showPage(int index) {
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    // Set before refreshAction, which picks the button's text by it.
    m_tabIndex = index;
    StaffPage *page = nullptr;
    if (index == 1 && m_manager)
        page = new PermissionsTab(m_pagesHost);
    else
        page = new StaffListTab(m_manager, m_pagesHost);
    m_page = page;
    connect(page, &StaffPage::scrolled, this, &NhanVienScreen::collapseHeader);
    m_pagesLayout->addWidget(page);
    // A new page starts at its top, so the count line gets its full height back.
    collapseHeader(0);
    refreshAction();
}

void NhanVienScreen::onList() {
    const AsyncValue<QList<StaffMember>> list = ProviderContainer::instance().read(_staffListProvider);
    // While a load runs or after a failure the last loaded list is counted.
    if (list.hasValue()) m_lastList = list.value();
    // The header and the side panel are fed from the same list, so their members agree. Before the
    // first successful load that list is empty.
    m_count->setText(headerCountText(m_lastList));
    m_rightPanel->setMembers(m_lastList);
}

QString NhanVienScreen::countText() const { return m_count->text(); }

void NhanVienScreen::refreshAction() {
    m_action->setVisible(m_manager);
    if (!m_manager) return;
    const bool first = m_tabIndex == 0;
    m_action->setText(first ? QStringLiteral("Thêm nhân viên") : QStringLiteral("Quản lý vai trò"));
    m_action->setIcon(
        AppIcons::icon(first ? QStringLiteral("add") : QStringLiteral("person"), AppColors::color(AppColors::white)));
    // The two texts differ in width and no layout sizes the button, so it must be resized before
    // it is placed.
    m_action->adjustSize();
    placeAction();
}

void NhanVienScreen::placeAction() {
    if (FloatingActionDock *dock = FloatingActionDock::of(m_action)) dock->update();
}

// An offset of 5 leaves 15 of the 20 pixels; from 20 on the line is gone. The clamp keeps the
// height from turning negative on longer scrolls.
void NhanVienScreen::collapseHeader(int offset) { m_count->setMaximumHeight(qMax(0, kCountLineHeight - offset)); }

void NhanVienScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The comparison is strict: a width of 700 hides the panel, 701 shows it.
    m_rightPanel->setVisible(width() > kWideBody);
}

// Checks the manager flag itself, because it is public and a hidden button does not stop a direct
// call.
void NhanVienScreen::runAction() {
    if (!m_manager) return;
    if (m_tabIndex == 0)
        _showAddStaffSheet();
    else
        RoleManagerScreen::pushFrom(QPointer<QWidget>(this));
}

void NhanVienScreen::_showAddStaffSheet() {
    // The callback captures nothing of the screen, so it does not depend on the screen still being
    // there when the sheet reports a new member.
    AddStaffSheet::open(this, [] { ProviderContainer::instance().invalidate(_staffListProvider); });
}

} // namespace app::staff

#include "moc_NhanVienScreen.cpp"
#include "moc_StaffPage.cpp"
