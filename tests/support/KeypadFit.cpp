/*
 * Measures a keypad as it is laid out and describes each problem in words, so an empty list means
 * that none was found. keypadProblems() first takes the keys one by one (shown, large enough, not
 * cut, not covered), then in pairs (far enough apart). Boxes are compared in the window's
 * coordinates, so keys may sit under different parents. The window must be shown and laid out
 * first, since isVisible() is false for its keys until then.
 */
#include "support/KeypadFit.h"

#include "screens/pin/PinWidgets.h"
#include "support/TextFit.h"

#include <QWidget>
#include <cmath>

namespace testsupport {

namespace {

// The part of `w` its ancestors up to `window` leave visible, in `window`'s coordinates.
QRect visiblePart(const QWidget *w, const QWidget *window) {
    QRect shown = w->rect();
    const QWidget *child = w;
    // Each step moves the box into the parent's coordinates before clipping it there. A key 60
    // wide at x = -10 in its parent keeps 50. The loop stops once `child` is the window, so the
    // window's own edges have clipped too.
    for (const QWidget *a = w->parentWidget(); a && child != window; child = a, a = a->parentWidget()) {
        shown.translate(child->pos());
        shown &= a->rect();
    }
    return shown;
}

QString name(const app::PinKey *key) { return QStringLiteral("\"%1\"").arg(key->key()); }

QString rectText(const QRectF &r) {
    return QStringLiteral("%1×%2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The distance between two boxes that do not meet; 0 or less when they touch or overlap.
qreal gapBetween(const QRectF &a, const QRectF &b) {
    // With a at x 0 to 60 and b at x 70 to 130 in one row of height 60, the four values are 10,
    // -130, -60 and -60, so the gap is 10. For boxes set diagonally it is the larger of the
    // horizontal and vertical gaps, not the slanted distance.
    return std::max({b.left() - a.right(), a.left() - b.right(), b.top() - a.bottom(), a.top() - b.bottom()});
}

} // namespace

QRectF keyFace(const app::PinKey *key, const QWidget *window) {
    return key->face().translated(QPointF(key->mapTo(window, QPoint(0, 0))));
}

QList<QPoint> nearTheEdges(const app::PinKey *key, const QWidget *window, int inside) {
    const QRectF face = keyFace(key, window);
    const QPointF c = face.center();
    // A face 64 wide with `inside` 3 gives points 29 from the centre. They lie at the middle of
    // each side because a round face does not reach its corners.
    const qreal rx = face.width() / 2 - inside;
    const qreal ry = face.height() / 2 - inside;
    QList<QPoint> out;
    for (const QPointF d : {QPointF(0, -ry), QPointF(0, ry), QPointF(-rx, 0), QPointF(rx, 0)}) out << (c + d).toPoint();
    return out;
}

QStringList keypadProblems(const app::PinKeypad *keypad, QWidget *window) {
    QStringList out;
    const QList<app::PinKey *> keys = keypad->keys();
    // A wrong count does not end the check, so other problems appear in the same run.
    if (keys.size() != 11) out << QStringLiteral("%1 keys instead of 11").arg(keys.size());
    for (const app::PinKey *key : keys) {
        if (!key->isVisible()) {
            out << name(key) + QStringLiteral(" is hidden");
            // childAt() passes over hidden widgets, so going on would report this key a second
            // time as covered.
            continue;
        }
        const QRectF face = keyFace(key, window);
        if (face.width() < app::PinKeypad::kFingertip || face.height() < app::PinKeypad::kFingertip)
            out << name(key) + QStringLiteral(" is drawn %1, smaller than a fingertip").arg(rectText(face));
        const QRect shown = visiblePart(key, window);
        // Only the drawn face has to be whole; a cut in the key's margin around it is no problem.
        if (!QRectF(shown).contains(face))
            out << name(key) + QStringLiteral(" shows %1 of its %2").arg(rectText(shown), rectText(face));
        QList<QPoint> points = nearTheEdges(key, window, 1);
        points << face.center().toPoint();
        for (const QPoint p : points) {
            QWidget *top = window->childAt(p);
            // childAt() answers the deepest widget, so a child of the key counts as the key. Where
            // there is none, the message says "nothing".
            if (top != key && !key->isAncestorOf(top)) {
                out << name(key) + QStringLiteral(" lies under %1 at (%2, %3)")
                                       .arg(top ? widgetPath(top, window) : QStringLiteral("nothing"))
                                       .arg(p.x())
                                       .arg(p.y());
                // One covered point is enough; a key gets at most one such line.
                break;
            }
        }
    }
    for (int i = 0; i < keys.size(); ++i) {
        // Starting after i compares each pair once: 55 pairs for 11 keys.
        for (int j = i + 1; j < keys.size(); ++j) {
            const app::PinKey *a = keys[i];
            const app::PinKey *b = keys[j];
            const QRectF areaA(QRect(a->mapTo(window, QPoint(0, 0)), a->size()));
            const QRectF areaB(QRect(b->mapTo(window, QPoint(0, 0)), b->size()));
            // Drawn faces need a real gap, while press areas may share an edge, as with 0 to 60
            // and 60 to 120. The areas are looked at only when the faces are apart, so a pair
            // gives one line at most.
            if (gapBetween(keyFace(a, window), keyFace(b, window)) <= 0)
                out << QStringLiteral("%1 and %2 touch: %3 and %4")
                           .arg(name(a), name(b), rectText(keyFace(a, window)), rectText(keyFace(b, window)));
            else if (areaA.intersects(areaB))
                out << QStringLiteral("the press areas of %1 and %2 overlap").arg(name(a), name(b));
        }
    }
    return out;
}

} // namespace testsupport
