#pragma once
// Presses held off a row that just moved: when a press (or a feed, a poll, a timer) makes the rows of a list move —
// a row left, one came, the list reflowed or scrolled by itself, a row's controls changed — a press on a row whose
// place or controls changed does nothing for the double-click interval after that, wherever it lands: the second tap
// of a double tap meant the row that was there, not the one that slid in. A press on a row that stayed where it was
// acts at once, and every press acts once the interval is over. A press held back also holds back its release.
//
// Rows are the widgets marked with `ScrollAnchor::setKey` (`KeyedRows` marks its rows), known by their keys, so a list
// that builds its rows anew on each redraw keeps them. The guard compares what is under a press with the places and
// controls the rows had at each press of the last interval, and before each redraw of a list (`remember`, called by
// `ScrollAnchor` and `KeyedRows`). It watches the application's presses from the first row marked on.
#include <QObject>
#include <functional>

class QWidget;

namespace app {

class PressGuard : public QObject {
public:
    // Starts watching the application's presses (once).
    static void install();
    // The rows under `scope` are about to change: their places and controls now are what a press in the next
    // double-click interval is compared with.
    static void remember(QWidget *scope);
    // True when a press on `target` now would be held.
    static bool holds(const QWidget *target);

    // The clock the interval runs on, in milliseconds (tests set it; empty: the steady clock). A clock set makes the
    // guard hold presses whatever `setActive` says.
    static void setClock(std::function<qint64()> clock);
    // Whether presses are held on the steady clock (on by default). Test programs press far faster than a person and
    // turn it off; a test of the guard sets the clock its result depends on.
    static void setActive(bool active);
    static qint64 now();
    // Forgets every place taken (tests).
    static void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PressGuard() = default;
};

} // namespace app
