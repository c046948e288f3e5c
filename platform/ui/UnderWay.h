#pragma once
// Actions under way: a tap that acts a moment after its release (a tile's press effect plays first). While one is
// under way in a window, nothing else in that window acts (the press guard holds every press there).
//
//   UnderWay::begin(this, tile);   …   UnderWay::end(this);   // or `this` goes
class QObject;
class QWidget;

namespace platform::ui {

class UnderWay {
public:
    // An action of `owner` on `widget` is under way (until `end`, or until either goes).
    static void begin(const QObject *owner, QWidget *widget);
    static void end(const QObject *owner);
    // Whether an action is under way in `window`.
    static bool inWindow(const QWidget *window);
};

} // namespace platform::ui
