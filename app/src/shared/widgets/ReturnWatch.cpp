/*
 * Going away sets a flag and coming back clears it, once for the screen's show and hide events and
 * once for the application's focus window; both ways end in returned(), which folds them into one
 * queued call.
 */
#include "shared/widgets/ReturnWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace app {

ReturnWatch::ReturnWatch(QWidget *screen, std::function<void()> onReturn)
    : QObject(screen), m_screen(screen), m_onReturn(std::move(onReturn)) {
    screen->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ReturnWatch::focusWindowChanged);
}

bool ReturnWatch::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_screen) return false;
    if (event->type() == QEvent::Show) {
        if (m_hiddenSinceShown) returned();
        m_hiddenSinceShown = false;
        m_shown = true;
    } else if (event->type() == QEvent::Hide && m_shown) {
        m_hiddenSinceShown = true;
    }
    return false;
}

void ReturnWatch::focusWindowChanged(QWindow *focus) {
    if (!m_screen || !m_screen->isVisible()) return;
    const QWindow *mine = m_screen->window()->windowHandle();
    if (!mine) return;
    // `focus` is null when another program takes over, which counts as leaving too.
    if (focus != mine) {
        m_windowLeft = true;
        return;
    }
    if (std::exchange(m_windowLeft, false)) returned();
}

void ReturnWatch::returned() {
    if (std::exchange(m_pending, true)) return;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        // Checked again here: a screen hidden since the call was queued is not called back.
        if (m_screen && m_screen->isVisible() && m_onReturn) m_onReturn();
    });
}

} // namespace app

#include "moc_ReturnWatch.cpp"
