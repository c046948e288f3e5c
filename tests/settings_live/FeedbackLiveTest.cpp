// Feedback reports on the real back end: the row and its picture, what no client may do, and that no secret of
// the app PIN or the quick PIN reaches the log rows, the copied log, the log file or a report.
#include "SettingsLiveFixture.h"

#include "core/services/UserAuthService.h"
#include "core/services/pin/PinDigest.h"
#include "core/utils/AppLogger.h"
#include "modules/settings/feedback/BugReporterService.h"
#include "modules/settings/logs/LogRepository.h"
#include "modules/settings/logs/LogViewerRules.h"
#include "modules/settings/screens/SettingsParts.h"
#include "platform/facades/Prefs.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QImage>
#include <QSysInfo>
#include <QTemporaryDir>
#include <velico/Paths.h>

using namespace settingslive;
using app::BugReporterService;
using testsupport::runSync;

namespace {

// Runs the report service against the live back end with a scratch folder for pictures. Tests sign
// in through actAs, act through the service, then read the stored rows through the fixture's own
// connection, which also sees what clients may not.
class FeedbackLive : public SettingsLive {
protected:
    // The start-up's client set-up: the sign-in service's quick PIN needs it.
    FeedbackLive() : SettingsLive({.startService = true}) {}
    // The clock is set through a static call and outlives the fixture object, so a fixed time left
    // in place would carry over into later tests.
    void TearDown() override {
        BugReporterService::setClockForTests(nullptr);
        SettingsLive::TearDown();
    }
    // Writes a real JPEG and returns its path. Each call in a test overwrites the same file, so
    // two uploads send the same name and content.
    QString picture() {
        const QString path = dir.path() + QStringLiteral("/shot.jpg");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, "JPEG", 75));
        return path;
    }
    // Takes a LIKE pattern: without "%" or "_" it matches the whole description, with a trailing
    // "%" just its start. The newest match wins, so older reports with the same text do no harm.
    // It indexes row 0 unchecked, so callers first assert that the report was sent.
    Json lastReport(const QString &descriptionLike) {
        return be->query(QStringLiteral("SELECT user_id::text, store_id::text, description, screenshot_url, device_info,"
                                        " screen_name, status FROM public.bug_reports WHERE description LIKE $1"
                                        " ORDER BY created_at DESC LIMIT 1"),
                         {descriptionLike})[0];
    }
    // Made anew for each test and deleted with the fixture.
    QTemporaryDir dir;
};

TEST_F(FeedbackLive, AReportWithAndWithoutAPicture) {
    actAs(w.aliceToken, w.s1);
    const std::optional<QString> url = runSync(BugReporterService::uploadScreenshot(picture()));
    ASSERT_TRUE(url.has_value());
    EXPECT_TRUE(url->contains(QStringLiteral("/bug-screenshots/reports/bug_")));
    ASSERT_TRUE(runSync(BugReporterService::submitReport(QStringLiteral("[bug] Có ảnh"), url, w.s1)));
    const Json row = lastReport(QStringLiteral("[bug] Có ảnh"));
    // submitReport is given no user, so the id has to come from the signed-in session.
    EXPECT_EQ(row["user_id"], w.alice.toStdString());
    EXPECT_EQ(row["store_id"], w.s1.toStdString());
    EXPECT_EQ(row["screenshot_url"], url->toStdString());
    EXPECT_EQ(row["screen_name"], "");
    EXPECT_EQ(row["status"], "open");
    // Keys are collected, sorted and compared as a full list, so an added device detail fails the
    // test just as a missing one does.
    QStringList keys;
    for (auto it = row["device_info"].begin(); it != row["device_info"].end(); ++it) keys << QString::fromStdString(it.key());
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("app_name"), QStringLiteral("app_version"), QStringLiteral("build_number"),
                                 QStringLiteral("locale"), QStringLiteral("os"), QStringLiteral("os_version")}));
    // The system it runs on, not the update check's platform word.
    EXPECT_EQ(row["device_info"]["os"], QSysInfo::productType().toStdString());
    EXPECT_EQ(row["device_info"]["os_version"], QSysInfo::productVersion().toStdString());

    // No store, no picture.
    ASSERT_TRUE(runSync(BugReporterService::submitReport(QStringLiteral("[ui] Không ảnh"), std::nullopt, std::nullopt)));
    const Json bare = lastReport(QStringLiteral("[ui] Không ảnh"));
    // Absent values must be stored as SQL null, not as empty strings.
    EXPECT_TRUE(bare["store_id"].is_null());
    EXPECT_TRUE(bare["screenshot_url"].is_null());
    EXPECT_EQ(bare["user_id"], w.alice.toStdString());
}

TEST_F(FeedbackLive, AFailedUploadGivesNoAddress) {
    actAs(w.aliceToken, w.s1);
    testsupport::LogCapture log;
    EXPECT_FALSE(runSync(BugReporterService::uploadScreenshot(dir.path() + QStringLiteral("/missing.jpg"))).has_value());
    // Counted before the second upload, so the one line belongs to the missing file.
    EXPECT_EQ(log.count(QStringLiteral("[BugReporter] Upload error: ")), 1);
    // Signed out: the bucket refuses.
    env.client()->setAccessToken(QString());
    // The picture exists this time, so the lost session is the only thing changed from an upload
    // that works.
    EXPECT_FALSE(runSync(BugReporterService::uploadScreenshot(picture())).has_value());
}

TEST_F(FeedbackLive, TwoPicturesInOneMillisecondBothStay) {
    actAs(w.aliceToken, w.s1);
    // Freezes the time used in the file name, so the two names can differ only by the part after
    // it.
    BugReporterService::setClockForTests([] { return qint64(1741150000123); });
    const std::optional<QString> a = runSync(BugReporterService::uploadScreenshot(picture()));
    const std::optional<QString> b = runSync(BugReporterService::uploadScreenshot(picture()));
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // Two different addresses do not prove two stored files, so the objects are counted as well.
    // The count relies on no earlier run having left pictures with this same fixed time.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM storage.objects WHERE bucket_id = 'bug-screenshots'"
                                        " AND name LIKE 'reports/bug_1741150000123_%.jpg'")),
              QStringLiteral("2"));
}

TEST_F(FeedbackLive, NoClientReadsOrForgesReports) {
    actAs(w.aliceToken, w.s1);
    ASSERT_TRUE(runSync(BugReporterService::submitReport(QStringLiteral("[other] riêng tư"), std::nullopt, w.s1)));
    // Alice wrote the report, yet she may not read it back either.
    for (const QByteArray &token : {w.bobToken, w.aliceToken}) {
        actAs(token, std::nullopt);
        // An empty answer and a BackendError both count as refusal; another kind of exception
        // still fails the test.
        try {
            const Json rows = runSync(env.client()->from(QStringLiteral("bug_reports")).select().execute());
            EXPECT_TRUE(rows.empty());
        } catch (const platform::backend::BackendError &) {
        }
    }
    // Another user's id, or a store of someone else, is refused.
    actAs(w.aliceToken, std::nullopt);
    Json forged = {{"user_id", w.bob.toStdString()}, {"description", "giả"}};
    EXPECT_ANY_THROW(runSync(env.client()->from(QStringLiteral("bug_reports")).insert(forged).execute()));
    // Names no user, so the store is the only field that can cause the refusal.
    Json foreign = {{"store_id", w.s2.toStdString()}, {"description", "giả"}};
    EXPECT_ANY_THROW(runSync(env.client()->from(QStringLiteral("bug_reports")).insert(foreign).execute()));
}

TEST_F(FeedbackLive, NoPinOrTokenReachesLogsCopiesOrReports) {
    const QString store = newStore(QStringLiteral("Quán Bí Mật"));
    actAs(w.aliceToken, store);
    auto &prefs = env.fake().prefs;
    // The signed-in identity goes straight into the fake store first; Prefs is reset after that,
    // so the order of these lines matters.
    prefs["auth_user_id"] = w.alice.toStdString();
    prefs["auth_user_phone"] = "+84970000001";
    prefs["auth_store_id"] = store.toStdString();
    platform::Prefs::resetForTests();
    // The log rows are later counted and read by store id, so this must be set before the first
    // message.
    app::AppLogger::storeId = store;
    app::AppLogger::staffName = QStringLiteral("Alice");

    // An app PIN stored the way the PIN screen stores it, and a quick PIN.
    runSync(app::settings::saveStoreSetting(QStringLiteral("app_pin"), app::PinDigest::make(QStringLiteral("1357"))));
    runSync(app::settings::saveStoreSetting(QStringLiteral("pin_enabled"), QStringLiteral("true")));
    ASSERT_TRUE(runSync(app::UserAuthService::updateQuickPin(QStringLiteral("2468"))));
    app::AppLogger::info(QStringLiteral("settings"), QStringLiteral("Đã đặt mã PIN"));
    // The row reaches the back end some time after the call. Without the wait the rows could still
    // be empty, and the searches for secrets would pass with nothing to search.
    ASSERT_TRUE(testsupport::waitUntil([&] { return logCount(store) >= 1; }));
    // Has to come before the log file is read below.
    app::AppLogger::flushLocal();

    const QString digest = be->scalar(QStringLiteral("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'app_pin'"), {store});
    const QString quick = be->scalar(QStringLiteral("SELECT quick_pin FROM public.user_accounts WHERE id = $1"), {w.alice});
    // A text contains the empty string, so an empty digest would make the checks below fail for a
    // misleading reason; stopping here shows the real cause.
    ASSERT_FALSE(digest.isEmpty());
    ASSERT_FALSE(quick.isEmpty());
    const QString token = QString::fromLatin1(w.aliceToken);

    // Turns whole rows into JSON, so a secret in any column is found, not just in the message. The
    // coalesce gives an empty text when there are no rows.
    const QString rows = be->scalar(QStringLiteral("SELECT coalesce(string_agg(row_to_json(l)::text, '\n'), '')"
                                                   " FROM public.app_logs l WHERE store_id = $1"),
                                    {store});
    QFile file(velico::paths::documentsDir() + QLatin1Char('/') + app::AppLogger::logFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString localFile = QString::fromUtf8(file.readAll());
    // A range from 2000 to 2100 with the three optional fields left unset, so the copied text is
    // not narrowed to a part of the store's log.
    app::logs::LogQuery q{store, QStringLiteral("2000-01-01T00:00:00.000Z"), QStringLiteral("2100-01-01T00:00:00.000Z"),
                          std::nullopt, std::nullopt, std::nullopt};
    const QString copied = app::logs::copyText(runSync(app::logs::LogRepository::fetchLogs(q)));
    // Puts the token and the digest into the description on purpose, as a user pasting them by
    // mistake would.
    ASSERT_TRUE(runSync(BugReporterService::submitReport(
        QStringLiteral("[bug] dán nhầm: ") + token + QLatin1Char(' ') + digest, std::nullopt, store)));
    // The pattern stops before the pasted part, because that part is expected to be stored in
    // another form.
    const QString report = QString::fromStdString(lastReport(QStringLiteral("[bug] dán nhầm%"))["description"].get<std::string>());

    for (const QString &text : {rows, localFile, copied, report}) {
        EXPECT_FALSE(text.contains(token));
        EXPECT_FALSE(text.contains(digest));
        EXPECT_FALSE(text.contains(quick));
    }
    // These two checks show that the texts held real content: the copy has the logged message, and
    // the report keeps its own words with one mark in place of each secret.
    EXPECT_TRUE(copied.contains(QStringLiteral("Đã đặt mã PIN")));
    EXPECT_TRUE(report.startsWith(QStringLiteral("[bug] dán nhầm: [đã ẩn] [đã ẩn]")));
}

} // namespace
