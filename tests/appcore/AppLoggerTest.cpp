/*
 * Checks the logger's line format, its local file with rotation and clearing, and the row it sends
 * for a store. The format tests call plain functions; AppLoggerTest pins the clock and collects
 * rows in memory; the last tests use AppcoreTest directly, where rows go through the real client
 * to the recording server. A call to info does not promise that its line is on disk, so a test
 * calls flushLocal or waits for the text before it reads the file. The store, staff and device are
 * static members of AppLogger, which a test sets before the call that should carry them.
 */
#include "AppcoreFixture.h"

#include "support/LogCapture.h"

#include <QDateTime>
#include <QFile>

using app::AppLogger;
using namespace appcoretest;
using testsupport::waitUntil;

namespace {

// 2025-03-07 14:05:09 in Asia/Ho_Chi_Minh (the tests' zone), in microseconds since the epoch.
qint64 at(int ms, int micros) {
    // QTime stops at milliseconds, so the value is scaled by 1000 and micros adds the part below a
    // millisecond, 0 to 999: at(120, 587) is the time ending in .120587.
    const QDateTime t(QDate(2025, 3, 7), QTime(14, 5, 9, ms));
    return t.toMSecsSinceEpoch() * 1000 + micros;
}

// Writes in pieces of 1 MiB, the last one cut to what remains, and replaces a file that exists.
// ASSERT_TRUE needs a function returning void and leaves only this helper, not the test that
// called it.
void writeBytes(const QString &path, qint64 size, char fill = 'x') {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray chunk(1 << 20, fill);
    while (size > 0) {
        const qint64 n = std::min<qint64>(size, chunk.size());
        f.write(chunk.constData(), n);
        size -= n;
    }
}

} // namespace

TEST(AppLoggerFormat, TimeHasMicrosecondsUnlessTheyAreZero) {
    // The fraction has three digits when the part below a millisecond is zero and six otherwise.
    // Leading zeros stay, so 5 microseconds read .000005 and not .5.
    struct Case {
        qint64 micros;
        const char *text;
    } cases[] = {
        {at(120, 587), "2025-03-07 14:05:09.120587"},
        {at(120, 0), "2025-03-07 14:05:09.120"},
        {at(0, 0), "2025-03-07 14:05:09.000"},
        {at(0, 5), "2025-03-07 14:05:09.000005"},
        {at(999, 999), "2025-03-07 14:05:09.999999"},
    };
    for (const auto &c : cases) EXPECT_EQ(AppLogger::formatTime(c.micros), QString::fromLatin1(c.text));
}

TEST(AppLoggerFormat, LineIsFiveBracketedFieldsAndTheMessage) {
    // The newline belongs to the formatted line, so lines can be appended to the file with nothing
    // between them.
    EXPECT_EQ(AppLogger::formatLine(at(120, 587), "dev-1", "Lan", "checkout", "Bàn 5: 120.000 đ"),
              QStringLiteral("[2025-03-07 14:05:09.120587] [INFO] [dev-1] [Lan] [checkout] Bàn 5: 120.000 đ\n"));
}

TEST(AppLoggerFormat, LineBreaksCannotForgeASecondLine) {
    // The message holds a whole imitation entry after its "\n", then a "\r" and U+2028, the
    // Unicode line separator. Each must come out as visible escape text, and so must the break
    // inside the staff name.
    const QString forged = QStringLiteral("ok\n[2025-01-01 00:00:00.000] [INFO] [x] [Admin] [auth] fake\r\u2028end");
    const QString line = AppLogger::formatLine(at(1, 0), "d", "Lan\nAdmin", "auth", forged);
    EXPECT_EQ(line.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(line.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(line.contains(QLatin1Char('\r')));
    EXPECT_TRUE(line.contains(QStringLiteral("[Lan\\nAdmin]")));
    EXPECT_TRUE(line.contains(QStringLiteral("ok\\n[2025-01-01")));
    EXPECT_TRUE(line.contains(QStringLiteral("fake\\r\\u2028end")));
}

// With a pinned clock the file can be compared byte for byte, and each row lands in `rows` beside
// the store id it was meant for instead of going out.
class AppLoggerTest : public AppcoreTest {
protected:
    void SetUp() override {
        AppLogger::setClockForTests([] { return at(120, 587); });
        // The coroutine has no co_await, so it runs to its end within the call and does not use
        // the captured fixture later.
        AppLogger::setCloudWriterForTests([this](Json row, QString storeId) -> QCoro::Task<> {
            rows.append({row, storeId});
            co_return;
        });
    }
    QList<QPair<Json, QString>> rows;
};

TEST_F(AppLoggerTest, WithoutContextWritesConsoleAndFileButNoRow) {
    testsupport::LogCapture log;
    AppLogger::info("auth", "Đăng nhập");
    AppLogger::storeId = QString();  // an empty store id is no store
    AppLogger::info("auth", "Lần hai");
    AppLogger::flushLocal();
    // On the console the level stands right before the tag; the file line has the device and staff
    // between them.
    EXPECT_EQ(log.count("[INFO] [auth] Đăng nhập"), 1);
    EXPECT_EQ(QString::fromUtf8(readAll(logPath())),
              "[2025-03-07 14:05:09.120587] [INFO] [Unknown] [System] [auth] Đăng nhập\n"
              "[2025-03-07 14:05:09.120587] [INFO] [Unknown] [System] [auth] Lần hai\n");
    // Rows are delivered asynchronously, so an empty list straight after the call would prove
    // nothing; this leaves time for a stray row to show up.
    testsupport::settle(20);
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(AppLoggerTest, WithAStoreTheRowCarriesContextAndDefaults) {
    AppLogger::storeId = QStringLiteral("store-1");
    // Logged before the staff and device are set. Its row must keep "System" and "Unknown"
    // although both change before the rows are looked at, so the context has to be the one at the
    // call.
    AppLogger::info("order", "Gửi bếp bàn 3");
    AppLogger::staffName = QStringLiteral("Lan");
    AppLogger::deviceId = QStringLiteral("dev-9");
    AppLogger::info("kho", "Nhập hàng");
    ASSERT_TRUE(waitUntil([&] { return rows.size() == 2; }));
    EXPECT_EQ(rows[0].second, "store-1");
    // The whole object is compared, so a field too many or too few fails as well, and "details"
    // has to be present as null.
    EXPECT_EQ(rows[0].first, Json::parse(R"({"store_id":"store-1","device_id":"Unknown","staff_name":"System",
        "level":"INFO","tag":"order","message":"Gửi bếp bàn 3","details":null})"));
    EXPECT_EQ(rows[1].first["device_id"], "dev-9");
    EXPECT_EQ(rows[1].first["staff_name"], "Lan");
    AppLogger::flushLocal();
    EXPECT_TRUE(readAll(logPath()).contains("[INFO] [dev-9] [Lan] [kho] Nhập hàng\n"));
}

TEST_F(AppLoggerTest, MultiLineMessageStaysOneLineInTheFileButWholeInTheRow) {
    AppLogger::storeId = QStringLiteral("s");
    AppLogger::info("checkout", "dòng 1\ndòng 2");
    AppLogger::flushLocal();
    // The one newline is the end of the line itself; the break inside the message is escaped in
    // the file only.
    EXPECT_EQ(readAll(logPath()).count('\n'), 1);
    ASSERT_TRUE(waitUntil([&] { return rows.size() == 1; }));
    EXPECT_EQ(rows[0].first["message"], "dòng 1\ndòng 2");
}

TEST_F(AppLoggerTest, RotatesOnlyAboveTheLimit) {
    const QByteArray line = "[2025-03-07 14:05:09.120587] [INFO] [Unknown] [System] [t] m\n";

    // Exactly the limit: appended to.
    writeBytes(logPath(), AppLogger::kRotateAboveBytes);
    AppLogger::info("t", "m");
    AppLogger::flushLocal();
    // Growth by exactly one line shows that the old content stayed. The limit is held against the
    // size before the append, so a file may end up above it.
    EXPECT_EQ(QFile(logPath()).size(), AppLogger::kRotateAboveBytes + line.size());
    EXPECT_FALSE(QFile::exists(oldLogPath()));

    // One byte more: moved aside, replacing an older file, and the line starts a fresh file.
    writeBytes(logPath(), AppLogger::kRotateAboveBytes + 1, 'y');
    writeBytes(oldLogPath(), 10, 'o');
    AppLogger::info("t", "m");
    AppLogger::flushLocal();
    EXPECT_EQ(readAll(logPath()), line);
    // The size and the "y" content show that the aside file is the one just moved and not the ten
    // bytes of "o" that were there before.
    EXPECT_EQ(QFile(oldLogPath()).size(), AppLogger::kRotateAboveBytes + 1);
    EXPECT_TRUE(readAll(oldLogPath()).startsWith("yyyy"));
}

TEST_F(AppLoggerTest, NoLineIsLostAcrossARotationAndOrderIsKept) {
    // Ten bytes below the limit, and each log line is longer than that, so the first write takes
    // the file over the limit and a later one has to rotate.
    writeBytes(logPath(), AppLogger::kRotateAboveBytes - 10);
    AppLogger::setClockForTests(nullptr);
    for (int i = 0; i < 40; ++i) AppLogger::info("t", QStringLiteral("event %1").arg(i));
    ASSERT_TRUE(waitUntil([&] { return readAll(logPath()).contains("event 39\n"); }));
    // The old file goes first because it holds the earlier lines; positions in the joined text
    // must then rise from event to event across the rotation.
    const QByteArray all = readAll(oldLogPath()) + readAll(logPath());
    int last = -1;
    for (int i = 0; i < 40; ++i) {
        // The newline closes the match, so that "event 1" is not found inside "event 10".
        const int pos = int(all.indexOf(QByteArray(" event ") + QByteArray::number(i) + '\n'));
        ASSERT_GE(pos, 0) << i;
        EXPECT_GT(pos, last) << i;
        last = pos;
    }
    EXPECT_TRUE(QFile::exists(oldLogPath()));
}

TEST_F(AppLoggerTest, ClearingRemovesBothFilesAndCopesWithNone) {
    testsupport::runSync(AppLogger::clearLocalLogs());  // neither file exists
    EXPECT_FALSE(QFile::exists(logPath()));

    // An entry still waiting when the clear starts must not bring the file back once the clear is
    // done.
    AppLogger::info("t", "queued before the clear");
    writeBytes(oldLogPath(), 5);
    testsupport::runSync(AppLogger::clearLocalLogs());
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_FALSE(QFile::exists(oldLogPath()));

    AppLogger::info("t", "after");
    AppLogger::flushLocal();
    EXPECT_TRUE(readAll(logPath()).endsWith("[t] after\n"));
}

// Through the real client: the row goes out with its own x-store-id, the defaults stay as they were.
TEST_F(AppcoreTest, LoggerRowCarriesTheStoreHeaderOnItsOwnRequestOnly) {
    // The two store ids differ, so the recorded request shows which of them it used.
    client->setHeader("x-store-id", "session-store");
    AppLogger::storeId = QStringLiteral("logger-store");
    AppLogger::info("auth", "Đăng xuất");
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/rest/v1/app_logs").isEmpty(); }));
    const Recorded insert = requestsTo("/rest/v1/app_logs").first();
    EXPECT_EQ(insert.method, "POST");
    EXPECT_EQ(insert.header("x-store-id"), "logger-store");
    EXPECT_EQ(insert.json()["store_id"], "logger-store");
    // Starts as false, so a default header that vanished fails the test just as a changed one
    // does.
    bool defaultKept = false;
    for (const auto &h : client->headers())
        if (h.first == "x-store-id") defaultKept = h.second == "session-store";
    EXPECT_TRUE(defaultKept);
}

TEST_F(AppcoreTest, LoggingReturnsAtOnceWhileTheBackEndNeverAnswers) {
    // A held reply leaves the request open for good, which would block the test if info waited for
    // it.
    server.onRequest = [](const Recorded &) { return Reply{.hold = true}; };
    AppLogger::storeId = QStringLiteral("s1");
    AppLogger::info("printer", "In hoá đơn");
    // The call has returned although the insert is still waiting for its answer.
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return readAll(logPath()).contains("[printer] In hoá đơn\n"); }));
}

TEST_F(AppcoreTest, LoggingWithoutAClientStillWritesTheFile) {
    platform::backend::BackendClient::setInstanceForTests(nullptr);
    // With a store set a row is due, so the logger does meet the absent client here and must still
    // write its line.
    AppLogger::storeId = QStringLiteral("s1");
    AppLogger::info("auth", "x");
    ASSERT_TRUE(waitUntil([&] { return readAll(logPath()).contains("[auth] x\n"); }));
}
