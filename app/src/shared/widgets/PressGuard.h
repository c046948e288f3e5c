#pragma once
// One press, one action. Within the double-click interval after a press, a press does nothing, and neither does its
// release, when what lies under it was not there, or not the same, at that press: a page pushed or popped, a sheet or
// dialog and its backdrop that appeared or went, a control that came, vanished or changed its label under the
// pointer, a row of a list that came or moved. The second press of a double click meant what was there. A press on
// the very control that stayed (even if it shifted a few pixels in its row) acts, so a double tap on "+" adds two,
// and every press acts once the interval is over.
//
// What lies under a press is taken from pictures of the widgets on screen, kept for the interval: one at each press
// (all windows) and one before each redraw of a list (`remember`, called by `ScrollAnchor` and `KeyedRows`: a feed's
// redraw under a still pointer counts as a change too). A press is compared with each: the control under the press
// then and now (the deepest button, field or tappable widget), and the way from the window down to it (every widget
// on it was shown then, a navigator or a stack on it shows the same page, a row on it keeps its place). Rows are the
// widgets marked with `ScrollAnchor::setKey` (`KeyedRows` marks its rows), known by their key paths, so a list that
// builds its rows anew on each redraw keeps them; a row's own widgets are known by their kind and label in the row.
//
// It also sends a press where it was meant to go. A small control (a button or a tap rule narrower and lower than a
// finger, or an icon button lower or narrower) takes presses a finger's width (16 px) around its drawn shape: a press
// there that met no control of its own (only the card or row the small control lies on) goes to the nearest such
// control, and so do the moves and the release of a press on it. A double tap's second press within a finger's width
// of the counting control the first one hit goes to that control, on the card or the control beside it too, unless it
// landed on another control further than a finger from the first press, or inside another key of a keypad (a press of
// its own there). Nothing is
// reached through what lies over it, nor from a sheet's scrim.
#include <QObject>
#include <functional>

class QWidget;

namespace app {

class PressGuard : public QObject {
public:
    // Starts watching the application's presses (once; the start-up and the first keyed row call it).
    static void install();
    // The widgets under `scope` are about to change (a list's redraw): what lies under a press in the next
    // double-click interval is compared with them as they are now.
    static void remember(QWidget *scope);

    // The clock the interval runs on, in milliseconds (tests set it; empty: the steady clock). A clock set makes the
    // guard hold presses whatever `setActive` says.
    static void setClock(std::function<qint64()> clock);
    // Whether presses are held on the steady clock (on by default). Test programs press far faster than a person and
    // turn it off; a test of the guard sets the clock its result depends on.
    static void setActive(bool active);
    static qint64 now();
    // Forgets every picture taken (tests).
    static void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PressGuard() = default;
};

} // namespace app
