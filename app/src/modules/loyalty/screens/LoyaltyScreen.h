#pragma once
// Page 4 of the main shell ("Khách hàng thân thiết"): a dark header with the loyalty figures and the gift button
// (a new reward), five tabs — "Khách", "Ví", "Thưởng", "Gói nạp" and "Khuyến mãi / Voucher" (the counter module's
// voucher screen, route "/discount_management") —, the customer search (tab 0 only; its text is kept across tabs), the
// floating button ("Thêm gói" on tab 3, "Thêm khách" elsewhere) and, wider than 700 logical pixels, the side panel.
// In a low window beside the side panel, the header leaves the figures to the panel, so a tab's list keeps room for
// two cards.
//
// At start, and whenever the current store changes, it gives a store without any top-up package the five
// defaults and then reads the packages again; a failed seeding is only printed.
#include "modules/loyalty/models/LoyaltyStats.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace app::loyalty {

class CustomersTab;
class PackagesTab;
class RewardsTab;
class WalletTab;

class LoyaltyScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 700;
    static constexpr int kSearchMs = 200;
    static constexpr int kFabFadeMs = 250;

    explicit LoyaltyScreen(QWidget *parent = nullptr);

    int tabIndex() const { return m_tab; }
    void selectTab(int index);
    QTabBar *tabBar() const { return m_tabs; }
    QLineEdit *searchField() const { return m_search; }
    // Whether the search area takes room (tab 0).
    bool isSearchShown() const;
    QPushButton *fab() const { return m_fab; }
    bool isWide() const { return m_panel != nullptr; }
    LoyaltyRightPanel *rightPanel() const { return m_panel; }
    CustomersTab *customersTab() const { return m_customers; }
    WalletTab *walletTab() const { return m_wallet; }
    RewardsTab *rewardsTab() const { return m_rewards; }
    PackagesTab *packagesTab() const { return m_packages; }
    QWidget *currentBody() const;
    // The header's four figure texts ("" while they load or after a failure).
    QStringList headerFigures() const;

    // The floating button's action for the tab shown.
    void runFab();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSearch();
    void showTab(int index);
    void renderStats();
    void renderFab(bool animate);
    void placeFab();
    void updateLayout();
    void placePanel(bool wide);
    void animateSearch(bool shown);
    void onStore(const std::optional<QString> &store);
    static QCoro::Task<> seedPackages(QPointer<LoyaltyScreen> self);

    int m_tab = 0;
    std::optional<QString> m_store;
    bool m_storeSeen = false;
    bool m_low = false; // a low page: beside the side panel, the header leaves the figures to it
    // The side panel's figures: the last computed for the current store.
    LoyaltyStats m_panelStats;

    QHBoxLayout *m_root = nullptr;
    QTabBar *m_tabs = nullptr;
    QWidget *m_searchArea = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_figuresLoading = nullptr;
    QWidget *m_figures = nullptr;
    QList<StatPill *> m_pills;
    QStackedWidget *m_bodies = nullptr;
    CustomersTab *m_customers = nullptr;
    WalletTab *m_wallet = nullptr;
    RewardsTab *m_rewards = nullptr;
    PackagesTab *m_packages = nullptr;
    QPushButton *m_fab = nullptr;
    QPointer<LoyaltyRightPanel> m_panel;
};

} // namespace app::loyalty
