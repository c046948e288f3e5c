// The late mark, set by the back end when a shift is inserted: the rota's rule case by case, and what a member's
// device sends or changes afterwards.
#include "TimeClockFixture.h"

using namespace timeclocktest;

// Checks the late mark from two sides. The first test calls private.late_arrival directly with
// fixed dates and compares its answer with a table of cases. The second works on today's date
// through the client: a member inserts a shift and tries to change its mark, the owner corrects
// it, and a later shift is on time. Both build the rota the same way, a shift template holding the
// start and grace, then an assignment tying it to a member and a day. The steps of the second test
// depend on their order, since the same template is moved from past to future between its two
// inserts.
TEST_F(TimeClockFixture, TheLateRuleCountsWholeMinutesAfterTheGraceOfTheDaysOneAssignment) {
    const struct Case {
        const char *name;
        const char *clockIn; // local time (+07:00) on the case's own day, "day" replaced
        QStringList starts;  // one assignment per start; none: no assignment
        const char *grace;   // null: none
        const char *mark;    // "late/minutes" or "on time"
    } cases[] = {
        {"default grace, 20:59 after the start", "08:20:59", {"08:00"}, nullptr, "late/5"},
        {"default grace, exactly at the deadline", "08:15:00", {"08:00"}, nullptr, "on time"},
        {"half a second after the deadline", "08:15:00.500", {"08:00"}, nullptr, "late/0"},
        {"no grace, 59 s after", "09:00:59", {"09:00"}, "0", "late/0"},
        {"no grace, on the minute", "09:00:00", {"09:00"}, "0", "on time"},
        {"12:59 after start plus grace", "08:27:59", {"08:00:00"}, "15", "late/12"},
        {"hours without a leading zero", "08:46:00", {"8:30:00"}, "15", "late/1"},
        {"early", "06:00:00", {"08:00"}, "15", "on time"},
        {"a night shift is compared with the clock-in's own day", "00:30:00", {"22:00"}, "15", "on time"},
        {"just after midnight looks at that local day", "00:30:00", {"00:10:00"}, nullptr, "late/5"},
        {"a start that is not a time", "09:00:00", {"sáng"}, "15", "on time"},
        {"an hour out of range", "09:00:00", {"25:00"}, "15", "on time"},
        {"an hour without minutes", "09:00:00", {"8"}, "0", "on time"},
        {"two assignments that day", "09:00:00", {"08:00", "08:00"}, "0", "on time"},
        {"no assignment", "09:00:00", {}, "0", "on time"},
    };
    // Counts the cases so that each gets a day of its own, from 2026-03-01 on. On a shared day the
    // assignments of earlier cases would add up, and the rule gives no mark when a day has two.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString day = QDate(2026, 3, 1).addDays(n++).toString(Qt::ISODate);
        // Ends as the id of the last assignment inserted. With two starts the first id is
        // overwritten, which does no harm: that case expects no mark, so the id is not compared.
        QString assignment;
        for (const QString &start : c.starts) {
            const QString templateId = be->scalar(
                QStringLiteral("INSERT INTO public.shift_templates (store_id, start_time, late_grace_minutes)"
                               " VALUES ($1, $2, $3::integer) RETURNING id"),
                {storeId, start, c.grace ? QString::fromLatin1(c.grace) : QString()});
            assignment = be->scalar(
                QStringLiteral("INSERT INTO public.shift_assignments (store_id, user_id, assigned_date, template_id)"
                               " VALUES ($1, $2, $3, $4) RETURNING id"),
                {storeId, lan.id, day, templateId});
        }
        // The day and clock time are joined in SQL with a fixed offset, giving for example
        // "2026-03-01T08:20:59 +07:00", so the result does not hang on the session's time zone.
        // With the default grace the deadline is 08:15:00; 5:59 past it counts as 5 whole minutes.
        const Json r = be->query(QStringLiteral("SELECT * FROM private.late_arrival($1, $2, ($3 || 'T' || $4 ||"
                                                " '+07:00')::timestamptz)"),
                                 {storeId, lan.id, day, QString::fromLatin1(c.clockIn)})
                           .at(0);
        // Lateness is read from is_late, not from the minutes: half a second past the deadline is
        // late with 0 minutes. The number is fetched in the late branch alone because it is null
        // otherwise.
        const QString mark = r["is_late"] == true
                                 ? QStringLiteral("late/") + QString::number(r["late_minutes"].get<int>())
                                 : QStringLiteral("on time");
        EXPECT_EQ(mark, QString::fromLatin1(c.mark));
        // A late answer must name the assignment it was measured against; an on-time one leaves
        // both other columns null, even where an assignment exists.
        if (r["is_late"] == true)
            EXPECT_EQ(r["assignment_id"], assignment.toStdString());
        else
            EXPECT_TRUE(r["late_minutes"].is_null() && r["assignment_id"].is_null());
    }
}

TEST_F(TimeClockFixture, AMembersDeviceNeitherSkipsNorChangesTheLateMark) {
    // Template starts hold a time without a date. Shortly after midnight "40 minutes ago" would
    // wrap to the evening, as 00:20 gives 23:40, and late at night "in 30 minutes" would wrap to
    // the morning; either would turn the expected mark round.
    if (QTime::currentTime() < QTime(1, 0) || QTime::currentTime() > QTime(23, 0)) GTEST_SKIP() << "near midnight";
    const QString templateId = be->scalar(
        QStringLiteral("INSERT INTO public.shift_templates (store_id, start_time, late_grace_minutes)"
                       " VALUES ($1, to_char((now() AT TIME ZONE 'Asia/Ho_Chi_Minh') - interval '40 minutes',"
                       " 'HH24:MI'), 0) RETURNING id"),
        {storeId});
    const QString assignment =
        be->scalar(QStringLiteral("INSERT INTO public.shift_assignments (store_id, user_id, assigned_date, template_id)"
                                  " VALUES ($1, $2, (now() AT TIME ZONE 'Asia/Ho_Chi_Minh')::date, $3) RETURNING id"),
                   {storeId, lan.id, templateId});
    signInMember();
    // Sends a mark of the caller's choosing and returns the row as stored, so the checks see what
    // the back end kept. No clock_in is sent.
    const auto insert = [&](bool sentMark) {
        Json row = {{"user_id", lan.id.toStdString()}, {"store_id", storeId.toStdString()}, {"is_late", sentMark},
                    {"late_minutes", sentMark ? Json(1) : Json(nullptr)}, {"assignment_id", nullptr}};
        return runSync(client->from(QStringLiteral("staff_shifts"))
                           .insert(row)
                           .select(QStringLiteral("id, is_late, late_minutes, assignment_id"))
                           .single()
                           .execute());
    };
    // Late: the mark stands whatever the device sends.
    const Json late = insert(false);
    EXPECT_EQ(late["is_late"], true);
    // With no grace and a start cut to the minute, a clock-in at 10:00:30 is measured from 09:20,
    // which is 40 minutes. The bound of 39 leaves a little slack, and there is no upper bound
    // because time runs on between the two statements.
    EXPECT_GE(late["late_minutes"].get<int>(), 39);
    EXPECT_EQ(late["assignment_id"], assignment.toStdString());
    const std::string id = late["id"].get<std::string>();
    // Gives the status of an update to this one shift, made as whoever is signed in when it is
    // called: the same helper serves the member's refusals and the owner's correction.
    const auto patch = [&](Json change) {
        return statusOf([&] {
            runSync(client->from(QStringLiteral("staff_shifts")).update(change).eq(QStringLiteral("id"), id).execute());
        });
    };
    // Each column of the mark is tried by itself, so one refusal cannot hide another column that
    // is open. The last change raises the minutes, showing that a member may not make the mark
    // worse either.
    for (const Json &change : {Json{{"is_late", false}}, Json{{"late_minutes", 0}}, Json{{"assignment_id", nullptr}},
                               Json{{"late_minutes", 90}}}) {
        SCOPED_TRACE(change.dump());
        EXPECT_EQ(patch(change), 403);
    }
    EXPECT_EQ(shifts()[0]["is_late"], true);
    signInOwner();
    EXPECT_EQ(patch({{"late_minutes", 30}}), 200) << "a manager corrects another member's mark";
    EXPECT_EQ(shifts()[0]["late_minutes"], 30);

    // On time: a mark the device sends is dropped.
    be->exec(QStringLiteral("UPDATE public.staff_shifts SET clock_out = now() WHERE store_id = '%1';"
                            " UPDATE public.shift_templates SET start_time = to_char((now() AT TIME ZONE"
                            " 'Asia/Ho_Chi_Minh') + interval '30 minutes', 'HH24:MI') WHERE id = '%2'")
                 .arg(storeId, templateId));
    // The owner is still signed in from the correction. The first shift has been closed and the
    // template moved to 30 minutes from now, so the same assignment now makes a clock-in early.
    signInMember();
    // Claims to be late by 1 minute; all three columns must come back as an on-time shift has
    // them.
    const Json onTime = insert(true);
    EXPECT_EQ(onTime["is_late"], false);
    EXPECT_TRUE(onTime["late_minutes"].is_null());
    EXPECT_TRUE(onTime["assignment_id"].is_null());
}
