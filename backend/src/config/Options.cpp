/*
 * Turns the argument list into the fields of Options: the options are declared, parsed together,
 * then copied out one after another. Numeric defaults are the values the fields already hold,
 * while several paths derive from the data folder. The first bad value stops the work with false
 * and a message in `error`; fields set before it keep their new values, so the object is not to be
 * used after a failure.
 */
#include "config/Options.h"

#include <QCommandLineParser>
#include <QDir>

namespace backend::config {

bool Options::parse(const QStringList &arguments, QString *error) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Velico local back end: REST, realtime and storage over PostgreSQL"));
    p.addHelpOption();
    const QCommandLineOption dataDirO(QStringLiteral("data-dir"), QStringLiteral("Data folder"), QStringLiteral("dir"));
    const QCommandLineOption dbUrlO(QStringLiteral("db-url"), QStringLiteral("Use an existing PostgreSQL"), QStringLiteral("url"));
    const QCommandLineOption portO(QStringLiteral("port"), QStringLiteral("HTTP port on 127.0.0.1 (0: any free port)"), QStringLiteral("port"));
    const QCommandLineOption migO(QStringLiteral("migrations"), QStringLiteral("Migrations folder"), QStringLiteral("dir"));
    const QCommandLineOption secretO(QStringLiteral("jwt-secret-file"), QStringLiteral("File holding the JWT secret"), QStringLiteral("file"));
    const QCommandLineOption poolO(QStringLiteral("pool-size"), QStringLiteral("Database connections for requests"), QStringLiteral("n"));
    const QCommandLineOption httpO(QStringLiteral("http-threads"),
                                   QStringLiteral("Threads that read requests and write answers (0: the main one)"),
                                   QStringLiteral("n"));
    const QCommandLineOption lifeO(QStringLiteral("token-lifetime-days"), QStringLiteral("Lifetime of user tokens"), QStringLiteral("days"));
    const QCommandLineOption bodyO(QStringLiteral("max-body-mb"), QStringLiteral("Largest accepted request body"), QStringLiteral("MiB"));
    const QCommandLineOption storageO(QStringLiteral("storage-dir"), QStringLiteral("Folder of the stored objects"), QStringLiteral("dir"));
    const QCommandLineOption objectO(QStringLiteral("max-object-mb"), QStringLiteral("Largest stored object"), QStringLiteral("MiB"));
    const QCommandLineOption pgO(QStringLiteral("pg-option"), QStringLiteral("PostgreSQL setting of the managed cluster"), QStringLiteral("name=value"));
    const QCommandLineOption initO(QStringLiteral("init-only"), QStringLiteral("Create the cluster, then exit"));
    const QCommandLineOption idleO(QStringLiteral("realtime-idle-ms"),
                                   QStringLiteral("Close realtime sockets silent this long"), QStringLiteral("ms"));
    const QCommandLineOption depthO(QStringLiteral("max-json-depth"),
                                    QStringLiteral("Deepest nesting of JSON input and of select/or/and groups"),
                                    QStringLiteral("levels"));
    const QCommandLineOption proxyO(QStringLiteral("trusted-proxy"),
                                    QStringLiteral("Address of a proxy whose X-Forwarded-For is believed (repeatable)"),
                                    QStringLiteral("address"));
    p.addOptions({dataDirO, dbUrlO, portO, migO, secretO, poolO, httpO, lifeO, bodyO, storageO, objectO, pgO, initO, idleO,
                  depthO, proxyO});
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return false;
    }
    // Help takes the same way out as a usage error: the text travels in `error` and the result is
    // false, so the return value alone does not tell the two apart.
    if (p.isSet(QStringLiteral("help"))) {
        *error = p.helpText();
        return false;
    }
    // An option that was not given leaves `out` alone and succeeds, so the caller must load the
    // default into it first. Both bounds are inclusive: for --port, 65535 passes, while 65536 and
    // "80a" are refused with a message.
    auto number = [&](const QCommandLineOption &o, qint64 lo, qint64 hi, qint64 &out) {
        if (!p.isSet(o)) return true;
        bool ok = false;
        const qint64 v = p.value(o).toLongLong(&ok);
        if (!ok || v < lo || v > hi) {
            *error = QStringLiteral("invalid --%1: %2").arg(o.names().first(), p.value(o));
            return false;
        }
        out = v;
        return true;
    };
    dataDir = p.isSet(dataDirO) ? p.value(dataDirO) : QStringLiteral(VELICO_REPO_DIR "/.data/backend");
    // Made absolute before the secret file and storage paths are derived from it. Started in /srv
    // with --data-dir d, the secret defaults to /srv/d/jwt_secret.
    dataDir = QDir(dataDir).absolutePath();
    dbUrl = p.value(dbUrlO);
    migrationsDir = p.isSet(migO) ? p.value(migO) : QStringLiteral(VELICO_BACKEND_MIGRATIONS_DIR);
    // A path given explicitly is kept as typed, so a relative one depends on the working directory
    // when it is opened; storageDir is made absolute in either case.
    jwtSecretFile = p.isSet(secretO) ? p.value(secretO) : dataDir + QStringLiteral("/jwt_secret");
    storageDir = QDir(p.isSet(storageO) ? p.value(storageO) : dataDir + QStringLiteral("/storage")).absolutePath();
    pgOptions = p.values(pgO);
    initOnly = p.isSet(initO);
    // `v` is shared by all the numeric options and must be reloaded before each call. Otherwise an
    // absent --pool-size would inherit the port, 54321 by default.
    qint64 v = port;
    if (!number(portO, 0, 65535, v)) return false;
    port = quint16(v);
    v = poolSize;
    if (!number(poolO, 1, 200, v)) return false;
    poolSize = int(v);
    v = httpThreads;
    if (!number(httpO, 0, 64, v)) return false;
    httpThreads = int(v);
    v = tokenLifetimeDays;
    if (!number(lifeO, 1, 3650, v)) return false;
    tokenLifetimeDays = int(v);
    // The option counts MiB but the field counts bytes, so the default goes down to 10 and back up
    // to 10485760. A default that is not a whole number of MiB would be rounded down here. The
    // upper limit of 4096 MiB is 4294967296 bytes, which needs the 64-bit field.
    v = maxBodyBytes / (1024 * 1024);
    if (!number(bodyO, 1, 4096, v)) return false;
    maxBodyBytes = v * 1024 * 1024;
    v = realtimeIdleMs;
    if (!number(idleO, 100, 3600000, v)) return false;
    realtimeIdleMs = int(v);
    v = maxObjectBytes / (1024 * 1024);
    if (!number(objectO, 1, 4096, v)) return false;
    maxObjectBytes = v * 1024 * 1024;
    v = maxJsonDepth;
    if (!number(depthO, 2, 512, v)) return false;
    maxJsonDepth = int(v);
    for (const QString &text : p.values(proxyO)) {
        // QHostAddress parses literal addresses and does no name lookup, so a host name gives a
        // null address and is refused.
        const QHostAddress address(text);
        if (address.isNull()) {
            *error = QStringLiteral("invalid --trusted-proxy: %1").arg(text);
            return false;
        }
        trustedProxies.append(address);
    }
    return true;
}

} // namespace backend::config
