// Fade and slide helpers with real (short) animations, and overlays animating out.
#include "UiFixture.h"

#include "support/Async.h"

#include "platform/ui/BottomSheet.h"
#include "platform/ui/Motion.h"

#include <QGraphicsOpacityEffect>

using namespace platform::ui;
using testsupport::waitUntil;

namespace {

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
    EXPECT_EQ(box->child()->geometry().top(), 35);
    ASSERT_TRUE(waitUntil([&] { return box->child()->geometry().top() == 0 && !box->child()->graphicsEffect(); }));
}

TEST_F(MotionTest, ClosedSheetAnimatesOutWithoutTakingClicksThenGoes) {
    nav->start("/home");
    auto *content = new QLabel("Nội dung");
    content->setMinimumHeight(120);
    showBottomSheet(nav->currentRoute(), content);
    QPointer<QWidget> layer = nav->currentRoute();
    nav->pop();
    ASSERT_TRUE(layer);  // still there while it slides away …
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_TRUE(waitUntil([&] { return layer.isNull(); }));  // … then deleted
}

} // namespace
