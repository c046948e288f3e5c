#pragma once
// The add-to-cart flight: a particle flies over the calling screen's window from the tap to the cart.
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <functional>

class QWidget;

namespace app {

class FlyingParticle;

class CartAnimationHelper {
public:
    static inline int flightDurationMs = 1300;
    static inline int removalDelayMs = 16;  // the particle goes one frame after landing

    // Starts a flight over `context`'s window from `startGlobal` to `endGlobal` (screen positions) and
    // returns at once. `onComplete` runs once when the particle lands, before the particle is removed; a
    // particle whose window goes away first never calls it. Several flights run independently.
    static QPointer<FlyingParticle> runFlyAnimation(QWidget *context, QPoint startGlobal, QPoint endGlobal,
                                                    QColor color, std::function<void()> onComplete);
};

} // namespace app
