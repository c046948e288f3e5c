/*
 * Makes a particle as a child of the caller's window, maps both screen points into that window,
 * and ties the landing to the callback and the particle's deletion.
 */
#include "core/theme/CartAnimationHelper.h"

#include "core/theme/FlyingParticle.h"

#include <QTimer>
#include <QWidget>

namespace app {

QPointer<FlyingParticle> CartAnimationHelper::runFlyAnimation(QWidget *context, QPoint startGlobal, QPoint endGlobal,
                                                              QColor color, std::function<void()> onComplete) {
    if (!context) return {};
    QWidget *overlay = context->window();
    auto *particle = new FlyingParticle(overlay, overlay->mapFromGlobal(QPointF(startGlobal)),
                                        overlay->mapFromGlobal(QPointF(endGlobal)), color, flightDurationMs);
    QObject::connect(particle, &FlyingParticle::landed, particle, [particle, done = std::move(onComplete)] {
        // The timer fires only from an event loop, so done() is called first; as context object, a
        // destroyed particle cancels it.
        QTimer::singleShot(removalDelayMs, particle, [particle] {
            particle->hide();
            particle->deleteLater();
        });
        if (done) done();
    });
    particle->start();
    return particle;
}

} // namespace app
