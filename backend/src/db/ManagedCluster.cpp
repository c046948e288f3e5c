/*
 * Creates, starts, watches and stops a private PostgreSQL server as a child process. Both start()
 * and startInBackground() run prepareStart() and then call advance() until it no longer says
 * Waiting; one sleeps between calls, the other uses a timer. The state of one attempt lives in a
 * Startup, while m_server holds the process from launch() until stopServer(). When running as
 * root, the files are handed to the postgres user and the child processes switch to that user.
 */
#include "db/ManagedCluster.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "db/LeftoverServer.h"

namespace backend::db {

namespace {

constexpr int kPort = 5432;
constexpr qint64 kLeftoverGraceMs = 5000; // processes of a killed server may end on their own this long
constexpr qint64 kStartLimitMs = 60000;   // from launch to accepting connections

std::runtime_error failure(const QString &text) { return std::runtime_error(text.toStdString()); }

// The last lines of a file, or an empty text when it cannot be read. A final newline yields one
// extra empty piece, hence the extra 1: 20 lines split into 21 pieces, and for 15 lines the loop
// starts at piece 5.
QString tail(const QString &path, int lines) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> all = f.readAll().split('\n');
    QStringList out;
    for (qsizetype i = qMax<qsizetype>(0, all.size() - lines - 1); i < all.size(); ++i)
        out << QString::fromUtf8(all[i]);
    return out.join('\n').trimmed();
}

} // namespace

ManagedCluster::ManagedCluster(QString dataDir, QStringList pgOptions)
    : m_dataDir(QDir(dataDir).absolutePath()), m_pgOptions(std::move(pgOptions)) {
    m_asRoot = ::geteuid() == 0;
    if (m_asRoot) {
        struct passwd *pw = ::getpwnam("postgres");
        if (!pw) throw failure(QStringLiteral("running as root needs the 'postgres' system user"));
        m_uid = pw->pw_uid;
        m_gid = pw->pw_gid;
    }
    // A unix socket path is limited to about 107 bytes: fall back to a short folder under /tmp.
    m_socketDir = m_dataDir + QStringLiteral("/run");
    // The test counts the socket's file name as well as the folder. Together with /run that adds
    // 18 bytes, so a data folder path of 82 bytes still fits and one of 83 uses the temporary
    // folder.
    if ((m_socketDir + QStringLiteral("/.s.PGSQL.5432")).toUtf8().size() > 100) {
        // Hashing the data folder's path gives the same socket folder on each start and keeps
        // clusters with different data folders apart.
        const QByteArray h = QCryptographicHash::hash(m_dataDir.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        m_socketDir = QDir::tempPath() + QStringLiteral("/velico-pg-") + QString::fromLatin1(h);
    }
}

ManagedCluster::~ManagedCluster() { stop(); }

QString ManagedCluster::clusterDir() const { return m_dataDir + QStringLiteral("/pg"); }
QString ManagedCluster::socketDir() const { return m_socketDir; }

// Takes the first executable found in the listed folders. Otherwise the bare name is returned,
// which leaves the search to PATH.
QString ManagedCluster::postgresBinary(const QString &name) const {
    for (const QString &dir : {QStringLiteral("/usr/lib/postgresql/15/bin"), QStringLiteral("/usr/local/bin"),
                               QStringLiteral("/usr/bin")}) {
        const QString p = dir + '/' + name;
        if (QFileInfo(p).isExecutable()) return p;
    }
    return name;
}

void ManagedCluster::prepareProcess(QProcess &p) const {
    p.setWorkingDirectory(m_dataDir);
    // Copied to locals so that the child's function captures plain values and does not reach
    // through this.
    const bool asRoot = m_asRoot;
    const uid_t uid = m_uid;
    const gid_t gid = m_gid;
    // Runs in the child between fork and exec: only async-signal-safe calls.
    p.setChildProcessModifier([asRoot, uid, gid] {
        // The groups are set before the user, because after setuid the process may no longer
        // change them. The switch also has to come before the prctl below: a change of user id
        // clears the parent-death signal.
        if (asRoot) {
            ::setgroups(1, &gid);
            if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        }
        // The server must not outlive the back end, however the back end ends; a signal to the back end's
        // process group (Ctrl-C) is the back end's to handle: it answers its requests before it stops the server.
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
        ::setsid();
    });
}

// Hands a folder and all it holds to the postgres user; does nothing when not running as root.
// When the folder itself already belongs to that user, its contents are not walked, which keeps
// later starts quick.
void ManagedCluster::takeOwnership(const QString &path) const {
    if (!m_asRoot) return;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == m_uid) return;
    if (::chown(QFile::encodeName(path).constData(), m_uid, m_gid) != 0)
        throw failure(QStringLiteral("cannot hand %1 to the postgres user").arg(path));
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray p = QFile::encodeName(it.next());
        // lchown changes a symbolic link itself, not the file it points to, which may lie outside
        // the folder.
        if (::lchown(p.constData(), m_uid, m_gid) != 0)
            throw failure(QStringLiteral("cannot hand %1 to the postgres user").arg(QString::fromUtf8(p)));
    }
}

// Whether the postgres user can pass through every folder above `dir` (owner, group or other execute bit).
bool ManagedCluster::postgresCanReach(const QString &dir) const {
    QString path = QDir(dir).absolutePath();
    QStringList ancestors;
    // For /srv/a/b this collects /srv/a, /srv and /. The folder itself is left out, since
    // ensureInitialised() sets its mode afterwards.
    while (!path.isEmpty() && path != QStringLiteral("/")) {
        path = QFileInfo(path).path();
        ancestors << path;
    }
    for (const QString &a : ancestors) {
        struct stat st {};
        if (::stat(QFile::encodeName(a).constData(), &st) != 0) return false;
        const bool ok = (st.st_uid == m_uid && (st.st_mode & S_IXUSR)) || (st.st_gid == m_gid && (st.st_mode & S_IXGRP)) ||
                        (st.st_mode & S_IXOTH);
        if (!ok) return false;
    }
    return true;
}

void ManagedCluster::ensureInitialised() {
    QDir().mkpath(m_dataDir);
    if (m_asRoot && !postgresCanReach(m_dataDir))
        throw failure(QStringLiteral("PostgreSQL runs as the postgres user, which cannot reach %1: choose a data folder "
                                     "whose parent folders others may pass through (chmod o+x), e.g. under /var/lib "
                                     "or /tmp").arg(m_dataDir));
    // The postgres user must be able to pass through the data folder; the secrets in it stay 0600.
    if (m_asRoot) ::chmod(QFile::encodeName(m_dataDir).constData(), 0711);
    // initdb writes PG_VERSION, so its presence marks an existing cluster, which is left as it is.
    if (QFile::exists(clusterDir() + QStringLiteral("/PG_VERSION"))) return;

    // initdb works in a folder beside the final one, and only a finished cluster is renamed into
    // place. An interrupted run therefore leaves no half-made cluster under the real name, and its
    // remains are cleared here the next time.
    const QString staging = clusterDir() + QStringLiteral(".init");
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    ::chmod(QFile::encodeName(staging).constData(), 0700);
    // initdb runs as the postgres user and must own the folder it fills.
    takeOwnership(staging);

    QProcess initdb;
    prepareProcess(initdb);
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    initdb.start(postgresBinary(QStringLiteral("initdb")),
                 {QStringLiteral("-D"), staging, QStringLiteral("-U"), QStringLiteral("postgres"),
                  QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-instructions")});
    // Also false when initdb could not be started at all; it has then printed nothing, and the
    // error text comes from QProcess.
    if (!initdb.waitForFinished(180000) || initdb.exitStatus() != QProcess::NormalExit || initdb.exitCode() != 0) {
        const QString out = QString::fromUtf8(initdb.readAll()).trimmed();
        QDir(staging).removeRecursively();
        throw failure(QStringLiteral("initdb failed: ") + (out.isEmpty() ? initdb.errorString() : out));
    }
    // A folder here has no PG_VERSION, as checked above; it is cleared so that the rename finds
    // its target free.
    QDir(clusterDir()).removeRecursively();
    if (!QDir().rename(staging, clusterDir())) throw failure(QStringLiteral("cannot move the new cluster in place"));
}

void ManagedCluster::stopOrphan() {
    // A server left behind by a back end that was killed still holds the cluster: end it first.
    QFile pidFile(clusterDir() + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return;
    // The first line of postmaster.pid is the server's process id.
    const pid_t pid = pid_t(pidFile.readLine().trimmed().toLongLong());
    pidFile.close();
    // Signal 0 sends nothing and only asks whether the process can be signalled.
    if (pid <= 0 || ::kill(pid, 0) != 0) return;
    // The number may since have gone to an unrelated process, so the command line must mention
    // postgres before anything is stopped.
    QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmd.open(QIODevice::ReadOnly) || !cmd.readAll().contains("postgres")) return;
    qWarning().noquote() << "[Backend] stopping a PostgreSQL server left running on" << clusterDir();
    ::kill(pid, SIGINT);
    // Waits at most 20 seconds and returns either way; advance() then checks whether the cluster's
    // memory is still held.
    QElapsedTimer t;
    t.start();
    while (::kill(pid, 0) == 0 && t.elapsed() < 20000) QThread::msleep(50);
}

// The steps common to both kinds of start. The cluster must exist before it can be handed over,
// and the socket folder must belong to the server's user, who creates the socket in it.
void ManagedCluster::prepareStart() {
    ensureInitialised();
    takeOwnership(clusterDir());
    QDir().mkpath(m_socketDir);
    ::chmod(QFile::encodeName(m_socketDir).constData(), 0700);
    takeOwnership(m_socketDir);
    stopOrphan();
}

// Starts the process and returns once it runs, which is before it accepts connections; advance()
// waits for that.
void ManagedCluster::launch() {
    QStringList args{QStringLiteral("-D"), clusterDir(), QStringLiteral("-k"), m_socketDir,
                     QStringLiteral("-p"), QString::number(kPort), QStringLiteral("-c"),
                     QStringLiteral("listen_addresses="), QStringLiteral("-c"),
                     QStringLiteral("unix_socket_permissions=0700"), QStringLiteral("-c"),
                     QStringLiteral("timezone=UTC"), QStringLiteral("-c"), QStringLiteral("log_timezone=UTC")};
    // These come last because PostgreSQL lets a later -c win over an earlier one for the same
    // setting.
    for (const QString &opt : m_pgOptions) args << QStringLiteral("-c") << opt;

    const QString logPath = m_dataDir + QStringLiteral("/postgres.log");
    m_server = std::make_unique<QProcess>();
    prepareProcess(*m_server);
    // Appending keeps the output of earlier starts, and notStarted() quotes the end of this file.
    m_server->setStandardOutputFile(logPath, QIODevice::Append);
    m_server->setStandardErrorFile(logPath, QIODevice::Append);
    m_server->start(postgresBinary(QStringLiteral("postgres")), args);
    if (!m_server->waitForStarted(10000)) {
        const QString err = m_server->errorString();
        // Without this, m_server would go on holding a process that never ran.
        m_server.reset();
        throw failure(QStringLiteral("cannot start PostgreSQL: ") + err);
    }
}

// The server is stopped first, so that its last messages are in the log before the end of it is
// read.
QString ManagedCluster::notStarted(const QString &logPath) {
    stopServer();
    return QStringLiteral("PostgreSQL did not start; the end of %1:\n%2").arg(logPath, tail(logPath, 15));
}

// Takes a start one step further. Until s.launched is set it waits for old processes to let go of
// the cluster; after that it watches the new server. Callers repeat the call while it returns
// Waiting and must have started s.clock before the first one.
ManagedCluster::Step ManagedCluster::advance(Startup &s) {
    if (!s.launched) {
        const LeftoverServer leftover(clusterDir());
        if (leftover.holdsCluster()) {
            // Counted from the start of the attempt: up to 5 seconds the old processes may end by
            // themselves, after that they are killed once, and past 10 seconds the start fails if
            // the segment is still held.
            if (s.clock.elapsed() > kLeftoverGraceMs && !s.endedOldProcesses) {
                qWarning().noquote() << QStringLiteral("[Backend] processes of the killed PostgreSQL server still hold "
                                                       "%1; ending them").arg(clusterDir());
                leftover.endProcesses();
                s.endedOldProcesses = true;
            }
            if (s.clock.elapsed() <= 2 * kLeftoverGraceMs) return Step::Waiting;
            s.error = QStringLiteral("processes of the killed PostgreSQL server still hold %1").arg(clusterDir());
            return Step::Failed;
        }
        try {
            launch();
        } catch (const std::exception &e) {
            s.error = QString::fromUtf8(e.what());
            return Step::Failed;
        }
        s.launched = true;
        // The 60 seconds for coming up count from the launch, not from the wait for old processes.
        s.clock.restart();
    }
    const QString logPath = m_dataDir + QStringLiteral("/postgres.log");
    // The process's end is noticed here, not by the event loop (which a synchronous start does not run).
    if (m_server->state() == QProcess::NotRunning || m_server->waitForFinished(0)) {
        s.error = notStarted(logPath);
        return Step::Failed;
    }
    const QByteArray ping = "host=" + QFile::encodeName(m_socketDir) + " port=" + QByteArray::number(kPort) +
                            " user=postgres dbname=postgres connect_timeout=2";
    // A server that is still starting or recovering does not answer OK, so this is asked again on
    // each call until the limit.
    if (PQping(ping.constData()) != PQPING_OK) {
        if (s.clock.elapsed() <= kStartLimitMs) return Step::Waiting;
        s.error = notStarted(logPath);
        return Step::Failed;
    }
    // Connected only now, so an end during the start is reported through s.error and not through
    // onUnexpectedExit as well.
    QProcess *server = m_server.get();
    QObject::connect(server, &QProcess::finished, server, [this, server](int code, QProcess::ExitStatus status) {
        if (server != m_server.get() || !onUnexpectedExit) return;
        onUnexpectedExit(status == QProcess::CrashExit ? QStringLiteral("was killed or crashed")
                                                       : QStringLiteral("exited with code %1").arg(code));
    });
    return Step::Ready;
}

// Blocks the calling thread, asking advance() about every 30 ms. A start in the background is
// cancelled first, so that two attempts do not drive the same m_server.
void ManagedCluster::start() {
    if (isRunning()) return;
    cancelStart();
    prepareStart();
    Startup s;
    s.clock.start();
    Step step;
    while ((step = advance(s)) == Step::Waiting) QThread::msleep(30);
    if (step == Step::Failed) throw failure(s.error);
}

// When the server already runs or the preparation fails, done is called before this returns, so
// the caller must be ready for it by then.
void ManagedCluster::startInBackground(std::function<void(const QString &error)> done) {
    cancelStart();
    if (isRunning()) {
        done({});
        return;
    }
    try {
        prepareStart();
    } catch (const std::exception &e) {
        done(QString::fromUtf8(e.what()));
        return;
    }
    // Shared with the timer's handler, which outlives this call and keeps the state until the
    // timer is deleted.
    auto s = std::make_shared<Startup>();
    s->clock.start();
    m_startTimer = std::make_unique<QTimer>();
    m_startTimer->setInterval(30);
    QObject::connect(m_startTimer.get(), &QTimer::timeout, m_startTimer.get(), [this, s, done] {
        const Step step = advance(*s);
        if (step == Step::Waiting) return;
        cancelStart(); // before `done`, which may start again
        done(step == Step::Ready ? QString() : s->error);
    });
    m_startTimer->start();
}

// True from the launch on, even while the server does not accept connections yet.
bool ManagedCluster::isRunning() const { return m_server && m_server->state() != QProcess::NotRunning; }

void ManagedCluster::cancelStart() {
    if (!m_startTimer) return;
    m_startTimer->stop();
    // Deleting the timer at once would destroy the running handler together with the state and the
    // callback it still uses. Giving up the pointer lets done start a new timer straight away.
    m_startTimer.release()->deleteLater(); // this may run inside its own timeout
}

void ManagedCluster::stop() {
    cancelStart();
    stopServer();
}

// Asks more firmly each time: SIGINT for a fast shutdown with 30 seconds to end, SIGQUIT for an
// immediate one with 5 more, then a kill. A server ended by the last two has to recover from its
// write-ahead log at the next start.
void ManagedCluster::stopServer() {
    if (!m_server) return;
    QObject::disconnect(m_server.get(), &QProcess::finished, nullptr, nullptr); // an end asked for is not news
    if (m_server->state() != QProcess::NotRunning) {
        const qint64 pid = m_server->processId();
        if (pid > 0) ::kill(pid_t(pid), SIGINT);
        if (!m_server->waitForFinished(30000)) {
            if (pid > 0) ::kill(pid_t(pid), SIGQUIT);
            if (!m_server->waitForFinished(5000)) m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    m_server.reset();
}

ConnSpec ManagedCluster::superuserSpec() const {
    ConnSpec s;
    // A host that begins with a slash is taken by libpq as the folder of a unix socket. The port
    // is still needed, as it is part of the socket's file name.
    s.set("host", QFile::encodeName(m_socketDir))
        .set("port", QByteArray::number(kPort))
        .set("user", "postgres")
        .set("dbname", "postgres")
        .set("application_name", "velico_backend");
    return s;
}

} // namespace backend::db
