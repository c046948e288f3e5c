// The member's clock on a real back end, offscreen: no camera → photo picker → stamped photo in the bucket →
// shift row → the gate lifts → the store hears it; cancelling, no position, the fence question, lateness and
// clocking out.
#include "TimeClockFixture.h"

#include "platform/facades/Location.h"
#include "support/HttpClient.h"

#include <velico/Paths.h>

using namespace timeclocktest;

namespace {

// The store's point and the fake positions are both built from these two numbers, so the distances
// expected below hold only while they are used together.
const double kStoreLat = 10.7626;
const double kStoreLng = 106.6602;

// A point due north of the store at `metres` along the ellipsoid.
double latitudeAt(double metres) {
    // Bisects between 0 and 0.01 degrees, about 1.1 km, so `metres` has to be less than that. The
    // result measures at least `metres`: for 201 a point a hair short would be shown as 200m,
    // because the question's text drops the fraction.
    double lo = 0, hi = 0.01;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        if (platform::Location::distanceBetween(kStoreLat + mid, kStoreLng, kStoreLat, kStoreLng) < metres) lo = mid;
        else hi = mid;
    }
    return kStoreLat + hi;
}


} // namespace

TEST_F(TimeClockFixture, WithoutACameraThePickedPhotoIsStampedStoredAndTheShiftOpens) {
    setStorePoint(kStoreLat, kStoreLng);
    fake->cameraAvailable = false;
    fake->nextImage = photoFile();
    // 50 m is inside the radius of 200 that the row reports below, so no fence question gets in
    // the way.
    fake->latitude = latitudeAt(50);
    fake->longitude = kStoreLng;
    signInMember();
    // The second device has to be listening before the clock-in, or it could miss the message.
    OtherDevice ownerDevice(be, owner.token, storeId);

    auto *screen = open();
    clockOf(screen);
    // Waits until the page knows that there is no open shift; only then does a press mean clocking
    // in.
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("notClockedIn")) != nullptr; }));
    EXPECT_EQ(screen->clockButton()->disc()->caption(), QStringLiteral("VÀO CA"));
    EXPECT_FALSE(hasOpenShift());
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("emptyShifts")) != nullptr; }));
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_member_narrow_before"));

    tap(screen);
    // The success message is the signal that the write is done, so the row can be read from the
    // database after it.
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Đã vào ca lúc ")); })) << snack().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }));

    // The camera first, then the picker, both with the limits.
    QStringList sources;
    for (const auto &call : fake->calls)
        if (call.method == QLatin1String("pickImage")) {
            sources << QString::fromStdString(call.args["source"].get<std::string>());
            EXPECT_EQ(call.args["maxWidth"], 600);
            EXPECT_EQ(call.args["imageQuality"], 50);
        }
    // Comparing the whole list proves the order and also that no third picture was asked for.
    EXPECT_EQ(sources, (QStringList{QStringLiteral("camera"), QStringLiteral("gallery")}));
    EXPECT_EQ(fake->lastArgs(QStringLiteral("getCurrentPosition"))["accuracy"], "medium");

    // One row: the bucket's address, the position, the server's fence figures, no drive id.
    const Json rows = shifts();
    ASSERT_EQ(rows.size(), 1u);
    const Json &row = rows[0];
    EXPECT_EQ(QString::fromStdString(row["user_id"].get<std::string>()), lan.id);
    EXPECT_TRUE(row["drive_file_id"].is_null());
    EXPECT_NEAR(number(row["latitude"]), latitudeAt(50), 1e-9);
    // The server works out the distance itself; it has to agree with the app's own formula to a
    // millionth of a metre, or the question and the stored flag could contradict each other.
    EXPECT_NEAR(number(row["fence_distance_m"]),
                platform::Location::distanceBetween(latitudeAt(50), kStoreLng, kStoreLat, kStoreLng), 1e-6);
    EXPECT_DOUBLE_EQ(number(row["fence_radius_m"]), 200);
    const QStringList names = photoNames();
    ASSERT_EQ(names.size(), 1);
    // The name starts with the time of the clock-in, which this test doesn't fix, so only the end
    // is compared.
    EXPECT_TRUE(names[0].endsWith(QStringLiteral("_Lan_Anh_") + lan.id.left(8) + QStringLiteral(".jpg"))) << names[0].toStdString();
    const QString url = QString::fromStdString(row["photo_url"].get<std::string>());
    EXPECT_TRUE(url.endsWith(names[0])) << url.toStdString();
    QImage stored;
    // Fetched by the address stored in the row, which proves that the address leads to the stamped
    // picture and not just that a file exists.
    ASSERT_TRUE(stored.loadFromData(testsupport::httpRequest("GET", url.toUtf8()).body));
    EXPECT_EQ(stored.size(), QSize(480, 640));  // stamped (the picked photo was 600 wide)
    EXPECT_TRUE(QFile::exists(velico::paths::dataDir() + QStringLiteral("/temp_clockin.jpg")));

    // The gate's cell holds the shift, the button turns to "RA CA" and the store's other devices hear it.
    EXPECT_TRUE(waitUntil([&] { return hasOpenShift(); }));
    EXPECT_TRUE(waitUntil([&] { return screen->clockButton()->disc()->caption() == QStringLiteral("RA CA"); }));
    EXPECT_TRUE(screen->isTicking());
    // Comparing with a list of one also rules out a message sent twice.
    EXPECT_TRUE(waitUntil([&] { return ownerDevice.actions == QStringList{QStringLiteral("clock_in")}; }));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("shiftRow")) != nullptr; }));
    // The label is looked up anew on each round and may still be missing: the badge needs the
    // store's point as well as the shift.
    EXPECT_TRUE(waitUntil([&] {
        auto *badge = find<QLabel>(QStringLiteral("locationBadge"));
        return badge && badge->text() == QStringLiteral("✓ Ở quán");
    }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("historyCount"))->text(), QStringLiteral("1 ca"));
    // The row appears before its photo has been loaded, so the picture needs a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return find<app::NetworkImage>(QStringLiteral("shiftPhoto"))->hasPicture(); }));
    // Hidden so that the message does not cover part of the screenshot.
    platform::ui::Snack::hide(window.get());
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_member_narrow_open"));
    window->resize(1100, 820);
    // Lets the resize be handled before the wide layout's right panel is looked up.
    QApplication::processEvents();
    EXPECT_TRUE(find(QStringLiteral("chamCongRightPanel")) != nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("panelOpen"))->text(), QStringLiteral("1"));
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_member_wide"));
}

TEST_F(TimeClockFixture, ACancelledPickerWritesAndShowsNothing) {
    fake->cameraAvailable = false;
    // No picture to hand back is how the fake plays a person closing the picker.
    fake->nextImage.reset();
    signInMember();
    auto *screen = open();
    clockOf(screen);
    tap(screen);
    // Two calls: the camera that isn't there, then the picker that is cancelled.
    EXPECT_TRUE(waitUntil([&] { return fake->count(QStringLiteral("pickImage")) == 2; }));
    EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // Nothing can be waited for when nothing should happen, so a late write gets 300 ms to show
    // itself before the checks.
    testsupport::settle(300);
    EXPECT_EQ(shifts().size(), 0u);
    EXPECT_TRUE(photoNames().isEmpty());
    EXPECT_TRUE(snack().isEmpty());
    // The position is asked for only once there is a photo; a cancelled picker must not lead to a
    // location request.
    EXPECT_EQ(fake->count(QStringLiteral("getCurrentPosition")), 0);
}

// While the photo picker is open the disc is busy: more presses on it start no second clock-in, no second picker.
TEST_F(TimeClockFixture, PressesWhileThePickerIsOpenStartNothing) {
    fake->cameraAvailable = false;
    fake->pickHangs = true;
    // Ten minutes, far longer than the test runs, so the wait for the picker can't end by itself
    // and free the button halfway.
    app::chamcong::ClockActions::photoWaitMs = 600000; // the person has not answered yet
    signInMember();
    auto *screen = open();
    clockOf(screen);
    tap(screen);
    // Both calls have to be made before the extra presses, or the count below could rise without
    // their doing.
    ASSERT_TRUE(waitUntil([&] { return fake->count(QStringLiteral("pickImage")) == 2; })); // the camera, the file
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(screen->clockButton()->disc()->isBusy());
    tap(screen);
    tap(screen);
    // Lets anything the presses have queued run first, so that an unchanged count means something.
    QApplication::processEvents();
    EXPECT_EQ(fake->count(QStringLiteral("pickImage")), 2);
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(fake->count(QStringLiteral("getCurrentPosition")), 0);
}

// No position: the source gives up, or a question (the permission, the position) never gets an answer.
class ClockInWithoutPosition : public TimeClockFixture, public ::testing::WithParamInterface<std::string> {};

// Each parameter sets one way to end up without a position: an error from the source, a permission
// question left open, or a position request left open. In the last two nothing ever answers, so
// the clock-in has to stop waiting on its own and still open the shift.
TEST_P(ClockInWithoutPosition, TheShiftOpensWithoutTheQuestion) {
    setStorePoint(kStoreLat, kStoreLng, 0);  // any known position would be outside
    fake->cameraAvailable = false;
    fake->nextImage = photoFile();
    if (GetParam() == "timeout") fake->positionErrorCode = QStringLiteral("timeout");
    fake->permissionHangs = GetParam() == "permission hangs";
    fake->positionHangs = GetParam() == "position hangs";
    signInMember();
    auto *screen = open();
    clockOf(screen);
    tap(screen);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Đã vào ca lúc ")); }));
    // A missing position is not taken as being outside, even with a radius of 0.
    EXPECT_EQ(find(QStringLiteral("fenceDialog")), nullptr);
    const Json rows = shifts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]["latitude"].is_null());
    EXPECT_TRUE(rows[0]["longitude"].is_null());
    // With no position there is no distance, and the radius stays null with it, so the row can't
    // be flagged as offsite.
    EXPECT_TRUE(rows[0]["fence_distance_m"].is_null());
    EXPECT_TRUE(rows[0]["fence_radius_m"].is_null());
    // Its row carries the grey badge (the store has a point).
    EXPECT_TRUE(waitUntil([&] {
        auto *badge = find<QLabel>(QStringLiteral("locationBadge"));
        return badge && badge->text() == QStringLiteral("⚠️ Không GPS");
    }));
}

INSTANTIATE_TEST_SUITE_P(Failures, ClockInWithoutPosition,
                         ::testing::Values("timeout", "permission hangs", "position hangs"),
                         [](const auto &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "permission hangs" becomes "permission_hangs".
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(TimeClockFixture, OneMetreOutsideTheRadiusAsksFirstHuyUploadsNothingTiepTucFlagsTheRow) {
    setStorePoint(kStoreLat, kStoreLng, 200);
    fake->cameraAvailable = false;
    fake->nextImage = photoFile();
    // One metre past the limit is the smallest step that shows in the text, which counts whole
    // metres.
    fake->latitude = latitudeAt(201);
    fake->longitude = kStoreLng;
    signInMember();
    auto *screen = open();
    clockOf(screen);
    tap(screen);
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("fenceDialog")) != nullptr; }));
    auto *message = find<QLabel>(QStringLiteral("alertMessage"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("Hệ thống phát hiện bạn đang cách quán khoảng 201m (vượt quá giới hạn 200m)")))
        << message->text().toStdString();
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_fence_dialog"));
    // The accent sits on another letter here than in the clock-out dialog's "Huỷ". The button is
    // looked up by its label, so each spelling must match its own dialog.
    QTest::mouseClick(button(QStringLiteral("Hủy")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    testsupport::settle(300);
    EXPECT_EQ(shifts().size(), 0u);
    // The question comes before the upload, so cancelling leaves no photo behind in the bucket.
    EXPECT_TRUE(photoNames().isEmpty());

    fake->nextImage = photoFile();
    tap(screen);
    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Tiếp tục")) != nullptr; }));
    QTest::mouseClick(button(QStringLiteral("Tiếp tục")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Đã vào ca lúc ")); }));
    const Json rows = shifts();
    ASSERT_EQ(rows.size(), 1u);
    // Carrying on does not hide the distance: the server still records how far away the member
    // was.
    EXPECT_GT(number(rows[0]["fence_distance_m"]), 200.9);
    // The tag and the badge have different sources. The tag comes from the fence figures stored in
    // the row, the badge from comparing the shift's position with the store's point, so both are
    // checked.
    EXPECT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("offsiteTag")) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("offsiteTag"))->text(), QStringLiteral("Lệch vị trí"));
    EXPECT_TRUE(waitUntil([&] {
        auto *badge = find<QLabel>(QStringLiteral("locationBadge"));
        return badge && badge->text() == QStringLiteral("⚠️ Lệch 201m");
    }));
}

TEST_F(TimeClockFixture, ArrivingTwelveMinutesFiftyNineAfterTheDeadlineMarksTwelve) {
    // The deadline is a whole minute; keep the clock-in inside the same minute as the seed.
    QTime t = QTime::currentTime();
    // From second 46 on, waits into the next minute: at second 50 it sleeps 12 s and goes on at
    // about second 2. Otherwise the minute could turn between seeding and clocking in, and 13
    // would be counted.
    if (t.second() > 45) {
        testsupport::settle((62 - t.second()) * 1000);
        t = QTime::currentTime();
    }
    // The start lies 27 minutes before the current minute. Just after midnight it would wrap to
    // late evening, and the rule would compare it with today's date.
    if (t < QTime(0, 30)) GTEST_SKIP() << "too close to midnight";
    // With a clock-in at 09:40:20 the deadline is 09:28 and the start 09:13; the member is 12:20
    // past the deadline, which counts as 12.
    const QTime deadline = QTime(t.hour(), t.minute()).addSecs(-12 * 60);
    // The 15 minutes of grace written here must equal the 15 taken off the start, or the deadline
    // moves. The format leaves out the hour's leading zero, so that form goes through the real
    // reads as well.
    const QString templateId = be->scalar(
        QStringLiteral("INSERT INTO public.shift_templates (store_id, name, start_time, late_grace_minutes) "
                       "VALUES ($1, 'Ca sáng', $2, 15) RETURNING id"),
        {storeId, deadline.addSecs(-15 * 60).toString(QStringLiteral("H:mm:ss"))});
    // The date is the local one, the same day by which the assignment is looked up.
    const QString assignmentId = be->scalar(
        QStringLiteral("INSERT INTO public.shift_assignments (store_id, user_id, assigned_date, template_id) "
                       "VALUES ($1, $2, $3, $4) RETURNING id"),
        {storeId, lan.id, QDate::currentDate().toString(Qt::ISODate), templateId});
    fake->cameraAvailable = false;
    fake->nextImage = photoFile();
    signInMember();
    auto *screen = open();
    clockOf(screen);
    tap(screen);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Đã vào ca lúc ")); }));
    const Json rows = shifts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["is_late"], true);
    EXPECT_EQ(rows[0]["late_minutes"], 12);
    // A late row names the assignment it was measured against.
    EXPECT_EQ(QString::fromStdString(rows[0]["assignment_id"].get<std::string>()), assignmentId);
}

TEST_F(TimeClockFixture, AnOnTimeClockInThroughTheRoadCarriesNoMark) {
    // Adding 30 minutes late in the evening would wrap the start to just after midnight, and the
    // member would then look many hours late.
    if (QTime::currentTime() < QTime(1, 0) || QTime::currentTime() > QTime(23, 0)) GTEST_SKIP() << "near midnight";
    // The start is half an hour ahead, so the clock-in is early even before the 15 minutes of
    // grace are added.
    const QString templateId = be->scalar(
        QStringLiteral("INSERT INTO public.shift_templates (store_id, start_time, late_grace_minutes) "
                       "VALUES ($1, $2, 15) RETURNING id"),
        {storeId, QTime::currentTime().addSecs(30 * 60).toString(QStringLiteral("HH:mm"))});
    be->query(QStringLiteral("INSERT INTO public.shift_assignments (store_id, user_id, assigned_date, template_id) "
                             "VALUES ($1, $2, $3, $4) RETURNING id"),
              {storeId, lan.id, QDate::currentDate().toString(Qt::ISODate), templateId});
    fake->cameraAvailable = false;
    fake->nextImage = photoFile();
    signInMember();
    auto *screen = open();
    clockOf(screen);
    tap(screen);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Đã vào ca lúc ")); }));
    const Json rows = shifts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["is_late"], false);
    // On time means null and not 0, because 0 is a real value for someone late by less than a
    // minute.
    EXPECT_TRUE(rows[0]["late_minutes"].is_null());
    // The assignment exists and was matched to the member, but its id is stored only with a late
    // mark.
    EXPECT_TRUE(rows[0]["assignment_id"].is_null());
}

TEST_F(TimeClockFixture, ClockOutAsksAndOnlyRaCaClosesTheShift) {
    signInMember();
    // Opens the shift through the service and not the page, with the optional values left empty,
    // so no photo or position is involved.
    const std::optional<QString> id = runSync(app::StaffService::clockIn(lan.id, storeId, {}, {}, {}, {}));
    ASSERT_TRUE(id);
    // Created after the clock-in on purpose: the list checked at the end is to hold the clock-out
    // alone.
    OtherDevice ownerDevice(be, owner.token, storeId);
    auto *screen = open();
    // Waits for the open shift to reach the button; pressed earlier, it could still stand for
    // clocking in.
    ASSERT_TRUE(waitUntil([&] { return clockOf(screen)->disc()->caption() == QStringLiteral("RA CA"); }));

    tap(screen);
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("clockOutDialog")) != nullptr; }));
    // Only the end is compared, since the text before the question mark is not fixed by this test.
    EXPECT_TRUE(find<QLabel>(QStringLiteral("alertMessage"))->text().endsWith(
        QStringLiteral("?\nThời gian làm việc sẽ được ghi nhận tự động.")));
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_clock_out_dialog"));
    QTest::mouseClick(button(QStringLiteral("Huỷ")), Qt::LeftButton);
    // The dialog must be gone and the screen free again, or the next press would be ignored.
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("clockOutDialog")) == nullptr && !screen->isBusy(); }));
    testsupport::settle(200);
    // Asking alone writes nothing: after "Huỷ" the shift is still open.
    EXPECT_TRUE(shifts()[0]["clock_out"].is_null());

    tap(screen);
    ASSERT_TRUE(waitUntil([&] { return button(QStringLiteral("Ra ca")) != nullptr; }));
    QTest::mouseClick(button(QStringLiteral("Ra ca")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Đã ra ca lúc ")); }));
    // Read after the success message, by which time the row has its end time.
    EXPECT_FALSE(shifts()[0]["clock_out"].is_null());
    EXPECT_TRUE(waitUntil([&] { return screen->clockButton()->disc()->caption() == QStringLiteral("VÀO CA"); }));
    // With no open shift there is no elapsed time left to count.
    EXPECT_FALSE(screen->isTicking());
    // Exactly one message: the cancelled attempt sent nothing to the other devices.
    EXPECT_TRUE(waitUntil([&] { return ownerDevice.actions == QStringList{QStringLiteral("clock_out")}; }));
}

// The membership is deleted only after the page is open and its button there. Deleted earlier, the
// page itself might not load, and the refusal would not strike at the write as intended.
TEST_F(TimeClockFixture, AFailedClockInWriteIsShown) {
    fake->cameraAvailable = false;
    fake->nextImage = photoFile();
    signInMember();
    auto *screen = open();
    clockOf(screen);
    // The member is no longer in the store: the write is refused, and the member is told.
    be->exec(QStringLiteral("DELETE FROM public.store_members WHERE user_id = '%1'").arg(lan.id));
    tap(screen);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: ")); })) << snack().toStdString();
    // A refused write has to free the button as well, so that the member can try again.
    EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // The message is not the only trace checked: the refusal must leave no shift row.
    EXPECT_EQ(shifts().size(), 0u);
}
