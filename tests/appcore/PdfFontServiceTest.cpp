/*
 * Drives the font service against a local recording HTTP server, a temporary cache directory and a
 * temporary directory standing in for the installed fonts. A load can be answered from memory, the
 * disk cache, the web source or the installed fonts, and each test prepares some of these and
 * checks the bytes. The number of recorded requests shows whether the web was asked. Fake fonts
 * carry a mark byte, so a result can be traced to its source.
 */
#include "support/HttpRecorder.h"

#include "platform/errors/AppError.h"
#include "platform/services/PdfFontService.h"
#include "support/Async.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;
using platform::PdfFont;
using platform::PdfFontService;
using testsupport::runSync;

namespace {

// A font file the machine has (fonts-noto-core is installed by the set-up script).
QByteArray realFont() {
    // An unreadable or absent file gives an empty array, which the painting test takes as its sign
    // to skip.
    QFile f(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fakeFont(char mark) {
    // The length 4 is needed because the literal starts with a zero byte and would otherwise end
    // there. With 60 mark bytes the result is 64 bytes: a TrueType signature and no real tables.
    QByteArray data("\x00\x01\x00\x00", 4);
    data += QByteArray(60, mark);
    return data;
}

void write(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class PdfFontServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash and "fonts" show up in the recorded path, which the first test
        // compares in full.
        service.setBaseUrl(server.url().toString() + QStringLiteral("/fonts/"));
        service.setCacheDir(dir.path() + QStringLiteral("/cache"));
        service.setSystemDirs({dir.path() + QStringLiteral("/system")});
        server.onRequest = [this](const Recorded &r) {
            // Only the last path segment picks the answer, "/fonts/Roboto-Bold.ttf" giving
            // "Roboto-Bold.ttf", so tests may use a base URL with or without the folder.
            const QString file = r.path.section(QLatin1Char('/'), -1);
            if (served.contains(file)) return Reply{200, served.value(file), "font/ttf"};
            return Reply{404, "not found", "text/plain"};
        };
    }
    QTemporaryDir dir;
    HttpRecorder server;
    PdfFontService service;
    QHash<QString, QByteArray> served;
};

} // namespace

TEST_F(PdfFontServiceTest, DownloadsOnceThenServesFromMemoryAndTheDiskCache) {
    served.insert("NotoSans-Bold.ttf", fakeFont('w'));
    EXPECT_EQ(runSync(service.load(PdfFont::NotoSansBold)), fakeFont('w'));
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().path, "/fonts/NotoSans-Bold.ttf");
    EXPECT_EQ(runSync(service.load(PdfFont::NotoSansBold)), fakeFont('w'));
    EXPECT_EQ(server.requests.size(), 1);

    // This object has nothing in memory, so a request count that stays at 1 means the bytes came
    // from the file the first service wrote.
    PdfFontService later;  // a new run with the same cache
    later.setBaseUrl(server.url().toString());
    later.setCacheDir(dir.path() + QStringLiteral("/cache"));
    EXPECT_EQ(runSync(later.load(PdfFont::NotoSansBold)), fakeFont('w'));
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(PdfFontServiceTest, ConcurrentRequestsShareOneDownload) {
    served.insert("Roboto-Regular.ttf", fakeFont('r'));
    // Both loads are called before either is waited for, so the second meets the first still under
    // way.
    auto a = service.load(PdfFont::RobotoRegular);
    auto b = service.load(PdfFont::RobotoRegular);
    EXPECT_EQ(runSync(std::move(a)), fakeFont('r'));
    EXPECT_EQ(runSync(std::move(b)), fakeFont('r'));
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(PdfFontServiceTest, FallsBackToTheInstalledFontWhenTheSourceFails) {
    write(dir.path() + QStringLiteral("/system/truetype/roboto/Roboto-Bold.ttf"), fakeFont('i'));
    served.insert("Roboto-Bold.ttf", "<html>not a font</html>");  // a 200 that is no font is refused
    EXPECT_EQ(runSync(service.load(PdfFont::RobotoBold)), fakeFont('i'));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/cache/Roboto-Bold.ttf")));

    PdfFontService offline;  // no web source at all
    offline.setBaseUrl(QString());
    // A separate cache directory, so nothing the first service did can supply the answer.
    offline.setCacheDir(dir.path() + QStringLiteral("/cache2"));
    offline.setSystemDirs({dir.path() + QStringLiteral("/system")});
    EXPECT_EQ(runSync(offline.load(PdfFont::RobotoBold)), fakeFont('i'));
}

TEST_F(PdfFontServiceTest, ABrokenCacheFileIsReplaced) {
    // These bytes lack the font signature, so they must be neither returned nor left in place of
    // the download.
    write(dir.path() + QStringLiteral("/cache/NotoSans-Regular.ttf"), "garbage");
    served.insert("NotoSans-Regular.ttf", fakeFont('n'));
    EXPECT_EQ(runSync(service.load(PdfFont::NotoSansRegular)), fakeFont('n'));
    QFile cached(dir.path() + QStringLiteral("/cache/NotoSans-Regular.ttf"));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), fakeFont('n'));
}

TEST_F(PdfFontServiceTest, NowhereIsAnErrorAndTheNextRequestTriesAgain) {
    EXPECT_THROW(runSync(service.load(PdfFont::NotoSansRegular)), platform::AppError);
    served.insert("NotoSans-Regular.ttf", fakeFont('2'));
    // The same service object is asked again: the earlier failure must not be remembered.
    EXPECT_EQ(runSync(service.load(PdfFont::NotoSansRegular)), fakeFont('2'));
}

TEST_F(PdfFontServiceTest, PreloadIgnoresFailures) {
    served.insert("Roboto-Regular.ttf", fakeFont('p'));
    service.setBaseUrl(server.url().toString());
    // The shared instance outlives this test, while the server and directory do not, hence the
    // reset at the end.
    PdfFontService &shared = PdfFontService::instance();
    shared.setBaseUrl(server.url().toString());
    shared.setCacheDir(dir.path() + QStringLiteral("/shared"));
    shared.setSystemDirs({});
    shared.preloadAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(dir.path() + QStringLiteral("/shared/Roboto-Regular.ttf")); }));
    // One file is served and the other three requests get a 404, so reaching four shows that a
    // failure does not stop the rest.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests.size() == 4; }));
    shared.reset();
}

TEST_F(PdfFontServiceTest, ARealFontIsRegisteredForPainting) {
    const QByteArray ttf = realFont();
    if (ttf.isEmpty()) GTEST_SKIP() << "fonts-noto-core is not installed";
    served.insert("NotoSans-Regular.ttf", ttf);
    EXPECT_EQ(runSync(service.family(PdfFont::NotoSansRegular)), "Noto Sans");
    EXPECT_TRUE(PdfFontService::looksLikeFont(ttf));
}
