#pragma once
// Page 2 of the main shell ("Kho hàng"): a navy header with the stock figures and the add button, the tabs (two,
// or five with the device's goods-received switch "phieu_nhap_enabled"), one search field for every list, the
// round button of the recent movements and, wider than 700 logical pixels, the side panel "Tổng quan kho". In a low
// window the header, the tabs and the search take less height, and beside the side panel the header leaves the
// figures to the panel, so the list keeps room for two cards.
// Every product and stock action starts here: the editor (add, edit, hide), toppings, options, adjustment,
// history, quick receiving and the goods-received pages (labelled stand-ins until they exist).
#include "modules/kho/models/StockItem.h"
#include "modules/kho/rules/InventoryRules.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace app {

class HeaderStat;
class InventoryRightPanel;
class ReceiptListTab;
class StockList;
class TabBadge;
struct StockActions;

class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 700;
    static inline const QString kSwitchKey = QStringLiteral("phieu_nhap_enabled");

    explicit InventoryScreen(QWidget *parent = nullptr);

    bool receiptsOn() const { return m_receiptsOn; }
    QList<kho::InventoryTab> tabs() const { return m_tabs; }
    int currentTab() const { return m_current; }
    void selectTab(int index);
    QTabBar *tabBar() const { return m_tabBar; }
    QLineEdit *searchField() const { return m_search; }
    bool isSearchShown() const;
    bool isWide() const { return m_panel != nullptr; }
    InventoryRightPanel *rightPanel() const { return m_panel; }
    TabBadge *alertBadge() const { return m_badge; }
    QToolButton *recentButton() const { return m_recent; }
    // The page of a tab (a StockList, or the ReceiptListTab).
    QWidget *page(int index) const;
    QWidget *currentPage() const { return page(m_current); }
    // The header's four values ("" while they load or after a failure).
    QStringList headerFigures() const;

    // Switching the goods-received tabs on or off (stores the preference first).
    QCoro::Task<> setReceiptsOn(bool on);

    // The actions (public for the tests).
    void addProduct();
    void editProduct(const StockItem &item);
    void openToppings(const StockItem &item);
    void openOptions(const StockItem &item);
    void openAdjust(const StockItem &item);
    void openHistory(const StockItem &item);
    void openReceive(const StockItem &item);
    void openRecentMovements();
    void openReceiptEntry();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSearch();
    void buildTabs();
    StockActions actions(bool toppings, bool options);
    void showTab(int index);
    void renderStats();
    void renderTabLabels();
    void updateLayout();
    void setCompact(bool compact);
    void placeRecent();
    static QCoro::Task<> readSwitch(QPointer<InventoryScreen> self);

    bool m_receiptsOn = false;
    QList<kho::InventoryTab> m_tabs;
    int m_current = 0;
    QHBoxLayout *m_root;
    QVBoxLayout *m_headerColumn;
    bool m_compact = false; // a low page: the header, the tabs and the search take less height
    QWidget *m_figures;
    QWidget *m_figuresLoading;
    QList<HeaderStat *> m_stats;
    QTabBar *m_tabBar;
    TabBadge *m_badge = nullptr;
    QWidget *m_searchArea;
    QLineEdit *m_search;
    QStackedWidget *m_pages;
    QToolButton *m_recent;
    InventoryRightPanel *m_panel = nullptr;
    KhoStats m_panelStats;
};

} // namespace app
