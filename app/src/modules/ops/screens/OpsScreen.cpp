/*
 * Shows the operations page in one of two forms chosen by the session: managers get three tabs,
 * other users their own checklist without tabs. A session change goes through onSession() to
 * build(), which refills the tab bar, replaces the side panel and puts in the first page. After
 * that, clicks, swipes and selectTab() all move the tab bar, whose signal makes showTab() swap the
 * page. m_tabIndex, the tab bar and m_content must agree, and only one page is current at a time.
 */
#include "modules/ops/screens/OpsScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/ResponsiveLayout.h"
#include "modules/ops/rules/OpsStaffRules.h"
#include "modules/ops/screens/OpsRightPanel.h"
#include "modules/ops/screens/config/OpsConfigScreen.h"
#include "modules/ops/screens/dashboard/OpsManagerDashboard.h"
#include "modules/ops/screens/report/OpsReportScreen.h"
#include "modules/ops/screens/staff/OpsStaffScreen.h"
#include "platform/state/State.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/HeaderTabBar.h"
#include "shared/widgets/SwipeWatcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace app::ops {

using platform::state::ProviderContainer;

namespace {

// The positions must match the cases in pageFor(): 0 is the dashboard, 1 the configuration, 2 the
// report.
const QStringList kTabNames{QStringLiteral("Tổng Quan"), QStringLiteral("Cấu Hình"), QStringLiteral("Báo Cáo")};

// Creates a new page at each call, so a page's own widget state does not survive a change of tab.
// An index other than 1 or 2 gives the dashboard.
QWidget *pageFor(int index, QWidget *parent) {
    switch (index) {
    case 1:
        return new OpsConfigScreen(parent);
    case 2:
        return new OpsReportScreen(parent);
    default:
        break;
    }
    return new OpsManagerDashboard(parent);
}

} // namespace

// Lays out the parts that stay for the widget's lifetime: the header, the tab bar and an empty
// body. The page and the side panel depend on the role and are added by build(). With asPage the
// header gets a back button and a smaller left margin to make room for it.
OpsScreenInner::OpsScreenInner(bool asPage, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("opsScreenInner"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("opsHeader"));
    header->setStyleSheet(
        QStringLiteral("#opsHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(AppColors::css(AppColors::ops::heroTop), AppColors::css(AppColors::ops::heroBottom)));
    auto *headCol = new QVBoxLayout(header);
    headCol->setContentsMargins(asPage ? 8 : 20, 16, 20, 0);
    headCol->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    if (asPage) {
        auto *back = new QPushButton(header);
        back->setObjectName(QStringLiteral("opsBack"));
        back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::color(AppColors::white)));
        back->setFlat(true);
        back->setCursor(Qt::PointingHandCursor);
        back->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
        back->setFixedWidth(40);
        // The navigator is looked up at the click, and without one the button does nothing.
        connect(back, &QPushButton::clicked, this, [this] {
            if (auto *nav = platform::ui::Navigator::of(this)) nav->maybePop();
        });
        titleRow->addWidget(back, 0, Qt::AlignTop);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Vận Hành"), header);
    title->setObjectName(QStringLiteral("opsTitle"));
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 22px; font-weight: 800;").arg(AppColors::css(AppColors::white)));
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(QStringLiteral("opsSubtitle"));
    m_subtitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::white, 0.75)));
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    titleRow->addLayout(titles, 1);
    headCol->addLayout(titleRow);
    headCol->addSpacing(8);
    m_tabs = headerTabBar(QStringLiteral("opsTabs"), AppColors::color(AppColors::warmOrange), header);
    // The signal also reports -1 when the bar runs empty, and the second test avoids building the
    // page that is already shown.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_tabIndex) showTab(index);
    });
    headCol->addWidget(m_tabs, 0, Qt::AlignLeft);
    root->addWidget(header);

    auto *bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("opsBody"));
    m_contentLayout = new QVBoxLayout(m_body);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    // The body takes the spare width; the panel is added to the same row later and has a fixed
    // width.
    bodyRow->addWidget(m_body, 1);
    root->addLayout(bodyRow, 1);
    m_panelRow = bodyRow;

    // A swipe sideways over the body changes the manager's tab.
    new SwipeWatcher(
        m_body,
        [this](int step) {
            // Returns false without moving in the member's view and at either end: a step of -1 on
            // the first tab gives -1. Otherwise selectTab() moves the bar, and the bar's signal
            // changes the page.
            const int next = m_tabIndex + step;
            if (!m_manager || next < 0 || next >= m_tabs->count()) return false;
            selectTab(next);
            return true;
        },
        this);
    // Comes last because onSession() uses the subtitle, the tab bar and both layouts, which must
    // exist by then.
    ProviderContainer::instance().watch(this, sessionProvider,
                                        [this](const std::optional<SessionData> &s) { onSession(s); });
}

OpsScreenInner::~OpsScreenInner() = default;

QString OpsScreenInner::subtitle() const { return m_subtitle->text(); }

// Rebuilds only when the manager state changes, so another session update leaves the open page
// alone. m_built lets the first call through even if m_manager already has the right value.
void OpsScreenInner::onSession(const std::optional<SessionData> &session) {
    const bool manager = isOpsManager(session);
    if (m_built && manager == m_manager) return;
    m_manager = manager;
    build();
}

void OpsScreenInner::build() {
    m_built = true;
    m_subtitle->setText(m_manager ? QStringLiteral("Check List Công Việc") : QStringLiteral("Nhiệm Vụ Của Tôi"));
    {
        // Removing and adding tabs moves the current index; with signals on, that could make
        // showTab() build pages in the middle of the refill. The block ends with this scope,
        // before the first page is shown.
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > 0) m_tabs->removeTab(0);
        if (m_manager)
            for (const QString &name : kTabNames) m_tabs->addTab(name);
        m_tabs->setCurrentIndex(0);
    }
    m_tabs->setVisible(m_manager);
    // The panel takes its role text in the constructor, so it is replaced rather than updated.
    // Hiding the old one takes it out of the layout at once, while its deletion waits for the
    // event loop.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = new OpsRightPanel(m_manager, this);
    m_panelRow->addWidget(m_panel);
    // The tab bar was silent above, so the first page has to be requested directly.
    if (m_manager) {
        showTab(0);
    } else {
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        // Reset as well, so that the index does not keep the manager's last tab.
        m_tabIndex = 0;
        m_content = new OpsStaffScreen(m_body);
        m_contentLayout->addWidget(m_content);
    }
    // The new panel has not yet been checked against the current width, and no resize event need
    // follow.
    updateWidth();
}

// Goes through the tab bar instead of calling showTab(), which keeps the highlighted tab and the
// page together. An index out of range, or a call in the member's view, is ignored.
void OpsScreenInner::selectTab(int index) {
    if (m_manager && index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

// Swaps the page without touching the tab bar, so callers must have the bar at this index already.
void OpsScreenInner::showTab(int index) {
    if (m_content) {
        m_content->hide();
        // Deletion is deferred because a swipe over the old page can lead here while that page is
        // still handling events.
        m_content->deleteLater();
    }
    m_tabIndex = index;
    m_content = pageFor(index, m_body);
    m_contentLayout->addWidget(m_content);
    platform::ui::anim::fade(m_content, 0.0, 1.0, 200);
}

// Measures the whole widget and not the body, whose width changes when the panel appears; the
// result therefore cannot flip back and forth.
void OpsScreenInner::updateWidth() {
    if (m_panel) m_panel->setVisible(width() > kWideBody);
}

void OpsScreenInner::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateWidth();
}

// The inner screen is created without a parent and handed to ResponsiveLayout, the one widget in
// this layout.
OpsScreen::OpsScreen(bool asPage, QWidget *parent) : QWidget(parent), m_inner(new OpsScreenInner(asPage)) {
    setObjectName(QStringLiteral("opsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveLayout(m_inner, nullptr, this));
}

} // namespace app::ops

#include "moc_OpsScreen.cpp"
