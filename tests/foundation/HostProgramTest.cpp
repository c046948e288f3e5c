// The host program: starts offscreen, loads App at run time, exits 0 when its window closes.
#include <gtest/gtest.h>
#include "support/BuildPaths.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(HostProgram, LoadsAppAndExitsCleanlyWhenTheWindowCloses) {
    QTemporaryDir data;
    QProcess host;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELICO_CLOSE_AFTER_MS"), QStringLiteral("1500"));
    env.insert(QStringLiteral("VELICO_DATA_DIR"), data.path());
    // No back end is reachable: start-up must not wait on the network.
    env.insert(QStringLiteral("VELICO_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(testsupport::binDir() + QStringLiteral("/velico_pos"), {});
    ASSERT_TRUE(host.waitForStarted(10000));
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAll());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(host.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[Engine] App loaded from"))) << out.toStdString();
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
