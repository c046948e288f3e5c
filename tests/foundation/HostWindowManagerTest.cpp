// The host program's first window under a real X server and window manager (Xvfb with openbox): the manager's
// whole frame lies on the screen, as the X server has it, and a window the user moves stays where it was put.
#include <gtest/gtest.h>
#include "HostRun.h"
#include "support/Async.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

namespace {

using testsupport::waitUntil;

// Generous: Qt's X connection and openbox start slowly on a machine busy with the whole suite.
constexpr int kStartMs = 60000;

QString missingXPrograms() {
    QStringList missing;
    for (const char *program : {"Xvfb", "openbox", "xprop", "xwininfo", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    }
    return missing.join(QStringLiteral(", "));
}

void keepToTheTest(QProcess &process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// Runs an X client (xprop, xwininfo, xdotool) on `display`; what it printed.
QString xClient(const QString &display, const QString &program, const QStringList &args) {
    QProcess client;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    client.setProcessEnvironment(env);
    client.start(program, args);
    if (!client.waitForFinished(30000)) stop(client);
    return QString::fromUtf8(client.readAllStandardOutput());
}

// An X server with a screen of the given size and openbox managing it; both end with the object.
class XDesktop {
public:
    explicit XDesktop(QSize screen) {
        keepToTheTest(m_server);
        m_server.setStandardErrorFile(m_home.filePath(QStringLiteral("xvfb.log")));
        // -displayfd: the server takes a free display number and prints it once it accepts connections;
        // -noreset: it does not start over (dropping clients that are connecting) each time its last client leaves.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!waitUntil([&] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }, kStartMs) ||
            !m_server.canReadLine()) {
            error = QStringLiteral("Xvfb did not start: ") + serverLog();
            return;
        }
        display = QStringLiteral(":") + QString::fromUtf8(m_server.readLine()).trimmed();

        keepToTheTest(m_manager);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), m_home.path()); // the distribution's settings, not a user's
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path());
        m_manager.setProcessEnvironment(env);
        m_manager.setProcessChannelMode(QProcess::MergedChannels);
        m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // Up once it names itself on the root window.
        if (!waitUntil(
                [&] {
                    return m_manager.state() == QProcess::NotRunning ||
                           xClient(display, QStringLiteral("xprop"),
                                   {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                               .contains(QStringLiteral("window id #"));
                },
                kStartMs) ||
            m_manager.state() == QProcess::NotRunning) {
            error = QStringLiteral("openbox did not start on %1: ").arg(display) +
                    QString::fromUtf8(m_manager.readAll()) + serverLog();
        }
    }
    ~XDesktop() {
        stop(m_manager);
        stop(m_server);
    }

    QString display;
    QString error; // empty once both are up

    QString serverLog() {
        QFile log(m_home.filePath(QStringLiteral("xvfb.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_manager;
};

// The host's window as the X server has it: its contents and the window manager's frame around them (the
// manager's window that holds it, a child of the root window, with its border).
struct XWindow {
    QString id;
    QRect client;
    QRect frame;
    bool operator==(const XWindow &) const = default;
};

int xField(const QString &info, const QString &name) {
    const auto match = QRegularExpression(name + QStringLiteral(":\\s+(-?\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Where a window lies on the screen, from what xwininfo printed of it; with its border around it or not.
QRect xRect(const QString &info, bool withBorder) {
    const int border = withBorder ? xField(info, QStringLiteral("Border width")) : 0;
    return QRect(xField(info, QStringLiteral("Absolute upper-left X")),
                 xField(info, QStringLiteral("Absolute upper-left Y")), xField(info, QStringLiteral("Width")),
                 xField(info, QStringLiteral("Height")))
        .marginsAdded(QMargins(border, border, border, border));
}

std::optional<XWindow> readHostWindow(const QString &display) {
    static const QRegularExpression windowId(QStringLiteral("0x[0-9a-f]+"));
    const QString clients =
        xClient(display, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    const qsizetype listed = clients.indexOf(QLatin1Char('#'));
    if (listed < 0) return std::nullopt;
    for (const auto &match : windowId.globalMatch(clients.mid(listed))) {
        const QString id = match.captured();
        const QString info = xClient(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        if (!info.contains(QStringLiteral("\"Velico POS\""))) continue;
        XWindow window{id, xRect(info, false), {}};
        QString top = id;
        for (int depth = 0; depth < 8; ++depth) {
            const QString tree =
                xClient(display, QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), top});
            const QString root =
                QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)")).match(tree).captured(1);
            const QString parent =
                QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(tree).captured(1);
            if (parent.isEmpty() || parent == root) break;
            top = parent;
        }
        window.frame = xRect(xClient(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), top}), true);
        return window;
    }
    return std::nullopt;
}

// The real host program on a desktop, with no back end; it prints its log into `out`.
struct HostOnDesktop {
    explicit HostOnDesktop(const QString &display) : display(display) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), display);
        hosttest::startHost(process, QStringLiteral("xcb"), QStringLiteral("300000"), data.path(), env);
    }
    ~HostOnDesktop() { stop(process); }

    QString output() {
        out += QString::fromUtf8(process.readAll());
        return out;
    }
    // The window once the host says it is placed (its frame known) and the X server gives the same window over a
    // few reads in a row; a host that never says so is read all the same, to show where its window is.
    std::optional<XWindow> placedWindow() {
        // Unchecked: a host that never says so is read all the same.
        (void)waitUntil([&] { return saysPlaced() || process.state() == QProcess::NotRunning; }, kStartMs);
        return steadyWindow();
    }
    bool saysPlaced() { return output().contains(QStringLiteral(", placed")); }
    std::optional<XWindow> steadyWindow() {
        std::optional<XWindow> last;
        int sameReads = 0;
        const bool steady = waitUntil(
            [&] {
                const auto now = readHostWindow(display);
                sameReads = now && now == last ? sameReads + 1 : 0;
                last = now;
                return sameReads >= 2;
            },
            kStartMs);
        return steady ? last : std::nullopt;
    }
    // The frame of the host's last "placed" line.
    QRect loggedFrame() {
        static const QRegularExpression placed(
            QStringLiteral("frame (-?\\d+),(-?\\d+) (\\d+)x(\\d+), screen area \\d+x\\d+, placed"));
        QRect frame;
        for (const auto &m : placed.globalMatch(output())) {
            frame = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        }
        return frame;
    }

    QString display;
    QTemporaryDir data;
    QProcess process;
    QString out;
};

std::string describe(const QRect &r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

class HostWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString missing = missingXPrograms(); !missing.isEmpty()) {
            GTEST_SKIP() << "Not installed: " << missing.toStdString()
                         << " (scripts/setup installs the packages xvfb, openbox, x11-utils and xdotool)";
        }
    }
};

TEST_F(HostWindowManager, TheFirstWindowsWholeFrameLiesOnTheScreen) {
    // A café's laptops and a roomy desktop screen.
    for (const QSize screen : {QSize(1366, 768), QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("screen %1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        XDesktop desktop(screen);
        ASSERT_TRUE(desktop.error.isEmpty()) << desktop.error.toStdString();
        HostOnDesktop host(desktop.display);
        const auto window = host.placedWindow();
        ASSERT_TRUE(window) << host.output().toStdString();
        EXPECT_TRUE(host.saysPlaced()) << host.output().toStdString();

        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(window->frame)) << "frame " << describe(window->frame) << "\n"
                                                                         << host.output().toStdString();
        EXPECT_TRUE(window->frame.contains(window->client))
            << describe(window->frame) << " " << describe(window->client);
        EXPECT_EQ(describe(host.loggedFrame()), describe(window->frame)) << host.output().toStdString();
        if (screen.width() >= 1920) {
            // The preferred size, the frame centred.
            EXPECT_EQ(window->client.size(), QSize(1280, 800));
            const QRect f = window->frame;
            EXPECT_LE(std::abs(f.left() - (screen.width() - 1 - f.right())), 1) << describe(f);
            EXPECT_LE(std::abs(f.top() - (screen.height() - 1 - f.bottom())), 1) << describe(f);
        }
    }
}

TEST_F(HostWindowManager, AWindowTheUserMovedStaysWhereTheyPutIt) {
    XDesktop desktop(QSize(1366, 768));
    ASSERT_TRUE(desktop.error.isEmpty()) << desktop.error.toStdString();
    HostOnDesktop host(desktop.display);
    const auto placed = host.placedWindow();
    ASSERT_TRUE(placed) << host.output().toStdString();

    // Half below the screen's bottom edge: the user's choice, not the first fit's.
    xClient(desktop.display, QStringLiteral("xdotool"),
            {QStringLiteral("windowmove"), placed->id, QStringLiteral("200"), QStringLiteral("400")});
    ASSERT_TRUE(waitUntil([&] {
        const auto now = readHostWindow(desktop.display);
        return now && now->client.topLeft() != placed->client.topLeft();
    }));
    const auto moved = host.steadyWindow();
    ASSERT_TRUE(moved);
    ASSERT_FALSE(QRect(0, 0, 1366, 768).contains(moved->frame)) << describe(moved->frame);
    const qsizetype fits = host.output().count(QStringLiteral("fitted"));
    testsupport::settle(1500);
    EXPECT_EQ(readHostWindow(desktop.display), moved);
    EXPECT_EQ(host.output().count(QStringLiteral("fitted")), fits) << host.output().toStdString();
}

} // namespace
