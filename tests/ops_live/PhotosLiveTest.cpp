// Proof photos on the real back end and the fake drive: the drive's month folder inside "ops_proofs", the
// bucket when the drive fails, a completion without a link when both fail; and the 90-day clean-ups.
#include "OpsWorld.h"

#include "core/services/photos/DriveService.h"
#include "modules/ops/rules/OpsClock.h"
#include "support/FakeDrive.h"
#include "support/HttpClient.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

using namespace opslive;
using namespace app::ops;
using testsupport::runSync;

namespace {

class ProofPhotos : public OpsLiveTest {
protected:
    void SetUp() override {
        OpsLiveTest::SetUp();
        rootId = useFakeDrive(drive, w.a);
        photo = writePhoto(dir);
    }
    void TearDown() override {
        qunsetenv("VELICO_DRIVE_API_URL");
        OpsClock::setClockForTests(nullptr);
        app::DriveService::setClockForTests(nullptr);
        db().exec(
            QStringLiteral("DELETE FROM public.app_settings WHERE store_id = '%1' AND key LIKE 'drive_%'").arg(w.a));
        OpsLiveTest::TearDown();
    }
    static void setClocks(const QDateTime &now) {
        OpsClock::setClockForTests([now] { return now; });
        app::DriveService::setClockForTests([now] { return now; });
    }
    QString binhsLog(const QString &title, const QDate &day) {
        const QString t = seedTemplate(w.a, title);
        OpsTaskTemplateModel tm;
        tm.id = t;
        return runSync(repo.ensureMyLogs({tm}, day)).first().id;
    }
    QString storedUrl(const QString &log) {
        return db().scalar(
            QStringLiteral("SELECT coalesce(proof_photo_url, '(none)') FROM public.ops_daily_logs WHERE id = $1"),
            {log});
    }

    testsupport::FakeDrive drive;
    QString rootId;
    QTemporaryDir dir;
    QString photo;
};

} // namespace

TEST_F(ProofPhotos, DriveFirstThenTheBucketThenCompletedWithoutALink) {
    setClocks(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    actAs(*w.binhPhone, w.a);

    const QString first = binhsLog(QStringLiteral("Chụp tủ lạnh"), QDate(2025, 3, 5));
    const OpsProofUpload onDrive = runSync(repo.uploadProofPhoto(photo, first, w.a));
    EXPECT_TRUE(onDrive.onDrive);
    ASSERT_TRUE(onDrive.url.has_value());
    const QString proofs = drive.folderId(QStringLiteral("ops_proofs"), rootId);
    const QString march = drive.folderId(QStringLiteral("2025-03"), proofs);
    ASSERT_FALSE(march.isEmpty());
    EXPECT_EQ(drive.childNames(march), QStringList{QStringLiteral("ops_proof_2025-03-05_") + first + ".jpg"});
    EXPECT_TRUE(onDrive.url->contains(QStringLiteral("/file/d/")));
    runSync(repo.completeTask(first, std::nullopt, onDrive.url));
    EXPECT_EQ(storedUrl(first), *onDrive.url);

    drive.failUploads = true;
    const QString second = binhsLog(QStringLiteral("Chụp kho"), QDate(2025, 3, 5));
    const OpsProofUpload inBucket = runSync(repo.uploadProofPhoto(photo, second, w.a));
    EXPECT_FALSE(inBucket.onDrive);
    ASSERT_TRUE(inBucket.url.has_value());
    const QString object = QStringLiteral("ops_proofs/") + w.a + "/2025-03-05/" + second + ".jpg";
    EXPECT_TRUE(inBucket.url->endsWith(QStringLiteral("/ops-photos/") + object)) << inBucket.url->toStdString();
    EXPECT_EQ(testsupport::httpRequest("GET", inBucket.url->toUtf8()).body, "jpeg-proof");
    const Json meta = db().query(QStringLiteral("SELECT metadata FROM storage.objects WHERE bucket_id = 'ops-photos'"
                                                " AND name = $1"),
                                 {object})[0]["metadata"];
    EXPECT_EQ(meta["mimetype"], "image/jpeg");
    EXPECT_EQ(meta["cacheControl"], "max-age=3600");

    // Neither works (a store whose drive and folder Bình cannot reach): the task is completed without a link.
    const QString third = binhsLog(QStringLiteral("Chụp quầy"), QDate(2025, 3, 5));
    const OpsProofUpload nowhere = runSync(repo.uploadProofPhoto(photo, third, w.b));
    EXPECT_EQ(nowhere.url, std::nullopt);
    const OpsDailyLogModel done = runSync(repo.completeTask(third, QStringLiteral("Đã chụp"), nowhere.url));
    EXPECT_TRUE(done.isCompleted());
    EXPECT_EQ(storedUrl(third), "(none)");
}

TEST_F(ProofPhotos, CleanupsRemoveFoldersOf90DaysAgoAndKeep89) {
    // Drive proofs of two months, placed by uploads.
    actAs(*w.binhPhone, w.a);
    for (const QDate &day : {QDate(2025, 3, 31), QDate(2025, 4, 1)}) {
        setClocks(QDateTime(day, QTime(9, 0)));
        ASSERT_TRUE(runSync(repo.uploadProofPhoto(photo, binhsLog(QStringLiteral("Ảnh"), day), w.a)).onDrive);
    }
    // Bucket folders: 90 and 89 days before 29 June, a name that is no date, 101 old folders and one old folder
    // with 101 files (more than a page each), and an old folder of store B.
    actAs(*w.lanClient, w.a);
    const auto bucket = w.lanClient->storage().from(QStringLiteral("ops-photos"));
    const QString base = QStringLiteral("ops_proofs/") + w.a + "/";
    QStringList paths = {base + "2025-03-31/a.jpg", base + "2025-04-01/b.jpg", base + "anh-cu/c.jpg"};
    for (int i = 0; i < 101; ++i) paths << base + QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate) + "/x.jpg";
    for (int i = 0; i < 101; ++i) paths << base + "2025-01-15/" + QString::number(i) + ".jpg";
    for (const QString &path : paths) runSync(bucket.upload(path, "p"));
    const QString ofB = QStringLiteral("ops_proofs/") + w.b + "/2024-01-01/m.jpg";
    runSync(w.minhClient->storage().from(QStringLiteral("ops-photos")).upload(ofB, "m"));

    const auto folders = [&] {
        QStringList names;
        for (const Json &e : runSync(bucket.list(base.chopped(1), {.limit = 1000})))
            names << QString::fromStdString(e["name"].get<std::string>());
        return names;
    };
    const QString proofs = drive.folderId(QStringLiteral("ops_proofs"), rootId);

    // 28 June: 31 March is 89 days back; only the older folders go. Going through two hundred old folders takes
    // seconds, and many more on a busy machine.
    constexpr int kLongCleanupMs = 180000;
    setClocks(QDateTime(QDate(2025, 6, 28), QTime(10, 0)));
    runSync(repo.cleanupOldProofPhotos(), kLongCleanupMs);
    runSync(app::DriveService::cleanupOldDrivePhotos(w.a));
    EXPECT_EQ(folders(), QStringList({"2025-03-31", "2025-04-01", "anh-cu"}));
    EXPECT_EQ(drive.childNames(proofs), QStringList({"2025-03", "2025-04"}));

    // 29 June: 31 March is 90 days back and goes, in the bucket and on the drive; 1 April stays.
    setClocks(QDateTime(QDate(2025, 6, 29), QTime(10, 0)));
    runSync(repo.cleanupOldProofPhotos(), kLongCleanupMs);
    runSync(app::DriveService::cleanupOldDrivePhotos(w.a));
    EXPECT_EQ(folders(), QStringList({"2025-04-01", "anh-cu"}));
    EXPECT_EQ(drive.childNames(proofs), QStringList({"2025-04"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM storage.objects WHERE name = $1"), {ofB}), 1);
}
