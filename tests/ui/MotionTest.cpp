// Fade and slide helpers with real (short) animations, and overlays animating out.
#include "UiFixture.h"

#include "support/Async.h"

#include "platform/ui/BottomSheet.h"
#include "platform/ui/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QStackedWidget>

using namespace platform::ui;
using testsupport::waitUntil;

namespace {

// Checks the fade, slide, cross-fade and tween helpers against running timers, and a bottom sheet
// that animates out after it was popped. The tests share one pattern: start an animation, check
// what holds before the event loop has run, then wait for the end state with waitUntil. Motion is
// a process-wide switch, so SetUp turns instant motion off before each test; the cross-fade test
// ends with it on.
class MotionTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Motion::setInstant(false);
    }
};

TEST_F(MotionTest, FadeAndSlideReachTheirEnd) {
    auto *w = new QLabel("tab", root.get());
    w->setGeometry(0, 0, 100, 40);
    w->show();
    bool faded = false;
    // With motion on, finished needs the event loop, so connecting after fade() has returned still
    // catches it.
    QObject::connect(anim::fade(w, 0.35, 1.0, 40, QEasingCurve::OutCubic), &QAbstractAnimation::finished,
                     [&] { faded = true; });
    EXPECT_NEAR(anim::opacity(w), 0.35, 0.01);
    ASSERT_TRUE(waitUntil([&] { return faded; }));
    EXPECT_EQ(w->graphicsEffect(), nullptr);  // fully visible again: no effect left behind

    anim::slide(w, {0, 200}, {0, 10}, 30, QEasingCurve::OutCubic, 20);
    EXPECT_EQ(w->pos(), QPoint(0, 200));
    ASSERT_TRUE(waitUntil([&] { return w->pos() == QPoint(0, 10); }));

    auto *box = new anim::Transition(new QLabel("tile"), root.get());
    box->setGeometry(0, 100, 100, 100);
    box->show();
    box->fadeSlideIn({0, 0.35}, 40, QEasingCurve::OutCubic, 10);
    // The offset is a share of the tile's size: 0.35 × 100 px high = 35.
    EXPECT_EQ(box->child()->geometry().top(), 35);
    ASSERT_TRUE(waitUntil([&] { return box->child()->geometry().top() == 0 && !box->child()->graphicsEffect(); }));
}

TEST_F(MotionTest, CrossFadeShowsBothThenOnlyTheNew) {
    auto *stack = new QStackedWidget(root.get());
    stack->addWidget(new QLabel("cũ"));
    stack->addWidget(new QLabel("mới"));
    stack->setGeometry(0, 0, 200, 60);
    stack->show();
    QAbstractAnimation *fade = anim::crossFade(stack, 1, 200);
    EXPECT_EQ(stack->currentIndex(), 1);  // the change is made at once
    // Paused and moved by hand to 100 of 200 ms, the fade stands exactly half way however slow the
    // machine is.
    fade->pause();
    fade->setCurrentTime(100);
    auto *old = root->findChild<QWidget *>(QStringLiteral("crossFadePicture"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->geometry(), stack->geometry());
    EXPECT_NEAR(anim::opacity(stack), 0.5, 0.1);
    // a second cross-fade ends the first: one picture at a time
    anim::crossFade(stack, 0, 30);
    // The first fade is paused and can't finish by itself, so its picture goes only because the
    // second call ends it. At most one, not exactly one: the 30 ms fade may already be over.
    ASSERT_TRUE(waitUntil([&] { return root->findChildren<QWidget *>(QStringLiteral("crossFadePicture")).size() <= 1; }));
    ASSERT_TRUE(waitUntil([&] { return !root->findChild<QWidget *>(QStringLiteral("crossFadePicture")); }));
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_EQ(stack->graphicsEffect(), nullptr);

    // tween: the start value at once, the end value at the end (instant motion: only the end)
    QList<qreal> seen;
    anim::tween(stack, 0.75, 1.0, 30, QEasingCurve::OutElastic, [&](qreal v) { seen << v; }, 10);
    // value(0) gives 0.0 for an empty list, so a missing first call fails here instead of reading
    // out of range.
    EXPECT_EQ(seen.value(0), 0.75);
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty() && seen.last() == 1.0; }));
    Motion::setInstant(true);
    seen.clear();
    anim::tween(stack, 0.0, 1.0, 320, QEasingCurve::OutElastic, [&](qreal v) { seen << v; });
    EXPECT_EQ(seen, QList<qreal>{1.0});
}

TEST_F(MotionTest, ClosedSheetAnimatesOutWithoutTakingClicksThenGoes) {
    nav->start("/home");
    auto *content = new QLabel("Nội dung");
    content->setMinimumHeight(120);
    showBottomSheet(nav->currentRoute(), content);
    // Taken before pop(), as currentRoute() is the home page afterwards.
    QPointer<QWidget> layer = nav->currentRoute();
    nav->pop();
    ASSERT_TRUE(layer);  // still there while it slides away …
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The route leaves the stack at once while its widget lives on, which is why the widget must
    // let clicks through meanwhile.
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_TRUE(waitUntil([&] { return layer.isNull(); }));  // … then deleted
}

} // namespace
