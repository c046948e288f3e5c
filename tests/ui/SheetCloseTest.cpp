// A sheet that may be dismissed stays dismissible by touch in a low window (800×540, its routes under the band):
// where it leaves no backdrop to tap it shows a close control a finger wide at its header's corner (or, where its
// header holds something there, in a strip of backdrop kept above it), and its drag handle drags it away. A sheet
// that must stay, or whose content closes itself, shows none.
#include "UiFixture.h"

#include "support/Async.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "platform/ui/BottomSheet.h"
#include "platform/ui/ModalLayer.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace platform::ui;
using testsupport::waitUntil;
using uitest::track;

namespace {

constexpr int kFinger = 40;
constexpr int kStrip = 48; // the least backdrop a finger taps without touching the sheet

enum class Corner { Free, Button, OwnClose };

// A sheet's form: its drag handle, a header (its title, and at its right end a button, or its own close), `rows`
// fields and its save button.
QWidget *sheetForm(int rows, Corner corner = Corner::Free) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(20, 0, 20, 20);
    col->setSpacing(6);
    col->addWidget(makeDragHandle(w));
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Thêm mã giảm giá mới"), w);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    header->addWidget(title, 1);
    if (corner == Corner::Button) {
        auto *draft = new QPushButton(QStringLiteral("Lưu nháp"), w);
        draft->setObjectName(QStringLiteral("headerAction"));
        header->addWidget(draft);
    } else if (corner == Corner::OwnClose) {
        auto *close = new QToolButton(w);
        close->setObjectName(QStringLiteral("ownClose"));
        close->setText(QStringLiteral("✕"));
        QObject::connect(close, &QToolButton::clicked, w, [w] { closeSheet(w); });
        setClosesSheet(close);
        header->addWidget(close);
    }
    col->addLayout(header);
    for (int i = 0; i < rows; ++i) col->addWidget(new QLineEdit(QStringLiteral("Dòng %1").arg(i + 1), w));
    auto *save = new QPushButton(QStringLiteral("Lưu Voucher"), w);
    save->setObjectName(QStringLiteral("save"));
    QObject::connect(save, &QPushButton::clicked, w, [w] { closeSheet(w, QStringLiteral("saved")); });
    col->addWidget(save);
    return w;
}

class SheetClose : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        nav->start(QStringLiteral("/home"));
        home = nav->currentRoute();
        root->resize(800, 540);
        ASSERT_TRUE(waitUntil([&] { return nav->routeRect().height() == 540 - NoticeBand::heightFor(540); }));
        routesHeight = nav->routeRect().height();
    }
    ModalLayer *layer() const { return qobject_cast<ModalLayer *>(nav->currentRoute()); }
    QWidget *panel() const { return layer()->panel(); }
    QAbstractButton *closeControl() const {
        auto *c = layer() ? layer()->findChild<QAbstractButton *>(QStringLiteral("sheetClose")) : nullptr;
        return c && c->isVisible() ? c : nullptr;
    }
    // A touch at `at` (layer coordinates): the window finds what lies there.
    void tap(QPoint at) { QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, layer()->mapTo(root.get(), at)); }
    // Drags the sheet by its handle `by` pixels down.
    void dragHandle(int by) {
        QWidget *bar = panel()->findChild<QWidget *>(QStringLiteral("sheetDragHandle"));
        ASSERT_TRUE(bar);
        const QPoint start = bar->mapTo(root.get(), bar->rect().center());
        by = qMin(by, root->height() - 2 - start.y()); // to the window's edge at most
        QWindow *window = root->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(window, start + QPoint(0, by * step / 4));
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, by));
    }

    QWidget *home = nullptr;
    int routesHeight = 0; // the routes' height
};

TEST_F(SheetClose, ATallSheetShowsAWayOutATouchTakes) {
    enum class Out { Backdrop, HeaderCorner, StripAbove, Own, None };
    const struct {
        const char *name;
        int rows;
        Corner corner;
        bool dismissible;
        Out out;
    } cases[] = {
        {"short: its backdrop", 2, Corner::Free, true, Out::Backdrop},
        {"tall: a close control at its header's corner", 24, Corner::Free, true, Out::HeaderCorner},
        {"tall, a button at its header's corner: a close control in a strip above it", 24, Corner::Button, true,
         Out::StripAbove},
        {"tall, its own close", 24, Corner::OwnClose, true, Out::Own},
        {"tall, must stay", 24, Corner::Free, false, Out::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = track(showBottomSheet(home, sheetForm(c.rows, c.corner),
                                       {.dismissible = c.dismissible, .scrollControlled = true}));
        ASSERT_TRUE(waitUntil([&] { return layer() && panel()->height() > 0 && panel()->isVisible(); }));
        QApplication::processEvents();
        const QRect room = layer()->rect();
        QRect sheet = panel()->geometry();
        switch (c.out) {
        case Out::Backdrop:
            EXPECT_GE(sheet.top() - room.top(), kStrip);
            EXPECT_FALSE(closeControl());
            tap(QPoint(room.center().x(), (room.top() + sheet.top()) / 2));
            break;
        case Out::HeaderCorner:
        case Out::StripAbove: {
            QAbstractButton *close = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                close = closeControl();
                sheet = panel()->geometry();
                return close && (c.out == Out::HeaderCorner || sheet.top() - room.top() >= kStrip);
            })) << "no close control where it leaves no backdrop";
            const QRect box = close->geometry();
            EXPECT_GE(box.width(), kFinger);
            EXPECT_GE(box.height(), kFinger);
            EXPECT_TRUE(room.contains(box));
            if (c.out == Out::HeaderCorner) {
                EXPECT_EQ(sheet.top(), room.top()) << "the sheet gave up its room";
                EXPECT_TRUE(sheet.contains(box)) << "in the sheet's header";
                EXPECT_LE(box.top() - sheet.top(), 8);
                EXPECT_GE(box.right(), sheet.right() - kFinger);
            } else {
                EXPECT_LE(box.bottom(), sheet.top()) << "in the strip of backdrop above the sheet";
                EXPECT_GE(box.right(), sheet.right() - kFinger);
            }
            // It lies over no text and no control.
            const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(layer());
            EXPECT_TRUE(problems.isEmpty()) << testsupport::describe(problems).toStdString();
            if (c.out == Out::HeaderCorner) testsupport::saveScreenshot(root.get(), "ui_sheet_close_800x540");
            // A press near its press area's corner closes it.
            tap(box.topLeft() + QPoint(3, box.height() - 4));
            break;
        }
        case Out::Own: {
            EXPECT_EQ(sheet.top(), room.top());
            QApplication::processEvents();
            EXPECT_FALSE(closeControl()) << "two ways to close at the top";
            auto *own = panel()->findChild<QToolButton *>(QStringLiteral("ownClose"));
            ASSERT_TRUE(own);
            QTest::mouseClick(own, Qt::LeftButton);
            break;
        }
        case Out::None:
            EXPECT_EQ(sheet.top(), room.top());
            QApplication::processEvents();
            EXPECT_FALSE(closeControl());
            tap(QPoint(room.right() - 20, room.top() + 20));
            EXPECT_EQ(nav->depth(), 2) << "a sheet that must stay went";
            nav->pop();
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return r->done; })) << "still open";
        EXPECT_FALSE(r->value->has_value());
        EXPECT_EQ(nav->depth(), 1);
    }
}

// The handle drags the tall sheet away; a resizable one shows its close control only while it leaves no backdrop.
TEST_F(SheetClose, TheHandleDragsATallSheetAway) {
    auto tall = track(showBottomSheet(home, sheetForm(24), {.scrollControlled = true}));
    ASSERT_TRUE(waitUntil([&] { return closeControl() != nullptr; }));
    dragHandle(panel()->height() / 5); // a short drag: it stays
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_TRUE(waitUntil([&] { return closeControl() && panel()->geometry().top() == 0; }));
    dragHandle(panel()->height() / 2);
    ASSERT_TRUE(waitUntil([&] { return tall->done; }));
    EXPECT_EQ(nav->depth(), 1);

    auto resizable = track(showBottomSheet(
        home, sheetForm(3), {.heightFactor = 0.75, .minHeightFactor = 0.5, .maxHeightFactor = 0.95}));
    ASSERT_TRUE(waitUntil([&] { return layer() && panel()->height() == int(routesHeight * 0.75); }));
    EXPECT_FALSE(closeControl()) << "its backdrop is there to tap";
    dragHandle(-200); // up to 95 %: less backdrop than a finger takes
    ASSERT_TRUE(waitUntil([&] { return panel()->height() == int(routesHeight * 0.95) && closeControl(); }));
    EXPECT_TRUE(panel()->geometry().contains(closeControl()->geometry()));
    dragHandle(120); // back below: the backdrop is there again
    ASSERT_TRUE(waitUntil([&] { return panel()->height() < int(routesHeight * 0.9) && !closeControl(); }));
    dragHandle(panel()->height()); // on below its smallest share: gone
    ASSERT_TRUE(waitUntil([&] { return resizable->done; }));
}

// The close control asks the same as a tap outside: a sheet whose state must not be lost stays.
TEST_F(SheetClose, TheCloseControlFollowsTheBackGuard) {
    QWidget *form = sheetForm(24);
    auto r = track(showBottomSheet(home, form, {.scrollControlled = true}));
    ASSERT_TRUE(waitUntil([&] { return closeControl() != nullptr; }));
    bool keep = true;
    Navigator::setBackGuard(form, [&] { return !keep; });
    const QPoint at = closeControl()->geometry().center();
    tap(at);
    QApplication::processEvents();
    EXPECT_EQ(nav->depth(), 2);
    keep = false;
    tap(at);
    ASSERT_TRUE(waitUntil([&] { return r->done; }));
    EXPECT_EQ(nav->depth(), 1);
}

} // namespace
