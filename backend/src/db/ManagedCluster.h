#pragma once
// A PostgreSQL cluster of the back end's own, kept in its data folder: initdb on first start, the server on a
// unix socket only, stopped with the back end. As root, PostgreSQL's processes run as the `postgres` user.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include "db/PgConnection.h"

namespace backend::db {

class ManagedCluster {
public:
    // `pgOptions` are extra "name=value" server settings (e.g. fsync=off for throw-away test clusters).
    ManagedCluster(QString dataDir, QStringList pgOptions = {});
    ~ManagedCluster();

    QString clusterDir() const;
    QString socketDir() const;

    // Runs initdb when the cluster folder holds no cluster yet. Throws std::runtime_error.
    void ensureInitialised();
    // Starts the server and waits until it accepts connections. Throws std::runtime_error.
    void start();
    // The same without blocking the event loop, for a restart after the server ended under the back end: calls
    // `done` with an empty text once the server accepts connections, or with the reason it did not start.
    void startInBackground(std::function<void(const QString &error)> done);
    // Fast shutdown; waits for the server to end. Cancels a start in the background.
    void stop();
    bool isRunning() const;
    // Called (from the event loop) when the server ends without stop(): killed, crashed. Not from inside
    // start() or stop().
    std::function<void(const QString &how)> onUnexpectedExit;

    // The superuser connection over the unix socket.
    ConnSpec superuserSpec() const;

private:
    enum class Step { Waiting, Ready, Failed };
    // A start under way: first the processes of a server that was killed let go of the cluster, then the new
    // server comes up.
    struct Startup {
        QElapsedTimer clock;
        bool launched = false;
        bool endedOldProcesses = false;
        QString error;
    };

    void prepareProcess(QProcess &p) const;
    void takeOwnership(const QString &path) const;
    void stopOrphan();
    void stopServer();
    void cancelStart();
    void prepareStart();
    Step advance(Startup &s);
    void launch();
    QString notStarted(const QString &logPath);
    bool postgresCanReach(const QString &dir) const;
    QString postgresBinary(const QString &name) const;

    QString m_dataDir;
    QString m_socketDir;
    QStringList m_pgOptions;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QTimer> m_startTimer; // drives startInBackground()
    bool m_asRoot = false;
    unsigned m_uid = 0, m_gid = 0;
};

} // namespace backend::db
