/*
 * Creates the splash particles and computes where and how strongly each one shows at a given time,
 * without keeping any state.
 */
#include "screens/SplashParticles.h"

#include <QRandomGenerator>
#include <cmath>
#include <numbers>

namespace app {

QList<SplashParticle> SplashParticles::make() {
    QRandomGenerator rng(kSeed);
    QList<SplashParticle> out;
    out.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        SplashParticle p;
        // The order of these draws fixes the field; swapping two changes it despite the seed.
        p.x = rng.generateDouble();
        p.y = rng.generateDouble();
        p.radius = 1 + 3 * rng.generateDouble();
        p.speed = 0.1 + 0.3 * rng.generateDouble();
        p.phase = 2 * std::numbers::pi * rng.generateDouble();
        out.append(p);
    }
    return out;
}

QPointF SplashParticles::centre(const SplashParticle &p, double t, const QSizeF &size) {
    double y = std::fmod(p.y - t * p.speed, 1.0);
    // fmod keeps the sign: y 0.1 at t 0.5 with speed 0.4 gives -0.1, shown at 0.9.
    if (y < 0) y += 1.0;
    return {p.x * size.width(), y * size.height()};
}

double SplashParticles::opacity(const SplashParticle &p, double t) {
    return 0.35 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t * p.speed + p.phase));
}

} // namespace app
