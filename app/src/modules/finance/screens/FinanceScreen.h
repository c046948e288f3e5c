#pragma once
// The cash book ("Thu Chi", tab 3): the figures of the selected period and fund on a navy header with the period
// buttons and the two entry buttons, the fund tabs, the type chips with the export button, and the records
// grouped by local day. Wider than 700 logical pixels it adds the side panel (today's figures and recent records).
// In a low window the header takes less height (the two totals beside the profit where the header is wide enough),
// so the records keep room for theirs. Where the header, the fund tabs and the filters would still leave the records
// less than two whole rows, they scroll away above the records as one page, so the rows get the page's height.
//
// Manual records delete after a confirmation (swipe or long press on their card); a delete that fails or removes
// nothing shows "Lỗi: …" in red and changes nothing. Figures that fail to load show "Lỗi: …" and keep the entry
// buttons.
#include "modules/finance/models/FinanceRecordModel.h"
#include "modules/finance/screens/FundLedgerExport.h"
#include "modules/finance/widgets/FinanceRightPanel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace platform::ui::anim {
class Transition;
}

namespace app {

namespace cashbook {
class ChoicePill;
class GrowthBadge;
class StatTile;
class TransactionCard;
} // namespace cashbook

class FinanceScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 700;
    static constexpr int kAnimatedItems = 24; // items past this many appear without the staggered fade
    static constexpr int kBatch = 40;         // cards built at a time; more as the list is scrolled near its end

    explicit FinanceScreen(QWidget *parent = nullptr);

    bool isWide() const { return m_panel != nullptr; }
    bool isExporting() const { return m_exporting; }
    cashbook::FinanceRightPanel *rightPanel() const { return m_panel; }
    // The cards built so far, in the list's order.
    QList<cashbook::TransactionCard *> cards() const;
    // The day headers' texts, in their order.
    QStringList dayHeaders() const;
    // Whether the header, the fund tabs and the filters scroll above the records as one page.
    bool scrollsAsOnePage() const { return m_asOne; }

    // The screen's actions.
    void openAddSheet(const QString &type);
    void confirmDelete(const FinanceRecordModel &record);
    void exportToCsv();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFundTabs();
    QWidget *buildFilterBar();
    QWidget *buildList();
    void renderPeriod();
    void renderStats();
    void renderFund();
    void renderFilter();
    void renderList();
    void updateLayout();
    bool headScrolls();
    void placeHead();
    void moveHead();
    void fitStates();
    int twoRowsHeight();
    void setCompact(bool compact);
    void arrangeFigures();
    void setExporting(bool exporting);

    static QCoro::Task<> runAddSheet(QPointer<FinanceScreen> self, QString type);
    static QCoro::Task<> runDelete(QPointer<FinanceScreen> self, FinanceRecordModel record);
    static QCoro::Task<> runExport(QPointer<FinanceScreen> self, FundLedgerRequest request);

    bool m_exporting = false;
    QHBoxLayout *m_root = nullptr;
    QVBoxLayout *m_mainColumn = nullptr;
    QWidget *m_head = nullptr; // the header, the fund tabs and the filters
    bool m_asOne = false;      // the head scrolls above the records
    bool m_placeQueued = false;
    QPointer<QScrollArea> m_host; // the shell's page host
    int m_twoRows = 0;
    QPointer<cashbook::FinanceRightPanel> m_panel;

    QList<cashbook::ChoicePill *> m_periodButtons;
    QWidget *m_skeleton = nullptr;
    QLabel *m_statsError = nullptr;
    QVBoxLayout *m_headerColumn = nullptr;
    bool m_compact = false;               // a low page
    QWidget *m_figures = nullptr;
    QBoxLayout *m_figuresBox = nullptr;   // the profit's block, then the totals: below it, or beside it when compact
    QWidget *m_profitBlock = nullptr;
    QSpacerItem *m_figuresGap = nullptr;
    QLabel *m_profit = nullptr;
    QLabel *m_margin = nullptr;
    cashbook::GrowthBadge *m_growth = nullptr;
    cashbook::StatTile *m_incomeTile = nullptr;
    cashbook::StatTile *m_expenseTile = nullptr;
    QWidget *m_actions = nullptr;

    QWidget *m_fundRow = nullptr;
    QWidget *m_filterRow = nullptr;
    QList<cashbook::ChoicePill *> m_fundTabs;
    QList<cashbook::ChoicePill *> m_filterChips;
    QToolButton *m_exportButton = nullptr;
    QWidget *m_exportSpinner = nullptr;

    QScrollArea *m_listScroll = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_pageColumn = nullptr;     // the head when it scrolls, the states, the records
    QStackedWidget *m_listStack = nullptr; // loading, error, empty: in the records' place
    QLabel *m_listError = nullptr;
    QWidget *m_records = nullptr;
    QVBoxLayout *m_items = nullptr;
    QHash<QString, platform::ui::anim::Transition *> m_cards; // by record id
    bool m_listShown = false;
    int m_built = kBatch; // how many records of the list have cards
};

} // namespace app
