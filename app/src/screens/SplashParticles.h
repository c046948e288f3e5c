#pragma once
// The splash screen's drifting particle field: 18 particles from one generator seeded with 42, so every start
// shows the same field. Positions and opacities are functions of the field's time t (0…1, one cycle of 6 s).
#include <QList>
#include <QPointF>
#include <QSizeF>

namespace app {

struct SplashParticle {
    double x = 0;       // fraction of the width
    double y = 0;       // starting fraction of the height
    double radius = 1;  // logical pixels, 1 + 3·r
    double speed = 0;   // fractions of the height per cycle, 0.1 + 0.3·r
    double phase = 0;   // 2π·r
};

class SplashParticles {
public:
    static constexpr int kCount = 18;
    static constexpr int kSeed = 42;
    static constexpr int kCycleMs = 6000;

    static QList<SplashParticle> make();
    // Centre at time t: drifting up and re-entering at the bottom (the modulo is never negative).
    static QPointF centre(const SplashParticle &p, double t, const QSizeF &size);
    // 0.35 · (0.5 + 0.5 · sin(2π · t · speed + phase)).
    static double opacity(const SplashParticle &p, double t);
};

} // namespace app
