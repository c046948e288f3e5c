// The tap rule itself (platform::ui::Tap) on a widget in a shown window: which gestures tap, long press or do
// nothing, the pressed look along the way, a press it refuses, and a widget that goes in its own handler.
#include "TapGestures.h"

#include "support/Async.h"

#include "platform/ui/Tap.h"

#include <QApplication>
#include <QStyleHints>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using platform::ui::Tap;
using platform::ui::TapPoint;
using testsupport::waitUntil;

namespace {

// One step of a gesture, at a point of the tapped widget (200 × 100) or of its neighbour.
struct Step {
    // The point is in the tapped widget's coordinates, except for PressNeighbour, which reads it
    // on the neighbour. AwaitLongPress ignores it.
    enum Kind { Press, Move, Release, DoubleClick, HeldPress, AwaitLongPress, PressNeighbour } kind;
    QPoint at;
};

// The widget sits at (60, 60), so its centre is (160, 110) in the window.
const QPoint kCentre(100, 50);
const QPoint kNear(104, 52); // within the drag distance of the centre
// It is 70 from the centre by manhattanLength(), against 4 + 2 = 6 for kNear.
const QPoint kFar(170, 50);  // on the widget, beyond the drag distance
// In the window this is (320, 110), which lies on the neighbour (x from 300), so a release there
// comes down over another widget.
const QPoint kOff(260, 50);  // right of the widget
const QPoint kNeighbour(40, 50);

// A case that leaves out its looks expects the pressed look not to change at all.
struct GestureCase {
    const char *name;
    std::vector<Step> steps;
    int taps;
    int longPresses = 0;
    // The pressed look's changes in order: '+' on, '-' off.
    const char *looks = "";
    bool dragCancels = false;
    int longPressMs = 0;
};

class TapRule : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(420, 240);
        widget = new QWidget(&window);
        widget->setGeometry(60, 60, 200, 100);
        neighbour = new QWidget(&window);
        neighbour->setGeometry(300, 60, 80, 100);
        window.show();
        // The gestures need the window's handle, which is there once the native window exists. A
        // failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    }

    // Sends the steps to the window, not to the widget, so that Qt itself picks which widget
    // receives each event.
    void run(const std::vector<Step> &steps) {
        QWindow *win = taps::windowOf(&window);
        for (const Step &s : steps) {
            const QPoint at = taps::inWindow(widget, s.at);
            switch (s.kind) {
            case Step::Press:
                taps::press(win, at);
                break;
            case Step::Move:
                taps::move(win, at);
                break;
            case Step::Release:
                taps::release(win, at);
                break;
            case Step::DoubleClick:
                // mouseDClick sends the whole sequence of press, release, double click and
                // release, so this single step is expected to tap twice.
                QTest::mouseDClick(win, Qt::LeftButton, {}, at);
                break;
            // The guard lives to the end of this block, so a Release step after it gets through.
            // One held press proves that the press had reached a widget.
            case Step::HeldPress: {
                taps::HeldPresses guard;
                taps::press(win, at);
                EXPECT_EQ(guard.held, 1);
                break;
            }
            case Step::AwaitLongPress:
                // Waiting runs the event loop, which the rule's timer needs. The count must start
                // at 0, or this would return at once.
                EXPECT_TRUE(waitUntil([&] { return longPresses > 0; }));
                break;
            case Step::PressNeighbour:
                taps::press(win, taps::inWindow(neighbour, s.at));
                break;
            }
        }
        QApplication::processEvents();
    }

    QWidget window;
    QWidget *widget = nullptr;
    QWidget *neighbour = nullptr;
    int taps = 0;
    int longPresses = 0;
    QString looks;
};

TEST_F(TapRule, DecidesEachGestureByItsOwnPressAndRelease) {
    // The drag cases mean something only while kFar is past the platform's drag distance and kNear
    // is within it. A distance of 70 or more, or below 6, stops the test here.
    ASSERT_LT(QApplication::startDragDistance(), (kFar - kCentre).manhattanLength());
    ASSERT_GE(QApplication::startDragDistance(), (kNear - kCentre).manhattanLength());
    using S = Step;
    // Slid off and back gives the looks +-+-: on at the press, off at kOff, on again at kNear, off
    // at the release. The two drags over the widget share their steps and differ just in
    // dragCancels.
    const GestureCase cases[] = {
        {"press and release inside", {{S::Press, kCentre}, {S::Release, kCentre}}, 1, 0, "+-"},
        {"release without its press (held back before the widget)", {{S::HeldPress, kCentre}, {S::Release, kCentre}},
         0},
        {"press, slide off, release outside",
         {{S::Press, kCentre}, {S::Move, kFar}, {S::Move, kOff}, {S::Release, kOff}}, 0, 0, "+-"},
        {"press, release outside without a move", {{S::Press, kCentre}, {S::Release, kOff}}, 0, 0, "+-"},
        {"slide off and back, release inside",
         {{S::Press, kCentre}, {S::Move, kOff}, {S::Move, kNear}, {S::Release, kNear}}, 1, 0, "+-+-"},
        {"pressed on the neighbour, released here",
         {{S::PressNeighbour, kNeighbour}, {S::Move, kCentre}, {S::Release, kCentre}}, 0},
        {"held for the long press", {{S::Press, kCentre}, {S::AwaitLongPress, {}}, {S::Release, kCentre}}, 0, 1, "+-",
         false, 40},
        {"a drag over the widget, drags cancelling",
         {{S::Press, kCentre}, {S::Move, kFar}, {S::Move, kCentre}, {S::Release, kCentre}}, 0, 0, "+-", true},
        {"a drag over the widget, drags not cancelling",
         {{S::Press, kCentre}, {S::Move, kFar}, {S::Move, kCentre}, {S::Release, kCentre}}, 1, 0, "+-"},
        {"a small move, drags cancelling", {{S::Press, kCentre}, {S::Move, kNear}, {S::Release, kNear}}, 1, 0, "+-",
         true},
        {"double click (press, release, double click, release)", {{S::DoubleClick, kCentre}}, 2, 0, "+-+-"},
    };
    for (const GestureCase &c : cases) {
        SCOPED_TRACE(c.name);
        taps = longPresses = 0;
        looks.clear();
        // Tap::on() returns the rule a widget already has, so the old one is deleted to start each
        // case with default settings and no leftover press.
        delete Tap::of(widget);
        Tap *tap = Tap::on(widget);
        tap->tapped = [this](const TapPoint &) { ++taps; };
        tap->pressedChanged = [this](bool down) { looks += down ? QLatin1Char('+') : QLatin1Char('-'); };
        tap->dragCancels = c.dragCancels;
        tap->longPressMs = c.longPressMs;
        tap->longPressed = [this] { ++longPresses; };
        run(c.steps);
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(longPresses, c.longPresses);
        EXPECT_EQ(looks, QString::fromLatin1(c.looks));
        EXPECT_FALSE(tap->isDown());
    }
}

TEST_F(TapRule, ReportsWhereThePressAndTheReleaseWere) {
    std::optional<TapPoint> got;
    Tap::on(widget)->tapped = [&](const TapPoint &at) { got = at; };
    // The press is at (100, 50) and the release at (104, 52), so a rule that reported one point
    // for both would fail.
    run({{Step::Press, kCentre}, {Step::Move, kOff}, {Step::Move, kNear}, {Step::Release, kNear}});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->pressPos, kCentre);
    EXPECT_EQ(got->pos, kNear);
    EXPECT_EQ(got->global, widget->mapToGlobal(kNear));
    EXPECT_EQ(Tap::on(widget), Tap::of(widget)) << "one rule per widget";
}

TEST_F(TapRule, APressItRefusesGoesOnToTheParent) {
    auto *child = new QWidget(widget);
    child->setGeometry(0, 0, 100, 100);
    child->show();
    int childTaps = 0, parentTaps = 0;
    Tap *inner = Tap::on(child, [&] { ++childTaps; });
    // The child covers x 0 to 99 of the widget and takes presses from x = 50 on: (20, 50) is
    // refused, (70, 50) is taken.
    inner->accepts = [](QPoint at) { return at.x() >= 50; };
    Tap::on(widget, [&] { ++parentTaps; });
    taps::click(child, {20, 50});
    EXPECT_EQ(childTaps, 0);
    EXPECT_EQ(parentTaps, 1);
    taps::click(child, {70, 50});
    EXPECT_EQ(childTaps, 1);
    EXPECT_EQ(parentTaps, 1);
    // A press the child took does not also tap its parent, even when released over the parent only.
    QWindow *win = taps::windowOf(&window);
    // Having taken the press, the child also gets the move and the release, although kFar (x =
    // 170) lies on the parent alone.
    taps::press(win, taps::inWindow(child, {70, 50}));
    taps::move(win, taps::inWindow(widget, kFar));
    taps::release(win, taps::inWindow(widget, kFar));
    EXPECT_EQ(childTaps, 1);
    EXPECT_EQ(parentTaps, 1);
}

TEST_F(TapRule, AWidgetDeletedInItsOwnHandlerIsGoneQuietly) {
    // By its tap, and by its long press before the release comes.
    QPointer<QWidget> tapped = widget;
    // The delete happens while the tap is still being delivered, and the rule goes with its
    // widget. Nothing after the handler's call may touch either of them.
    Tap::on(widget, [&] { delete tapped.data(); });
    taps::click(widget, kCentre);
    EXPECT_TRUE(tapped.isNull());

    auto *held = new QWidget(&window);
    held->setGeometry(60, 60, 200, 100);
    held->show();
    QPointer<QWidget> gone = held;
    Tap *tap = Tap::on(held);
    tap->longPressMs = 30;
    tap->longPressed = [&] { delete gone.data(); };
    QWindow *win = taps::windowOf(&window);
    taps::press(win, taps::inWindow(held, kCentre));
    EXPECT_TRUE(waitUntil([&] { return gone.isNull(); }));
    // The widget can no longer map a point, so its centre is written out in window coordinates: 60
    // + 100 and 60 + 50.
    taps::release(win, QPoint(160, 110));
    QApplication::processEvents();

    // The window goes on taking taps.
    auto *next = new QWidget(&window);
    next->setGeometry(60, 60, 200, 100);
    next->show();
    int count = 0;
    Tap::on(next, [&] { ++count; });
    taps::click(next, kCentre);
    EXPECT_EQ(count, 1);
}

TEST_F(TapRule, ALostReleaseDoesNotStopTheNextPress) {
    // The release of a press went to a popup: the next press starts afresh and taps.
    Tap *tap = Tap::on(widget);
    tap->tapped = [this](const TapPoint &) { ++taps; };
    // The event goes straight to the widget, past the window and the test library, so neither
    // expects a release for it. The click below then brings a full press and release of its own,
    // and one tap is expected, not two.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(kCentre), widget->mapToGlobal(QPointF(kCentre)), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    ASSERT_TRUE(tap->isDown());
    taps::click(widget, kCentre);
    EXPECT_EQ(taps, 1);
    // A hidden widget forgets its press.
    taps::press(taps::windowOf(&window), taps::inWindow(widget, kCentre));
    widget->hide();
    EXPECT_FALSE(tap->isDown());
    widget->show();
    // The widget is back under the same point, so a press that survived hiding would tap here and
    // make the count 2.
    taps::release(taps::windowOf(&window), taps::inWindow(widget, kCentre));
    EXPECT_EQ(taps, 1);
}

} // namespace
