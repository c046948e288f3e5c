#pragma once
// Page 7 of the main shell ("Quản lý bàn"): zone tabs, the filter row with the card sizes, the table grid
// (grouped by zone under "Tất cả", flat under a zone tab; the tabs and the filters scroll above it, so a low window
// leaves the cards its height), the side panel wider than 700, the "Thêm bàn" button, the zone and table editing,
// opening a table and the session sheet of an occupied one. It announces each kitchen ticket that has just been
// finished, whichever tab is in front.
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"
#include "modules/ban/rules/FloorRules.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace app {
class KeyedRows;
}

namespace app::ban {

class BanRightPanel;
class TableCard;
class ZoneTabBar;

class BanScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 700;
    explicit BanScreen(QWidget *parent = nullptr);
    ~BanScreen() override;

    int selectedZoneIndex() const { return m_selectedZoneIndex; }
    QString tableFilter() const { return m_tableFilter; }
    QString cardSize() const { return m_cardSize; }
    bool isOpeningTable() const { return m_isOpeningTable; }
    const QList<BanZoneModel> &knownZones() const { return m_knownZones; }
    void selectZone(int index);
    void setTableFilter(const QString &filter);
    void setCardSize(const QString &size);

    // What the grid shows now (tests).
    FloorView floorView() const { return m_view; }
    QList<TableCard *> cards() const;
    ZoneTabBar *zoneTabBar() const { return m_tabs; }
    BanRightPanel *rightPanel() const { return m_panel; }
    QPushButton *addTableButton() const { return m_addTable; }
    int gridColumns() const;
    double gridAspectRatio() const;
    // The zone "Thêm bàn" presets now.
    std::optional<QString> addTablePreset() const;

    // The flows (public for the tests).
    QCoro::Task<> openTable(BanTableModel table, BanZoneModel zone);
    QCoro::Task<> manageSession(BanTableModel table, BanSessionModel session, BanZoneModel zone);
    QCoro::Task<> addZone();
    QCoro::Task<> editZone(BanZoneModel zone);
    QCoro::Task<> addTable(std::optional<QString> zoneId);
    QCoro::Task<> showTableOptions(BanTableModel table, std::optional<BanSessionModel> session);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFilterRow(QWidget *parent);
    void renderBody();
    void renderGrid();
    void updateLayout();
    void placeAddButton();
    void layoutCards();
    QCoro::Task<bool> mayManageStructure(QString actionName);
    void showRefusal(const QString &text, int durationMs);

    int m_selectedZoneIndex = 0;
    QString m_tableFilter = TableFilter::kAll;
    QString m_cardSize = TableCardSize::kMedium;
    bool m_isOpeningTable = false;
    QList<BanZoneModel> m_knownZones;
    FloorView m_view;
    QString m_gridSignature;

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QHBoxLayout *m_split = nullptr;
    QWidget *m_gridArea = nullptr;
    ZoneTabBar *m_tabs = nullptr;
    QList<QPushButton *> m_filterChips;
    QList<QPushButton *> m_sizeButtons;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_gridHost = nullptr; // the grid's page
    QVBoxLayout *m_gridColumn = nullptr;
    std::unique_ptr<KeyedRows> m_sections; // the states, the zones' groups or the zone tab's grid
    BanRightPanel *m_panel = nullptr;
    QPushButton *m_addTable = nullptr;
};

} // namespace app::ban
