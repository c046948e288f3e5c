#pragma once
// The window manager's frame around a top-level window on X11 (the xcb platform), read from the X server: what the
// manager announces before the window is mapped, what it reports once it is, and the events that may change it.
// Elsewhere `active()` is false and the rest answers nothing.
#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QRect>

#include <chrono>
#include <functional>
#include <optional>

class QWindow;

namespace host::x11 {

bool active();
// A window manager runs on the window's screen.
bool windowManagerRunning(QWindow *window);
// Asks the window manager which frame it will put around the window, not yet mapped; nothing when it does not take
// the question or does not answer within `wait`.
std::optional<QMargins> announcedFrame(QWindow *window, std::chrono::milliseconds wait);
// The frame the window manager says the window has now; nothing before it says.
std::optional<QMargins> reportedFrame(QWindow *window);
bool isMapped(QWindow *window);
// Where the window's contents are on the screen now, as the X server has them.
QRect clientGeometry(QWindow *window);

// Calls `changed` for each X event that may move the window or change its frame (configured, reparented, mapped,
// its frame reported), before the toolkit handles it.
class WindowEvents : public QAbstractNativeEventFilter {
public:
    WindowEvents(QWindow *window, std::function<void()> changed);
    ~WindowEvents() override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    quint32 m_window = 0;
    quint32 m_frameAtom = 0;
    std::function<void()> m_changed;
};

} // namespace host::x11
