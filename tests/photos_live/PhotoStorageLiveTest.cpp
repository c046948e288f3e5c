// Photo storage against the real back end: the staff-photos bucket (upload, replace, store scope, the
// 90-day clean-up), the drive settings read for the served store only, and the time clock's fallback from
// the drive to the bucket.
#include "PhotosLiveFixture.h"

#include "core/services/photos/AttendancePhotoUpload.h"
#include "core/services/photos/DriveService.h"
#include "core/services/photos/PhotoNames.h"
#include "core/services/photos/SupabaseStorageFallback.h"
#include "support/FakeDrive.h"
#include "support/HttpClient.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>

using namespace photoslive;
using app::SupabaseStorageFallback;
using app::SupabaseStorageFallbackCleanup;
using testsupport::runSync;

namespace {

// Works as a member of store A with that store selected, so uploads to store B's folder stand for
// access across stores.
class BucketTest : public LiveTest {
protected:
    // The clean-up's clock is static and would stay set for later tests, so it goes back to the
    // real one even when a test stops early.
    void TearDown() override {
        SupabaseStorageFallbackCleanup::setClockForTests(nullptr);
        LiveTest::TearDown();
    }
    // Sends no key or token, so a body that comes back shows the address is readable without
    // signing in.
    QByteArray fetch(const QString &url) {
        return testsupport::httpRequest("GET", url.toUtf8()).body;
    }
    // The folder inside the bucket is also called staff-photos, hence the prefix. Names come back
    // relative to the store's folder and are sorted, so that comparisons do not depend on the
    // listing order.
    QStringList names(const QString &store) {
        const auto bucket = client->storage().from(SupabaseStorageFallback::bucket());
        const Json entries = runSync(bucket.list(QStringLiteral("staff-photos/") + store));
        QStringList out;
        for (const Json &e : entries) out << QString::fromStdString(e["name"].get<std::string>());
        out.sort();
        return out;
    }
    // An empty result means the photo was not stored; the reason appears only in the log.
    std::optional<QString> upload(const QString &name, const QByteArray &bytes, const QString &store) {
        return runSync(SupabaseStorageFallback::uploadPhoto(name, bytes, store));
    }
};

TEST_F(BucketTest, UploadGivesThePublicUrlAndReplacesAnObjectOfTheSameName) {
    const QString store = people->storeA;
    const auto url = upload(QStringLiteral("2025-03-01_08-00_Lan.jpg"), "first", store);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(*url, client->storage()
                        .from(QStringLiteral("staff-photos"))
                        .getPublicUrl(QStringLiteral("staff-photos/") + store + "/2025-03-01_08-00_Lan.jpg"));
    EXPECT_EQ(fetch(*url), "first");
    // Compares two optionals, so this fails both on a refused upload and on a changed address.
    // Links saved earlier stay valid after a replacement.
    EXPECT_EQ(upload(QStringLiteral("2025-03-01_08-00_Lan.jpg"), "second", store), url);
    EXPECT_EQ(fetch(*url), "second");
    // Reads the stored object's row directly, as the type and cache time set at upload do not show
    // in the fetched body.
    const Json row = be->query(QStringLiteral("SELECT metadata FROM storage.objects WHERE bucket_id = 'staff-photos'"
                                              " AND name = $1"),
                               {QStringLiteral("staff-photos/") + store + "/2025-03-01_08-00_Lan.jpg"});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["metadata"]["mimetype"], "image/jpeg");
    EXPECT_EQ(row[0]["metadata"]["cacheControl"], "max-age=3600");
}

TEST_F(BucketTest, AnUnsafeNameStaysInsideTheStoreFolderAndOtherStoresAreRefused) {
    // Each slash, dot and space becomes an underscore and the accents go: "../Bà Tư/x" gives
    // "___Ba_Tu_x". Of "../../etc" only the first eight characters count, which gives "______et".
    const auto url = upload(app::PhotoNames::attendancePhoto(QDateTime(QDate(2025, 3, 2), QTime(7, 0)),
                                                        QStringLiteral("../Bà Tư/x"), QStringLiteral("../../etc")),
                            "x", people->storeA);
    ASSERT_TRUE(url.has_value());
    EXPECT_TRUE(names(people->storeA).contains(QStringLiteral("2025-03-02_07-00____Ba_Tu_x_______et.jpg")));
    EXPECT_TRUE(upload(QStringLiteral("../../x.jpg"), "y", people->storeA).has_value());
    EXPECT_TRUE(names(people->storeA).contains(QStringLiteral("_._x.jpg")));

    // Capturing starts after the accepted uploads, so the count of two belongs to the two refusals
    // alone.
    testsupport::LogCapture log;
    EXPECT_FALSE(upload(QStringLiteral("2025-03-02_07-00_Lan.jpg"), "z", people->storeB).has_value());
    EXPECT_FALSE(upload(QStringLiteral("a.jpg"), "z", QStringLiteral("..")).has_value());
    EXPECT_EQ(log.count(QStringLiteral("[SupabaseStorage] upload error: ")), 2);
    // Counted by SQL, where access rules cannot hide an object. Zero also relies on no earlier
    // test having put a photo into store B, which the clean-up test below does.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM storage.objects WHERE name LIKE $1"),
                         {QStringLiteral("staff-photos/") + people->storeB + "/%"}),
              "0");
}

TEST_F(BucketTest, CleanupRemovesPhotosDatedBeforeTheCutoffInOneRequest) {
    const QString store = people->storeA;
    // Only this test's photos in the folder (the tests above leave theirs in the same store).
    be->exec(QStringLiteral("DELETE FROM storage.objects WHERE bucket_id = 'staff-photos' AND name LIKE 'staff-photos/%1/%'")
                 .arg(store));
    // Besides three dated photos there are names without a usable date at the start: one too
    // short, one with the date further in, one with month 13. Clean-up must leave those alone,
    // however old they are.
    for (const char *name : {"2025-01-05_08-00_An.jpg", "2025-01-04_17-30_Binh.jpg", "2025-04-01_08-00_Chi.jpg",
                             "short.jpg", "ab-2025-01-01.jpg", "2025-13-01_bad.jpg"})
        ASSERT_TRUE(upload(QString::fromLatin1(name), "p", store).has_value()) << name;
    // Minh's photo of store B is out of Lan's reach, whatever its date.
    signInAs(people->minhToken);
    // Token and selected store change together, as an upload needs a member working in the store
    // it writes to. Both are set back before the clean-up runs.
    useStore(people->storeB);
    ASSERT_TRUE(upload(QStringLiteral("2024-01-01_08-00_Minh.jpg"), "m", people->storeB).has_value());
    signInAs(people->lanToken);
    useStore(people->storeA);

    struct Step {
        QDateTime now;
        QStringList left;
        const char *line;
    };
    // The steps build on each other: the first removes the photo of 4 January, the second that of
    // 5 January. One second past midnight is enough although the name says 08-00, so a photo
    // counts from the start of its day and the time in the name plays no part.
    const Step steps[] = {
        // Cut-off 2025-01-05 00:00: the photo of that day is not before it yet.
        {QDateTime(QDate(2025, 4, 5), QTime(0, 0)),
         {"2025-01-05_08-00_An.jpg", "2025-04-01_08-00_Chi.jpg", "2025-13-01_bad.jpg", "ab-2025-01-01.jpg", "short.jpg"},
         "[SupabaseStorage] Xóa 1 ảnh chấm công > 90 ngày"},
        {QDateTime(QDate(2025, 4, 5), QTime(0, 0, 1)),
         {"2025-04-01_08-00_Chi.jpg", "2025-13-01_bad.jpg", "ab-2025-01-01.jpg", "short.jpg"},
         "[SupabaseStorage] Xóa 1 ảnh chấm công > 90 ngày"},
    };
    for (const Step &step : steps) {
        // The time is copied into the lambda, because the clock stays set after this round of the
        // loop ends.
        SupabaseStorageFallbackCleanup::setClockForTests([t = step.now] { return t; });
        testsupport::LogCapture log;
        runSync(SupabaseStorageFallbackCleanup::cleanupOldAttendancePhotos(store));
        EXPECT_EQ(names(store), step.left);
        EXPECT_EQ(log.count(QString::fromUtf8(step.line)), 1) << log.lines().join('\n').toStdString();
    }
    testsupport::LogCapture log;
    // The clock still stands at the last step, so store B's photo of 2024 is long past the
    // cut-off. It survives because the caller works in store A, and with nothing removed no line
    // is logged.
    runSync(SupabaseStorageFallbackCleanup::cleanupOldAttendancePhotos(people->storeB));
    EXPECT_EQ(log.count(QStringLiteral("[SupabaseStorage] Xóa")), 0);
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM storage.objects WHERE name LIKE $1"),
                         {QStringLiteral("staff-photos/") + people->storeB + "/%"}),
              "1");
}

// Gives store A a working drive served by a local fake, so a test can make the drive fail while
// the bucket stays real.
class DriveFallbackTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        // Sends the drive client to the fake and must be set before the first drive call; TearDown
        // unsets it so that later tests do not inherit the address.
        qputenv("VELICO_DRIVE_API_URL", drive.url().toString().toUtf8());
        rootId = drive.addFolder(QStringLiteral("Velico photos"), QStringLiteral("root"));
        // Settings stay in the database between tests. Writing them again each time makes them
        // match this test's own fake drive and folder.
        putSetting(people->storeA, QStringLiteral("drive_service_account"),
                   QString::fromStdString(drive.serviceAccountKey().dump()));
        putSetting(people->storeA, QStringLiteral("drive_folder_id"), rootId);
        photo = dir.filePath(QStringLiteral("clockin.jpg"));
        QFile f(photo);
        f.open(QIODevice::WriteOnly);
        f.write("jpeg-bytes");
    }
    void TearDown() override {
        qunsetenv("VELICO_DRIVE_API_URL");
        LiveTest::TearDown();
    }
    // Hands over the photo both as a file and as bytes: the drive upload reads from a path, the
    // bucket upload takes bytes. SetUp writes the same content to the file, so either route stores
    // "jpeg-bytes".
    app::StoredPhoto clockIn(const QString &name) {
        return runSync(app::AttendancePhotoUpload::upload(name, photo, "jpeg-bytes", people->storeA,
                                                          QStringLiteral("2025-03")));
    }
    int bucketObjects(const QString &name) {
        return be->scalar(QStringLiteral("SELECT count(*) FROM storage.objects WHERE name = $1"),
                          {QStringLiteral("staff-photos/") + people->storeA + "/" + name})
            .toInt();
    }

    // A new fake for each test, so its recorded calls and failure switch start fresh.
    testsupport::FakeDrive drive;
    QString rootId;
    QTemporaryDir dir;
    QString photo;
};

TEST_F(DriveFallbackTest, DriveFirstAndTheBucketWhenTheDriveFails) {
    const app::StoredPhoto onDrive = clockIn(QStringLiteral("2025-03-03_08-00_Lan.jpg"));
    ASSERT_TRUE(onDrive.driveFileId.has_value());
    EXPECT_EQ(drive.item(*onDrive.driveFileId)->bytes, "jpeg-bytes");
    EXPECT_EQ(onDrive.photoUrl, QStringLiteral("http://127.0.0.1/file/d/%1/view").arg(*onDrive.driveFileId));
    // A photo that reached the drive must not be stored in the bucket as well.
    EXPECT_EQ(bucketObjects(QStringLiteral("2025-03-03_08-00_Lan.jpg")), 0);

    // From here the drive answers uploads with an error. The second photo has another name, so its
    // count in the bucket cannot be mixed up with the first.
    drive.failUploads = true;
    testsupport::LogCapture log;
    const app::StoredPhoto fallback = clockIn(QStringLiteral("2025-03-04_08-00_Lan.jpg"));
    // A missing file id is how a caller can tell that the photo lies in the bucket, though it
    // still gets a usable address.
    EXPECT_FALSE(fallback.driveFileId.has_value());
    ASSERT_TRUE(fallback.photoUrl.has_value());
    EXPECT_TRUE(fallback.photoUrl->endsWith(QStringLiteral("/staff-photos/") + people->storeA +
                                            "/2025-03-04_08-00_Lan.jpg"));
    EXPECT_EQ(testsupport::httpRequest("GET", fallback.photoUrl->toUtf8()).body, "jpeg-bytes");
    EXPECT_EQ(bucketObjects(QStringLiteral("2025-03-04_08-00_Lan.jpg")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[DriveService] uploadPhoto error: Drive 500")), 1);
}

TEST_F(DriveFallbackTest, DriveSettingsAreReadForTheServedStoreOnly) {
    // Store B has a drive of its own; Lan, working in A, never gets its key.
    putSetting(people->storeB, QStringLiteral("drive_service_account"),
               QString::fromStdString(drive.serviceAccountKey().dump()));
    EXPECT_TRUE(runSync(app::DriveService::loadCredentials(people->storeA)).has_value());
    EXPECT_FALSE(runSync(app::DriveService::loadCredentials(people->storeB)).has_value());
    // Without the header no store is selected at all, and that must not open up store B's key
    // either.
    client->removeHeader("x-store-id");
    EXPECT_FALSE(runSync(app::DriveService::loadCredentials(people->storeB)).has_value());
    testsupport::LogCapture log;
    EXPECT_FALSE(runSync(app::DriveService::uploadPhoto(QStringLiteral("a.jpg"), photo, people->storeB,
                                                        QStringLiteral("2025-03")))
                     .has_value());
    EXPECT_EQ(log.count(QStringLiteral("[DriveService] No credentials found — fallback to Supabase Storage")), 1);
    // With no credentials the upload gives up before it contacts the drive.
    EXPECT_TRUE(drive.calls.isEmpty());
}

} // namespace
