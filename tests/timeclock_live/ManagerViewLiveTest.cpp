// The manager's attendance view: periods, yesterday's open shift, groups, a clock-in elsewhere, and the row under
// the pointer kept in place while others clock in and out (and in a member's own history).
#include "TimeClockFixture.h"

#include "core/utils/CompactMoney.h"
#include "modules/chamcong/ManagerView.h"
#include "modules/chamcong/ShiftWidgets.h"
#include "shared/widgets/ScrollAnchor.h"
#include "support/LogCapture.h"

#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>

using namespace timeclocktest;
using app::chamcong::ManagerView;
using app::chamcong::Period;

class ManagerViewTest : public TimeClockFixture {
protected:
    // A shift of `who` starting `daysAgo` days before the view's today at `h:m` local time, `minutes` long (none:
    // still open).
    void seed(const livetest::Account &who, int daysAgo, int h, int m, std::optional<int> minutes) {
        const QDateTime in(app::chamcong::ClockActions::now().date().addDays(-daysAgo), QTime(h, m));
        const QString out = minutes ? in.addSecs(*minutes * 60).toUTC().toString(Qt::ISODate) : QString();
        be->query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out) "
                                 "VALUES ($1, $2, $3::timestamptz, $4::timestamptz) RETURNING id"),
                  {who.id, storeId, in.toUTC().toString(Qt::ISODate), out});
    }
    void click(QWidget *w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    QString text(const QString &name) {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    // Whether the label comes to read `expected`: the sections drawn again for a period are shown on the next turn.
    bool shows(const QString &name, const QString &expected) {
        const bool ok = waitUntil([&] { return text(name) == expected; });
        if (!ok) ADD_FAILURE() << name.toStdString() << ": " << text(name).toStdString();
        return ok;
    }
    ManagerView *view(app::chamcong::ChamCongScreen *screen) {
        EXPECT_TRUE(waitUntil([&] { return screen->managerView() && find(QStringLiteral("historySection")); }));
        return screen->managerView();
    }
};

TEST_F(ManagerViewTest, PeriodsOpenShiftsGroupsAndTheFeed) {
    // Wednesday noon, mid-month: yesterday and the day before are in the same week and month.
    const QDateTime now(QDate(2026, 3, 11), QTime(12, 0));
    app::chamcong::ClockActions::setClockForTests([now] { return now; });
    const livetest::Account minh = member(QStringLiteral("Minh Tú"), QStringLiteral("cashier"));
    seed(lan, 1, 0, 30, std::nullopt);   // yesterday, still working
    seed(minh, 0, 0, 5, 45);             // today
    seed(minh, 0, 0, 55, 5);             // today
    seed(lan, 2, 0, 10, 125);            // this month
    seed(minh, 40, 8, 0, 60);            // long ago
    signInOwner();
    auto *screen = open();
    ManagerView *mv = view(screen);
    ASSERT_TRUE(mv);
    EXPECT_EQ(screen->clockButton(), nullptr);  // no clock for a manager
    ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("openSectionCount")) == QStringLiteral("1 người"); }));

    // Today: yesterday's open shift is under "Đang làm ca" only.
    EXPECT_EQ(text(QStringLiteral("mgrOpenCount")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("mgrPeriodCount")), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("historySectionCount")), QStringLiteral("2 ca"));
    EXPECT_EQ(text(QStringLiteral("mgrTotalHours")), QStringLiteral("0h50"));
    QList<QLabel *> groupNames;
    for (auto *l : window->findChildren<QLabel *>(QStringLiteral("groupName")))
        if (l->isVisible()) groupNames << l;
    ASSERT_EQ(groupNames.size(), 1);
    EXPECT_EQ(groupNames[0]->text(), QStringLiteral("Minh Tú"));
    EXPECT_EQ(text(QStringLiteral("groupSummary")), QStringLiteral("2 ca · 50p làm việc"));
    click(find<QPushButton>(QStringLiteral("groupHeader")));
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("shiftRowCompact")) != nullptr; }));
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_manager_today"));

    // Month: this month's closed shifts, grouped by the newest.
    click(find<QPushButton>(QStringLiteral("period2")));
    EXPECT_EQ(mv->choice().period, Period::Month);
    EXPECT_TRUE(find(QStringLiteral("monthNavBar")));
    EXPECT_FALSE(find(QStringLiteral("weekNavBar")));
    shows(QStringLiteral("historySectionCount"), QStringLiteral("3 ca"));
    EXPECT_FALSE(mv->monthBar()->nextButton()->isEnabledAction());  // the current month
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_manager_month"));
    click(mv->monthBar()->previousButton());
    EXPECT_TRUE(mv->monthBar()->nextButton()->isEnabledAction());

    // Week: the bar and an empty week far back.
    click(find<QPushButton>(QStringLiteral("period1")));
    EXPECT_EQ(mv->weekBar()->label(), app::chamcong::weekLabel(app::_mondayOf(now)));
    EXPECT_FALSE(mv->weekBar()->nextButton()->isEnabledAction()); // the current week
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_manager_week"));
    for (int i = 0; i < 20; ++i) click(mv->weekBar()->previousButton());
    shows(QStringLiteral("historySectionCount"), QStringLiteral("0 ca"));
    EXPECT_EQ(text(QStringLiteral("emptyShiftsText")), QStringLiteral("Không có ca trong tuần này"));
    EXPECT_EQ(text(QStringLiteral("openSectionCount")), QStringLiteral("1 người"));  // whatever the period

    // A clock-in on another device reaches the view through the change feed.
    ASSERT_TRUE(waitUntil([&] { return mv->feedReady(); }));
    be->query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id) VALUES ($1, $2) RETURNING id"),
              {minh.id, storeId});
    EXPECT_TRUE(waitUntil([&] { return text(QStringLiteral("openSectionCount")) == QStringLiteral("2 người"); }));
}

TEST_F(ManagerViewTest, AFailedLoadOffersARetry) {
    signInOwner();
    auto *screen = open();
    view(screen);
    be->exec(QStringLiteral("REVOKE SELECT ON public.staff_shifts FROM authenticated"));
    click(find<QPushButton>(QStringLiteral("refreshShifts")));
    const bool failed = waitUntil([&] { return find(QStringLiteral("managerError")) != nullptr; });
    be->exec(QStringLiteral("GRANT SELECT ON public.staff_shifts TO authenticated"));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(text(QStringLiteral("managerErrorText")).startsWith(QStringLiteral("Lỗi tải dữ liệu:\n")));
    click(find<QPushButton>(QStringLiteral("retryShifts")));
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("historySection")) != nullptr; }));
}

// Every event waiting, so that a check sees the view as it stays.
void drain() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The row under the pointer through redraws of the page: its identity ("shift:<id>" or "group:<name>"), widget and
// height in the view.
struct Pinned {
    QScrollArea *area = nullptr;
    QPoint point;
    QString identity;
    QWidget *row = nullptr;
    int top = 0;
};

class RowAnchorTest : public ManagerViewTest {
protected:
    // Wednesday noon of a fixed week: the week's shifts do not depend on the day the test runs.
    const QDateTime noon{QDate(2026, 3, 11), QTime(12, 0)};

    void SetUp() override {
        ManagerViewTest::SetUp();
        app::chamcong::ClockActions::setClockForTests([this] { return noon; });
    }
    void TearDown() override {
        QCursor::setPos(QPoint(-100, -100));
        ManagerViewTest::TearDown();
    }
    QString seedAt(const livetest::Account &who, const QDateTime &in, std::optional<int> minutes) {
        const QString out = minutes ? in.addSecs(*minutes * 60).toUTC().toString(Qt::ISODate) : QString();
        const Json rows = be->query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, "
                                                   "clock_out) VALUES ($1, $2, $3::timestamptz, $4::timestamptz) "
                                                   "RETURNING id"),
                                    {who.id, storeId, in.toUTC().toString(Qt::ISODate), out});
        return QString::fromStdString(rows[0]["id"].get<std::string>());
    }
    static QWidget *rowAt(QScrollArea *area, QPoint point, QString *identity) {
        for (QWidget *w = area->viewport()->childAt(point); w; w = w->parentWidget()) {
            if (auto *row = qobject_cast<app::chamcong::ShiftRow *>(w)) {
                *identity = QStringLiteral("shift:") + row->shift().id;
                return row;
            }
            if (auto *group = qobject_cast<app::chamcong::EmployeeGroup *>(w)) {
                auto *name = group->findChild<QLabel *>(QStringLiteral("groupName"));
                *identity = QStringLiteral("group:") + (name ? name->text() : QString());
                return group;
            }
        }
        return nullptr;
    }
    QWidget *groupOf(const QString &name) const {
        for (auto *group : window->findChildren<app::chamcong::EmployeeGroup *>())
            if (live(group) && group->findChild<QLabel *>(QStringLiteral("groupName"))->text() == name) return group;
        return nullptr;
    }
    QWidget *shiftRow(const QString &id) const {
        for (auto *row : window->findChildren<app::chamcong::ShiftRow *>())
            if (live(row) && row->shift().id == id) return row;
        return nullptr;
    }
    // Scrolls the page so `target` is in the middle of the view, and puts the pointer on it.
    void pin(QWidget *target, Pinned *pinned) {
        ASSERT_TRUE(target);
        QScrollArea *area = app::ScrollAnchor::areaOf(target);
        ASSERT_TRUE(area);
        QScrollBar *bar = area->verticalScrollBar();
        bar->setValue(target->mapTo(area->widget(), QPoint(0, 0)).y() - area->viewport()->height() / 2);
        drain();
        ASSERT_GT(bar->value(), 0);
        pinned->area = area;
        pinned->point =
            target->mapTo(area->viewport(), QPoint(target->width() / 2, std::min(target->height() / 2, 30)));
        QCursor::setPos(area->viewport()->mapToGlobal(pinned->point));
        pinned->row = rowAt(area, pinned->point, &pinned->identity);
        ASSERT_EQ(pinned->row, target);
        pinned->top = target->mapTo(area->viewport(), QPoint(0, 0)).y();
    }
    // The same row under the pointer, at the same height, the same widget (kept, not built again).
    void expectInPlace(const Pinned &pinned, const char *step) {
        SCOPED_TRACE(step);
        drain();
        QString identity;
        QWidget *row = rowAt(pinned.area, pinned.point, &identity);
        EXPECT_EQ(identity.toStdString(), pinned.identity.toStdString());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->mapTo(pinned.area->viewport(), QPoint(0, 0)).y(), pinned.top);
        EXPECT_EQ(row, pinned.row);
    }
    // The list read again, as its refresh and the clock roads do.
    void readAgain(int count) {
        testsupport::LogCapture log;
        auto &c = platform::state::ProviderContainer::instance();
        c.invalidate(app::_myShiftsProvider);
        ASSERT_TRUE(waitUntil([&] {
            return log.count(QStringLiteral("[ChamCong] getShifts ← %1 ca").arg(count)) == 1 &&
                   !c.read(app::_myShiftsProvider).isLoading();
        }));
    }
};

// Where the pointer rests (a member's closed group, or a shift row of an opened group) and who clocks in and out.
struct AnchorCase {
    const char *name;
    QString under;   // "group:" + a name, or "shift:" + the seeded shift's key
    bool minhClocks; // Minh Tú, whose opened group gets the new shift first; else Lan Anh, who has no shift yet
};

void PrintTo(const AnchorCase &c, std::ostream *out) { *out << c.name; }

class ManagerViewAnchor : public RowAnchorTest, public ::testing::WithParamInterface<AnchorCase> {};

// The manager scrolled down this week's history keeps the row under the pointer where it is while the list is read
// again (every widget kept), a member clocks in on another device ("Đang làm ca" comes above it) and out again (the
// section goes; the shift comes first in the member's group, a new group first for Lan Anh).
TEST_P(ManagerViewAnchor, TheRowUnderThePointerStaysWhileAMemberClocksInAndOut) {
    const AnchorCase c = GetParam();
    const livetest::Account minh = member(QStringLiteral("Minh Tú"), QStringLiteral("cashier"));
    const livetest::Account hoa = member(QStringLiteral("Hoa"), QStringLiteral("waiter"));
    const livetest::Account nam = member(QStringLiteral("Nam"), QStringLiteral("waiter"));
    QHash<QString, QString> shiftIds;
    for (int i = 0; i < 8; ++i) // Wednesday morning
        shiftIds.insert(QStringLiteral("minh%1").arg(i), seedAt(minh, noon.addSecs(-3600 * (i + 1)), 40));
    seedAt(hoa, noon.addDays(-1), 240); // Tuesday
    seedAt(nam, noon.addDays(-2), 240); // Monday
    signInOwner();
    auto *screen = open();
    ManagerView *mv = view(screen);
    ASSERT_TRUE(mv);
    click(find<QPushButton>(QStringLiteral("period1")));
    ASSERT_TRUE(shows(QStringLiteral("historySectionCount"), QStringLiteral("10 ca")));
    QWidget *minhGroup = groupOf(QStringLiteral("Minh Tú"));
    ASSERT_TRUE(minhGroup);
    click(minhGroup->findChild<QPushButton *>(QStringLiteral("groupHeader")));
    drain();
    const QString under = c.under.section(QLatin1Char(':'), 1);
    QWidget *target = c.under.startsWith(QStringLiteral("group:")) ? groupOf(under) : shiftRow(shiftIds.value(under));
    Pinned pinned;
    ASSERT_NO_FATAL_FAILURE(pin(target, &pinned));

    const QList<QWidget *> widgets = mv->findChildren<QWidget *>();
    ASSERT_NO_FATAL_FAILURE(readAgain(10));
    expectInPlace(pinned, "the list read again");
    EXPECT_EQ(mv->findChildren<QWidget *>(), widgets) << "a reading that changes nothing keeps every widget";

    ASSERT_TRUE(waitUntil([&] { return mv->feedReady(); }));
    const QString shift = seedAt(c.minhClocks ? minh : lan, noon.addSecs(-300), std::nullopt);
    ASSERT_TRUE(shows(QStringLiteral("openSectionCount"), QStringLiteral("1 người")));
    expectInPlace(pinned, "a member clocked in: \"Đang làm ca\" above");

    be->query(QStringLiteral("UPDATE public.staff_shifts SET clock_out = $2::timestamptz WHERE id = $1 RETURNING id"),
              {shift, noon.addSecs(-60).toUTC().toString(Qt::ISODate)});
    ASSERT_TRUE(shows(QStringLiteral("historySectionCount"), QStringLiteral("11 ca")));
    EXPECT_FALSE(find(QStringLiteral("openSection")));
    expectInPlace(pinned, "the member clocked out: the section gone, the shift first in the history");
}

INSTANTIATE_TEST_SUITE_P(Pointer, ManagerViewAnchor,
                         ::testing::Values(AnchorCase{"onAMembersGroup", QStringLiteral("group:Nam"), false},
                                           AnchorCase{"onAShiftOfAnOpenedGroup", QStringLiteral("shift:minh5"), true}),
                         [](const ::testing::TestParamInfo<AnchorCase> &info) { return std::string(info.param.name); });

// A member's own history keeps the shift under the pointer where it is when a new shift comes first (the list read
// again after a clock road).
TEST_F(RowAnchorTest, AMembersOwnHistoryKeepsTheShiftUnderThePointer) {
    QStringList ids;
    for (int i = 0; i < 12; ++i) ids << seedAt(lan, noon.addDays(-i - 1), 480);
    signInMember();
    open();
    ASSERT_TRUE(shows(QStringLiteral("historyCount"), QStringLiteral("12 ca")));
    drain();
    Pinned pinned;
    ASSERT_NO_FATAL_FAILURE(pin(shiftRow(ids[6]), &pinned));

    seedAt(lan, noon.addSecs(-3600), 30);
    ASSERT_NO_FATAL_FAILURE(readAgain(13));
    EXPECT_EQ(text(QStringLiteral("historyCount")), QStringLiteral("13 ca"));
    expectInPlace(pinned, "a new shift first");
}

// Who clocks out, and where the manager's page stands.
struct ClockOutCase {
    const char *name;
    int who;      // the member with the open shift: an index of the members below, or -1 for Lan Anh
    int hoursAgo; // when the shift opened (14: yesterday evening, so it joins no group of today)
    bool atEnd;   // the page scrolled to its end, else 30 px down
};

void PrintTo(const ClockOutCase &c, std::ostream *out) { *out << c.name; }

class ManagerViewClockOut : public RowAnchorTest, public ::testing::WithParamInterface<ClockOutCase> {};

// Today's history of eight members, one shift each, and one open shift. The manager's pointer rests on "Lý Hoàng
// Nam" when the open shift closes on another device ("Đang làm ca" goes): his group stays under the pointer, at
// its height, whether the page is scrolled less than the section's height or stands at its end while a member's
// group moves from below his to above it.
TEST_P(ManagerViewClockOut, TheRowUnderThePointerStays) {
    const ClockOutCase c = GetParam();
    const QStringList names{"An", "Bình", "Chi", "Dũng", "Lý Hoàng Nam", "Phúc", "Quân", "Sơn"};
    QList<livetest::Account> members;
    for (int i = 0; i < names.size(); ++i) {
        members << member(names[i], QStringLiteral("waiter"));
        seedAt(members.last(), noon.addSecs(-3600 * (i + 1)), 30);
    }
    const QString shift = seedAt(c.who < 0 ? lan : members[c.who], noon.addSecs(-3600 * c.hoursAgo), std::nullopt);
    signInOwner();
    auto *screen = open();
    ManagerView *mv = view(screen);
    ASSERT_TRUE(mv);
    ASSERT_TRUE(shows(QStringLiteral("openSectionCount"), QStringLiteral("1 người")));
    drain();
    QWidget *nam = groupOf(QStringLiteral("Lý Hoàng Nam"));
    ASSERT_TRUE(nam);
    QScrollArea *area = app::ScrollAnchor::areaOf(nam);
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(c.atEnd ? bar->maximum() : 30);
    drain();
    Pinned pinned;
    pinned.area = area;
    pinned.point = nam->mapTo(area->viewport(), QPoint(nam->width() / 2, 20));
    ASSERT_TRUE(area->viewport()->rect().contains(pinned.point));
    QCursor::setPos(area->viewport()->mapToGlobal(pinned.point));
    pinned.row = rowAt(area, pinned.point, &pinned.identity);
    ASSERT_EQ(pinned.row, nam);
    pinned.top = nam->mapTo(area->viewport(), QPoint(0, 0)).y();

    ASSERT_TRUE(waitUntil([&] { return mv->feedReady(); }));
    be->query(QStringLiteral("UPDATE public.staff_shifts SET clock_out = $2::timestamptz WHERE id = $1 RETURNING id"),
              {shift, noon.addSecs(-60).toUTC().toString(Qt::ISODate)});
    ASSERT_TRUE(waitUntil([&] { return !find(QStringLiteral("openSection")); }));
    expectInPlace(pinned, "the member clocked out: \"Đang làm ca\" gone");
}

INSTANTIATE_TEST_SUITE_P(Where, ManagerViewClockOut,
                         ::testing::Values(ClockOutCase{"aShiftOfYesterdayWhileNearTheTop", -1, 14, false},
                                           ClockOutCase{"hisOwnShiftWhileNearTheTop", 4, 1, false},
                                           ClockOutCase{"aGroupFromBelowMovesAboveWhileAtTheEnd", 6, 1, true}),
                         [](const ::testing::TestParamInfo<ClockOutCase> &info) {
                             return std::string(info.param.name);
                         });

// At its top the page stays there while members clock out on another device: "Đang làm ca" keeps its place under
// the head, with no room left above it, whatever row the pointer rests on below it.
TEST_F(RowAnchorTest, AtItsTopThePageLeavesNoRoomAboveTheOpenShiftsWhenMembersClockOut) {
    const QStringList names{"An", "Bình", "Chi", "Dũng", "Lý Hoàng Nam", "Phúc"};
    QList<livetest::Account> members;
    for (int i = 0; i < names.size(); ++i) {
        members << member(names[i], QStringLiteral("waiter"));
        seedAt(members.last(), noon.addSecs(-3600 * (i + 1)), 30);
    }
    QStringList openShifts;
    for (int i = 0; i < 3; ++i) openShifts << seedAt(members[i], noon.addSecs(-600 * (i + 1)), std::nullopt);
    signInOwner();
    auto *screen = open();
    ManagerView *mv = view(screen);
    ASSERT_TRUE(mv);
    ASSERT_TRUE(shows(QStringLiteral("openSectionCount"), QStringLiteral("3 người")));
    drain();
    QWidget *section = find(QStringLiteral("openSection"));
    ASSERT_TRUE(section);
    QScrollArea *area = app::ScrollAnchor::areaOf(section);
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    const int top = section->mapTo(area->viewport(), QPoint(0, 0)).y();
    const QPoint point(area->viewport()->width() / 2, area->viewport()->height() - 40);
    QString identity;
    ASSERT_TRUE(rowAt(area, point, &identity)) << "a row under the pointer, below the open shifts";
    QCursor::setPos(area->viewport()->mapToGlobal(point));

    ASSERT_TRUE(waitUntil([&] { return mv->feedReady(); }));
    be->query(QStringLiteral("UPDATE public.staff_shifts SET clock_out = $3::timestamptz WHERE id IN ($1, $2)"
                             " RETURNING id"),
              {openShifts[0], openShifts[1], noon.addSecs(-60).toUTC().toString(Qt::ISODate)});
    ASSERT_TRUE(shows(QStringLiteral("openSectionCount"), QStringLiteral("1 người")));
    drain();
    EXPECT_EQ(bar->value(), 0);
    for (QWidget *w : mv->findChildren<QWidget *>(QStringLiteral("scrollSlack")))
        if (auto *slack = dynamic_cast<app::ScrollSlack *>(w)) { EXPECT_EQ(slack->room(), 0); }
    section = find(QStringLiteral("openSection"));
    ASSERT_TRUE(section);
    EXPECT_EQ(section->mapTo(area->viewport(), QPoint(0, 0)).y(), top) << "a gap above \"Đang làm ca\"";
}
