#pragma once
// Places the first window on its screen (sizes from WindowFit.h). Before the window is shown it is fitted to the
// frame the window manager will add: the platform's, else the one the manager announces, else an assumed title
// bar. Once the manager has put the window up and its real frame is known, it is fitted again where that frame
// differs from the estimate or leaves the screen's free area. Once placed, a later frame change moves it only
// while it stays where it was put: a window the user moved or resized is left alone.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <memory>
#include <optional>

class QWidget;

namespace host {

namespace x11 {
class WindowEvents;
}

class WindowPlacer : public QObject {
public:
    explicit WindowPlacer(QWidget *window);
    ~WindowPlacer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Hidden, Fitting, Placed, LeftToUser };

    void fit(const QMargins &frame, const QString &how);
    void scheduleCheck();
    void check();
    std::optional<QMargins> knownFrame();
    QRect clientGeometry() const;
    void waitForWindowManager();
    void log(const QRect &client, const QMargins &frame, const QString &note) const;

    QWidget *m_window;
    State m_state = State::Hidden;
    QMargins m_fittedFrame;  // the frame the last fit was for
    QRect m_requested;       // the geometry a refit asked for
    bool m_awaiting = false; // ... that the window manager has not carried out yet
    QRect m_placed;
    QMargins m_placedFrame;
    int m_refits = 0;
    bool m_checkQueued = false;
    QTimer m_patience; // bounds each wait on the window manager
    bool m_patienceOver = false;
    std::unique_ptr<x11::WindowEvents> m_events;
};

} // namespace host
