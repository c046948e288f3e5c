#pragma once
// Command-line settings of velico_backend.
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

namespace backend::config {

struct Options {
    QString dataDir;           // --data-dir: secrets, keys and (without --db-url) the PostgreSQL cluster
    QString dbUrl;             // --db-url: an existing PostgreSQL (admin connection for migrations)
    quint16 port = 54321;      // --port; 0 picks a free port
    QString migrationsDir;     // --migrations
    QString jwtSecretFile;     // --jwt-secret-file; default <data>/jwt_secret
    int poolSize = 10;         // --pool-size: database connections (and worker threads) for requests
    int httpThreads = 4;       // --http-threads: threads that read requests and write answers (0: the main one)
    int tokenLifetimeDays = 30;// --token-lifetime-days: lifetime of user tokens minted by the database
    qint64 maxBodyBytes = 10 * 1024 * 1024; // --max-body-mb
    QString storageDir;        // --storage-dir: object files; default <data>/storage
    qint64 maxObjectBytes = 10 * 1024 * 1024; // --max-object-mb: largest stored object
    QStringList pgOptions;     // --pg-option name=value (repeatable), settings of the managed cluster
    bool initOnly = false;     // --init-only: create the cluster and stop
    int realtimeIdleMs = 60000;// --realtime-idle-ms: a realtime socket silent this long is closed
    int maxJsonDepth = 64;     // --max-json-depth: nesting of JSON input and of select/or/and/not groups
    QList<QHostAddress> trustedProxies; // --trusted-proxy (repeatable): peers whose X-Forwarded-For is believed

    // Parses the arguments; on a usage error prints it and returns false.
    bool parse(const QStringList &arguments, QString *error);
};

} // namespace backend::config
