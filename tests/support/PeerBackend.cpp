/*
 * Runs a second back-end process on the database and storage of the first, with its own data
 * folder and port. The constructor prepares the folder, start() launches the program and reads its
 * output until it names its port, and the destructor stops it and removes the folder. baseUrl() is
 * of use only after start() has answered true. An answer of false means the process ended by
 * itself, with its output and exit code kept; set-up errors and a time-out throw instead.
 */
#include "PeerBackend.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/prctl.h>
#include "TestBackend.h"

namespace testsupport {

PeerBackend::PeerBackend() {
    auto &first = TestBackend::instance();
    // Beside the first one's folder, so a run that dies leaves it to the same clean-up.
    static int made = 0;
    m_dataDir = first.dataDir() + QStringLiteral("-peer%1").arg(++made);
    // QFile::copy() does not overwrite, so files left by an earlier run under this name would make
    // the copies below fail.
    QDir(m_dataDir).removeRecursively();
    QDir().mkpath(m_dataDir);
    // The same login password and API keys (the secret comes with --jwt-secret-file).
    for (const char *name : {"/authenticator_password", "/anon_key", "/service_key"})
        if (!QFile::copy(first.dataDir() + QLatin1String(name), m_dataDir + QLatin1String(name)))
            throw std::runtime_error(std::string("cannot copy ") + name);
}

PeerBackend::~PeerBackend() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Asks the process to end and allows it 30 seconds before killing it. The folder goes
        // last, when the process should no longer be using it.
        m_process->terminate();
        if (!m_process->waitForFinished(30000)) m_process->kill();
        m_process->waitForFinished(5000);
    }
    QDir(m_dataDir).removeRecursively();
}

QString PeerBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

bool PeerBackend::start(const QString &jwtSecretFile) {
    auto &first = TestBackend::instance();
    QFile info(first.dataDir() + QStringLiteral("/admin_conninfo"));
    if (!info.open(QIODevice::ReadOnly)) throw std::runtime_error("no admin_conninfo");
    // Port 0 leaves the choice to the back end, and the port is read from its output below. An
    // empty `jwtSecretFile` means the first one's secret, so both servers then share it.
    const QStringList args{QStringLiteral("--db-url"), QString::fromUtf8(info.readAll().trimmed()),
                           QStringLiteral("--data-dir"), m_dataDir, QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--pool-size"), QStringLiteral("4"), QStringLiteral("--jwt-secret-file"),
                           jwtSecretFile.isEmpty() ? first.dataDir() + QStringLiteral("/jwt_secret") : jwtSecretFile,
                           QStringLiteral("--storage-dir"), first.dataDir() + QStringLiteral("/storage")};
    m_process = std::make_unique<QProcess>();
    // Merged, so the line with the port is found whichever stream it is written to.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program starts: the kernel sends it SIGTERM when the thread
    // that started it ends, so a crashed test run leaves no server behind.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(TestBackend::program(), args);
    if (!m_process->waitForStarted(10000)) throw std::runtime_error("cannot start velico_backend");
    // The line feed at the end matters: output can arrive in pieces, and without it a read that
    // stops at ":41" of ":41873" would give port 41.
    static const QRegularExpression ready(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)\\n"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000) {
        m_process->waitForReadyRead(100);
        // Collected over all reads, since the line may be split between two of them.
        m_output += QString::fromUtf8(m_process->readAll());
        const auto m = ready.match(m_output);
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            // its later output goes where the test's goes
            QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(),
                             [p = m_process.get()] { std::fputs(p->readAll().constData(), stderr); });
            return true;
        }
        if (m_process->state() == QProcess::NotRunning) {
            // Fetches what was written between the last read and the exit, often the very message
            // that tells why it ended.
            m_output += QString::fromUtf8(m_process->readAll());
            m_exitCode = m_process->exitCode();
            return false;
        }
    }
    // Reached after 120 seconds with the process still running; the destructor stops it.
    throw std::runtime_error("velico_backend did not start: " + m_output.toStdString());
}

} // namespace testsupport
