// What the back end decides whatever a device sends: the server's clock-in time, the fence figures, the
// write-once columns of a shift, the one closing, an end never before the start, and who may set the store's
// attendance point.
#include "TimeClockFixture.h"

#include "core/repositories/AppSettingsRepository.h"
#include "platform/facades/Location.h"

#include <QScopeGuard>

using namespace timeclocktest;

TEST_F(TimeClockFixture, TheServerStampsTheClockInAndTheFenceAndIgnoresSentValues) {
    setStorePoint(10.7626, 106.6602, 150);
    signInMember();
    Json row = {{"user_id", lan.id.toStdString()},
                {"store_id", storeId.toStdString()},
                {"clock_in", "2020-01-01T00:00:00Z"},
                {"clock_out", "2030-01-01T00:00:00Z"},
                {"latitude", 10.7636},
                {"longitude", 106.6602},
                {"fence_distance_m", 0},
                {"fence_radius_m", 100000}};
    const Json inserted = runSync(client->from(QStringLiteral("staff_shifts"))
                                      .insert(row)
                                      .select(QStringLiteral("id, clock_in, clock_out, fence_distance_m, fence_radius_m"))
                                      .single()
                                      .execute());
    const QDateTime clockIn =
        QDateTime::fromString(QString::fromStdString(inserted["clock_in"].get<std::string>()), Qt::ISODateWithMs);
    EXPECT_LT(std::abs(clockIn.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_TRUE(inserted["clock_out"].is_null());
    EXPECT_NEAR(number(inserted["fence_distance_m"]), platform::Location::distanceBetween(10.7636, 106.6602, 10.7626, 106.6602), 1e-6);
    EXPECT_DOUBLE_EQ(number(inserted["fence_radius_m"]), 150);
    const QString id = QString::fromStdString(inserted["id"].get<std::string>());

    // Coordinates out of range are refused.
    Json bad = {{"user_id", lan.id.toStdString()}, {"store_id", storeId.toStdString()}, {"latitude", 91}, {"longitude", 0}};
    be->exec(QStringLiteral("UPDATE public.staff_shifts SET clock_out = now() WHERE id = '%1'").arg(id));
    EXPECT_EQ(statusOf([&] { runSync(client->from(QStringLiteral("staff_shifts")).insert(bad).execute()); }), 400);
}

TEST_F(TimeClockFixture, AMemberMayOnlyCloseTheirOpenShiftOnceAndNeverMoveIt) {
    setStorePoint(10.7626, 106.6602);
    signInMember();
    const std::optional<QString> opened = runSync(app::StaffService::clockIn(lan.id, storeId, {}, 10.7700, 106.7000, {}));
    ASSERT_TRUE(opened);
    const std::string id = opened->toStdString();
    const auto patch = [&](Json change) {
        return statusOf([&] {
            runSync(client->from(QStringLiteral("staff_shifts")).update(change).eq(QStringLiteral("id"), id).execute());
        });
    };
    // Today a member could move their row onto the store's point; now the position, photo and clock-in stay.
    EXPECT_EQ(patch({{"latitude", 10.7626}, {"longitude", 106.6602}}), 403);
    EXPECT_EQ(patch({{"clock_in", "2020-01-01T00:00:00Z"}}), 403);
    EXPECT_EQ(patch({{"photo_url", "https://example.invalid/x.jpg"}}), 403);
    EXPECT_EQ(patch({{"fence_distance_m", 0}}), 200);  // ignored
    EXPECT_EQ(patch({{"is_late", true}, {"late_minutes", 3}}), 403); // the mark is the back end's
    EXPECT_EQ(patch({{"late_minutes", 3}}), 403);
    const Json kept = shifts()[0];
    EXPECT_NEAR(number(kept["latitude"]), 10.77, 1e-9);
    EXPECT_GT(number(kept["fence_distance_m"]), 1000);

    // Closing: a clock-out in the future is clamped to now; a second closing is refused.
    EXPECT_EQ(patch({{"clock_out", "2035-01-01T00:00:00Z"}, {"note", "ra ca"}}), 200);
    const QDateTime out = QDateTime::fromString(
        be->scalar(QStringLiteral("SELECT to_json(clock_out)#>>'{}' FROM public.staff_shifts WHERE store_id = $1"),
                   {storeId}),
        Qt::ISODateWithMs);
    EXPECT_LT(std::abs(out.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_EQ(patch({{"clock_out", "2035-01-01T00:00:00Z"}}), 403);
    EXPECT_EQ(patch({{"note", "sửa sau"}}), 403);

    // The owner still corrects any row.
    client->setAccessToken(owner.token);
    EXPECT_EQ(patch({{"note", "đã kiểm tra"}}), 200);
}

TEST_F(TimeClockFixture, OnlyTheOwnerAndManagersSetTheAttendancePoint) {
    signInMember();
    app::AppSettingsRepository settings;
    EXPECT_EQ(statusOf([&] { runSync(settings.saveAttendanceConfig(QStringLiteral("x"), 1, 2, 5000)); }), 403);
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM public.app_settings WHERE store_id = $1 AND key LIKE "
                                        "'attendance%'"),
                         {storeId}),
              QStringLiteral("0"));
    // Other settings stay the member's to write.
    EXPECT_EQ(statusOf([&] { runSync(settings.set(QStringLiteral("shop_name"), QStringLiteral("Quán Lan"))); }), 200);

    const livetest::Account boss = member(QStringLiteral("Quản Lý Hà"), QString::fromUtf8("quản lý"));
    signIn(boss, QStringLiteral("Quản Lý Hà"), QString::fromUtf8("quản lý"));
    runSync(settings.saveAttendanceConfig(QStringLiteral("Tọa độ chuẩn của quán"), 10.7626, 106.6602, 150));
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = "
                                        "'attendance_radius'"),
                         {storeId}),
              QStringLiteral("150.0"));
}

// A shift never ends before it starts. A clock-out stamped by a device whose clock lags the server's closes the
// shift at its start (a member's and a manager's alike); any other write that would end a shift before its start
// is refused with the reason the person is shown, and nothing changes. Read back by REST.
TEST_F(TimeClockFixture, AShiftNeverEndsBeforeItStarts) {
    const livetest::Account boss = member(QStringLiteral("Quản Lý Hà"), QString::fromUtf8("quản lý"));
    const auto restore = qScopeGuard([] { app::StaffService::setClockForTests(nullptr); });
    const auto row = [&](const QString &id) {
        return runSync(client->from(QStringLiteral("staff_shifts"))
                           .select(QStringLiteral("clock_in, clock_out"))
                           .eq(QStringLiteral("id"), id.toStdString())
                           .single()
                           .execute());
    };
    const auto instant = [](const Json &v) {
        return v.is_string() ? QDateTime::fromString(QString::fromStdString(v.get<std::string>()), Qt::ISODateWithMs)
                             : QDateTime();
    };

    // Devices ten minutes behind the server clock in and out.
    app::StaffService::setClockForTests([] { return QDateTime::currentDateTime().addSecs(-600); });
    QString managersShift;
    for (const auto &[who, account] : {std::pair{"member", lan}, std::pair{"manager", boss}}) {
        SCOPED_TRACE(who);
        client->setAccessToken(account.token);
        const std::optional<QString> id = runSync(app::StaffService::clockIn(account.id, storeId, {}, {}, {}, {}));
        ASSERT_TRUE(id);
        runSync(app::StaffService::clockOut(*id));
        const Json closed = row(*id);
        ASSERT_TRUE(instant(closed["clock_out"]).isValid()) << closed.dump();
        EXPECT_EQ(instant(closed["clock_out"]), instant(closed["clock_in"])) << closed.dump();
        managersShift = *id;
    }
    app::StaffService::setClockForTests(nullptr);

    // The manager's corrections that would end a shift before its start.
    client->setAccessToken(boss.token);
    const QDateTime in = instant(row(managersShift)["clock_in"]);
    const auto iso = [](const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs).toStdString(); };
    const auto shiftRows = [&] {
        return be
            ->query(QStringLiteral("SELECT id, user_id, clock_in, clock_out FROM public.staff_shifts"
                                   " WHERE store_id = $1 ORDER BY id"),
                    {storeId})
            .dump();
    };
    struct Refused {
        const char *what;
        std::function<void()> write;
    };
    const std::vector<Refused> refused = {
        {"a shift inserted with an end in the past",
         [&] {
             runSync(client->from(QStringLiteral("staff_shifts"))
                         .insert(Json{{"user_id", lan.id.toStdString()},
                                      {"store_id", storeId.toStdString()},
                                      {"clock_out", iso(in.addSecs(-3600))}})
                         .execute());
         }},
        {"a closed shift's end moved before its start",
         [&] {
             runSync(client->from(QStringLiteral("staff_shifts"))
                         .update(Json{{"clock_out", iso(in.addSecs(-60))}})
                         .eq(QStringLiteral("id"), managersShift.toStdString())
                         .execute());
         }},
        {"a closed shift's start moved past its end",
         [&] {
             runSync(client->from(QStringLiteral("staff_shifts"))
                         .update(Json{{"clock_in", iso(in.addSecs(60))}})
                         .eq(QStringLiteral("id"), managersShift.toStdString())
                         .execute());
         }},
    };
    const std::string before = shiftRows();
    for (const Refused &c : refused) {
        SCOPED_TRACE(c.what);
        try {
            c.write();
            ADD_FAILURE() << "stored";
        } catch (const platform::backend::BackendError &e) {
            EXPECT_EQ(e.status(), 400);
            EXPECT_EQ(e.code(), QStringLiteral("23514"));
            EXPECT_EQ(e.message(), QStringLiteral("Giờ ra ca không được trước giờ vào ca"));
        }
        EXPECT_EQ(shiftRows(), before);
    }

    // A correction that keeps the order stands.
    runSync(client->from(QStringLiteral("staff_shifts"))
                .update(Json{{"clock_out", iso(in.addSecs(5400))}})
                .eq(QStringLiteral("id"), managersShift.toStdString())
                .execute());
    EXPECT_EQ(instant(row(managersShift)["clock_out"]), in.addSecs(5400));
}
