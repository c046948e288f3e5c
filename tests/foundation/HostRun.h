#pragma once
// Starting the real host program from a test: on the given platform, its data in `dataDir`, no reachable back end
// (start-up must not wait on the network), closing itself after `closeAfterMs`.
#include "support/BuildPaths.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/prctl.h>

namespace hosttest {

inline void startHost(QProcess &host, const QString &platform, const QString &closeAfterMs, const QString &dataDir,
                      const QProcessEnvironment &extra = {}) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("VELICO_CLOSE_AFTER_MS"), closeAfterMs);
    env.insert(QStringLiteral("VELICO_DATA_DIR"), dataDir);
    env.insert(QStringLiteral("VELICO_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(extra);
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    host.start(testsupport::binDir() + QStringLiteral("/velico_pos"), {});
}

} // namespace hosttest
