// Presses on rows that just moved: within the double-click interval after a press (or a redraw) made rows move, a
// press on a row whose place or controls changed does nothing, wherever it lands, and neither does its release; a
// press on a row that stayed acts, and every press acts once the interval is over. The guard runs on a clock the
// tests set.
#include "shared/widgets/KeyedRows.h"
#include "shared/widgets/PressGuard.h"
#include "shared/widgets/ScrollAnchor.h"
#include "support/Async.h"
#include "support/PressGuardClock.h"
#include "support/NavigatorWindow.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PressKind.h"
#include "platform/ui/Tap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace app;

namespace guardtest {

using GuardClock = testsupport::PressGuardClock;

void flushEvents() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QStringList rowKeys(int count) {
    QStringList keys;
    for (int i = 0; i < count; ++i) keys << QStringLiteral("r%1").arg(i);
    return keys;
}

// Rows of a label and a button, in a shown window; a press and a release on a button act on its row (counted by
// key). `rebuild`: every row is built anew at each redraw, as the cart does. The buttons count every press (a cart
// line's "+"), unless `counting` is off.
struct Rows {
    QScrollArea area;
    std::unique_ptr<KeyedRows> rows;
    QStringList keys;
    QMap<QString, QString> labels; // a row's text (default: its key)
    QMap<QString, int> acted;
    QMap<QString, int> releases; // releases that reached a row's button
    std::function<void(const QString &)> onAct;
    bool rebuild = false;
    bool counting = true;

    Rows() {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setSpacing(4);
        column->addStretch(1);
        rows = std::make_unique<KeyedRows>(column);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(320, 420);
        area.show();
    }
    // A row is one button, its key its name.
    QWidget *build(const QString &key) {
        auto *button = new QPushButton(labels.value(key, key));
        button->setObjectName(key);
        button->setFixedHeight(44);
        button->installEventFilter(&counter);
        platform::ui::setCounts(button, counting);
        QObject::connect(button, &QPushButton::clicked, button, [this, key] {
            ++acted[key];
            if (onAct) onAct(key);
        });
        return button;
    }
    void show(const QStringList &next) {
        keys = next;
        ScrollAnchor keep(&area);
        rows->setRows(
            keys, [&](int i) { return build(keys[i]); },
            [&](QWidget *row, int i) {
                if (rebuild) return false;
                static_cast<QPushButton *>(row)->setText(labels.value(keys[i], keys[i]));
                return true;
            });
    }
    QPushButton *buttonAt(QPoint global) const {
        return qobject_cast<QPushButton *>(QApplication::widgetAt(global));
    }
    QString keyAt(QPoint global) const {
        const QPushButton *b = buttonAt(global);
        return b ? b->objectName() : QString();
    }
    QPoint middleOf(const QString &key) const {
        for (QPushButton *b : area.widget()->findChildren<QPushButton *>(key))
            if (b->isVisible()) return b->mapToGlobal(b->rect().center());
        return {};
    }
    void press(QPoint global) {
        QCursor::setPos(global);
        QWindow *w = area.windowHandle();
        QTest::mouseMove(w, w->mapFromGlobal(global));
        QTest::mousePress(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    }
    void release(QPoint global) {
        QWindow *w = area.windowHandle();
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    }

    struct Counter : QObject {
        Rows *rows = nullptr;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::MouseButtonRelease) ++rows->releases[watched->objectName()];
            return false;
        }
    } counter;
};

// What the first press does to the rows.
enum class Effect { Leaves, ComesAbove, ScrollsItself, Relabels };

struct MoveCase {
    const char *name;
    Effect effect;
    int scrolled; // the list's scroll value before the first press
    QList<QPoint> moves;
};

void PrintTo(const MoveCase &c, std::ostream *out) { *out << c.name; }

const QList<QPoint> kMoves{{0, 0}, {3, 3}, {0, 12}, {12, 0}, {0, 16}, {20, 20}, {0, 40}};
// The same, upwards: a list scrolled into keeps the rows after the one that left in place, those before it move down.
const QList<QPoint> kMovesUp{{0, 0}, {3, -3}, {0, -12}, {12, 0}, {0, -16}, {20, -20}, {0, -40}};

class SecondPress : public ::testing::TestWithParam<MoveCase> {};

// The second press 120 ms after the first, at each move, released at once or held 0.5 s: only the first row acted.
TEST_P(SecondPress, OnARowThatMovedDoesNothingWhereverItLands) {
    const MoveCase c = GetParam();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    ASSERT_LT(500, interval + 200) << "a hold of 0.5 s outlasts the interval";
    for (const bool held : {false, true})
        for (const QPoint move : c.moves) {
            SCOPED_TRACE(testing::Message() << "moved by " << move.x() << ", " << move.y() << (held ? ", held" : ""));
            GuardClock clock;
            Rows list;
            list.counter.rows = &list;
            list.onAct = [&](const QString &key) {
                switch (c.effect) {
                case Effect::Leaves: {
                    QStringList next = list.keys;
                    next.removeOne(key);
                    list.show(next);
                    break;
                }
                case Effect::ComesAbove:
                    list.show(QStringList{QStringLiteral("new")} + list.keys);
                    break;
                case Effect::ScrollsItself:
                    list.area.verticalScrollBar()->setValue(list.area.verticalScrollBar()->value() + 30);
                    break;
                case Effect::Relabels:
                    list.labels[key] = QStringLiteral("↩ Mở lại");
                    list.show(list.keys);
                    break;
                }
            };
            list.show(rowKeys(30));
            flushEvents();
            list.area.verticalScrollBar()->setValue(c.scrolled);
            flushEvents();
            clock.pass(interval); // the list's own showing is long over
            const QPoint first = list.area.viewport()->mapToGlobal(QPoint(220, 120));
            const QString aimed = list.keyAt(first);
            ASSERT_FALSE(aimed.isEmpty());

            list.press(first);
            clock.pass(40);
            list.release(first);
            flushEvents();
            ASSERT_EQ(list.acted.value(aimed), 1);
            clock.pass(80);
            const QPoint second = first + move;
            const QString under = list.keyAt(second);
            ASSERT_FALSE(under.isEmpty()) << "a row's button under the second press";
            const int releasesBefore = list.releases.value(under);
            list.press(second);
            clock.pass(held ? 500 : 40);
            list.release(second);
            flushEvents();
            QMap<QString, int> want{{aimed, 1}};
            EXPECT_EQ(list.acted, want) << "the second press acted on " << under.toStdString();
            EXPECT_EQ(list.releases.value(under), releasesBefore) << "the held press's release reached the row";
        }
    QCursor::setPos(QPoint(-100, -100));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecondPress,
    ::testing::Values(MoveCase{"aRowLeavesAtTheTop", Effect::Leaves, 0, kMoves},
                      MoveCase{"aRowLeavesScrolledInto", Effect::Leaves, 300, kMovesUp},
                      MoveCase{"aRowComesAbove", Effect::ComesAbove, 0, kMoves},
                      MoveCase{"theListScrollsByItself", Effect::ScrollsItself, 300, kMoves},
                      MoveCase{"theButtonChanges", Effect::Relabels, 300, {{0, 0}, {3, 3}, {12, 0}}}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

// What acts at once: a press on a row that did not move (above the one that left at the top, below it in a list
// scrolled into), the same row of a list that builds
// its rows anew (the cart's "+" tapped twice), and any row once the interval is over.
TEST(PressGuard, ARowThatStayedActsAndEveryRowActsAfterTheInterval) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct Case {
        const char *name;
        bool rebuild;
        int scrolled;
        bool leaves; // the first press takes its row out
        QPoint move; // of the second press
        int after;   // ms between the presses
        int acts;    // the rows acted on by the two presses
        bool counting = true;
        int total = 2; // presses that acted
    };
    for (const Case &c : {Case{"aRowAboveTheOneThatLeftAtTheTop", false, 0, true, {0, -100}, 120, 2},
                          Case{"aRowBelowTheOneThatLeftScrolledInto", false, 300, true, {0, 96}, 120, 2},
                          Case{"theSameRowRebuiltInPlace", true, 300, false, {0, 0}, 120, 1},
                          // A control that does not count acts once per double click, also where it stayed.
                          Case{"theSameRowRebuiltInPlaceWithAControlThatActsOnce", true, 300, false, {0, 3}, 120, 1,
                               false, 1},
                          Case{"aRowThatSlidInAfterTheInterval", false, 300, true, {0, 0}, interval, 2},
                          Case{"aRowAboveAfterTheInterval", false, 300, true, {0, -40}, interval + 1, 2}}) {
        SCOPED_TRACE(c.name);
        GuardClock clock;
        Rows list;
        list.counter.rows = &list;
        list.rebuild = c.rebuild;
        list.counting = c.counting;
        list.onAct = [&](const QString &key) {
            QStringList next = list.keys;
            if (c.leaves) next.removeOne(key);
            list.show(next);
        };
        list.show(rowKeys(30));
        flushEvents();
        list.area.verticalScrollBar()->setValue(c.scrolled);
        flushEvents();
        clock.pass(interval);
        const QPoint first = list.area.viewport()->mapToGlobal(QPoint(220, 210));
        const QString aimed = list.keyAt(first);
        ASSERT_FALSE(aimed.isEmpty());
        list.press(first);
        list.release(first);
        flushEvents();
        clock.pass(c.after);
        const QString under = list.keyAt(first + c.move);
        ASSERT_FALSE(under.isEmpty());
        list.press(first + c.move);
        list.release(first + c.move);
        flushEvents();
        int total = 0;
        for (const int n : std::as_const(list.acted)) total += n;
        EXPECT_EQ(total, c.total) << "presses that acted";
        EXPECT_EQ(list.acted.size(), c.acts);
        EXPECT_GE(list.acted.value(under), 1);
    }
    QCursor::setPos(QPoint(-100, -100));
}

// A feed's redraw under a still pointer: the row that came under it takes no press for the interval, wherever the
// press lands on the rows that moved (those before the one that left, in a list scrolled into); a row that kept its
// place takes it at once.
TEST(PressGuard, ARowAFeedMovedTakesNoPressForTheInterval) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    GuardClock clock;
    Rows list;
    list.counter.rows = &list;
    list.show(rowKeys(30));
    flushEvents();
    list.area.verticalScrollBar()->setValue(300);
    flushEvents();
    clock.pass(interval);
    const QPoint at = list.area.viewport()->mapToGlobal(QPoint(220, 200));
    QCursor::setPos(at);
    const QString gone = list.keyAt(at);
    const QString below = list.keyAt(at + QPoint(0, 96));
    QStringList next = list.keys;
    next.removeOne(gone);
    list.show(next); // from the feed
    flushEvents();
    clock.pass(120);
    for (const QPoint move : {QPoint(0, 0), QPoint(0, -40), QPoint(15, -90)}) {
        const QString key = list.keyAt(at + move);
        ASSERT_FALSE(key.isEmpty());
        list.press(at + move);
        list.release(at + move);
        EXPECT_EQ(list.acted.value(key), 0) << key.toStdString();
    }
    list.press(at + QPoint(0, 96));
    list.release(at + QPoint(0, 96));
    EXPECT_EQ(list.acted.value(below), 1) << "a row that stayed";
    clock.pass(interval);
    const QString slidIn = list.keyAt(at);
    list.press(at);
    list.release(at);
    EXPECT_EQ(list.acted.value(slidIn), 1) << "after the interval";
    QCursor::setPos(QPoint(-100, -100));
}

} // namespace guardtest

namespace guardtest {

// What the first press on a button does to what lies under the pointer, off lists: the second press 120 ms later on
// the same point is held when something else lies there now (also just beside where the button was, when it went),
// and acts when the very control stayed and counts every press; one that acts once per double click takes it not.
TEST(PressGuard, ASecondPressOnWhatTheFirstOneChangedDoesNothing) {
    enum class First { PushesAPage, PushesAPageSlowly, OpensASheet, HidesTheButtonOverACard, ShiftsTheButton, Relabels,
                       ShowsANoticeOverIt, DoesNothingElse };
    struct Case {
        const char *name;
        First first;
        int acts;            // presses that reached a control, of the two
        bool counts = false; // the button counts every press (a stepper's "+")
        QPoint apart;        // of the second press
    };
    for (const Case &c : {Case{"aPagePushed", First::PushesAPage, 1}, Case{"aPageStillSlidingIn", First::PushesAPageSlowly, 1},
                          Case{"aSheetOpened", First::OpensASheet, 1},
                          Case{"theButtonWentFromTheCardUnderIt", First::HidesTheButtonOverACard, 1},
                          // within a finger's width of where it was, the card under it takes nothing either
                          Case{"theButtonWentAndTheSecondTapLandsJustBelowIt", First::HidesTheButtonOverACard, 1, true,
                               {3, 38}},
                          Case{"aCountingButtonShiftedAFewPixels", First::ShiftsTheButton, 2, true},
                          Case{"aButtonThatActsOnceShiftedAFewPixels", First::ShiftsTheButton, 1},
                          Case{"aCountingButtonThatStayed", First::DoesNothingElse, 2, true, {3, 3}},
                          Case{"aButtonThatActsOnceAndStayed", First::DoesNothingElse, 1, false, {3, 3}},
                          Case{"theButtonsLabelChanged", First::Relabels, 1, true},
                          Case{"aNoticeCameOverIt", First::ShowsANoticeOverIt, 1, true}}) {
        SCOPED_TRACE(c.name);
        const bool slow = c.first == First::PushesAPageSlowly;
        platform::ui::Motion::setInstant(!slow);
        const auto instant = qScopeGuard([] { platform::ui::Motion::setInstant(true); });
        GuardClock clock;
        testsupport::NavigatorWindow window(QSize(400, 500));
        auto *page = new QWidget;
        auto *card = new QWidget(page);
        card->setGeometry(40, 100, 300, 160);
        int acts = 0;
        platform::ui::Tap::on(card, [&] { ++acts; });
        auto *button = new QPushButton(QStringLiteral("+"), card);
        button->setGeometry(100, 50, 80, 50);
        platform::ui::setCounts(button, c.counts);
        QObject::connect(button, &QPushButton::clicked, button, [&, button] {
            ++acts;
            switch (c.first) {
            case First::PushesAPage:
            case First::PushesAPageSlowly:
                (void)window.nav->push(new QWidget);
                break;
            case First::OpensASheet:
                (void)platform::ui::showBottomSheet(button, new QLabel(QStringLiteral("Sheet")));
                break;
            case First::HidesTheButtonOverACard:
                button->hide();
                break;
            case First::ShiftsTheButton:
                button->move(button->pos() + QPoint(-7, 0));
                break;
            case First::Relabels:
                button->setText(QStringLiteral("−"));
                break;
            case First::ShowsANoticeOverIt: {
                auto *notice = new QLabel(QStringLiteral("Đã lưu"), page);
                notice->setGeometry(60, 130, 280, 60);
                notice->show();
                break;
            }
            case First::DoesNothingElse:
                break;
            }
        });
        window.nav->push(page);
        window.show();
        flushEvents();
        clock.pass(1000);
        QPoint at = button->mapToGlobal(button->rect().center());
        QWindow *handle = window.windowHandle();
        const auto click = [&] {
            QCursor::setPos(at);
            QTest::mouseMove(handle, handle->mapFromGlobal(at));
            QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(at));
            clock.pass(40);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(at));
        };
        click();
        flushEvents();
        ASSERT_EQ(acts, 1);
        clock.pass(80);
        at += c.apart;
        click();
        flushEvents();
        EXPECT_EQ(acts, c.acts);
    }
    QCursor::setPos(QPoint(-100, -100));
}

} // namespace guardtest

namespace guardtest {

// A finger's width: a press that misses a small control by less than a finger is its press where nothing else takes
// it (the card it lies on gives way; a control beside it and a field keep their own presses; the room between two
// small controls goes to the nearer one; a sheet's scrim and a widget lying over it are not its room). A double tap's
// second press that lands a finger's width beside the counting control the first one hit, on the card beside, counts
// on the first, unless it is a press of its own there (in the card's middle); after the interval every press is its
// own.
TEST(PressGuard, APressAFingerWideGoesToTheControlItWasMeantFor) {
    using Where = std::function<QPoint(const QMap<QString, QWidget *> &)>;
    const auto boxOf = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // `by` px right of (left of, below, above: negative) `name`'s edge, level with its middle; a point inside it
    // when `inside`.
    const auto beside = [&](const char *name, QPoint by) -> Where {
        return [=](const QMap<QString, QWidget *> &c) {
            const QRect box = boxOf(c.value(QString::fromLatin1(name)));
            QPoint at = box.center();
            if (by.x()) at.setX(by.x() > 0 ? box.right() + by.x() : box.left() + by.x());
            if (by.y()) at.setY(by.y() > 0 ? box.bottom() + by.y() : box.top() + by.y());
            return at;
        };
    };
    const auto middle = [&](const char *name) -> Where {
        return [=](const QMap<QString, QWidget *> &c) { return boxOf(c.value(QString::fromLatin1(name))).center(); };
    };
    const auto within = [&](const char *name, int fromRight) -> Where {
        return [=](const QMap<QString, QWidget *> &c) {
            const QRect box = boxOf(c.value(QString::fromLatin1(name)));
            return fromRight >= 0 ? QPoint(box.right() - fromRight, box.center().y())
                                  : QPoint(box.left() - fromRight - 1, box.center().y());
        };
    };
    // 2 px inside the top (bottom: `top` false) of `name`, level with its middle.
    const auto edgeOf = [&](const char *name, bool top) -> Where {
        return [=](const QMap<QString, QWidget *> &c) {
            const QRect box = boxOf(c.value(QString::fromLatin1(name)));
            return QPoint(box.center().x(), top ? box.top() + 2 : box.bottom() - 2);
        };
    };
    // 4 px above the top of the sheet's panel, level with the button on its edge.
    const Where aboveThePanel = [&](const QMap<QString, QWidget *> &c) {
        const QWidget *button = c.value(QStringLiteral("sheetButton"));
        const QWidget *panel = button;
        while (panel->parentWidget() && !qobject_cast<platform::ui::ModalLayer *>(panel->parentWidget()))
            panel = panel->parentWidget();
        return QPoint(boxOf(button).center().x(), boxOf(panel).top() - 4);
    };
    struct Case {
        const char *name;
        bool sheet;
        Where first; // a press before (none: empty)
        Where press;
        QMap<QString, int> acted;
        int after = 120; // ms from the first press
    };
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const QList<Case> cases{
        {"belowACardsMinusOnTheCard", false, {}, beside("cardMinus", {0, 8}), {{"cardMinus", 1}}},
        {"furtherThanAFingerBelowIt", false, {}, beside("cardMinus", {0, 20}), {{"cardA", 1}}},
        {"betweenTwoStepsNearerTheFirst", false, {}, beside("minus", {15, 0}), {{"minus", 1}}},
        {"betweenTwoStepsNearerTheSecond", false, {}, beside("minus", {19, 0}), {{"plus", 1}}},
        {"onABigButtonBesideASmallOne", false, {}, beside("small", {-12, 0}), {{"save", 1}}},
        {"inAFieldBesideASmallButton", false, {}, beside("clear", {-12, 0}), {}},
        {"besideASmallButtonAWidgetLiesOver", false, {}, beside("covered", {0, 8}), {}},
        {"onASheetsScrimJustAboveASmallButton", true, {}, aboveThePanel, {{"dismissed", 1}}},
        {"aSecondPressDriftingOntoTheCardBeside", false, within("cardA", 2), within("cardB", -2), {{"cardA", 2}}},
        {"aPressOfItsOwnOnTheCardBeside", false, within("cardA", 2), middle("cardB"), {{"cardA", 1}, {"cardB", 1}}},
        {"theCardBesideAfterTheInterval", false, within("cardA", 2), within("cardB", -2),
         {{"cardA", 1}, {"cardB", 1}}, interval},
        {"aSecondPressInsideTheKeyBelowIsItsOwn", false, edgeOf("key1", false), edgeOf("key4", true),
         {{"key1", 1}, {"key4", 1}}},
        {"aSecondPressBesideTheKeyBelowGoesToIt", false, edgeOf("key1", false), beside("key4", {-3, 0}),
         {{"key1", 1}, {"key4", 1}}},
        {"aSecondPressJustBelowAKeyInTheGap", false, edgeOf("key1", false), beside("key1", {0, 2}), {{"key1", 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuardClock clock;
        testsupport::NavigatorWindow window(QSize(480, 560));
        auto *page = new QWidget;
        QMap<QString, int> acted;
        QMap<QString, QWidget *> controls;
        const auto named = [&](QWidget *w, const QString &name, bool counts) {
            controls.insert(name, w);
            platform::ui::setCounts(w, counts);
            if (auto *button = qobject_cast<QPushButton *>(w))
                QObject::connect(button, &QPushButton::clicked, button, [&acted, name] { ++acted[name]; });
            else
                platform::ui::Tap::on(w, [&acted, name] { ++acted[name]; });
        };
        const auto small = [&](QWidget *parent, const QString &name, QRect box, bool counts = false) {
            auto *b = new QPushButton(parent);
            b->setGeometry(box);
            named(b, name, counts);
        };
        // Two cards 10 px apart, a "−" in the first one's corner.
        auto *cardA = new QWidget(page);
        cardA->setGeometry(20, 20, 200, 120);
        named(cardA, QStringLiteral("cardA"), true);
        auto *cardB = new QWidget(page);
        cardB->setGeometry(230, 20, 200, 120);
        named(cardB, QStringLiteral("cardB"), true);
        small(cardA, QStringLiteral("cardMinus"), {168, 6, 26, 26}, true);
        // Two steps 33 px apart; a big button and a field, each 10 px beside a small button; a small button with a
        // widget over it.
        small(page, QStringLiteral("minus"), {20, 170, 28, 28}, true);
        small(page, QStringLiteral("plus"), {81, 170, 28, 28}, true);
        auto *save = new QPushButton(QStringLiteral("Lưu"), page);
        save->setGeometry(20, 240, 140, 44);
        named(save, QStringLiteral("save"), false);
        small(page, QStringLiteral("small"), {170, 248, 28, 28});
        (new QLineEdit(page))->setGeometry(20, 310, 200, 36);
        small(page, QStringLiteral("clear"), {230, 314, 28, 28});
        small(page, QStringLiteral("covered"), {300, 180, 28, 28});
        (new QWidget(page))->setGeometry(290, 170, 48, 48);
        // Two keys of a keypad, one above the other, 4 px apart.
        small(page, QStringLiteral("key1"), {380, 240, 44, 44}, true);
        small(page, QStringLiteral("key4"), {380, 288, 44, 44}, true);
        platform::ui::setKeypadKey(controls.value(QStringLiteral("key1")));
        platform::ui::setKeypadKey(controls.value(QStringLiteral("key4")));
        window.nav->push(page);
        window.show();
        flushEvents();
        int depth = window.nav->depth();
        if (c.sheet) {
            auto *panel = new QWidget;
            panel->setMinimumSize(300, 160);
            small(panel, QStringLiteral("sheetButton"), {200, 0, 28, 28});
            (void)platform::ui::showBottomSheet(page, panel);
            flushEvents();
            depth = window.nav->depth();
        }
        clock.pass(1000);
        QWindow *handle = window.windowHandle();
        const auto tap = [&](QPoint at) {
            QCursor::setPos(at);
            QTest::mouseMove(handle, handle->mapFromGlobal(at));
            QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(at));
            clock.pass(40);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(at));
            flushEvents();
        };
        if (c.first) {
            tap(c.first(controls));
            clock.pass(c.after - 40);
        }
        const QPoint at = c.press(controls);
        if (c.sheet) { // within a finger's width of the button
            ASSERT_LE(boxOf(controls.value(QStringLiteral("sheetButton"))).top() - at.y(), 16);
        }
        tap(at);
        QMap<QString, int> got = acted;
        if (window.nav->depth() < depth) got.insert(QStringLiteral("dismissed"), 1);
        EXPECT_EQ(got, c.acted);
    }
    QCursor::setPos(QPoint(-100, -100));
}

} // namespace guardtest
