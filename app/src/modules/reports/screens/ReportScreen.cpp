#include "modules/reports/screens/ReportScreen.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/providers/DashboardProviders.h"
#include "core/providers/FiguresSignal.h"
#include "modules/finance/providers/FinanceProviders.h"
#include "modules/reports/providers/ReportProviders.h"
#include "core/theme/AppColors.h"
#include "modules/reports/finance/FinanceTab.h"
#include "modules/reports/screens/ReportHeader.h"
#include "modules/reports/stock/StockTab.h"
#include "modules/reports/staff/AttendanceTab.h"
#include "modules/reports/voids/VoidAuditTab.h"
#include "modules/reports/vouchers/VoucherTab.h"
#include "modules/reports/screens/ReportRightPanel.h"
#include "shared/widgets/LowPage.h"
#include "modules/reports/tabs/ProductsTab.h"
#include "modules/reports/tabs/ReportTab.h"
#include "modules/reports/tabs/RevenueTab.h"
#include "platform/state/State.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>

namespace app {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

QStringList ReportScreen::tabLabels() {
    return {QStringLiteral("Doanh thu"), QStringLiteral("Sản phẩm"), QStringLiteral("Tài chính"),
            QStringLiteral("Kho"),       QStringLiteral("Huỷ/Duyệt"), QStringLiteral("Nhân viên"),
            QStringLiteral("Voucher")};
}

QWidget *ReportScreen::pageFor(int index, QWidget *parent) {
    switch (index) {
    case 0:
        return makeRevenueTab(parent);
    case 1:
        return makeProductsTab(parent);
    case 2:
        return new FinanceTab(parent);
    case 3:
        return new StockTab(parent);
    case 4:
        return new VoidAuditTab(parent);
    case 5:
        return new AttendanceTab(parent);
    default:
        return new VoucherTab(parent);
    }
}

ReportScreen::ReportScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#reportScreen { background: %1; }").arg(AppColors::css(AppColors::cream)));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *main = new QWidget(this);
    auto *col = new QVBoxLayout(main);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_header = new ReportHeader(main);
    connect(m_header, &ReportHeader::refreshRequested, this, &ReportScreen::refreshFigures);
    col->addWidget(m_header);
    m_tabs = m_header->tabBar();
    for (const QString &label : tabLabels()) m_tabs->addTab(label);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });

    m_body = new QWidget(main);
    m_body->setObjectName(QStringLiteral("reportBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_body, 1);
    root->addWidget(main, 1);

    m_panel = new ReportRightPanel(this);
    root->addWidget(m_panel);

    showTab(0);
    // A hidden screen reads when it is shown next.
    auto first = std::make_shared<bool>(true);
    ProviderContainer::instance().watch(this, currentStoreIdProvider, [this, first](const std::optional<QString> &) {
        if (std::exchange(*first, false) || !isVisible()) return;
        reloadShown();
    });
    updateLayout();

    auto &c = ProviderContainer::instance();
    c.watch(this, todayStatsProvider, [this](const AsyncValue<DashboardStats> &) { renderFigures(); });
    c.watch(this, todayFinanceStatsProvider, [this](const AsyncValue<FinanceStats> &) { renderFigures(); });
    c.watch(this, _monthRevProvider, [this](const AsyncValue<double> &) { renderFigures(); });
    c.watch(this, todayVoidStatsProvider, [this](const AsyncValue<VoidStats> &v) {
        if (const VoidStats *value = v.valueOrNull()) m_voids = *value;
        renderFigures();
    });
    // The store's sales changed (on any device): the shown tab that sums them reads again in place, with the
    // header and the side panel (hidden: it reads when shown).
    m_salesSeen = c.read(salesFiguresChangedProvider);
    c.watch(this, salesFiguresChangedProvider, [this](quint64 version) {
        if (m_raising || version == m_salesSeen) {
            m_salesSeen = version;
            return;
        }
        m_salesSeen = version;
        if (!isVisible()) return;
        if (auto *tab = qobject_cast<ReportTab *>(m_page.data()); tab && tab->followsSales()) tab->refresh();
    });
}

// Every figure of the page reads again: the header's and the panel's cells (through the store's figures signal,
// which also reaches the cash book's sums for a member who may not read its rows) and the shown tab.
void ReportScreen::refreshFigures() {
    readFiguresAgain();
    reloadShown();
}

void ReportScreen::readFiguresAgain() {
    auto &c = ProviderContainer::instance();
    // The shown tab reads by itself here; the month's revenue follows today's figures.
    m_raising = true;
    c.notifier(figuresSignalProvider).raise(FigureKinds::all());
    m_raising = false;
    m_salesSeen = c.read(salesFiguresChangedProvider);
}

void ReportScreen::renderFigures() {
    auto &c = ProviderContainer::instance();
    const AsyncValue<DashboardStats> today = c.read(todayStatsProvider);
    const AsyncValue<FinanceStats> finance = c.read(todayFinanceStatsProvider);
    const AsyncValue<double> month = c.read(_monthRevProvider);
    // Each keeps its last value through reloads and failures.
    if (const DashboardStats *v = today.valueOrNull()) m_figures.today = *v;
    if (const FinanceStats *v = finance.valueOrNull()) m_figures.finance = *v;
    if (const double *v = month.valueOrNull()) m_figures.monthRevenue = *v;
    m_figures.loading = today.isLoading() || finance.isLoading() || month.isLoading();
    m_header->show(m_figures);
    m_panel->show(m_figures, m_voids);
}

void ReportScreen::selectTab(int index) {
    if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

bool ReportScreen::isWide() const { return !m_panel->isHidden(); }

void ReportScreen::showTab(int index) {
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    QWidget *page = pageFor(index, m_body);
    m_page = page;
    m_bodyLayout->addWidget(page);
    if (isVisible()) reloadShown();
}

void ReportScreen::reloadShown() {
    if (auto *tab = qobject_cast<ReportTab *>(m_page.data())) tab->reload();
}

// The shell makes its pages when it starts: the header, the panel and the shown tab read each time the page is
// opened, so the page is never older than its showing and its figures agree.
void ReportScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    readFiguresAgain();
    reloadShown();
}

void ReportScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

// Wide, the side panel shows the figures; in a low window beside it the header leaves them to the panel, so a tab's
// table keeps room for its rows.
void ReportScreen::updateLayout() {
    const bool wide = givenWidth(this) > kWideAbove;
    m_panel->setVisible(wide);
    m_header->setFiguresShown(!(wide && isLowPage(givenHeight(this))));
}

} // namespace app

#include "moc_ReportScreen.cpp"
