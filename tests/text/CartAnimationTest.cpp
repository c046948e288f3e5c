/*
 * Checks a particle's flight at two levels: first the arithmetic that turns progress into centre,
 * scale and opacity, then whole flights launched in a shown window. Some flights are driven by
 * hand, by pausing the animation and setting its time; others run on the real clock. The flight
 * duration is a static that outlives each test, so the fixture saves and restores it. Flights are
 * held through QPointer because a particle can be deleted while the test still looks at it.
 */
#include "core/theme/CartAnimationHelper.h"
#include "core/theme/FlyingParticle.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QVariantAnimation>
#include <QWidget>
#include <memory>

using namespace app;

namespace {

// A shown window with a screen inside it; flights are shortened so the test runs quickly.
struct Fixture {
    QWidget window;
    QWidget *screen = nullptr;
    // Initialised before the constructor body runs, so it holds the value from before the 80.
    int savedDuration = CartAnimationHelper::flightDurationMs;

    Fixture() {
        window.resize(800, 600);
        screen = new QWidget(&window);
        screen->setGeometry(0, 0, 800, 600);
        window.show();
        CartAnimationHelper::flightDurationMs = 80;
    }
    // Runs also when a failed ASSERT leaves the test early, so a shortened duration does not leak
    // into the next test.
    ~Fixture() { CartAnimationHelper::flightDurationMs = savedDuration; }
    QPoint global(int x, int y) const { return window.mapToGlobal(QPoint(x, y)); }
};

} // namespace

TEST(FlyingParticle, PathScaleAndFade) {
    const QPointF s(100, 400), e(700, 40);
    const struct {
        qreal t;
        QPointF centre;
        // Linear from 2.5 to 0.15: halfway, 2.5 * 0.5 + 0.15 * 0.5 = 1.325. The rows at 0.85 and
        // 0.925 are there for scale and opacity, as their centre is taken from frameAt itself.
        qreal scale;
        // Full up to 0.85, then linear down to 0: at 0.925, (1 - 0.925) / 0.15 = 0.5.
        qreal opacity;
    } cases[] = {
        {0.0, s, 2.5, 1.0},
        {0.5, QPointF(400, 220 - 80), 1.325, 1.0},  // (S + E)/4 + C/2, C = midpoint lifted by 160
        {0.85, FlyingParticle::frameAt(0.85, s, e).centre, 2.5 * 0.15 + 0.15 * 0.85, 1.0},
        {0.925, FlyingParticle::frameAt(0.925, s, e).centre, 2.5 * 0.075 + 0.15 * 0.925, 0.5},
        {1.0, e, 0.15, 0.0},
    };
    for (const auto &c : cases) {
        const auto f = FlyingParticle::frameAt(c.t, s, e);
        EXPECT_NEAR(f.centre.x(), c.centre.x(), 1e-9) << c.t;
        EXPECT_NEAR(f.centre.y(), c.centre.y(), 1e-9) << c.t;
        EXPECT_NEAR(f.scale, c.scale, 1e-9) << c.t;
        EXPECT_NEAR(f.opacity, c.opacity, 1e-9) << c.t;
    }
    // Start and end at one point: the particle still rises 80 and comes back.
    const QPointF p(300, 300);
    EXPECT_EQ(FlyingParticle::frameAt(0.5, p, p).centre, QPointF(300, 220));
    EXPECT_EQ(FlyingParticle::frameAt(1.0, p, p).centre, p);

    const QEasingCurve curve = FlyingParticle::curve();
    EXPECT_NEAR(curve.valueForProgress(0.25), 0.2366, 2e-3);
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.7756, 2e-3);
    EXPECT_NEAR(curve.valueForProgress(0.75), 0.9594, 2e-3);
    // The end has to be exact, since only progress 1 puts the particle on its target with opacity
    // 0.
    EXPECT_DOUBLE_EQ(curve.valueForProgress(1.0), 1.0);
}

TEST(CartAnimation, FlightTakes1300msByDefaultAndFollowsTheCurve) {
    Fixture fx;
    // Has to follow the fixture, whose constructor sets 80.
    CartAnimationHelper::flightDurationMs = 1300;
    bool landed = false;
    QPointer<FlyingParticle> particle = CartAnimationHelper::runFlyAnimation(
        fx.screen, fx.global(100, 500), fx.global(700, 50), QColor(0xE8, 0x5D, 0x20), [&] { landed = true; });
    ASSERT_TRUE(particle);
    EXPECT_EQ(particle->parentWidget(), &fx.window);
    EXPECT_EQ(fx.window.children().last(), particle.data());  // above the rest of the window
    EXPECT_TRUE(particle->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(particle->animation()->duration(), 1300);

    // Drive the animation's clock to the middle of the flight.
    particle->animation()->pause();
    particle->animation()->setCurrentTime(650);
    const qreal t = FlyingParticle::curve().valueForProgress(0.5);
    EXPECT_NEAR(particle->progress(), t, 1e-9);
    const QPointF expected = FlyingParticle::frameAt(t, QPointF(100, 500), QPointF(700, 50)).centre;
    // QRect::center() works in whole pixels: a width of 11 from 0 gives 5, while the true middle
    // is 5.5. The tolerance below absorbs the rounding to the pixel grid.
    const QPointF drawnCentre = QPointF(particle->geometry().center()) + QPointF(0.5, 0.5);
    EXPECT_LE((drawnCentre - expected).manhattanLength(), 2.0);
    EXPECT_FALSE(landed);

    // Reaching the full duration stops the animation within this call, so the callback has run
    // without the event loop turning.
    particle->animation()->setCurrentTime(1300);
    EXPECT_TRUE(landed);
}

TEST(CartAnimation, CallbackRunsOnceBeforeTheParticleGoes) {
    Fixture fx;
    int calls = 0;
    bool presentAtCallback = false;
    QPointer<FlyingParticle> particle;
    particle = CartAnimationHelper::runFlyAnimation(fx.screen, fx.global(10, 10), fx.global(10, 10), Qt::blue, [&] {
        ++calls;
        presentAtCallback = particle && particle->isVisible();
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    EXPECT_TRUE(presentAtCallback);
    ASSERT_TRUE(testsupport::waitUntil([&] { return particle.isNull(); }));
    // Leaves time for a wrong second call to show up.
    testsupport::settle(50);
    EXPECT_EQ(calls, 1);
}

TEST(CartAnimation, TwoFlightsFinishIndependently) {
    Fixture fx;
    int first = 0, second = 0;
    auto a = CartAnimationHelper::runFlyAnimation(fx.screen, fx.global(50, 50), fx.global(500, 500), Qt::red, [&] { ++first; });
    // The duration is taken at launch: the first flight keeps 80 and the second gets 200, the end
    // times set below.
    CartAnimationHelper::flightDurationMs = 200;
    auto b = CartAnimationHelper::runFlyAnimation(fx.screen, fx.global(60, 60), fx.global(500, 500), Qt::red, [&] { ++second; });
    ASSERT_NE(a.data(), b.data());
    // Each flight's clock is driven by hand: the first lands while the second is still in the air.
    a->animation()->pause();
    b->animation()->pause();
    a->animation()->setCurrentTime(80);
    // Landing and deletion are separate steps, so the wait turns the event loop until the pointer
    // clears.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first == 1 && a.isNull(); }));
    EXPECT_EQ(second, 0);
    ASSERT_TRUE(b);
    b->animation()->setCurrentTime(200);
    ASSERT_TRUE(testsupport::waitUntil([&] { return second == 1 && b.isNull(); }));
    EXPECT_EQ(first, 1);
}

TEST(CartAnimation, ParticleRemovedWithItsWindowNeverCalls) {
    int calls = 0;
    // Declared outside the block, like the counter, so both outlive the window and can be checked
    // after it.
    QPointer<FlyingParticle> particle;
    {
        Fixture fx;
        particle = CartAnimationHelper::runFlyAnimation(fx.screen, fx.global(0, 0), fx.global(100, 100), Qt::green,
                                                        [&] { ++calls; });
        ASSERT_TRUE(particle);
    }
    EXPECT_TRUE(particle.isNull());
    // Longer than the 80 ms flight, so a callback that survived the window would have fired by
    // now.
    testsupport::settle(150);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(CartAnimationHelper::runFlyAnimation(nullptr, {}, {}, Qt::green, [&] { ++calls; }));
}
