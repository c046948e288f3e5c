// The time clock's rules: manager test, elapsed text, photo names, figures, badges, periods and bars.
#include "core/services/photos/PhotoNames.h"
#include "LocalTimes.h"
#include "Shifts.h"
#include "modules/chamcong/ChamCongRules.h"
#include "platform/facades/Location.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::chamcong;

namespace {

// A point due north of (lat, lng) at `metres` along the ellipsoid.
std::pair<double, double> northOf(double lat, double lng, double metres) {
    // Bisects on degrees of latitude. The upper end of 0.01 degrees is about 1.1 km, so `metres`
    // must stay below that; a larger distance would just return the upper end.
    double lo = 0, hi = 0.01;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        // Keeps lo short of the wanted distance and hi at or beyond it. 200 halvings are more than
        // a double can resolve, so the two end up next to each other.
        if (platform::Location::distanceBetween(lat + mid, lng, lat, lng) < metres) lo = mid;
        else hi = mid;
    }
    // Returning hi rather than lo means the point measures at least `metres`, never a hair less.
    return {lat + hi, lng};
}

} // namespace

// The owner flag is enough without a role, but the role text "owner" without the flag is not.
// "manager" must match in exact case, while "quản lý" matches in any case, accented letters
// included. The whole text has to match, so "quản lý ca" gives no manager rights.
TEST(ChamCongRules, ManagerTest) {
    struct Case {
        bool owner;
        const char *role;
        bool manager;
    } cases[] = {
        {true, "", true},          {false, "owner", false},     {false, "manager", true},
        {false, "quản lý", true},  {false, "Quản Lý", true},   {false, "QUẢN LÝ", true},
        {false, "quản lý ca", false}, {false, "Manager", false}, {false, "cashier", false},
        {false, "", false},
    };
    for (const Case &c : cases) {
        SessionData s;
        s.userId = QStringLiteral("u");
        s.isOwner = c.owner;
        // The roles hold Vietnamese letters outside Latin-1, so they must be read as UTF-8.
        s.role = QString::fromUtf8(c.role);
        EXPECT_EQ(isManager(s), c.manager) << c.role;
    }
    // Without a session nobody is a manager.
    EXPECT_FALSE(isManager(std::nullopt));
}

// Below 3600 seconds the text is minutes and seconds; from 3600 on it changes to the form with
// hours. Hours run on past a day: 26 × 3600 + 1 seconds gives 26h, not 1 day or 2h.
TEST(ChamCongRules, ElapsedText) {
    struct Case {
        qint64 seconds;
        const char *text;
    } cases[] = {
        {0, "00:00"}, {5 * 60 + 7, "05:07"}, {59 * 60 + 59, "59:59"}, {3600, "1h 00m 00s"},
        {2 * 3600 + 3 * 60 + 4, "2h 03m 04s"}, {26 * 3600 + 1, "26h 00m 01s"},
    };
    for (const Case &c : cases) EXPECT_EQ(_fmtElapsed(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(ChamCongRules, PhotoNamesCarryTheMinuteTheNameAndTheUserId) {
    const QDateTime when = at(2026, 2, 3, 7, 5);
    const QString name = PhotoNames::attendancePhoto(when, QStringLiteral("Lan Anh"), QStringLiteral("a1b2c3d4-e5f6-4711-8000-000000000001"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("2026-02-03_07-05_"))) << name.toStdString();
    // The space in the name becomes an underscore, and only the first eight characters of the user
    // id are used.
    EXPECT_EQ(name, QStringLiteral("2026-02-03_07-05_Lan_Anh_a1b2c3d4.jpg"));
    EXPECT_EQ(PhotoNames::monthFolder(when), QStringLiteral("2026-02"));
    // Namesakes in one minute keep their own photos.
    EXPECT_NE(name, PhotoNames::attendancePhoto(when, QStringLiteral("Lan Anh"), QStringLiteral("ffff0000-0000-4000-8000-000000000002")));
}

TEST(ChamCongRules, FiguresCountByClockInAndAddWholeMinutes) {
    const QDateTime now = at(2026, 2, 4, 9, 0);  // a Wednesday
    // 23:50 yesterday to 00:20 today belongs to yesterday.
    const QList<ShiftRecord> overnight = {shift("A", at(2026, 2, 3, 23, 50), at(2026, 2, 4, 0, 20))};
    // A shift is not split at midnight. It goes whole to the day of its clock-in, so the 20
    // minutes after midnight are not today's, and the week gets all 30.
    EXPECT_EQ(memberStats(overnight, now).todayShifts, 0);
    EXPECT_EQ(memberStats(overnight, now).todayMinutes, 0);
    EXPECT_EQ(memberStats(overnight, now).weekMinutes, 30);

    // Two closed shifts of 29:59 make 58 minutes.
    const QList<ShiftRecord> two = {shift("A", at(2026, 2, 4, 7, 0), at(2026, 2, 4, 7, 29, 59)),
                                    shift("A", at(2026, 2, 4, 8, 0), at(2026, 2, 4, 8, 29, 59))};
    // Each shift is cut to whole minutes before adding: 29 + 29 = 58. Adding the seconds first
    // would give 59:58 and so 59.
    EXPECT_EQ(hoursText(memberStats(two, now).todayMinutes), QStringLiteral("0h58"));
    const PanelFigures panel = panelFigures(two, now);
    // The panel shows decimal hours with one digit: 58 / 60 = 0.97, shown as 1.0.
    EXPECT_EQ(panel.totalHours, QStringLiteral("1.0h"));
    EXPECT_EQ(panel.total, 2);
    EXPECT_EQ(panel.today, 2);
    EXPECT_EQ(panel.open, 0);

    // An open shift counts up to now in the member's figures, not in the panel's hours; Monday starts the week.
    const QList<ShiftRecord> mixed = {shift("A", at(2026, 2, 4, 8, 30), std::nullopt),
                                      shift("A", at(2026, 2, 2, 0, 0), at(2026, 2, 2, 7, 30)),
                                      shift("A", at(2026, 2, 1, 23, 0), at(2026, 2, 1, 23, 59))};
    const MemberStats stats = memberStats(mixed, now);
    EXPECT_EQ(stats.todayShifts, 1);
    EXPECT_EQ(hoursText(stats.todayMinutes), QStringLiteral("0h30"));
    // Monday's 7h30 plus the 30 minutes the open shift has run by 09:00 make 8h00. Sunday's 59
    // minutes fall before the week's start.
    EXPECT_EQ(hoursText(stats.weekMinutes), QStringLiteral("8h00"));
    const PanelFigures p2 = panelFigures(mixed, now);
    EXPECT_EQ(p2.open, 1);
    // The panel adds every closed shift it is given, with no limit to the week: 450 + 59 = 509
    // minutes, or 8.48 hours. Counting the open shift too would give 539 minutes and 9.0h.
    EXPECT_EQ(p2.totalHours, QStringLiteral("8.5h"));
    EXPECT_EQ(hoursText(450), QStringLiteral("7h30"));
    EXPECT_EQ(hoursText(5), QStringLiteral("0h05"));
}

TEST(ChamCongRules, LocationBadges) {
    const double lat = 10.7626, lng = 106.6602;
    StoreLocation store{lat, lng, 200};
    // Only 0.4 m past the radius: the badge must say offsite although its text shows 200m, the
    // same number as the limit. So the comparison uses the unrounded distance.
    const auto [farLat, farLng] = northOf(lat, lng, 200.4);
    const auto [edgeLat, edgeLng] = northOf(lat, lng, 150);

    ShiftRecord far = shift("A", at(2026, 2, 4, 8, 0), std::nullopt);
    far.latitude = farLat;
    far.longitude = farLng;
    LocationBadge b = locationBadge(far, store);
    EXPECT_EQ(b.kind, BadgeKind::Offsite);
    EXPECT_EQ(b.text, QStringLiteral("⚠️ Lệch 200m"));

    // Exactly at the radius: at the store.
    ShiftRecord edge = far;
    edge.latitude = edgeLat;
    edge.longitude = edgeLng;
    // The radius takes the very number distanceBetween returns, since the bisected point lies only
    // very near 150 m and a plain 150 would not test equality.
    store.radius = platform::Location::distanceBetween(edgeLat, edgeLng, lat, lng);
    b = locationBadge(edge, store);
    EXPECT_EQ(b.kind, BadgeKind::AtStore);
    EXPECT_EQ(b.text, QStringLiteral("✓ Ở quán"));

    ShiftRecord noGps = shift("A", at(2026, 2, 4, 8, 0), std::nullopt);
    EXPECT_EQ(locationBadge(noGps, store).kind, BadgeKind::NoGps);
    EXPECT_EQ(locationBadge(noGps, store).text, QStringLiteral("⚠️ Không GPS"));
    // No store point, or the store location not known (loading, failed): no badge at all.
    EXPECT_EQ(locationBadge(noGps, StoreLocation{std::nullopt, lng, 200}).kind, BadgeKind::None);
    // Half a store point counts as none: either missing coordinate takes the badge away, even for
    // a shift with a position.
    EXPECT_EQ(locationBadge(far, StoreLocation{lat, std::nullopt, 200}).kind, BadgeKind::None);
    EXPECT_EQ(locationBadge(far, std::nullopt).kind, BadgeKind::None);

    // The stored fence flag ("Lệch vị trí") comes from the server's figures only.
    ShiftRecord stored = noGps;
    // Fence figures that are not set mean not offsite.
    EXPECT_FALSE(stored.offsite());
    stored.fenceDistanceM = 200.4;
    stored.fenceRadiusM = 200;
    // This shift has no position of its own, yet it is flagged: the stored distance of 200.4
    // against 200 decides alone. At exactly 200 the flag is off again, as with the badge.
    EXPECT_TRUE(stored.offsite());
    stored.fenceDistanceM = 200;
    EXPECT_FALSE(stored.offsite());
}

TEST(ChamCongRules, FenceQuestionAndStampTexts) {
    // Metres in the question are cut, not rounded: 250.9 reads 250m.
    EXPECT_EQ(fenceMessage(250.9, 200),
              QStringLiteral("Hệ thống phát hiện bạn đang cách quán khoảng 250m (vượt quá giới hạn 200m).\n\n"
                             "Ca chấm công này của bạn sẽ bị gắn cờ \"Lệch vị trí\" gửi đến chủ quán. "
                             "Bạn có muốn tiếp tục?"));
    EXPECT_EQ(stampTimeText(at(2026, 2, 3, 7, 5)), QStringLiteral("07:05 03/02/2026"));
    EXPECT_EQ(stampPlaceText(10.7626, 106.66020049), QStringLiteral("10.762600, 106.660200"));
    // A tiny negative value rounds to zero at six decimals and must lose its sign; plain
    // formatting would print -0.000000.
    EXPECT_EQ(stampPlaceText(-0.0000004, 1), QStringLiteral("0.000000, 1.000000"));
    // One missing coordinate is enough for the text without a position.
    EXPECT_EQ(stampPlaceText(std::nullopt, 1), QStringLiteral("Không xác định vị trí"));
}

TEST(ChamCongRules, PeriodsAndGroups) {
    const QDateTime now = at(2026, 2, 4, 9, 0);
    // The choice holds a week and a month side by side, and `period` says which one counts.
    // January is chosen while `now` is in February, so the month filter is seen to follow the
    // choice and not the clock.
    PeriodChoice choice;
    choice.weekStart = at(2026, 2, 2, 0, 0);
    choice.year = 2026;
    choice.month = 1;
    const QList<ShiftRecord> shifts = {
        shift("Lan", at(2026, 2, 3, 20, 0), std::nullopt),                  // yesterday, still open
        shift("Minh", at(2026, 2, 4, 7, 0), at(2026, 2, 4, 7, 45)),
        shift("Lan", at(2026, 2, 2, 8, 0), at(2026, 2, 2, 10, 5)),
        shift("Minh", at(2026, 2, 1, 23, 0), at(2026, 2, 2, 1, 0)),         // Sunday: last week
        shift("Lan", at(2026, 1, 31, 8, 0), at(2026, 1, 31, 9, 0)),
        shift("", at(2026, 1, 20, 8, 0), at(2026, 1, 20, 9, 0)),
    };
    choice.period = Period::Today;
    EXPECT_EQ(applyFilter(shifts, choice, now).size(), 1);  // yesterday's open shift is not today's
    choice.period = Period::Week;
    // The clock-in decides here too: Minh's shift from Sunday 23:00 ended on Monday but stays in
    // last week. Lan's open shift of 3 February counts.
    EXPECT_EQ(applyFilter(shifts, choice, now).size(), 3);
    choice.period = Period::Month;
    const QList<ShiftRecord> january = applyFilter(shifts, choice, now);
    // The shifts of 31 and 20 January.
    EXPECT_EQ(january.size(), 2);

    const QList<EmployeeGroupData> groups = groupClosed(shifts);
    ASSERT_EQ(groups.size(), 3);
    // The groups come in the order in which each name first has a closed shift: Minh at index 1,
    // Lan at index 2, the empty name last. Lan's open shift at index 0 does not put her first.
    EXPECT_EQ(groups[0].name, QStringLiteral("Minh"));
    EXPECT_EQ(groups[0].shifts.size(), 2);
    EXPECT_EQ(groups[1].name, QStringLiteral("Lan"));
    EXPECT_EQ(groups[1].shifts.size(), 2);  // the open one stays out
    EXPECT_EQ(groups[2].name, QString());
    // Under an hour the summary shows minutes alone; from an hour on it shows hours and two-digit
    // minutes, so 125 minutes read 2h05.
    EXPECT_EQ(groupSummary({QStringLiteral("A"), {shifts[1]}}, now), QStringLiteral("1 ca · 45p làm việc"));
    EXPECT_EQ(groupSummary({QStringLiteral("A"), {shifts[2]}}, now), QStringLiteral("1 ca · 2h05 làm việc"));
    EXPECT_EQ(emptyText(Period::Week), QStringLiteral("Không có ca trong tuần này"));
    EXPECT_EQ(periodCountLabel(Period::Month), QStringLiteral("Ca tháng"));
}

TEST(ChamCongRules, WeekAndMonthBars) {
    // Weeks are numbered as in ISO 8601, by the year their Thursday falls in. Monday 29 December
    // 2025 has its Thursday on 1 January 2026 and so opens week 1; 2026 runs to a week 53.
    EXPECT_EQ(weekLabel(at(2025, 12, 29, 0, 0)), QStringLiteral("Tuần 1 · 29/12–04/01"));
    EXPECT_EQ(weekLabel(at(2026, 1, 5, 0, 0)), QStringLiteral("Tuần 2 · 05/01–11/01"));
    EXPECT_EQ(weekLabel(at(2026, 12, 28, 0, 0)), QStringLiteral("Tuần 53 · 28/12–03/01"));

    const QDateTime monday = at(2026, 2, 2, 0, 0);
    // The step forward opens on the shown week's Sunday, a day before the next Monday, but not yet
    // on Saturday.
    EXPECT_TRUE(weekNextAllowed(monday, at(2026, 2, 8, 10, 0)));   // Sunday
    EXPECT_FALSE(weekNextAllowed(monday, at(2026, 2, 7, 10, 0)));  // Saturday
    EXPECT_TRUE(weekNextAllowed(monday.addDays(-7), at(2026, 2, 4, 10, 0)));

    int year = 2026, month = 1;
    // Changes both arguments in place: going back from January 2026 must carry into the year, and
    // the step forward below carries back again.
    stepMonth(year, month, -1);
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(month, 12);
    stepMonth(year, month, 1);
    EXPECT_EQ(monthLabel(year, month), QStringLiteral("Tháng 1 / 2026"));
    // The month that contains `now` is the last one reachable.
    EXPECT_FALSE(monthNextAllowed(2026, 1, at(2026, 1, 15, 9, 0)));
    EXPECT_TRUE(monthNextAllowed(2025, 12, at(2026, 1, 15, 9, 0)));
}
