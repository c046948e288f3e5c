// "Định vị của quán": the stored point, fetching this device's position, the radius field and saving.
#include "TimeClockFixture.h"

#include "modules/chamcong/LocationSettingsDialog.h"

#include <QLineEdit>
#include <QToolButton>

using namespace timeclocktest;
using app::chamcong::LocationSettingsDialog;

namespace {

// Drives the store's location dialog through its real widgets, with the device's position answered
// by a fake and the results read back from the app_settings table. The fixture's tests sign in as
// owner, open the screen and then the dialog, fetch a position or keep the stored one, and save.
// Saving and fetching finish later, so each step waits for a snack message or a label before the
// next check. The helper here reads one stored value of a store; a setting never written is
// compared with QString(), which in Qt also equals an empty string.
QString setting(testsupport::TestBackend *be, const QString &store, const char *key) {
    return be->scalar(QStringLiteral("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = $2"),
                      {store, QString::fromLatin1(key)});
}

} // namespace

class LocationDialogTest : public TimeClockFixture {
protected:
    // Opens the dialog by its button on the screen and waits until it can be found. It uses EXPECT
    // because gtest's ASSERT cannot stand in a function that returns a value; the pointer may
    // therefore be null, and callers assert on it.
    LocationSettingsDialog *openDialog(app::chamcong::ChamCongScreen *screen) {
        auto *settings = screen->findChild<QToolButton *>(QStringLiteral("locationSettingsButton"));
        EXPECT_TRUE(settings && settings->isVisible());
        settings->click();
        EXPECT_TRUE(waitUntil([&] { return find<LocationSettingsDialog>(QStringLiteral("locationSettingsDialog")); }));
        return find<LocationSettingsDialog>(QStringLiteral("locationSettingsDialog"));
    }
    // Returns right after the click, without waiting for the outcome; callers wait for the snack
    // message before they look at the table.
    void save() { QTest::mouseClick(find<QPushButton>(QStringLiteral("saveLocationButton")), Qt::LeftButton); }
};

TEST(LocationDialogRadius, TheFieldReadsWholeMetresAndFallsBackTo200) {
    EXPECT_EQ(LocationSettingsDialog::radiusText(150.5), QStringLiteral("150"));
    EXPECT_EQ(LocationSettingsDialog::radiusText(200), QStringLiteral("200"));
    // The whole text must be a number, so "12m" falls back to 200 instead of reading as 12. A
    // comma serves as the decimal sign, zero is kept as it is, and a negative radius falls back.
    struct Case {
        const char *text;
        double radius;
    } cases[] = {{"150", 150}, {"", 200}, {"abc", 200}, {"12m", 200}, {"0", 0}, {"80,5", 80.5}, {"-5", 200}};
    for (const Case &c : cases) EXPECT_EQ(LocationSettingsDialog::radiusOf(QString::fromLatin1(c.text)), c.radius) << c.text;
}

TEST_F(LocationDialogTest, WithoutAPointNothingIsSavedThenAFetchedPointIsSavedInOneGo) {
    signInOwner();
    auto *screen = open();
    LocationSettingsDialog *dialog = openDialog(screen);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(find<QLabel>(QStringLiteral("savedPoint"))->text(), QStringLiteral("Chưa thiết lập vị trí."));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("radiusField"))->text(), QStringLiteral("200"));
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_location_dialog_empty"));
    // No position has been fetched yet, so the save must stop with a request for one, leave the
    // dialog open and write nothing.
    save();
    EXPECT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Vui lòng lấy vị trí quán trước khi lưu."); }));
    EXPECT_TRUE(find(QStringLiteral("locationSettingsDialog")));
    EXPECT_EQ(setting(be, storeId, "attendance_latitude"), QString());

    // The fake device answers the next fetch with this point. The label shows it with six
    // decimals, 10.762600, while the table gets 10.7626.
    fake->latitude = 10.7626;
    fake->longitude = 106.6602;
    QTest::mouseClick(find<QPushButton>(QStringLiteral("fetchPositionButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("savedPoint"))->text() ==
                                       QStringLiteral("Tọa độ: 10.762600, 106.660200"); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("savedAddress"))->text(), QStringLiteral("Địa chỉ: Chưa lấy địa chỉ"));
    EXPECT_EQ(fake->lastArgs(QStringLiteral("getCurrentPosition"))["accuracy"], "high");
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_location_dialog_fetched"));
    // Text that is no number does not block the save: the radius falls back to 200 and is stored
    // as "200.0".
    find<QLineEdit>(QStringLiteral("radiusField"))->setText(QStringLiteral("chữ"));
    save();
    // The success message is awaited before the table is read, since the click itself does not
    // wait for the writes.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Đã lưu cấu hình định vị của quán."); }));
    EXPECT_TRUE(waitUntil([&] { return !find(QStringLiteral("locationSettingsDialog")); }));
    EXPECT_EQ(setting(be, storeId, "attendance_latitude"), QStringLiteral("10.7626"));
    EXPECT_EQ(setting(be, storeId, "attendance_longitude"), QStringLiteral("106.6602"));
    // The fetch brought coordinates but no address, so a fixed text is stored in its place.
    EXPECT_EQ(setting(be, storeId, "attendance_address"), QStringLiteral("Tọa độ chuẩn của quán"));
    EXPECT_EQ(setting(be, storeId, "attendance_radius"), QStringLiteral("200.0"));
}

TEST_F(LocationDialogTest, AStoredRadiusShowsWholeAndIsSavedAsShown) {
    // A radius with a fraction: the field shows 150, and the save at the end stores "150.0", so
    // the half metre is lost although nobody edited the field.
    setStorePoint(10.5, 106.5, 150.5);
    be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, 'attendance_address', "
                             "'12 Lê Lợi') RETURNING id"),
              {storeId});
    signInOwner();
    auto *screen = open();
    ASSERT_TRUE(openDialog(screen));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("radiusField"))->text(), QStringLiteral("150"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("savedAddress"))->text(), QStringLiteral("Địa chỉ: 12 Lê Lợi"));
    // A position that cannot be read, or does not come in time, keeps the stored point.
    LocationSettingsDialog::fetchWaitMs() = 300;
    // The wait is changed through a reference that outlives this test. The destructor puts it back
    // even when an ASSERT leaves the test early; otherwise later fetches would give up after 300
    // ms.
    struct RestoreWait {
        ~RestoreWait() { LocationSettingsDialog::fetchWaitMs() = 20000; }
    } restoreWait;
    // Each case sets one fault on the fake. The two hanging ones end with the same message, as the
    // time limit covers the permission question as well as the position.
    struct Failure {
        const char *name;
        std::function<void()> arrange;
        QString message;
    } failures[] = {
        {"no source", [&] { fake->positionErrorCode = QStringLiteral("no_source"); },
         QStringLiteral("Lỗi lấy vị trí: Không lấy được vị trí hiện tại")},
        {"no position answer", [&] { fake->positionHangs = true; },
         QStringLiteral("Lỗi lấy vị trí: Hết thời gian chờ lấy vị trí")},
        {"no permission answer", [&] { fake->permissionHangs = true; },
         QStringLiteral("Lỗi lấy vị trí: Hết thời gian chờ lấy vị trí")},
    };
    auto *fetch = find<QPushButton>(QStringLiteral("fetchPositionButton"));
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        // Clears the faults of the case before, so that each failure comes from its own cause.
        fake->positionErrorCode.reset();
        fake->positionHangs = fake->permissionHangs = false;
        f.arrange();
        QTest::mouseClick(fetch, Qt::LeftButton); // the button is off until the failure is shown
        // The last two cases expect the same text, so the message alone could be left over from
        // the case before. The button being enabled again shows that this fetch has ended.
        ASSERT_TRUE(waitUntil([&] { return fetch->isEnabled() && snack() == f.message; })) << snack().toStdString();
        EXPECT_EQ(find<QLabel>(QStringLiteral("savedPoint"))->text(), QStringLiteral("Tọa độ: 10.500000, 106.500000"));
        EXPECT_TRUE(fetch->isEnabled());
        EXPECT_EQ(fetch->text(), QStringLiteral("Lấy vị trí hiện tại của quán"));
    }
    testsupport::saveScreenshot(window.get(), QStringLiteral("timeclock_location_dialog_timeout"));
    // The last case left the permission question hanging; the faults are cleared in the loop only
    // before a case, not after it.
    fake->permissionHangs = false;
    save();
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Đã lưu cấu hình định vị của quán."); }));
    EXPECT_EQ(setting(be, storeId, "attendance_radius"), QStringLiteral("150.0"));
    EXPECT_EQ(setting(be, storeId, "attendance_address"), QStringLiteral("12 Lê Lợi"));  // kept without a fetch
    EXPECT_EQ(setting(be, storeId, "attendance_latitude"), QStringLiteral("10.5"));
}

TEST_F(LocationDialogTest, AFailedWriteIsShownInTheOpenDialog) {
    // The store refuses this one write.
    be->exec(QStringLiteral("ALTER TABLE public.app_settings ADD CONSTRAINT refuse_point"
                            " CHECK (key <> 'attendance_latitude') NOT VALID"));
    // The constraint sits on a table that other tests save to, so it is dropped however this test
    // ends. NOT VALID lets it be added without checking the rows already there, while new writes
    // are still refused.
    struct Restore {
        testsupport::TestBackend *be;
        ~Restore() { be->exec(QStringLiteral("ALTER TABLE public.app_settings DROP CONSTRAINT refuse_point")); }
    } restore{be};
    signInOwner();
    auto *screen = open();
    ASSERT_TRUE(openDialog(screen));
    // A point is needed first: without one the save would stop at its request for a position and
    // never reach the refused write.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("fetchPositionButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("savedPoint"))->text().startsWith(QStringLiteral("Tọa độ: ")); }));
    save();
    // Only the start is compared, because the rest of the text is left open here. The dialog must
    // stay open and no latitude may be stored.
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: ")); })) << snack().toStdString();
    EXPECT_TRUE(find(QStringLiteral("locationSettingsDialog")));
    EXPECT_EQ(setting(be, storeId, "attendance_latitude"), QString());

    // Without a store the dialog says so and nothing reports success.
    fake->prefs.erase("auth_store_id");
    // The store id was erased from the fake's storage directly, so Prefs is reset before the next
    // save looks for it.
    platform::Prefs::resetForTests();
    save();
    // The constraint is still in place, so this different message shows that the save ended on the
    // missing store and not on the refused write.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lỗi: Chưa chọn quán"); })) << snack().toStdString();
    EXPECT_TRUE(find(QStringLiteral("locationSettingsDialog")));
}
