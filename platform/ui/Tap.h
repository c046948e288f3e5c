#pragma once
// A tap on a widget that is not a button: the left button pressed on it and released inside it, as a push button
// clicks. A release without the widget's own press does nothing (the press went elsewhere, or was held back), a press
// that slides off before its release is cancelled (sliding back on arms it again), and a press held for `longPressMs`
// is a long press instead of a tap. The widget keeps no press state of its own:
//
//   Tap::on(card, [this] { open(); });
//   Tap *tap = Tap::on(tile);
//   tap->tapped = [this](const TapPoint &at) { add(at.global); };
//   tap->pressedChanged = [this](bool down) { setPressedLook(down); };
//
// Presses go first through the application's own filters (a press on what came, moved or changed under the pointer
// since a press of the double-click interval is held back there and never reaches the widget).
#include <QObject>
#include <QPoint>
#include <functional>

class QTimer;
class QWidget;

namespace platform::ui {

struct TapPoint {
    QPoint pos;      // the release, in the widget
    QPoint global;   // the release, on the screen
    QPoint pressPos; // the press, in the widget
};

class Tap : public QObject {
public:
    // Gives `widget` the tap rule (a second call gives the same one back).
    static Tap *on(QWidget *widget);
    static Tap *on(QWidget *widget, std::function<void()> tapped);
    // The tap of `widget`, or nullptr.
    static Tap *of(const QWidget *widget);

    // The press and its release on the widget.
    std::function<void(const TapPoint &)> tapped;
    // Whether a press at this place starts a tap (none: every press does); a press refused goes on to the widget
    // and its parents as if there were no tap.
    std::function<bool(QPoint pos)> accepts;
    // A press of its own starts (a ripple from the finger, say); `longPressMs` is read after it.
    std::function<void(QPoint pos)> pressed;
    // The pressed look: on while the press is held with the pointer over the widget.
    std::function<void(bool pressed)> pressedChanged;
    // A press held this long over the widget calls `longPressed`, and its release taps no more (0, or no
    // `longPressed`: no long press). Both are read at each press.
    int longPressMs = 0;
    std::function<void()> longPressed;
    // A press that moves further than the platform's drag distance is a drag (a list scrolled by the finger), not a
    // tap: cancelled.
    bool dragCancels = false;
    // The tap acts this long after its release (the widget's press effect plays first). Until it has acted the tap is
    // under way: a press on the widget meanwhile does nothing, and neither does its release (one tap, one action);
    // nor does a press elsewhere in its window (`UnderWay`, which the press guard asks).
    int actAfterMs = 0;

    bool isDown() const { return m_down; } // a press of its own is held
    bool isPressed() const { return m_down && m_inside; }
    bool isUnderWay() const { return m_underWay; }
    QPoint pressPos() const { return m_pressPos; }
    // Forgets the press on hold: its release does nothing.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Tap(QWidget *widget);
    void setInside(bool inside);

    QWidget *m_widget;
    QTimer *m_long = nullptr;
    QPoint m_pressPos;
    bool m_down = false;
    bool m_inside = false;
    bool m_longFired = false;
    bool m_underWay = false;
    bool m_swallowRelease = false;
};

} // namespace platform::ui
