#pragma once
// Presses held off a widget that came under a still pointer: when a list is redrawn under the pointer and another
// row or card takes the place of the one the person aimed at, the second click of a double click would land on the
// newcomer. `hold` makes the newcomer (and what it holds) take no press, release or double click near that place
// until the pointer moves away or the double-click interval has passed. Near is within `tolerance()` on each axis:
// where a shaky hand's or a finger's second tap lands. Keys, and presses elsewhere, go on as before. `ScrollAnchor`
// holds the newcomer after each redraw.
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace app {

class PressGuard : public QObject {
public:
    // Holds presses on `item` at the pointer's place `global` (screen coordinates).
    static void hold(QWidget *item, QPoint global);
    // True while a press on `widget` at `global` would be held.
    static bool holds(const QWidget *widget, QPointF global);
    // How far from the held place, on either axis, a press still counts as a repeat there: the platform's
    // double-click or double-tap distance, and never less than its drag start distance.
    static int tolerance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PressGuard(QWidget *item, QPoint global);
    bool covers(const QWidget *widget, QPointF global) const;
    void lift();

    QPointer<QWidget> m_item;
    QPoint m_at;
    int m_interval;
    QElapsedTimer m_since;
    bool m_lifted = false;
};

} // namespace app
