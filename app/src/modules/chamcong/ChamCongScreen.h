#pragma once
// The time clock, page 10 of the shell. A member sees the clock button (clock-in with photo, position and
// fence; clock-out), the figures and their own shift history; a manager sees the attendance view and the
// store-location settings. Wider than 700 px, the "Tổng quan" panel stands beside the column.
#include "core/models/SessionData.h"
#include "modules/chamcong/ViewHelpers.h"

#include <velico/Json.h>

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace app::chamcong {

class ChamCongRightPanel;
class ClockButton;
class ManagerView;
class ShiftRow;
class StatsRow;

class ChamCongScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 701;  // more than 700 logical pixels

    explicit ChamCongScreen(QWidget *parent = nullptr);

    // None starts the clock-in road, an open shift ({id, clock_in}) the clock-out road; nothing while busy.
    void _handleClockAction(std::optional<Json> openShift);
    bool isBusy() const { return m_busy; }
    bool isTicking() const;
    ClockButton *clockButton() const { return m_clock; }
    ManagerView *managerView() const { return m_manager; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<> runClockAction(QPointer<ChamCongScreen> self, std::optional<Json> openShift);
    void startCleanups();
    void render();
    void renderOnce();
    void renderAppBar(const std::optional<SessionData> &session);
    void rebuildBody(const std::optional<SessionData> &session);
    void renderClock();
    void renderHistory();
    void renderFigures();
    void setBusy(bool busy);
    void _startDurationTimer(const QDateTime &clockIn);
    void _stopDurationTimer();
    void onTick();
    void updateWidth();

    bool m_busy = false;
    bool m_asking = false;  // the clock-out question is open
    QTimer *m_tick = nullptr;
    QDateTime m_tickFrom;
    qint64 m_elapsed = 0;
    QString m_bodyOwner;  // whose body is built (user, store, view)
    bool m_bodyBuilt = false;
    std::optional<std::optional<Json>> m_lastOpenShift;  // the last open-shift value, shown while it reloads
    QString m_lastOpenShiftOwner;
    bool m_watchingLocation = false;
    Redraw m_redraw;

    QLabel *m_avatar = nullptr;
    QLabel *m_date = nullptr;
    QToolButton *m_settings = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    ChamCongRightPanel *m_panel = nullptr;
    QWidget *m_signedOut = nullptr;
    QScrollArea *m_scroll = nullptr;

    // member body
    QWidget *m_clockHost = nullptr;
    ClockButton *m_clock = nullptr;
    StatsRow *m_stats = nullptr;
    QLabel *m_historyCount = nullptr;
    QVBoxLayout *m_history = nullptr;
    std::unique_ptr<KeyedRows> m_historyRows; // the shifts' rows, kept by key
    // manager body
    ManagerView *m_manager = nullptr;
};

} // namespace app::chamcong
