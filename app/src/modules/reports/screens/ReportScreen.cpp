#include "modules/reports/screens/ReportScreen.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/theme/AppColors.h"
#include "modules/reports/screens/ReportHeader.h"
#include "modules/reports/screens/ReportRightPanel.h"
#include "modules/reports/tabs/ProductsTab.h"
#include "modules/reports/tabs/ReportTab.h"
#include "modules/reports/tabs/RevenueTab.h"
#include "platform/state/State.h"
#include "shared/widgets/PlaceholderScreen.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace app {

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
    default:
        return new PlaceholderScreen(tabLabels().value(index), parent);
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
    // The first answer is the current store: the shown tab has just loaded for it.
    auto first = std::make_shared<bool>(true);
    ProviderContainer::instance().watch(this, currentStoreIdProvider, [this, first](const std::optional<QString> &) {
        if (std::exchange(*first, false)) return;
        reloadShown();
    });
    m_panel->setVisible(width() > kWideAbove);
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
    if (auto *tab = qobject_cast<ReportTab *>(page)) tab->reload();
}

void ReportScreen::reloadShown() {
    if (auto *tab = qobject_cast<ReportTab *>(m_page.data())) tab->reload();
}

void ReportScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_panel->setVisible(width() > kWideAbove);
}

} // namespace app
