// Clock-in and clock-out records: one open shift, closing, and yesterday's forgotten shift.
#include "staff_live/StaffFixture.h"

using namespace stafftest;
using app::StaffService;

namespace {

// Builds a local time on a day counted from today, where -1 means yesterday, so the cases stay
// recent whenever they run.
QDateTime local(int daysFromToday, int h, int m) {
    return QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(h, m));
}

} // namespace

TEST_F(StaffFixture, ClockInTwiceKeepsOneOpenShiftAndClockOutClosesItOnce) {
    const std::optional<QString> first =
        testsupport::runSync(StaffService::clockIn(owner.id, storeId, QStringLiteral("drive-1"), 10.5, 106.7, std::nullopt));
    ASSERT_TRUE(first);
    // The second call passes no file and no position. It must return the id of the open row and
    // leave that row's stored details alone, which the query below confirms.
    const std::optional<QString> second =
        testsupport::runSync(StaffService::clockIn(owner.id, storeId, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(second, first);
    EXPECT_EQ(count("staff_shifts", "AND clock_out IS NULL"), 1);
    // The query has no filter on open rows and relies on the store having exactly one row at this
    // point.
    EXPECT_EQ(sql("SELECT source || ':' || drive_file_id || ':' || latitude FROM public.staff_shifts WHERE store_id = $1"),
              "manual:drive-1:10.5");
    EXPECT_TRUE(testsupport::runSync(StaffService::getStaffList(storeId)).first().isOnShift);

    // The server keeps a second open row out, whoever writes it.
    client->setAccessToken(owner.token);
    // This insert goes through the client with the owner's own token and not through StaffService,
    // so a refusal cannot come from the check in clockIn.
    EXPECT_ANY_THROW(testsupport::runSync(client->from("staff_shifts")
                                              .insert(Json{{"user_id", owner.id.toStdString()},
                                                           {"store_id", storeId.toStdString()}})
                                              .execute()));

    testsupport::runSync(StaffService::clockOut(*first));
    const QString closedAt = sql("SELECT clock_out::text FROM public.staff_shifts WHERE store_id = $1");
    EXPECT_FALSE(closedAt.isEmpty());
    // The clock moves an hour ahead before the second clockOut. If that call wrote the row again,
    // the stored time would differ from closedAt.
    StaffService::setClockForTests([] { return QDateTime::currentDateTime().addSecs(3600); });
    testsupport::runSync(StaffService::clockOut(*first));
    EXPECT_EQ(sql("SELECT clock_out::text FROM public.staff_shifts WHERE store_id = $1"), closedAt);

    // The size is asserted before the first record is read, since indexing an empty list would end
    // the whole run.
    const QList<app::ShiftRecord> records = testsupport::runSync(StaffService::getShifts(30, storeId, owner.id));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].staffName, QString::fromUtf8("Chủ Minh"));
    EXPECT_TRUE(records[0].clockOut.has_value());
    EXPECT_EQ(records[0].latitude, 10.5);
}

TEST_F(StaffFixture, ForgottenShiftOfYesterdayIsClosedAtMostEightHoursAfterItBegan) {
    struct Case {
        const char *name;
        QDateTime opened;  // local
        QDateTime now;     // local
        QDateTime closed;  // local
        const char *oldNote;
        const char *note;
    };
    const QString marker = StaffService::autoCloseMarker();
    // The closing time is the earlier of eight hours after the start and now. Opened at 20:00 and
    // seen at 09:00, the shift closes at 04:00. Opened at 23:00 and seen at 02:00, eight hours
    // would reach 07:00, so it closes at 02:00. An earlier note is kept on its own line before the
    // marker.
    const Case cases[] = {
        {"eight hours", local(-1, 20, 0), local(0, 9, 0), local(0, 4, 0), nullptr, ""},
        {"now is sooner", local(-1, 23, 0), local(0, 2, 0), local(0, 2, 0), "đi muộn", "đi muộn\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of the previous case would upset both the lookup of the old shift and the count of
        // open ones.
        be->exec(QStringLiteral("DELETE FROM public.staff_shifts WHERE store_id = '%1'").arg(storeId));
        // The row is written directly because its start must lie in the past. The time is sent as
        // UTC with its zone mark, so the server's own time zone cannot shift it.
        be->query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, note) "
                                 "VALUES ($1, $2, $3::timestamptz, $4) RETURNING id"),
                  {owner.id, storeId, c.opened.toUTC().toString(Qt::ISODate), c.oldNote ? QString::fromUtf8(c.oldNote) : QString()});
        // The lambda holds its own copy of the time, so the installed clock does not depend on the
        // case array staying alive.
        const QDateTime now = c.now;
        StaffService::setClockForTests([now] { return now; });
        // One clockIn call does both jobs: it closes the forgotten shift and opens a new one,
        // whose id then serves to leave the new row out of the query.
        const std::optional<QString> id =
            testsupport::runSync(StaffService::clockIn(owner.id, storeId, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        ASSERT_TRUE(id);
        const Json old = be->query(QStringLiteral("SELECT extract(epoch FROM clock_out)::bigint AS out, note FROM "
                                                  "public.staff_shifts WHERE store_id = $1 AND id <> $2"),
                                   {storeId, *id});
        ASSERT_EQ(old.size(), 1u);
        const Json &out = old[0]["out"];
        // The epoch value may arrive as JSON text or as a number, so both are brought to text
        // before comparing.
        EXPECT_EQ(out.is_string() ? out.get<std::string>() : out.dump(), std::to_string(c.closed.toSecsSinceEpoch()));
        EXPECT_EQ(QString::fromStdString(old[0]["note"].get<std::string>()), QString::fromUtf8(c.note) + marker);
        EXPECT_EQ(count("staff_shifts", "AND clock_out IS NULL"), 1);
    }
}
