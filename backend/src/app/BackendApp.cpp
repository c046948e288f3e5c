/*
 * Runs the back end in one process: a PostgreSQL database, either managed here or reached through
 * dbUrl, and an HTTP server that carries REST, realtime and storage. start() builds from the
 * bottom up (secrets, database, pool, services) and opens the port last, so no request comes in
 * before the routes exist. m_adminSpec serves migrations and pruning, while m_poolSpec logs the
 * pool in as authenticator. If a managed server ends, onClusterExit() and restartCluster() bring
 * it back beneath the living services. shutdown() stops new work first and the database last.
 */
#include "app/BackendApp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QtConcurrent>
#include <libpq-fe.h>
#include <stdexcept>
#include "db/Migrator.h"
#include "http/InputLimits.h"
#include "realtime/RealtimeService.h"
#include "rest/RestService.h"
#include "storage/StorageService.h"

namespace backend::app {

namespace {
constexpr int kRestartTries = 5;        // starts of the managed server tried, a second apart
constexpr int kMaxExitsPerMinute = 5;   // more unexpected ends than this in a minute: give up
} // namespace

BackendApp::BackendApp(config::Options options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

// A start() that threw, or returned early for initOnly, leaves some members null; shutdown()
// allows for that.
BackendApp::~BackendApp() { shutdown(); }

void BackendApp::start() {
    // Reads the current limits first so that only the nesting depth changes and the others keep
    // their values.
    http::InputLimits limits = http::inputLimits();
    limits.maxDepth = m_options.maxJsonDepth;
    http::setInputLimits(limits);
    m_secrets = config::Secrets::loadOrCreate(m_options.dataDir, m_options.jwtSecretFile);
    if (m_options.dbUrl.isEmpty()) {
        m_cluster = std::make_unique<db::ManagedCluster>(m_options.dataDir, m_options.pgOptions);
        m_cluster->ensureInitialised();
        // With initOnly a managed cluster is initialised but not started, and no server exists
        // afterwards; with dbUrl nothing is done beyond the secrets.
        if (m_options.initOnly) return;
        m_cluster->start();
        m_adminSpec = m_cluster->superuserSpec();
        m_poolSpec = m_adminSpec;
        m_poolSpec.set("user", "authenticator");
        // For scripts and the test fixture: how to reach the cluster as its superuser.
        QByteArray info;
        for (const auto &p : m_adminSpec.params) info += p.first + '=' + p.second + ' ';
        // Mode 0600 keeps the file to its owner, as it tells how to connect as superuser.
        config::writeFileWithMode(m_options.dataDir + QStringLiteral("/admin_conninfo"), info.trimmed() + '\n', 0600);
        m_cluster->onUnexpectedExit = [this](const QString &how) { onClusterExit(how); };
    } else {
        if (m_options.initOnly) return;
        // libpq can take a whole connection URL as dbname, so the URL is passed on without being
        // parsed here. The application names set here and on the pool are the ones
        // prepareDatabase() looks for to find other back ends, so they must change together.
        m_adminSpec.set("dbname", m_options.dbUrl.toUtf8()).set("application_name", "velico_backend");
        m_poolSpec = m_adminSpec;
    }
    m_poolSpec.set("user", "authenticator").set("password", m_secrets.authenticatorPassword)
        .set("application_name", "velico_backend_pool");

    // Has to come before the pool, which logs in with the role password that this step sets or
    // checks.
    prepareDatabase();

    m_pool = std::make_unique<db::ConnectionPool>(m_poolSpec, m_options.poolSize);
    // One worker thread for each pooled connection; the expiry of -1 below keeps idle threads
    // alive.
    m_workers.setMaxThreadCount(m_options.poolSize);
    m_workers.setExpiryTimeout(-1);
    m_gateway = std::make_unique<auth::Gateway>(
        auth::KeySet{m_secrets.jwtSecret, m_secrets.anonKey, m_secrets.serviceKey});

    m_server = std::make_unique<http::Server>();
    m_server->setMaxBodyBytes(m_options.maxBodyBytes);
    m_server->setTrustedProxies(m_options.trustedProxies);
    m_rest = std::make_unique<rest::RestService>(*m_pool, *m_gateway, m_workers, m_adminSpec);
    // The schema is loaded before the route is added, so the first REST request already finds it.
    m_rest->reloadSchema();
    m_rest->listenForReloads();
    m_server->route(QStringLiteral("/rest/v1"), m_rest->handler());
    realtime::RealtimeOptions realtimeOptions;
    realtimeOptions.idleMs = m_options.realtimeIdleMs;
    m_realtime = std::make_unique<realtime::RealtimeService>(*m_gateway, m_adminSpec, m_poolSpec, realtimeOptions);
    m_realtime->attach(*m_server);
    const QString storageDir =
        m_options.storageDir.isEmpty() ? m_options.dataDir + QStringLiteral("/storage") : m_options.storageDir;
    m_storage = std::make_unique<storage::StorageService>(*m_pool, *m_gateway, m_workers, m_adminSpec,
                                                          storage::StorageSettings{storageDir, m_options.maxObjectBytes});
    m_storage->attach(*m_server, QStringLiteral("/storage/v1"));
    // Files of versions replaced or removed before a stop.
    (void)QtConcurrent::run(&m_workers, [storage = m_storage.get()] { storage->collectGarbage(); });

    // Changes realtime has long delivered are dropped from the outbox every ten minutes.
    m_pruneTimer.setInterval(10 * 60 * 1000);
    connect(&m_pruneTimer, &QTimer::timeout, this, &BackendApp::pruneOutbox);
    m_pruneTimer.start();
    // The timer first fires after ten minutes, so one pruning is started right away.
    pruneOutbox();

    // A result of 0 means that listening failed; otherwise it is the port in use.
    m_port = m_server->listenLocal(m_options.port, m_options.httpThreads);
    if (m_port == 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(m_options.port));
}

// Brings the database to the state the services expect, over one admin connection: migrations,
// then the signing secret, then the login role's password. On a database reached by URL it first
// looks for other back ends by application name, leaving out its own connection by pid. If there
// are some, it only compares and writes neither secret nor password. A managed cluster skips that
// check.
void BackendApp::prepareDatabase() {
    auto admin = db::PgConnection::connect(m_adminSpec);
    db::Migrator(m_options.migrationsDir).apply(*admin);

    // Back ends sharing a database must share the signing secret and the login role's password: a start with
    // others of its own would take them over, and theirs would then fail (tokens, new pool connections).
    if (!m_cluster && admin->exec("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE pid <> pg_backend_pid()"
                                  " AND application_name IN ('velico_backend', 'velico_backend_pool', 'velico_realtime')")
                              .value(0, 0)
                              .toInt() > 0) {
        // The comparison runs in the database and gives "t" on a match. Having no row yet is not
        // taken as a mismatch.
        const db::PgResult r = admin->execParams("SELECT secret = $1 FROM private.jwt_settings WHERE id = 1",
                                                 {m_secrets.jwtSecret});
        bool sameLogin = true;
        try {
            // The connection is dropped at once: it only shows whether the role accepts this back
            // end's password. Any DbError counts as a different login.
            db::PgConnection::connect(m_poolSpec);
        } catch (const db::DbError &) {
            sameLogin = false;
        }
        if ((r.rows() && r.value(0, 0) != "t") || !sameLogin)
            throw std::runtime_error("another back end runs on this database with another signing secret or login "
                                     "password: give every back end on it the same jwt_secret and "
                                     "authenticator_password files");
        // The settings of the running back ends stay as they are, so this one's tokenLifetimeDays
        // is not stored either.
        return;
    }

    // The table's row 1 is created or overwritten, so a changed secret or lifetime takes effect on
    // the next start; a setting of 30 is stored as an interval of 30 days.
    admin->execParams("INSERT INTO private.jwt_settings (id, secret, user_token_lifetime)"
                      " VALUES (1, $1, make_interval(days => $2::int))"
                      " ON CONFLICT (id) DO UPDATE SET secret = EXCLUDED.secret,"
                      " user_token_lifetime = EXCLUDED.user_token_lifetime",
                      {m_secrets.jwtSecret, QByteArray::number(m_options.tokenLifetimeDays)});

    // The login role gets the password from the data folder, sent as a SCRAM verifier (never in the clear).
    char *verifier = PQencryptPasswordConn(admin->raw(), m_secrets.authenticatorPassword.constData(), "authenticator",
                                           "scram-sha-256");
    if (!verifier) throw std::runtime_error("cannot prepare the password of the login role");
    // ALTER ROLE takes no bound parameters, so the verifier goes in as a quoted literal. It is
    // copied before PQfreemem() releases libpq's buffer.
    const QByteArray literal = admin->quoteLiteral(QByteArray(verifier));
    PQfreemem(verifier);
    // With NOINHERIT the role does not use the rights of roles it belongs to until it switches to
    // one with SET ROLE.
    admin->exec("ALTER ROLE authenticator WITH LOGIN NOINHERIT PASSWORD " + literal);
}

// Runs on a worker with a connection of its own, so it takes none from the pool. The spec is
// copied, which keeps the task independent of this object. A failure is only logged, and the next
// tick tries again.
void BackendApp::pruneOutbox() {
    const db::ConnSpec spec = m_adminSpec;
    (void)QtConcurrent::run(&m_workers, [spec] {
        try {
            db::PgConnection::connect(spec)->exec("SELECT private.prune_change_outbox()");
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Backend] outbox pruning failed:" << e.what();
        }
    });
}

// Keeps the times of the exits within the last 60 seconds and gives up when there are more than
// five. Exits at 0, 10, 20, 30, 40 and 50 seconds make six, so the sixth ends the process; had it
// come at 61, the one at 0 would have been dropped and the server restarted.
void BackendApp::onClusterExit(const QString &how) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_clusterExits.append(now);
    while (!m_clusterExits.isEmpty() && m_clusterExits.first() < now - 60000) m_clusterExits.removeFirst();
    if (m_clusterExits.size() > kMaxExitsPerMinute) {
        qCritical().noquote() << QStringLiteral("[Backend] the PostgreSQL server of %1 %2 again (%3 times within a "
                                                "minute); stopping")
                                     .arg(m_cluster->clusterDir(), how, QString::number(m_clusterExits.size()));
        QCoreApplication::exit(1);
        return;
    }
    qWarning().noquote() << QStringLiteral("[Backend] the PostgreSQL server of %1 %2; restarting it")
                                .arg(m_cluster->clusterDir(), how);
    // Each new exit gets its full number of tries.
    m_restartTries = 0;
    // Changes committed from now on come from the next server: the change feed starts again from there.
    if (m_realtime) m_realtime->databaseLost();
    // Not from inside the process's own signal: a start replaces it.
    QTimer::singleShot(0, this, &BackendApp::restartCluster);
}

void BackendApp::restartCluster() {
    if (!m_cluster) return;
    // In the background: meanwhile requests get 503 and websockets go on being served.
    m_cluster->startInBackground([this](const QString &error) {
        if (!error.isEmpty()) {
            // Failures one to four each plan another start a second later; the fifth ends the
            // process, so there are five starts in all.
            if (++m_restartTries < kRestartTries) {
                QTimer::singleShot(1000, this, &BackendApp::restartCluster);
                return;
            }
            qCritical().noquote() << QStringLiteral("[Backend] cannot restart the PostgreSQL server of %1 (%2); stopping")
                                         .arg(m_cluster->clusterDir(), error);
            QCoreApplication::exit(1);
            return;
        }
        // Connections to the old server are dead; realtime and the schema listener reconnect on their own.
        if (m_pool) m_pool->discardIdle();
        qInfo().noquote() << "[Backend] the PostgreSQL server of" << m_cluster->clusterDir() << "is running again";
    });
}

// Without a server, after initOnly or before start(), `done` is called at once, inside this call.
// Otherwise realtime closes its connections first and the server then gets the timeout and the
// callback.
void BackendApp::drain(int timeoutMs, std::function<void()> done) {
    m_pruneTimer.stop();
    if (!m_server) {
        done();
        return;
    }
    if (m_realtime) m_realtime->closeAll();
    m_server->drain(timeoutMs, std::move(done));
}

// The order matters: the timer, the listener and realtime stop first so that little new work
// arrives, then the pool closes and the workers finish. The services go before the pool they were
// given, and the managed server stops last because the others connect to it.
void BackendApp::shutdown() {
    m_pruneTimer.stop();
    if (m_server) m_server->closeListener();
    if (m_realtime) m_realtime->shutdown();
    if (m_pool) m_pool->close();
    // Tasks on these threads can hold plain pointers to the services, as garbage collection does
    // to m_storage, so they get up to 30 seconds to end before the resets below.
    m_workers.waitForDone(30000);
    m_realtime.reset();
    m_rest.reset();
    m_storage.reset();
    m_server.reset();
    m_pool.reset();
    if (m_cluster) {
        // Cleared first so that this intended stop is not handled as an unexpected exit and
        // answered with a restart.
        m_cluster->onUnexpectedExit = nullptr;
        m_cluster->stop();
    }
}

} // namespace backend::app

#include "moc_BackendApp.cpp"
