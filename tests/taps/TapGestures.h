#pragma once
// Gestures sent through a shown window, as the platform delivers them (the widget under the press takes the moves
// and the release that follow it): a press, moves, a release, a double click, and a press held back by an
// application filter before any widget sees it (as the press guard does), whose release still comes.
#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace taps {

// The window's own point of `local` in `w`.
inline QPoint inWindow(const QWidget *w, QPoint local) { return w->mapTo(w->window(), local); }

inline QWindow *windowOf(const QWidget *w) { return w->window()->windowHandle(); }

// A point of the window outside `w` (and outside the widgets it holds), further than a finger's width (a small
// control takes presses 16 px around it): right of it, under it, above it or left of it; none for a widget that
// fills the window.
inline std::optional<QPoint> outside(const QWidget *w) {
    constexpr int off = 24;
    const QRect r(inWindow(w, QPoint(0, 0)), w->size());
    const QSize room = w->window()->size();
    if (r.right() + off + 2 < room.width()) return QPoint(r.right() + off, r.center().y());
    if (r.bottom() + off + 2 < room.height()) return QPoint(r.center().x(), r.bottom() + off);
    if (r.top() > off + 2) return QPoint(r.center().x(), r.top() - off);
    if (r.left() > off + 2) return QPoint(r.left() - off, r.center().y());
    return std::nullopt;
}

inline void press(QWindow *win, QPoint at) { QTest::mousePress(win, Qt::LeftButton, {}, at); }
inline void release(QWindow *win, QPoint at) { QTest::mouseRelease(win, Qt::LeftButton, {}, at); }
// A move with the left button held (the test library keeps the button's state between its calls).
inline void move(QWindow *win, QPoint at) { QTest::mouseMove(win, at); }

// Holds back every press on a widget while it lives, before the widget or its own filters see it (the window has
// taken it: the widget under it gets the release that follows).
class HeldPresses : public QObject {
public:
    HeldPresses() { qApp->installEventFilter(this); }
    ~HeldPresses() override { qApp->removeEventFilter(this); }
    int held = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->isWidgetType()) return false;
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
        ++held;
        return true;
    }
};

// The left button pressed on `w` and held back, then released there: a release without its own press.
inline void releaseWithoutItsPress(QWidget *w, QPoint local) {
    QWindow *win = windowOf(w);
    const QPoint at = inWindow(w, local);
    {
        HeldPresses guard;
        press(win, at);
    }
    release(win, at);
}

// The left button pressed on `w`, slid to `off` (a point of the window), then released there.
inline void slideTo(QWidget *w, QPoint local, QPoint off) {
    QWindow *win = windowOf(w);
    const QPoint from = inWindow(w, local);
    press(win, from);
    move(win, (from + off) / 2);
    move(win, off);
    release(win, off);
}

// A press and its release on the same point of `w`.
inline void click(QWidget *w, QPoint local) {
    QWindow *win = windowOf(w);
    const QPoint at = inWindow(w, local);
    press(win, at);
    release(win, at);
}

} // namespace taps
