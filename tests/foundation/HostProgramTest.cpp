// The host program: starts offscreen, loads App at run time, exits 0 when its window closes; its first window fits
// the screen's free area.
#include <gtest/gtest.h>
#include "HostRun.h"
#include "host/WindowFit.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the host program offscreen (`platform`: the platform's name and options) with its data in `dataDir` and no
// reachable back end: start-up must not wait on the network. Returns what it printed.
QString runHost(QProcess &host, const QString &platform, const QString &closeAfterMs, const QString &dataDir) {
    hosttest::startHost(host, platform, closeAfterMs, dataDir);
    EXPECT_TRUE(host.waitForStarted(10000));
    EXPECT_TRUE(host.waitForFinished(60000));
    return QString::fromUtf8(host.readAll());
}

TEST(HostProgram, LoadsAppAndExitsCleanlyWhenTheWindowCloses) {
    QTemporaryDir data;
    QProcess host;
    const QString out = runHost(host, QStringLiteral("offscreen"), QStringLiteral("1500"), data.path());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(host.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[Engine] App loaded from"))) << out.toStdString();
}

TEST(HostProgram, TheFirstWindowFitsTheScreensFreeArea) {
    const QMargins titleBar(1, 30, 1, 1);
    struct Case {
        const char *screen;
        QRect available;
        QSize minimum;
        QMargins frame;
        QRect expected;
    } cases[] = {
        {"roomy screen: preferred size, centred", {0, 0, 1920, 1040}, {}, titleBar, {320, 134, 1280, 800}},
        {"1280x800 with a panel and a title bar", {0, 32, 1280, 768}, {}, titleBar, {1, 62, 1278, 737}},
        {"1366x768 laptop", {0, 0, 1366, 728}, {}, titleBar, {43, 30, 1280, 697}},
        {"second screen further right", {1920, 0, 1024, 768}, {}, {}, {1920, 0, 1024, 768}},
        {"smaller than the window's minimum", {0, 0, 800, 600}, {1024, 720}, {}, {0, 0, 1024, 720}},
    };
    for (const Case &c : cases) {
        const QRect got = host::fitWindow(c.available, host::kPreferredWindowSize, c.minimum, c.frame);
        EXPECT_EQ(got, c.expected) << c.screen;
        if (c.minimum.isEmpty()) {
            EXPECT_TRUE(c.available.contains(got.marginsAdded(c.frame))) << c.screen;
        }
    }
}

TEST(HostProgram, OpensItsWindowInsideASmallScreen) {
    // An offscreen screen of 1024x700 whose windows have a frame.
    QTemporaryDir data;
    const QString config = data.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0, "width": 1024,
                   "height": 700, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    QProcess host;
    const QString out =
        runHost(host, QStringLiteral("offscreen:configfile=") + config, QStringLiteral("0"), data.path());
    EXPECT_TRUE(out.contains(QStringLiteral("[Host] Window 1020x696 at 2,2, frame 0,0 1024x700, screen area 1024x700")))
        << out.toStdString();
}

TEST(HostProgram, DoesNotLinkTheApplicationLibrary) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {testsupport::binDir() + QStringLiteral("/velico_pos")});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QString out = QString::fromUtf8(ldd.readAll());
    EXPECT_TRUE(out.contains(QStringLiteral("libengine.so"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("libApp"))) << out.toStdString();
}

} // namespace
