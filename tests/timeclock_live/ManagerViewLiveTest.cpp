// The manager's attendance view: periods, yesterday's open shift, groups, and a clock-in elsewhere.
#include "TimeClockFixture.h"

#include "core/utils/CompactMoney.h"
#include "modules/chamcong/ManagerView.h"

using namespace timeclocktest;
using app::chamcong::ManagerView;
using app::chamcong::Period;

class ManagerViewTest : public TimeClockFixture {
protected:
    // A shift of `who` starting `daysAgo` days back at `h:m` local time, `minutes` long (none: still open).
    void seed(const livetest::Account &who, int daysAgo, int h, int m, std::optional<int> minutes) {
        const QDateTime in(QDate::currentDate().addDays(-daysAgo), QTime(h, m));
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
    if (QTime::currentTime() < QTime(1, 0) || QDate::currentDate().day() < 3) GTEST_SKIP() << "near a day or month edge";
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
    EXPECT_EQ(mv->weekBar()->label(), app::chamcong::weekLabel(app::_mondayOf(QDateTime::currentDateTime())));
    EXPECT_FALSE(mv->weekBar()->nextButton()->isEnabledAction() && QDate::currentDate().dayOfWeek() != 7);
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
