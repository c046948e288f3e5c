#pragma once
// `_BanRightPanel`: beside the floor on wide layouts, "Tổng quan" (free, serving, all tables, guests) and
// "Đang phục vụ" with one `_ActiveTableRow` per served table (time, guests, dishes, amount, staff, forced close),
// both over the tables the floor draws (the counter's takeaway table is in neither). A change of the floor's lists
// changes the panel in place: the figures' texts, and only the rows of tables that began or ended serving (or
// whose table, zone or session changed); the row in view keeps its place. While the panel is shown, the rows' times
// follow `floorClock()`: a timer set to the next change of a shown minute redraws only the times.
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"
#include "modules/ban/rules/FloorRules.h"
#include "shared/widgets/KeyedRows.h"

#include <QFrame>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace app {
class ClockTicker;
}

namespace app::ban {

// The device clock the rows count from (tests move it).
std::function<qint64()> &floorClock();

class ActiveTableRow : public QFrame {
    Q_OBJECT
public:
    ActiveTableRow(const BanTableModel &table, const BanSessionModel &session, const BanZoneModel &zone,
                   QWidget *parent = nullptr);
    const BanTableModel &table() const { return m_table; }
    // Whether the row was made for these.
    bool shows(const BanTableModel &table, const BanSessionModel &session, const BanZoneModel &zone) const;
    // The texts as shown: name, time, zone, badge, amount ("" when none), staff line ("" when none).
    QStringList texts() const;
    // The warning as shown (icon and red time).
    bool warns() const;
    // The time, its colour and the warning for the clock at `nowMs` (only a change of minute touches them).
    void renderTime(qint64 nowMs);
    // Milliseconds from `nowMs` until the shown minute changes.
    qint64 msToNextMinute(qint64 nowMs) const;
    QToolButton *closeButton() const { return m_close; }
    // `_elapsedStr`: "1h5p".
    QString elapsedStr() const;
    // `_confirmClose` with the amount shown now.
    QCoro::Task<> confirmClose();

private:
    void render();
    BanTableModel m_table;
    BanSessionModel m_session;
    BanZoneModel m_zone;
    SessionFigures m_figures;
    std::optional<qint64> m_shownMinutes;
    QLabel *m_name, *m_time, *m_warn, *m_zoneName, *m_badge, *m_amount, *m_staff;
    QToolButton *m_close;
};

class BanRightPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit BanRightPanel(QWidget *parent = nullptr);
    void setZones(const QList<BanZoneModel> &zones);
    // "Trống", "Đang phục vụ", "Tổng", "Số khách" values as shown (empty while loading or after a failure).
    QStringList figures() const;
    QList<ActiveTableRow *> rows() const;
    // Whether the next tick of the times is set (only while the panel is shown with rows).
    bool ticking() const;

private:
    void render();
    void renderTimes();
    std::optional<qint64> msToNextMinute() const;
    QList<BanZoneModel> m_zones;
    QString m_signature;
    QScrollArea *m_scroll;
    QWidget *m_progress;
    QWidget *m_overview;
    QWidget *m_serving;
    QLabel *m_none; // "Chưa có bàn nào có khách"
    std::unique_ptr<KeyedRows> m_rows;
    QList<QLabel *> m_values;
    ClockTicker *m_ticker;
};

} // namespace app::ban
