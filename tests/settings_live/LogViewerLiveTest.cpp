// The activity log against the real back end: the window's last minute, filters, the 1,000 newest rows, staff
// choices from the whole log, and clearing (owners and managers only; this device's files too).
#include "SettingsLiveFixture.h"

#include "core/utils/AppLogger.h"
#include "modules/settings/logs/LogViewerRules.h"
#include "modules/settings/logs/LogViewerScreen.h"
#include "platform/ui/Snack.h"
#include "support/LogCapture.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <velico/Paths.h>

using namespace settingslive;
using testsupport::waitUntil;

namespace {

// Runs the log screen against the live back end, with rows written straight to app_logs by SQL so
// that each test knows which messages, names and times exist. The fixture gives each test a new
// store with alice acting. A test seeds its rows first, then builds the screen, and then either
// fetches through the screen's filters or calls the clear and compares row counts in the database.
// Times are given in the device's local time and turned into UTC text here, so "today" means the
// same day to the seeds and to the screen.
QString localInstant(QDate day, QTime time) {
    return QDateTime(day, time).toUTC().toString(Qt::ISODateWithMs);
}

class LogViewerLive : public SettingsLive {
protected:
    void SetUp() override {
        store = newStore(QStringLiteral("Quán Nhật Ký"));
        actAs(w.aliceToken, store);
    }
    // Fetches with the current filters and waits for the answer.
    QList<Json> fetch(app::logs::LogViewerScreen &screen) {
        // The wait works only because _fetchLogs marks the screen as loading before it returns;
        // otherwise it would end at once with the earlier rows. EXPECT is used because ASSERT
        // cannot stand in a method that returns a value.
        screen._fetchLogs();
        EXPECT_TRUE(waitUntil([&] { return !screen.isLoading(); }));
        return screen.entries();
    }
    static QStringList messages(const QList<Json> &rows) {
        QStringList out;
        for (const Json &r : rows) out << app::logs::text(r, "message");
        return out;
    }
    QString store;
};

TEST_F(LogViewerLive, TheLastMinuteOfTheDayCountsAndFiltersNarrow) {
    const QDate today = QDate::currentDate();
    // seedLogs takes n milliseconds off the time, so this row lies at 23:59:29.999. A window that
    // ended at 23:59:00 would lose it.
    seedLogs(store, 1, QStringLiteral("cuối ngày"), localInstant(today, QTime(23, 59, 30)));
    seedLogs(store, 1, QStringLiteral("hôm qua"), localInstant(today.addDays(-1), QTime(23, 59, 30)));
    // Stored at 00:00:00.999, just inside the day. Seeded at midnight exactly, the millisecond
    // taken off would move it to yesterday.
    seedLogs(store, 1, QStringLiteral("máy in"), localInstant(today, QTime(0, 0, 1)), QStringLiteral("Bếp"),
             QStringLiteral("printer"), QStringLiteral("ERROR"));
    seedLogs(store, 1, QStringLiteral("kho"), localInstant(today, QTime(9, 0)), QStringLiteral("Lan"), QStringLiteral("kho"));
    seedLogs(w.s2, 1, QStringLiteral("quán khác"), localInstant(today, QTime(9, 0)));

    app::logs::LogViewerScreen screen;
    // Newest first: 23:59, 09:00, 00:00. The " 1" in each message is the row number added by
    // seedLogs.
    EXPECT_EQ(messages(fetch(screen)),
              (QStringList{QStringLiteral("cuối ngày 1"), QStringLiteral("kho 1"), QStringLiteral("máy in 1")}));

    screen.tagBox()->setCurrentIndex(screen.tagBox()->findData(QStringLiteral("printer")));
    EXPECT_EQ(messages(fetch(screen)), QStringList{QStringLiteral("máy in 1")});
    // The tag filter is lifted before the level is tried, so each filter is seen alone. The two
    // rows left have seedLogs's default level, INFO.
    screen.tagBox()->setCurrentIndex(0);
    screen.levelBox()->setCurrentText(QStringLiteral("Thông tin hoạt động"));
    EXPECT_EQ(messages(fetch(screen)), (QStringList{QStringLiteral("cuối ngày 1"), QStringLiteral("kho 1")}));
    screen.levelBox()->setCurrentIndex(0);
    // The staff names arrive apart from the rows. setCurrentText on a box that can't be edited
    // does nothing while the text is not in its list, so the name has to be there first.
    ASSERT_TRUE(waitUntil([&] { return screen.staffChoicesShown().contains(QStringLiteral("Bếp")); }));
    screen.staffBox()->setCurrentText(QStringLiteral("Bếp"));
    EXPECT_EQ(messages(fetch(screen)), QStringList{QStringLiteral("máy in 1")});
    screen.staffBox()->setCurrentText(QStringLiteral("Tất cả"));

    // A start after the end on one day: nothing.
    screen.setTimes(QTime(10, 0), QTime(9, 0));
    EXPECT_TRUE(fetch(screen).isEmpty());
    EXPECT_EQ(screen.resultMessage()->text(), QStringLiteral("Không tìm thấy bản ghi nhật ký nào."));
}

TEST_F(LogViewerLive, OnlyTheThousandNewestAreListedAndCopied) {
    const QDate today = QDate::currentDate();
    // Row n lies n milliseconds before noon: "dòng 1" is the newest and the five past the limit,
    // 1001 to 1005, are the oldest.
    seedLogs(store, 1005, QStringLiteral("dòng"), localInstant(today, QTime(12, 0)));
    app::logs::LogViewerScreen screen;
    const QList<Json> rows = fetch(screen);
    ASSERT_EQ(rows.size(), 1000);
    EXPECT_EQ(app::logs::text(rows.first(), "message"), QStringLiteral("dòng 1"));
    EXPECT_EQ(app::logs::text(rows.last(), "message"), QStringLiteral("dòng 1000"));
    // A plain join of 1,000 lines would hold 999 line breaks, so this also counts one more than
    // the gaps between rows.
    EXPECT_EQ(app::logs::copyText(rows).count(QLatin1Char('\n')), 1000);
}

TEST_F(LogViewerLive, ANameOnlyInTheOldestRowIsOffered) {
    const QDate today = QDate::currentDate();
    seedLogs(store, 2999, QStringLiteral("mới"), localInstant(today, QTime(12, 0)), QStringLiteral("Thu ngân"));
    // This row is both behind 2,999 newer ones and 30 days outside today's window, so names
    // gathered from the listed rows would miss it.
    seedLogs(store, 1, QStringLiteral("cũ"), localInstant(today.addDays(-30), QTime(8, 0)), QStringLiteral("Hoa cũ"));
    app::logs::LogViewerScreen screen;
    ASSERT_TRUE(waitUntil([&] { return screen.staffChoicesShown().size() == 3; }));
    EXPECT_EQ(screen.staffChoicesShown(),
              (QStringList{QStringLiteral("Hoa cũ"), QStringLiteral("Thu ngân"), QStringLiteral("Tất cả")}));
}

TEST_F(LogViewerLive, TheOwnersClearRemovesTheStoresRowsAndThisDevicesFiles) {
    const QDate today = QDate::currentDate();
    // Three days old, so not in today's list: the clear has to reach the store's whole log, not
    // just what is shown.
    seedLogs(store, 3, QStringLiteral("xoá"), localInstant(today.addDays(-3), QTime(12, 0)));
    seedLogs(w.s2, 2, QStringLiteral("giữ"), localInstant(today, QTime(12, 0)));
    const int otherBefore = logCount(w.s2);
    const QString docs = velico::paths::documentsDir();
    for (const QString &name : {app::AppLogger::logFileName(), app::AppLogger::oldLogFileName()}) {
        QFile f(docs + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dòng cũ\n");
    }
    app::logs::LogViewerScreen screen;
    screen.resize(420, 800);
    screen.show();
    screen.clearConfirmed();
    // Zero rows is only the server's half. The other two conditions wait for the screen to read
    // the log again after the clear, so the checks below see a finished run.
    ASSERT_TRUE(waitUntil([&] { return logCount(store) == 0 && screen.hasSearched() && !screen.isLoading(); }));
    EXPECT_EQ(logCount(w.s2), otherBefore);
    EXPECT_FALSE(QFile::exists(docs + QLatin1Char('/') + app::AppLogger::logFileName()));
    EXPECT_FALSE(QFile::exists(docs + QLatin1Char('/') + app::AppLogger::oldLogFileName()));
}

TEST_F(LogViewerLive, AWaitersClearIsRefusedAndTheRowsStay) {
    seedLogs(store, 2, QStringLiteral("giữ lại"), localInstant(QDate::currentDate(), QTime(12, 0)));
    actAs(w.carolToken, store);
    // Not by REST either.
    auto carol = testsupport::memberClient(w.carol, store);
    // Goes round the screen, so it is the back end that must refuse, and with an error instead of
    // a quiet deletion of no rows.
    EXPECT_ANY_THROW(testsupport::runSync(carol->from(QStringLiteral("app_logs")).delete_().eq(QStringLiteral("store_id"), Json(store.toStdString())).execute()));
    EXPECT_EQ(logCount(store), 2);

    app::logs::LogViewerScreen screen;
    screen.resize(420, 800);
    screen.show();
    screen.clearConfirmed();
    ASSERT_TRUE(waitUntil([&] {
        return platform::ui::Snack::currentText(&screen).startsWith(QStringLiteral("Lỗi xóa nhật ký: "));
    }));
    EXPECT_EQ(platform::ui::Snack::currentText(&screen),
              QStringLiteral("Lỗi xóa nhật ký: Chỉ chủ quán hoặc quản lý được xóa nhật ký"));
    EXPECT_EQ(logCount(store), 2);
    // A successful clear is followed by a new search; a refused one must not start it.
    EXPECT_FALSE(screen.hasSearched());
}

TEST_F(LogViewerLive, WithoutAStoreNothingIsDeleted) {
    seedLogs(store, 1, QStringLiteral("còn"), localInstant(QDate::currentDate(), QTime(12, 0)));
    actAs(w.aliceToken, std::nullopt);
    const QString file = velico::paths::documentsDir() + QLatin1Char('/') + app::AppLogger::logFileName();
    {
        // The inner scope closes the file, so its text is written and no handle is open when the
        // clear runs.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dòng\n");
    }
    app::logs::LogViewerScreen screen;
    screen.resize(420, 800);
    screen.show();
    screen.clearConfirmed();
    ASSERT_TRUE(waitUntil([&] { return !platform::ui::Snack::currentText(&screen).isEmpty(); }));
    EXPECT_EQ(platform::ui::Snack::currentText(&screen),
              QStringLiteral("Lỗi xóa nhật ký: Chưa xác định được ID cửa hàng."));
    // The missing store has to stop the clear before it touches this device's files, not only
    // before the request to the server.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(logCount(store), 1);
}

} // namespace
