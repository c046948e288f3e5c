// DriveService against the fake drive: token by signed assertion, month folders, multipart upload, the
// 90-day clean-up, escaping in queries and the not-configured paths.
#include "PhotosFixture.h"

#include "core/services/photos/DriveService.h"
#include "core/services/photos/drive/DriveError.h"
#include "support/FakeDrive.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>

using namespace photostest;
using app::DriveService;
using testsupport::FakeDrive;
using testsupport::runSync;

namespace {

// Uploads and clean-up run against the fake drive, and the tests compare what it then holds with
// what the log says. SetUp points the service at the fake through the environment, stores a
// service-account key and a root folder id in the settings, and writes a small photo to a
// temporary directory. A test then alters those settings or the fake's failure switches before it
// calls the service. The calls are run to their end, so the assertions see the finished state.
// TearDown undoes the clock and the environment variable, which belong to the process and would
// otherwise reach later tests.
class DriveServiceTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        qputenv("VELICO_DRIVE_API_URL", drive.url().toString().toUtf8());
        // The fake hands back an id for the folder; the service is given that id, not the name,
        // and the tests compare parents with it.
        rootId = drive.addFolder(QStringLiteral("Velico photos"), QStringLiteral("root"));
        settings.set(QStringLiteral("drive_service_account"), QString::fromStdString(drive.serviceAccountKey().dump()));
        settings.set(QStringLiteral("drive_folder_id"), rootId);
        photo = dir.filePath(QStringLiteral("photo.jpg"));
        // The file is flushed and closed when f goes out of scope at the end of SetUp, so the
        // whole photo is on disk before a test uploads it.
        QFile f(photo);
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
    }
    void TearDown() override {
        DriveService::setClockForTests(nullptr);
        qunsetenv("VELICO_DRIVE_API_URL");
        PhotosTest::TearDown();
    }
    // An empty result means the upload failed; the reason is found in the log, not in an
    // exception. The subfolder is a path below the root folder, such as "2025-03" or
    // "ops_proofs/2025-03".
    std::optional<app::DriveUploadResult> upload(const QString &name, const QString &subfolder) {
        return runSync(DriveService::uploadPhoto(name, photo, kStore, subfolder));
    }

    FakeDrive drive;
    QString rootId;
    QTemporaryDir dir;
    QString photo;
    // The explicit lengths give 4 + 3000 + 7 = 3011 bytes. The tail holds a line break followed by
    // two dashes, as a multipart delimiter does, so a body cut at the wrong place would lose the
    // end of the photo.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(3000, '\x5A') + QByteArray("\r\n--x\xFF\xD9", 7);
};

// The first upload finds no month folder and makes one; the second has to find that same folder by
// its query. The calls counted by the fake tell the two apart.
TEST_F(DriveServiceTest, FirstUploadOfAMonthMakesTheFolderAndTheSecondReusesIt) {
    testsupport::LogCapture log;
    const auto first = upload(QStringLiteral("2025-03-01_08-00_Lan.jpg"), QStringLiteral("2025-03"));
    ASSERT_TRUE(first.has_value()) << log.lines().join('\n').toStdString();
    const QString month = drive.folderId(QStringLiteral("2025-03"), rootId);
    ASSERT_FALSE(month.isEmpty());
    const auto stored = drive.item(first->fileId);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->parent, month);
    EXPECT_EQ(stored->name, "2025-03-01_08-00_Lan.jpg");
    EXPECT_EQ(stored->description, "Chấm công tự động — Velico POS");
    EXPECT_EQ(stored->bytes, jpeg);  // bytes that look like a boundary line survive the multipart body
    EXPECT_EQ(first->viewLink, QStringLiteral("http://127.0.0.1/file/d/%1/view").arg(first->fileId));
    EXPECT_EQ(log.count(QStringLiteral("[DriveService] Uploaded: ") + first->fileId), 1);

    const auto second = upload(QStringLiteral("2025-03-02_08-00_Lan.jpg"), QStringLiteral("2025-03"));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(drive.item(second->fileId)->parent, month);
    // Two photos and one folder were created, yet the count is 1, so this path stands for folder
    // creation alone.
    EXPECT_EQ(drive.count("POST", QStringLiteral("/drive/v3/files")), 1);  // one folder made in all
    EXPECT_EQ(drive.childNames(rootId), QStringList{"2025-03"});
    // Each operation signs in once with the key (its own client keeps the token).
    EXPECT_EQ(drive.tokensIssued, 2);
    EXPECT_TRUE(drive.tokenErrors.isEmpty());
    // The parent clause keeps a folder of the same name elsewhere from matching, and the trashed
    // clause skips deleted ones. Comparing just the start leaves the rest of the query open.
    EXPECT_TRUE(drive.queries.first().startsWith("name='2025-03' and '" + rootId + "' in parents and "
                                                 "mimeType='application/vnd.google-apps.folder' and trashed=false"));
}

// The path is split at the slash and the second name is looked up below the folder found for the
// first. Here "ops_proofs" exists already, so the month is made inside it and not under the root.
TEST_F(DriveServiceTest, NestedSubfolderIsResolvedLevelByLevel) {
    const QString proofs = drive.addFolder(QStringLiteral("ops_proofs"), rootId);
    // It also sits under the wrong parent, so a lookup of the month directly below the root would
    // go astray here.
    drive.addFolder(QStringLiteral("2025-03"), rootId, /*trashed=*/true);  // a trashed folder is not found
    const auto r = upload(QStringLiteral("ops_proof_2025-03-09_log-1.jpg"), QStringLiteral("ops_proofs/2025-03"));
    ASSERT_TRUE(r.has_value());
    const QString month = drive.folderId(QStringLiteral("2025-03"), proofs);
    ASSERT_FALSE(month.isEmpty());
    EXPECT_EQ(drive.item(r->fileId)->parent, month);
    EXPECT_EQ(drive.childNames(proofs), QStringList{"2025-03"});
}

// Asking twice for the same name is the test: the first call makes the folder, the second must
// find it. A badly escaped name would miss its own folder or match another one.
TEST_F(DriveServiceTest, QuotesAndBackslashesInNamesStayInsideTheQueryLiteral) {
    // Without escaping these names would break the query or widen it to other folders.
    const QString tricky[] = {QStringLiteral("Bà Tư's"), QStringLiteral("x' or name != 'y"),
                              QStringLiteral("back\\slash\\"), QStringLiteral("a&b=c+d%20")};
    for (const QString &name : tricky) {
        app::DriveClient client(app::ServiceAccountKey::fromMap(drive.serviceAccountKey()));
        const QString made = runSync(DriveService::getOrCreateFolder(&client, name, rootId));
        const QString found = runSync(DriveService::getOrCreateFolder(&client, name, rootId));
        EXPECT_EQ(found, made) << name.toStdString();
        EXPECT_EQ(drive.item(made)->name, name);
    }
    // Eight calls leave four folders; a lookup that missed would have added a duplicate.
    EXPECT_EQ(drive.childrenOf(rootId).size(), 4);
    EXPECT_EQ(app::DriveClient::literal(QStringLiteral("it's \\")), QStringLiteral("'it\\'s \\\\'"));
}

TEST_F(DriveServiceTest, WithoutDriveSettingsNothingIsSentAndTheCallerFallsBack) {
    struct Case {
        const char *name;
        std::optional<QString> account;
        std::optional<QString> folder;
        QStringList lines;
    };
    const QString key = QString::fromStdString(drive.serviceAccountKey().dump());
    const Case cases[] = {
        {"no key", std::nullopt, rootId, {"[DriveService] No credentials found — fallback to Supabase Storage"}},
        {"no folder", key, std::nullopt, {"[DriveService] No folder ID found"}},
        {"bad key text", QStringLiteral("{not json"), rootId,
         {"[DriveService] loadCredentials error: ", "[DriveService] No credentials found — fallback to Supabase Storage"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case with no value needs the row to be absent, so the rows of the case before must go
        // first.
        settings.rows.clear();
        if (c.account) settings.set(QStringLiteral("drive_service_account"), *c.account);
        if (c.folder) settings.set(QStringLiteral("drive_folder_id"), *c.folder);
        drive.calls.clear();
        testsupport::LogCapture log;
        EXPECT_FALSE(upload(QStringLiteral("a.jpg"), QStringLiteral("2025-03")).has_value());
        runSync(DriveService::cleanupOldDrivePhotos(kStore));
        // Upload and clean-up share one log capture and can both write the line, hence at least
        // once and not exactly once.
        for (const QString &line : c.lines) EXPECT_GE(log.count(line), 1) << line.toStdString();
        EXPECT_TRUE(drive.calls.isEmpty());
        // The closing line of the clean-up must be missing, which shows that it stopped at the
        // settings.
        EXPECT_EQ(log.count(QStringLiteral("Cleanup hoàn tất")), 0);
    }
}

// One fault is arranged per case. Whatever the stage at which it strikes, the upload returns empty
// and logs one line carrying the error text.
TEST_F(DriveServiceTest, DriveFailuresGiveNothingWithTheErrorLine) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *error;
    };
    const Case cases[] = {
        {"assertion signed with an unknown key",
         [&] {
             settings.set(QStringLiteral("drive_service_account"),
                          QString::fromStdString(drive.serviceAccountKey(false).dump()));
         },
         "Drive 400: Invalid JWT Signature."},
        {"upload refused", [&] { drive.failUploads = true; }, "Drive 500: Backend Error"},
        {"root folder gone", [&] { settings.set(QStringLiteral("drive_folder_id"), QStringLiteral("f999")); },
         "Drive 404: File not found: f999"},
        {"token endpoint of another scheme",
         [&] {
             // The token address is read from the key itself, so the rule on permitted addresses
             // has to cover it as well as the API address.
             Json key = drive.serviceAccountKey();
             key["token_uri"] = "ftp://127.0.0.1/token";
             settings.set(QStringLiteral("drive_service_account"), QString::fromStdString(key.dump()));
         },
         "Địa chỉ Drive không được phép: ftp://127.0.0.1/token"},
        {"photo file missing", [&] { QFile::remove(photo); }, "Không đọc được ảnh "},
    };
    const QString key = QString::fromStdString(drive.serviceAccountKey().dump());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and the failure switch are put back before each case, but the photo is not
        // written again. The case that deletes it therefore has to stay last.
        settings.set(QStringLiteral("drive_service_account"), key);
        settings.set(QStringLiteral("drive_folder_id"), rootId);
        drive.failUploads = false;
        c.arrange();
        testsupport::LogCapture log;
        EXPECT_FALSE(upload(QStringLiteral("a.jpg"), QStringLiteral("2025-03")).has_value());
        EXPECT_EQ(log.count(QStringLiteral("[DriveService] uploadPhoto error: ") + QString::fromUtf8(c.error)), 1)
            << log.lines().join('\n').toStdString();
    }
}

TEST(DriveAddresses, OnlyHttpsOrLoopbackHttpIsUsed) {
    for (const char *ok : {"https://oauth2.googleapis.com/token", "http://127.0.0.1:5000/token", "http://localhost/x",
                           "http://[::1]:80/x", "http://127.8.0.1/x"})
        EXPECT_NO_THROW(app::DriveClient::checkedUrl(QString::fromLatin1(ok))) << ok;
    for (const char *refused : {"http://10.0.0.1/token", "http://drive.test/x", "file:///etc/passwd", "ftp://127.0.0.1/",
                                "https:///nohost", "not a url"})
        EXPECT_THROW(app::DriveClient::checkedUrl(QString::fromLatin1(refused)), app::DriveError) << refused;
}

// A folder is dated by the last day of its month. "2025-02" counts as 28 February, before the
// cut-off, and goes; "2025-03" counts as 31 March and stays.
TEST_F(DriveServiceTest, CleanupRemovesExactlyTheExpiredMonthFolders) {
    // On 2025-06-01 the cut-off is 2025-03-03 at the same time of day.
    DriveService::setClockForTests([] { return QDateTime(QDate(2025, 6, 1), QTime(9, 30)); });
    const QString feb = drive.addFolder(QStringLiteral("2025-02"), rootId);
    drive.addFolder(QStringLiteral("2024-12"), rootId);
    drive.addFolder(QStringLiteral("2025-03"), rootId);
    // The folder itself is no month and stays, but the months inside it are cleaned: "2025-01"
    // goes and "2025-04" stays.
    const QString proofs = drive.addFolder(QStringLiteral("ops_proofs"), rootId);
    drive.addFolder(QStringLiteral("misc-photos-x"), rootId);
    drive.addFolder(QStringLiteral("2025-03-extra"), rootId);
    drive.addFolder(QStringLiteral("2024-99"), rootId);  // not a month
    drive.addFolder(QStringLiteral("2025-01"), proofs);
    drive.addFolder(QStringLiteral("2025-04"), proofs);
    // This month has expired, but the fake refuses to delete it. The refusal is logged and the
    // clean-up still removes the others and reaches its closing line.
    const QString stuck = drive.addFolder(QStringLiteral("2024-11"), rootId);
    drive.failDeletes.insert(stuck);
    // A photo inside an expired month goes with its folder.
    const QString inFeb = drive.addFolder(QStringLiteral("inner"), feb);

    testsupport::LogCapture log;
    runSync(DriveService::cleanupOldDrivePhotos(kStore));
    EXPECT_EQ(drive.childNames(rootId), (QStringList{"2025-03", "ops_proofs", "misc-photos-x", "2025-03-extra",
                                                     "2024-99", "2024-11"}));
    EXPECT_EQ(drive.childNames(proofs), QStringList{"2025-04"});
    EXPECT_FALSE(drive.item(inFeb).has_value());
    EXPECT_EQ(log.count(QStringLiteral("[DriveService] Xóa folder 2025-02 (") + feb + ")"), 1);
    EXPECT_EQ(log.count(QStringLiteral("[DriveService] Không thể xóa 2024-11: Drive 500: Internal Error")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[DriveService] Cleanup hoàn tất (> 90 ngày)")), 1);
}

TEST(DriveMonthFolder, LastDayOfTheMonthAtLocalMidnight) {
    EXPECT_EQ(DriveService::monthFolderDate(QStringLiteral("2025-02")), QDateTime(QDate(2025, 2, 28), QTime(0, 0)));
    EXPECT_EQ(DriveService::monthFolderDate(QStringLiteral("2024-2")), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // December checks that the last day is found without slipping into the next year.
    EXPECT_EQ(DriveService::monthFolderDate(QStringLiteral("2024-12")), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    // Names that give no date are left alone by the clean-up, so a loose match here would put
    // other folders at risk: a month outside 1 to 12, a missing part, a letter in the year, or
    // extra text before or after.
    for (const char *name : {"2025-03-extra", "ops_proofs", "2025-13", "2025-00", "-03", "2025-", "20x5-03", " 2025-03", ""})
        EXPECT_FALSE(DriveService::monthFolderDate(QString::fromLatin1(name)).has_value()) << name;
}

} // namespace
