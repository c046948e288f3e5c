// Bottom sheets and dialogs: results, dismissal rules (tap outside, Escape, drag, guards), screenshots.
#include "UiFixture.h"

#include "support/Async.h"
#include "support/Screenshot.h"

#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Motion.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace platform::ui;
using testsupport::waitUntil;
using uitest::track;

namespace {

// Opens sheets and dialogs over a home page and closes them by tap, Escape, drag, button or code,
// then checks the stack depth and the result the opener gets. An open overlay is itself a route:
// depth 2 means open, 1 means closed. layer() and panel() look up the top route on every call, so
// they follow whichever overlay is open. Mouse events are mostly sent to the layer in its own
// coordinates, which are also those of the panel's geometry.
class OverlayTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        nav->start("/home");
        home = nav->currentRoute();
    }
    QWidget *layer() const { return nav->currentRoute(); }
    // The cast is unchecked: call this only while a sheet or dialog is on top, not when the home
    // page is.
    QWidget *panel() const { return static_cast<ModalLayer *>(nav->currentRoute())->panel(); }
    QWidget *home = nullptr;
};

// Builds a sheet's content, with rows to set how tall it wants to be. Its button closes the sheet
// with "VL-AB12", the value a test looks for when the sheet was closed by its own content.
QWidget *form(const QString &title, int rows = 3) {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(20, 0, 20, 20);
    l->addWidget(makeDragHandle(w));
    auto *t = new QLabel(title, w);
    t->setStyleSheet("font-size: 18px; font-weight: 700;");
    l->addWidget(t);
    for (int i = 0; i < rows; ++i) l->addWidget(new QLineEdit(QStringLiteral("Dòng %1").arg(i + 1), w));
    auto *ok = new QPushButton(QStringLiteral("Tạo quán ngay"), w);
    ok->setObjectName("ok");
    QObject::connect(ok, &QPushButton::clicked, w, [w] { closeSheet(w, QString("VL-AB12")); });
    l->addWidget(ok);
    return w;
}

// One overlay with its option and the expected outcome. In the cases below the expectation equals
// dismissible, for sheets and dialogs alike.
struct DismissCase {
    const char *name;
    bool dialog;
    bool dismissible;
    bool closesOnOutsideTap;
};

TEST_F(OverlayTest, TapOutsideClosesOnlyWhatMayBeDismissed) {
    const DismissCase cases[] = {
        {"sheet", false, true, true},
        {"sheet that must stay", false, false, false},
        {"dialog", true, true, true},
        {"dialog that must be answered", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = c.dialog ? track(showDialog(home, new AlertDialog("Tiêu đề", "Nội dung"),
                                             {.barrierDismissible = c.dismissible}))
                          : track(showBottomSheet(home, form("Biểu mẫu"), {.dismissible = c.dismissible}));
        ASSERT_EQ(nav->depth(), 2);
        // The panel's centre in layer coordinates: the layer receives the click and has to tell by
        // itself that it fell on the panel.
        QTest::mouseClick(layer(), Qt::LeftButton, {}, panel()->geometry().center());  // inside: stays
        EXPECT_EQ(nav->depth(), 2);
        // The window's top left corner, clear of the panel.
        QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(5, 5));
        // If the tap has closed the overlay, layer() is now the home page, and Escape on the only
        // route changes nothing, so the depth stays 1.
        QTest::keyClick(layer(), Qt::Key_Escape);  // going back follows the same rule by default
        EXPECT_EQ(nav->depth(), c.closesOnOutsideTap ? 1 : 2);
        // Closing by code works on an overlay that can't be dismissed, and it brings the depth
        // back to 1 for the next case.
        if (!c.closesOnOutsideTap) nav->pop();
        ASSERT_TRUE(waitUntil([&] { return r->done; }));
        EXPECT_FALSE(r->value->has_value());
    }
}

TEST_F(OverlayTest, SheetClosesWithItsResultAndKeepsAGuardedStateOpen) {
    auto r = track(showBottomSheet(home, form("Tạo quán của bạn"), {.scrollControlled = true}));
    // form() was passed on directly, so its root widget is found again as the button's parent.
    QWidget *content = panel()->findChild<QPushButton *>("ok")->parentWidget();
    bool cancelling = true;
    // Set on the content, not on the layer: the sheet has to honour a guard of the widget it
    // holds.
    Navigator::setBackGuard(content, [&] { return !cancelling; });
    QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(layer(), Qt::Key_Escape);
    EXPECT_EQ(nav->depth(), 2);
    // Dragging well down would close it, but the guard holds too.
    const QPoint start = panel()->geometry().topLeft() + QPoint(40, 5);
    // A press inside the panel, 5 px below its top edge, so this counts as a drag and not as a tap
    // outside.
    QTest::mousePress(layer(), Qt::LeftButton, {}, start);
    QTest::mouseMove(layer(), start + QPoint(0, panel()->height()));
    QTest::mouseRelease(layer(), Qt::LeftButton, {}, start + QPoint(0, panel()->height()));
    EXPECT_EQ(nav->depth(), 2);

    cancelling = false;
    // The guard is lifted first, then the form's own button closes the sheet and hands over its
    // value.
    QTest::mouseClick(panel()->findChild<QPushButton *>("ok"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return r->done; }));
    EXPECT_EQ(resultAs<QString>(*r->value), "VL-AB12");
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(OverlayTest, DraggingASheetDownClosesIt) {
    auto r = track(showBottomSheet(home, form("Kéo xuống")));
    const QPoint start = panel()->geometry().topLeft() + QPoint(40, 5);
    const int h = panel()->height();
    QTest::mousePress(layer(), Qt::LeftButton, {}, start);
    QTest::mouseMove(layer(), start + QPoint(0, h / 5));  // a short drag snaps back
    QTest::mouseRelease(layer(), Qt::LeftButton, {}, start + QPoint(0, h / 5));
    EXPECT_EQ(nav->depth(), 2);
    // The panel must be back at the bottom edge, also because the second drag below starts from
    // the same point.
    EXPECT_EQ(panel()->geometry().bottom(), layer()->rect().bottom());
    QTest::mousePress(layer(), Qt::LeftButton, {}, start);
    QTest::mouseMove(layer(), start + QPoint(0, h / 2));
    QTest::mouseRelease(layer(), Qt::LeftButton, {}, start + QPoint(0, h / 2));
    // Half the height closes the sheet where a fifth did not, so the limit lies between the two.
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_TRUE(waitUntil([&] { return r->done; }));
}

TEST_F(OverlayTest, SheetHeightFollowsContentUpToItsLimit) {
    track(showBottomSheet(home, form("Ngắn", 1)));
    const int shortHeight = panel()->height();
    // Without scrollControlled a sheet gets at most 9/16 of the window: 600 * 9 / 16 = 337 in
    // whole numbers.
    EXPECT_LT(shortHeight, 600 * 9 / 16);
    // QRect::bottom() is top + height - 1, so the last row of a 600 px window is 599.
    EXPECT_EQ(panel()->geometry().bottom(), 599);
    nav->pop();
    track(showBottomSheet(home, form("Dài", 40)));
    EXPECT_EQ(panel()->height(), 600 * 9 / 16);  // scrolls inside
    nav->pop();
    track(showBottomSheet(home, form("Dài", 40), {.scrollControlled = true}));
    EXPECT_EQ(panel()->height(), 600);
    nav->pop();
    track(showBottomSheet(home, form("Cố định", 1), {.heightFactor = 0.5}));
    // The single row would need less: the factor sets the height, 0.5 × 600 = 300.
    EXPECT_EQ(panel()->height(), 300);
}

TEST_F(OverlayTest, AResizableSheetMovesBetweenItsSharesAndClosesBelowTheSmallest) {
    // In a 600 px window the shares are 450 px to start with, 240 px at least and 570 px at most.
    auto r = track(showBottomSheet(home, form("Kéo", 2), {.heightFactor = 0.75, .minHeightFactor = 0.4, .maxHeightFactor = 0.95}));
    EXPECT_EQ(panel()->height(), 450);
    // Reads the panel's place anew for each drag, because its top edge moves whenever the height
    // changes.
    const auto drag = [&](int dy) {
        const QPoint start = panel()->geometry().topLeft() + QPoint(40, 5);
        QTest::mousePress(layer(), Qt::LeftButton, {}, start);
        QTest::mouseMove(layer(), start + QPoint(0, dy));
        QTest::mouseRelease(layer(), Qt::LeftButton, {}, start + QPoint(0, dy));
    };
    // 450 + 300 = 750 would be too tall, so it stops at 570.
    drag(-300);  // up: no taller than 95 %
    EXPECT_EQ(panel()->height(), 570);
    EXPECT_EQ(panel()->geometry().bottom(), 599);
    // Between the limits the height follows the pointer: 570 - 200 = 370.
    drag(200);
    EXPECT_EQ(panel()->height(), 370);
    // 370 - 150 = 220 is under the smallest share, yet near enough to snap back to 240. The next
    // drag aims at 240 - 200 = 40 and closes the sheet.
    drag(150);  // no smaller than 40 %: it stays, snapped to its smallest share
    EXPECT_EQ(panel()->height(), 240);
    EXPECT_EQ(nav->depth(), 2);
    drag(200);  // on below it: closed
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_TRUE(waitUntil([&] { return r->done; }));
}

TEST_F(OverlayTest, ConfirmAnswersOnlyThroughItsActionButton) {
    struct Case {
        const char *name;
        const char *press;  // button text, or nullptr for a tap outside
        bool expected;
    };
    const Case cases[] = {{"action", "Xoá", true}, {"cancel", "Huỷ", false}, {"outside", nullptr, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = track(confirm(home, "Xoá sản phẩm?", "Sản phẩm sẽ bị ẩn khỏi danh sách.", "Xoá", {.destructive = true}));
        QPushButton *target = nullptr;
        // The buttons are told apart by their text. If none matches, target stays null and the
        // assertion below stops the test before the click.
        for (auto *b : layer()->findChildren<QPushButton *>())
            if (c.press && b->text() == QString::fromUtf8(c.press)) target = b;
        if (c.press) {
            ASSERT_TRUE(target);
            QTest::mouseClick(target, Qt::LeftButton);
        } else {
            QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        ASSERT_TRUE(waitUntil([&] { return r->done; }));
        // confirm() gives a plain bool, not an optional value: cancelling and tapping outside both
        // count as no.
        EXPECT_EQ(*r->value, c.expected);
    }
}

// A dialog taller than the window scrolls inside its panel: its content keeps its height, its last button scrolls
// into view.
TEST_F(OverlayTest, ADialogTallerThanTheWindowScrollsToItsButtons) {
    // Far too low for twelve buttons plus the action, so the dialog has to scroll.
    root->resize(500, 320);
    auto *dlg = new AlertDialog("Cam kết trách nhiệm");
    auto *reasons = new QWidget;
    auto *col = new QVBoxLayout(reasons);
    for (int i = 0; i < 12; ++i) col->addWidget(new QPushButton(QStringLiteral("Lý do hao phí %1").arg(i + 1)));
    dlg->setContent(reasons);
    QPushButton *agree = dlg->addAction("Đồng ý huỷ bàn", true, AlertDialog::Destructive);
    track(showDialog(home, dlg));
    ASSERT_TRUE(waitUntil([&] { return agree->isVisible() && panel()->height() > 0; }));
    EXPECT_LE(panel()->geometry().bottom(), 320);
    // Squeezing the content into the window would also satisfy the check above. This one demands
    // that the content keeps the height it needs.
    EXPECT_GE(dlg->height(), dlg->minimumSizeHint().height()); // not squeezed
    auto *scroll = panel()->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(agree, 0, 0);
    // The button sits deep inside the scrolled content, so its place is mapped to the panel before
    // the two are compared.
    EXPECT_TRUE(panel()->rect().contains(QRect(agree->mapTo(panel(), QPoint(0, 0)), agree->size())));
    testsupport::saveScreenshot(root.get(), "ui_dialog_scrolls");
}

TEST_F(OverlayTest, Screenshots) {
    track(showBottomSheet(home, form("Tạo quán của bạn")));
    // Lets pending layout and painting happen before the picture is taken.
    QApplication::processEvents();
    testsupport::saveScreenshot(root.get(), "ui_bottom_sheet");
    nav->pop();
    auto *dlg = new AlertDialog("Huỷ bàn?", "Tất cả món đã gọi sẽ bị xoá. Hành động này không thể hoàn tác.");
    dlg->addAction("Không", false, AlertDialog::Text);
    dlg->addAction("Huỷ bàn", true, AlertDialog::Destructive);
    track(showDialog(home, dlg));
    QApplication::processEvents();
    const QString path = testsupport::saveScreenshot(root.get(), "ui_dialog");
    // Loading the file again proves that a readable picture was written.
    EXPECT_FALSE(QImage(path).isNull());
}

} // namespace

TEST_F(OverlayTest, WithInstantMotionAClosedSheetIsGone) {
    platform::ui::Motion::setInstant(true);
    auto r = track(showBottomSheet(home, form("Tạo quán của bạn"), {.scrollControlled = true}));
    // Taken before the click, since layer() is the home page once the sheet has closed.
    QPointer<QWidget> sheet = layer();
    QTest::mouseClick(panel()->findChild<QPushButton *>("ok"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return r->done; }));
    // An EXPECT, so that the line below still sets motion back if the sheet lingers.
    EXPECT_TRUE(waitUntil([&] { return sheet.isNull(); })) << "the closed sheet stays on screen";
    platform::ui::Motion::setInstant(false);
}
