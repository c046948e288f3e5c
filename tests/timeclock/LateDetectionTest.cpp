// Late arrival against the rota: the rule, and the two reads through a recording server.
#include "core/repositories/ShiftTemplateRepository.h"
#include "LocalTimes.h"
#include "platform/errors/AppError.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace app;
using testsupport::Recorded;
using testsupport::Reply;

namespace {
} // namespace

// The expected figures treat lateness and minutes apart. With no grace given, 15 minutes apply: a
// start of 08:00 puts the deadline at 08:15:00, so 08:20:59 is 5:59 past it and counts 5. A
// clock-in exactly on the deadline is on time, and one before it gives 0, not a negative number.
TEST(LateDetection, TheRuleCountsWholeMinutesAfterTheGrace) {
    const QDate day(2026, 2, 3);
    struct Case {
        const char *name;
        QDateTime clockIn;
        const char *start;
        // An empty grace and a grace of 0 are different cases: empty moves an 08:00 start to an
        // 08:15 deadline, while 0 leaves the deadline at the start itself.
        std::optional<int> grace;
        bool late;
        int minutes;
    } cases[] = {
        {"default grace, 20:59 after the start", at(2026, 2, 3, 8, 20, 59), "08:00", std::nullopt, true, 5},
        {"default grace, exactly at the deadline", at(2026, 2, 3, 8, 15, 0), "08:00", std::nullopt, false, 0},
        {"no grace, 59 s after", at(2026, 2, 3, 9, 0, 59), "09:00", 0, true, 0},
        {"no grace, on the minute", at(2026, 2, 3, 9, 0, 0), "09:00", 0, false, 0},
        {"12:59 after start plus grace", at(2026, 2, 3, 8, 27, 59), "08:00:00", 15, true, 12},
        {"hours without a leading zero", at(2026, 2, 3, 8, 46, 0), "8:30:00", 15, true, 1},
        {"early", at(2026, 2, 3, 6, 0, 0), "08:00", 15, false, 0},
        {"a night shift is compared with the clock-in's own day", at(2026, 2, 3, 0, 30), "22:00", 15, false, 0},
    };
    for (const Case &c : cases) {
        const LateDetectionResult r =
            ShiftTemplateRepository::lateAgainst(c.clockIn, day, QString::fromLatin1(c.start), c.grace);
        // Lateness can't be read from the minutes: 09:00:59 against 09:00 without grace is late
        // with 0 whole minutes, so both fields need their own check.
        EXPECT_EQ(r.isLate, c.late) << c.name;
        EXPECT_EQ(r.lateMinutes, c.minutes) << c.name;
    }
    // The rule throws on a start it can't read instead of answering "not late"; detectLateArrival
    // is what turns such a failure into an empty result.
    EXPECT_THROW(ShiftTemplateRepository::lateAgainst(at(2026, 2, 3, 9, 0), day, QStringLiteral("sáng"), 15),
                 platform::AppError);
    // The right shape is not enough: an hour of 25 is refused like plain text.
    EXPECT_THROW(ShiftTemplateRepository::lateAgainst(at(2026, 2, 3, 9, 0), day, QStringLiteral("25:00"), 15),
                 platform::AppError);
}

class LateDetectionReads : public ::testing::Test {
protected:
    // Picks the requests for one table by their exact path, in the order received, so that each of
    // the two reads can be counted by itself.
    QList<Recorded> to(const QString &table) const {
        QList<Recorded> out;
        for (const Recorded &r : server.requests)
            if (r.path == QStringLiteral("/rest/v1/") + table) out.append(r);
        return out;
    }
    // Must stay above env: members are built in the order declared, and env's initializer already
    // calls server.url().
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url()), .startService = true}};
};

TEST_F(LateDetectionReads, AssignmentOfTheClockInsLocalDayThenItsTemplate) {
    server.onRequest = [](const Recorded &r) {
        if (r.path.endsWith(QStringLiteral("shift_assignments")))
            return Reply::json(Json::array({{{"id", "as-1"}, {"template_id", "tp-1"}}}));
        // A null grace from the server has to act like an absent one, which puts the deadline at
        // 00:25.
        return Reply::json(Json::array({{{"start_time", "00:10:00"}, {"late_grace_minutes", nullptr}}}));
    };
    // 00:30 on 4 Feb looks for 4 Feb's assignment; 00:10 + 15 min grace → 5 minutes late.
    const LateDetectionResult r = testsupport::runSync(
        ShiftTemplateRepository::detectLateArrival(at(2026, 2, 4, 0, 30), QStringLiteral("store-1"), QStringLiteral("user-1")));
    EXPECT_TRUE(r.isLate);
    EXPECT_EQ(r.lateMinutes, 5);
    EXPECT_EQ(r.assignmentId, QStringLiteral("as-1"));
    EXPECT_EQ(r.templateId, QStringLiteral("tp-1"));
    const QList<Recorded> assignments = to(QStringLiteral("shift_assignments"));
    ASSERT_EQ(assignments.size(), 1);
    // The date is that of the local clock. In a zone more than half an hour ahead of UTC, 00:30 on
    // 4 February is still 3 February in UTC, so a UTC date would ask for the wrong day.
    EXPECT_TRUE(assignments[0].query.contains(QStringLiteral("assigned_date=eq.2026-02-04")));
    EXPECT_TRUE(assignments[0].query.contains(QStringLiteral("store_id=eq.store-1")));
    EXPECT_TRUE(assignments[0].query.contains(QStringLiteral("user_id=eq.user-1")));
    const QList<Recorded> templates = to(QStringLiteral("shift_templates"));
    ASSERT_EQ(templates.size(), 1);
    // The template is looked up by the id from the first reply, so the two reads can't be swapped
    // or run side by side.
    EXPECT_TRUE(templates[0].query.contains(QStringLiteral("id=eq.tp-1")));
}

TEST_F(LateDetectionReads, NoAssignmentOrAFailureIsNeverLate) {
    server.onRequest = [](const Recorded &) { return Reply::json(Json::array()); };
    LateDetectionResult r = testsupport::runSync(
        ShiftTemplateRepository::detectLateArrival(at(2026, 2, 4, 23, 0), QStringLiteral("s"), QStringLiteral("u")));
    EXPECT_EQ(r, LateDetectionResult{});
    // With no assignment there is no template id to ask for, so the second read is not sent.
    EXPECT_EQ(to(QStringLiteral("shift_templates")).size(), 0);

    server.requests.clear();
    testsupport::LogCapture log;
    server.onRequest = [](const Recorded &) {
        return Reply::json({{"code", "XX000"}, {"message", "boom"}, {"details", nullptr}, {"hint", nullptr}}, 500);
    };
    r = testsupport::runSync(
        ShiftTemplateRepository::detectLateArrival(at(2026, 2, 4, 23, 0), QStringLiteral("s"), QStringLiteral("u")));
    // The server's error does not come out of runSync as an exception: a failed read gives the
    // same empty result as a day without an assignment, and only the log line tells them apart.
    EXPECT_EQ(r, LateDetectionResult{});
    EXPECT_EQ(log.count(QStringLiteral("[ShiftTemplateRepository] detectLateArrival error: ")), 1);

    // An unreadable start time: not late either.
    server.onRequest = [](const Recorded &r) {
        // The assignment is found this time, so the work gets as far as the start time, where the
        // rule throws.
        if (r.path.endsWith(QStringLiteral("shift_assignments")))
            return Reply::json(Json::array({{{"id", "a"}, {"template_id", "t"}}}));
        return Reply::json(Json::array({{{"start_time", "sáng"}, {"late_grace_minutes", 5}}}));
    };
    r = testsupport::runSync(
        ShiftTemplateRepository::detectLateArrival(at(2026, 2, 4, 23, 0), QStringLiteral("s"), QStringLiteral("u")));
    EXPECT_EQ(r, LateDetectionResult{});
}
