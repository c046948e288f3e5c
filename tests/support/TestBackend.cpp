/*
 * Runs one back end process for the whole test program on a private copy of a prepared PostgreSQL
 * cluster. The first instance() call makes or reuses the template, copies it into a run folder and
 * starts the process, whose output tells the port. Keys and the database address are then read
 * from files in that folder, and one libpq connection serves all SQL helpers. Stopping closes the
 * connection and the process but keeps folder and port for the next start; the destructor removes
 * the folder.
 */
#include "TestBackend.h"
#include "support/BuildPaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <csignal>
#include <fcntl.h>
#include <libpq-fe.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

std::unique_ptr<TestBackend> g_instance;

// Built on first use, so the flags can be set before any back end exists and whatever the order of
// static initialisation.
QStringList &extraArguments() {
    static QStringList args;
    return args;
}

std::runtime_error failure(const QString &text) { return std::runtime_error(text.toStdString()); }

// Under the temp folder (which the postgres user can always pass through), one per build folder.
QString testDataRoot() {
    const QByteArray key = QCryptographicHash::hash(testsupport::buildDir().toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    return QDir::tempPath() + QStringLiteral("/velico-tests-") + QString::fromLatin1(key);
}

QByteArray readTrimmed(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw failure(QStringLiteral("cannot read ") + path);
    return f.readAll().trimmed();
}

// Runs a program to completion; throws with its output when it fails.
void run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // waitForFinished() also returns false when the program could not be started, so that case
    // ends in the same exception.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw failure(program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAll()));
}

// The initdb'd cluster that every test program copies, made once per build folder (under a lock, since ctest
// runs programs side by side).
QString templateCluster() {
    const QString root = testDataRoot();
    QDir().mkpath(root);
    ::chmod(QFile::encodeName(root).constData(), 0755);
    const QString dir = root + QStringLiteral("/template");
    const QByteArray lockPath = QFile::encodeName(root + QStringLiteral("/template.lock"));
    // O_CLOEXEC matters because a flock lives as long as any copy of its descriptor: a process
    // started below would otherwise inherit it and could keep the lock held after this function
    // closed its own.
    const int fd = ::open(lockPath.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0) throw failure(QStringLiteral("cannot open the template lock"));
    ::flock(fd, LOCK_EX);
    try {
        // Checked under the lock, so a program that waited while another made the template finds
        // it here and skips the work.
        if (!QFile::exists(dir + QStringLiteral("/pg/PG_VERSION")))
            run(TestBackend::program(), {QStringLiteral("--init-only"), QStringLiteral("--data-dir"), dir});
    } catch (...) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        throw;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return dir + QStringLiteral("/pg");
}

// Data folders of programs that died without cleaning up.
void removeStaleRuns(const QString &runs) {
    // Run folders are named by process id and a random number, so "4711-52" gives 4711. Signal 0
    // delivers nothing and just tells whether the process can be reached. A name without a leading
    // number gives 0 and is left alone.
    for (const QString &name : QDir(runs).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t pid = pid_t(name.section('-', 0, 0).toLongLong());
        if (pid > 0 && ::kill(pid, 0) != 0) QDir(runs + '/' + name).removeRecursively();
    }
}

} // namespace

TestBackend &TestBackend::instance() {
    if (!g_instance) {
        // When the constructor throws, g_instance stays empty and the next call tries again.
        g_instance.reset(new TestBackend());
        // Runs as the application object is destroyed, so the process is stopped while Qt still
        // works rather than during static destruction.
        qAddPostRoutine([] { g_instance.reset(); });
    }
    return *g_instance;
}

void TestBackend::setExtraArguments(const QStringList &arguments) { extraArguments() = arguments; }

QString TestBackend::program() {
    // Benchmarks comparing two versions run the other build's.
    const QString other = qEnvironmentVariable("VELICO_TEST_BACKEND");
    return other.isEmpty() ? testsupport::binDir() + QStringLiteral("/velico_backend") : other;
}

TestBackend::TestBackend() {
    const QString pgTemplate = templateCluster();
    const QString runs = testDataRoot() + QStringLiteral("/runs");
    QDir().mkpath(runs);
    ::chmod(QFile::encodeName(runs).constData(), 0755);
    removeStaleRuns(runs);
    // The process id must come first in the name, since removeStaleRuns() reads it back from
    // there.
    m_dataDir = runs + QStringLiteral("/%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate() % 100000);
    QDir().mkpath(m_dataDir);
    ::chmod(QFile::encodeName(m_dataDir).constData(), 0711);
    // `-a` keeps owner and modes; PostgreSQL refuses a data folder that belongs to another user or
    // is open to others.
    run(QStringLiteral("cp"), {QStringLiteral("-a"), pgTemplate, m_dataDir + QStringLiteral("/pg")});
    start();
}

// The process has to end before its folder goes, or it would still be using the files.
TestBackend::~TestBackend() {
    stop();
    if (!m_dataDir.isEmpty()) QDir(m_dataDir).removeRecursively();
}

QString TestBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
QString TestBackend::restUrl() const { return baseUrl() + QStringLiteral("/rest/v1"); }

bool TestBackend::isRunning() const { return m_process && m_process->state() == QProcess::Running; }

qint64 TestBackend::processId() const { return isRunning() ? m_process->processId() : 0; }

void TestBackend::start() {
    if (isRunning()) return;
    m_process = std::make_unique<QProcess>();
    // Errors go straight to the test's own output, while standard output stays readable here for
    // the line that names the port.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The back end (and with it PostgreSQL) ends when this test program ends, however it ends.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // m_port is 0 on the first start, which leaves the choice of port to the back end; the port
    // read below is kept, so a restart asks for the same one. The PostgreSQL options trade
    // durability for speed, which suits data that is thrown away.
    QStringList args{QStringLiteral("--data-dir"), m_dataDir, QStringLiteral("--port"), QString::number(m_port),
                     QStringLiteral("--pool-size"), QStringLiteral("8"), QStringLiteral("--pg-option"),
                     QStringLiteral("fsync=off"), QStringLiteral("--pg-option"), QStringLiteral("synchronous_commit=off"),
                     QStringLiteral("--pg-option"), QStringLiteral("full_page_writes=off")};
    args += extraArguments();
    m_process->start(TestBackend::program(), args);
    if (!m_process->waitForStarted(10000)) throw failure(QStringLiteral("cannot start velico_backend"));

    QElapsedTimer t;
    t.start();
    QByteArray out;
    static const QRegularExpression ready(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)\\n"));
    QRegularExpressionMatch m;
    // The line may arrive in pieces, so the output is collected and matched as a whole. The
    // newline in the pattern keeps a port cut in two, say "54" and then "321", from being taken as
    // 54.
    while (!(m = ready.match(QString::fromUtf8(out))).hasMatch()) {
        if (m_process->state() == QProcess::NotRunning || t.elapsed() > 120000)
            throw failure(QStringLiteral("velico_backend did not start: ") + QString::fromUtf8(out));
        m_process->waitForReadyRead(200);
        out += m_process->readAllStandardOutput();
    }
    m_port = quint16(m.captured(1).toUInt());
    m_anonKey = readTrimmed(m_dataDir + QStringLiteral("/anon_key"));
    m_serviceKey = readTrimmed(m_dataDir + QStringLiteral("/service_key"));
    connectDb();
}

void TestBackend::stop() {
    // Closed first so that the connection is not cut by the shutdown; with m_db null, exec() and
    // scalar() then throw until the next start.
    disconnectDb();
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // A polite end gets 30 seconds to shut the cluster down before the process is killed.
        if (!m_process->waitForFinished(30000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

void TestBackend::restart() {
    stop();
    start();
}

void TestBackend::connectDb() {
    disconnectDb();
    const QByteArray info = readTrimmed(m_dataDir + QStringLiteral("/admin_conninfo"));
    m_db = PQconnectdb(info.constData());
    if (PQstatus(m_db) != CONNECTION_OK) {
        // The text belongs to the connection, so it is copied before disconnectDb() frees it.
        const QString err = QString::fromUtf8(PQerrorMessage(m_db));
        disconnectDb();
        throw failure(QStringLiteral("cannot connect to the test cluster: ") + err);
    }
    // Without a processor of its own, libpq prints every NOTICE to standard error.
    PQsetNoticeProcessor(m_db, [](void *, const char *) {}, nullptr);
}

void TestBackend::disconnectDb() {
    if (m_db) PQfinish(m_db);
    m_db = nullptr;
}

namespace {
// Takes over `r` and clears it, so the caller must not use it afterwards. A null result has no
// message of its own, and the connection's is used.
QString resultError(PGresult *r, pg_conn *db) {
    QString msg = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(db)).trimmed();
    if (r) PQclear(r);
    return msg;
}
} // namespace

void TestBackend::exec(const QString &sql) {
    if (!m_db) throw failure(QStringLiteral("the test back end is not running"));
    // PQexec accepts several statements in one string and runs them as one transaction unless the
    // text holds its own BEGIN or COMMIT; an error in one therefore undoes those before it.
    PGresult *r = PQexec(m_db, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
        throw failure(QStringLiteral("SQL failed: ") + resultError(r, m_db) + QStringLiteral("\n") + sql);
    PQclear(r);
}

// The statement becomes the body of a WITH, so it must be a single one without a closing
// semicolon. json_agg gives NULL for no rows, which coalesce turns into an empty array.
Json TestBackend::query(const QString &sql, const QStringList &params) {
    const QByteArray wrapped = "WITH pgrst_q AS (" + sql.toUtf8() +
                               ") SELECT coalesce(json_agg(pgrst_q), '[]')::text FROM pgrst_q";
    const QString text = scalar(QString::fromUtf8(wrapped), params);
    return velico::parseJson(text.toUtf8());
}

QString TestBackend::scalar(const QString &sql, const QStringList &params) {
    if (!m_db) throw failure(QStringLiteral("the test back end is not running"));
    // Owns the UTF-8 bytes that `values` points to, so it must outlive the PQexecParams call.
    std::vector<QByteArray> storage;
    std::vector<const char *> values;
    for (const QString &p : params) storage.push_back(p.toUtf8());
    for (size_t i = 0; i < storage.size(); ++i) values.push_back(params[qsizetype(i)].isNull() ? nullptr : storage[i].constData());
    // No parameter types are given, so the server infers them from the SQL; an ambiguous one needs
    // a cast such as $1::uuid. The final 0 asks for results as text.
    PGresult *r = PQexecParams(m_db, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        throw failure(QStringLiteral("SQL failed: ") + resultError(r, m_db) + QStringLiteral("\n") + sql);
    QString out;
    // No row, no column and an SQL NULL all return a null QString, so a caller cannot tell them
    // apart.
    if (PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0)) out = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return out;
}

// The cast makes a `userId` that is not a uuid fail as an SQL error, which scalar() throws.
QByteArray TestBackend::mintUserToken(const QString &userId) {
    return scalar(QStringLiteral("SELECT private.mint_user_token($1::uuid)"), {userId}).toUtf8();
}

} // namespace testsupport
