#pragma once
// Keeps the texts that depend on the time ("17p", "Hôm nay") right on a page that stays open: while `widget` is
// shown, `tick` runs at each instant `msToNext` names (read from the page's own clock, which tests move), and at
// once when the widget is shown again; hidden, nothing runs. A wait is at most a minute, so a clock set back or
// forward is followed within one.
//
//   m_ticker = new ClockTicker(this, [this] { return msToNextMinute(); }, [this] { renderTimes(); });
//   m_ticker->reschedule(); // after a redraw changed what is shown
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

namespace app {

class ClockTicker : public QObject {
public:
    // `msToNext`: none while nothing shown depends on the time. Lives as long as `widget` (its parent).
    ClockTicker(QWidget *widget, std::function<std::optional<qint64>()> msToNext, std::function<void()> tick);
    // Sets the next tick from the clock now (none while the widget is hidden).
    void reschedule();
    // The tick now, then the next one.
    void tickNow();
    bool isActive() const;

    // Milliseconds from `now` to the next local midnight.
    static qint64 msToNextDay(const QDateTime &now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_widget;
    std::function<std::optional<qint64>()> m_msToNext;
    std::function<void()> m_tick;
    QTimer *m_timer;
};

} // namespace app
