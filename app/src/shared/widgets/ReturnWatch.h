#pragma once
// Tells a screen that it is back before the person: shown again after it was hidden (another tab or page, a
// minimised window), or its window active again after another window, of this program or another, was. A
// return that is both (a restored window) calls back once, from the event loop. The first show and the first
// activation are no return.
//
//   new ReturnWatch(this, [this] { readAgain(); });
//
// A window's activation reaches only top-level widgets as a change event, not a page inside one: the watch
// follows the application's focus window instead.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QWindow;

namespace app {

class ReturnWatch : public QObject {
    Q_OBJECT
public:
    // Lives as long as `screen` (its parent).
    ReturnWatch(QWidget *screen, std::function<void()> onReturn);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusWindowChanged(QWindow *focus);
    void returned();

    QPointer<QWidget> m_screen;
    std::function<void()> m_onReturn;
    bool m_shown = false;
    bool m_hiddenSinceShown = false;
    bool m_windowLeft = false;  // another window became active while the screen was shown
    bool m_pending = false;
};

} // namespace app
