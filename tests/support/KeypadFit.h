#pragma once
// Whether a PIN keypad can be pressed as it is drawn: every key whole in its window (no parent, list or window edge
// cuts it, nothing lies over it), the keys apart (a gap between any two drawn keys and between their press areas),
// and none smaller than a fingertip.
//
//   EXPECT_EQ(testsupport::keypadProblems(screen->keypad(), window), QStringList());
#include <QPoint>
#include <QRect>
#include <QStringList>

class QWidget;

namespace app {
class PinKey;
class PinKeypad;
} // namespace app

namespace testsupport {

QStringList keypadProblems(const app::PinKeypad *keypad, QWidget *window);

// The drawn face of `key` in `window`'s coordinates.
QRectF keyFace(const app::PinKey *key, const QWidget *window);

// Points a few pixels inside the top, bottom, left and right edges of the drawn face of `key` (a circle's or a
// square's), in `window`'s coordinates.
QList<QPoint> nearTheEdges(const app::PinKey *key, const QWidget *window, int inside = 3);

} // namespace testsupport
