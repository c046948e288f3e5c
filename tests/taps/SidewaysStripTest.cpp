// Strips that scroll sideways, built as their screens build them (the floor's zones, chips that tap; the recipes'
// filter chips, push buttons), in a page that scrolls down: they show their scroll bar in room of their own, a
// plain wheel scrolls them sideways and, at their end, the page; a press that drags them scrolls them and opens
// nothing, a tap still opens once.
#include "TapGestures.h"

#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "modules/ban/screens/floor/FloorWidgets.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "platform/ui/SidewaysScroll.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>

using platform::ui::SidewaysScroll;
using testsupport::waitUntil;

namespace {

struct Strip {
    QWidget *widget = nullptr; // what the screen places: the strip, or a bar holding it
    QAbstractScrollArea *area = nullptr;
    QList<QWidget *> chips;
};

struct StripCase {
    const char *name;
    // Builds the strip in `parent`; a chip's tap adds one to `taps`.
    std::function<Strip(QWidget *parent, int &taps)> build;
};

void PrintTo(const StripCase &c, std::ostream *os) { *os << c.name; }

const StripCase kStrips[] = {
    {"floor_zones",
     [](QWidget *parent, int &taps) {
         auto *bar = new app::ban::ZoneTabBar(parent);
         QList<app::ban::BanZoneModel> zones;
         for (int i = 1; i <= 8; ++i) {
             app::ban::BanZoneModel z;
             z.id = QString::number(i);
             z.name = QStringLiteral("Sân vườn %1").arg(i);
             zones << z;
         }
         bar->onSelect = [&taps](int) { ++taps; };
         bar->setZones(zones, 0);
         Strip s{bar, bar->findChild<QAbstractScrollArea *>(), {}};
         for (auto *chip : bar->chips()) s.chips << chip;
         return s;
     }},
    {"recipe_filters",
     [](QWidget *parent, int &taps) {
         auto *row = new QWidget;
         auto *line = new QHBoxLayout(row);
         line->setContentsMargins(0, 0, 0, 0);
         line->setSpacing(8);
         Strip s;
         for (int i = 1; i <= 8; ++i) {
             auto *chip = new QPushButton(QStringLiteral("Nhóm món %1").arg(i), row);
             app::khopro::styleFilterChip(chip, i == 1);
             QObject::connect(chip, &QPushButton::clicked, [&taps] { ++taps; });
             line->addWidget(chip);
             s.chips << chip;
         }
         s.widget = app::khopro::chipScroller(row, parent);
         s.area = qobject_cast<QAbstractScrollArea *>(s.widget);
         return s;
     }},
};

// A wheel notch turned down (`notches` > 0) or up as the window system delivers it: to the widget under the
// pointer, handed to its parents while nobody takes it.
void turnWheel(QWidget *under, int notches) {
    const QPointF at = QRectF(under->rect()).center();
    QWheelEvent e(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(under, &e);
}

class SidewaysStrip : public ::testing::TestWithParam<StripCase> {
protected:
    void SetUp() override {
        // A page that scrolls down, the strip on top of it.
        window.resize(360, 300);
        auto *pageScroll = new QScrollArea(&window);
        page = pageScroll;
        pageScroll->setWidgetResizable(true);
        pageScroll->setGeometry(window.rect());
        auto *column = new QWidget;
        auto *col = new QVBoxLayout(column);
        strip = GetParam().build(column, taps);
        ASSERT_TRUE(strip.area);
        col->addWidget(strip.widget);
        col->addSpacing(900);
        pageScroll->setWidget(column);
        window.show();
        ASSERT_TRUE(waitUntil([&] {
            return SidewaysScroll::of(strip.area) && SidewaysScroll::of(strip.area)->scrolls() && across()->isVisible();
        })) << "the strip never showed that it scrolls";
        testsupport::saveScreenshot(&window, QStringLiteral("sideways_strip_%1").arg(QLatin1String(GetParam().name)));
    }
    QScrollBar *across() const { return strip.area->horizontalScrollBar(); }

    QWidget window;
    QScrollArea *page = nullptr;
    Strip strip;
    int taps = 0;
};

} // namespace

TEST_P(SidewaysStrip, ShowsItsBarAndTakesAPlainWheelADragAndATap) {
    // The cue: the scroll bar shows, in room of its own below the chips (nothing lies over a chip or a text).
    const int barTop = across()->mapTo(strip.area, QPoint(0, 0)).y();
    for (QWidget *chip : strip.chips) EXPECT_LE(chip->mapTo(strip.area, QPoint(0, chip->height())).y(), barTop);
    QList<testsupport::FitProblem> problems;
    (void)waitUntil([&] { return (problems = testsupport::textFitProblems(&window)).isEmpty(); });
    EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();

    // A plain wheel over a chip scrolls the strip sideways, not the page; turned back, back; past the strip's
    // end, the page scrolls.
    QWidget *first = strip.chips.first();
    turnWheel(first, 1);
    EXPECT_GT(across()->value(), 0);
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    turnWheel(first, -1);
    EXPECT_EQ(across()->value(), 0);
    across()->setValue(across()->maximum());
    turnWheel(strip.chips.last(), 1);
    EXPECT_EQ(across()->value(), across()->maximum());
    EXPECT_GT(page->verticalScrollBar()->value(), 0);
    page->verticalScrollBar()->setValue(0);
    across()->setValue(0);

    // A press on a chip dragged left past the drag distance, released on that chip still, scrolls the strip by as
    // much and taps nothing.
    QWidget *chip = strip.chips[1];
    QWindow *win = taps::windowOf(chip);
    const QPoint from = taps::inWindow(chip, chip->rect().center());
    const int drag = chip->width() / 2 - 6;
    taps::press(win, from);
    for (int dx = 4; dx <= drag; dx += 4) taps::move(win, from - QPoint(dx, 0));
    taps::move(win, from - QPoint(drag, 0));
    EXPECT_TRUE(SidewaysScroll::isDragging());
    taps::release(win, from - QPoint(drag, 0));
    EXPECT_EQ(across()->value(), drag);
    QCoreApplication::processEvents(); // what the release queued
    EXPECT_EQ(taps, 0) << "the drag tapped the chip it started on";
    EXPECT_FALSE(SidewaysScroll::isDragging());

    // A tap (a press that moves less than the drag distance) still taps, once, and leaves the strip where it was.
    QWidget *viewport = strip.area->viewport();
    QWidget *shown = viewport->childAt(viewport->rect().center());
    while (shown && !strip.chips.contains(shown)) shown = shown->parentWidget();
    ASSERT_TRUE(shown) << "no chip in the middle of the strip";
    const QPoint at = taps::inWindow(shown, shown->rect().center());
    taps::press(win, at);
    taps::move(win, at + QPoint(1, 0));
    taps::release(win, at + QPoint(1, 0));
    ASSERT_TRUE(waitUntil([&] { return taps >= 1; })) << "the tap did not tap";
    QCoreApplication::processEvents();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(across()->value(), drag);
}

INSTANTIATE_TEST_SUITE_P(Strips, SidewaysStrip, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<StripCase> &info) { return std::string(info.param.name); });
