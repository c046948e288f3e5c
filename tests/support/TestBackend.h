#pragma once
// A throw-away velico_backend for integration tests: one per test program, with its own data folder and
// PostgreSQL cluster (copied from a template made once per build folder) on a free port.
//
//   #include "support/TestBackend.h"
//   auto &be = testsupport::TestBackend::instance();
//   be.exec("CREATE TABLE public.things (…)");     // superuser SQL for seeding and inspection
//   be.query("SELECT * FROM things WHERE id = $1", {id});
//   http GET be.restUrl() + "/things" with apikey be.anonKey(), Bearer be.mintUserToken(userId)
//
// Test programs that use it need velico_backend built first: add `add_dependencies(test_<name> velico_backend)`
// to tests/<name>/CMakeLists.txt.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <velico/Json.h>

struct pg_conn;

namespace testsupport {

class TestBackend {
public:
    // Starts the back end on first use; later calls return the same one. Throws std::runtime_error.
    static TestBackend &instance();
    // Extra velico_backend flags (e.g. a short --realtime-idle-ms); set before the first instance().
    static void setExtraArguments(const QStringList &arguments);
    // The velico_backend it starts: the build's own, or another build's named by VELICO_TEST_BACKEND.
    static QString program();
    ~TestBackend();

    QString baseUrl() const;  // http://127.0.0.1:<port>
    QString restUrl() const;  // baseUrl + "/rest/v1"
    quint16 port() const { return m_port; }
    QByteArray anonKey() const { return m_anonKey; }
    QByteArray serviceKey() const { return m_serviceKey; }
    QString dataDir() const { return m_dataDir; }
    // The back end's process id (0 when it is not running), for tests that signal it.
    qint64 processId() const;
    // A signed user token (role authenticated, sub = userId), minted by the database like a login does.
    QByteArray mintUserToken(const QString &userId);

    // Superuser SQL over the cluster's unix socket. exec runs one or more statements; query returns the rows of
    // one statement (SELECT, or DML with RETURNING) as a JSON array of objects; scalar the first value as text.
    // Parameters are text ($1, $2, …); a null QString is SQL NULL. All throw std::runtime_error on failure.
    void exec(const QString &sql);
    Json query(const QString &sql, const QStringList &params = {});
    QString scalar(const QString &sql, const QStringList &params = {});

    // Stops and starts the back end again on the same port and data folder.
    void restart();
    void stop();
    void start();
    bool isRunning() const;

private:
    TestBackend();
    void connectDb();
    void disconnectDb();

    QString m_dataDir;
    quint16 m_port = 0;
    QByteArray m_anonKey;
    QByteArray m_serviceKey;
    std::unique_ptr<QProcess> m_process;
    pg_conn *m_db = nullptr;
};

} // namespace testsupport
