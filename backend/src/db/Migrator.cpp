/*
 * Brings a database up to date with a folder of SQL files. apply() lists the files, takes a
 * database-wide lock, reads which ones are recorded as done and runs the rest in name order,
 * stopping at the first failure. Files committed before a failure stay applied, so the next run
 * goes on from the one that failed.
 */
#include "db/Migrator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace backend::db {

namespace {
// Taken for the whole run so two back ends on one database never migrate at the same time.
constexpr const char *kLockKey = "7242017001";
} // namespace

QStringList Migrator::files() const {
    QDir dir(m_dir);
    if (!dir.exists()) throw std::runtime_error("migrations folder not found: " + m_dir.toStdString());
    static const QRegularExpression name(QStringLiteral("^\\d{4}_[A-Za-z0-9_]+\\.sql$"));
    QStringList out;
    for (const QString &f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        if (name.match(f).hasMatch()) out << f;
    return out;
}

QStringList Migrator::apply(PgConnection &admin) const {
    const QStringList all = files();
    // The lock belongs to the session, not to a transaction, so it holds across the COMMIT of each
    // file. It is taken before the table is read; a second back end that waited here then sees
    // what the first one applied.
    admin.exec(QByteArray("SELECT pg_advisory_lock(") + kLockKey + ")");
    QStringList applied;
    try {
        admin.exec("CREATE SCHEMA IF NOT EXISTS private;"
                   "REVOKE ALL ON SCHEMA private FROM PUBLIC;"
                   "CREATE TABLE IF NOT EXISTS private.schema_migrations ("
                   "  version text PRIMARY KEY,"
                   "  checksum text NOT NULL,"
                   "  applied_at timestamptz NOT NULL DEFAULT now())");
        QHash<QString, QByteArray> done;
        const PgResult rows = admin.exec("SELECT version, checksum FROM private.schema_migrations");
        for (int i = 0; i < rows.rows(); ++i) done.insert(QString::fromUtf8(rows.value(i, 0)), rows.value(i, 1));

        for (const QString &file : all) {
            QFile f(QDir(m_dir).filePath(file));
            if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read migration " + file.toStdString());
            const QByteArray sql = f.readAll();
            const QByteArray sum = QCryptographicHash::hash(sql, QCryptographicHash::Sha256).toHex();
            // An applied file is not run again even when its checksum differs; the difference is
            // only logged.
            if (done.contains(file)) {
                if (done.value(file) != sum)
                    qWarning().noquote() << "[Backend] migration" << file << "changed after it was applied; not re-run";
                continue;
            }
            try {
                admin.exec("BEGIN");
                admin.exec(sql);
                // Recorded in the same transaction as the file's own statements, so both are kept
                // or neither is.
                admin.execParams("INSERT INTO private.schema_migrations (version, checksum) VALUES ($1, $2)",
                                 {file.toUtf8(), sum});
                admin.exec("COMMIT");
            } catch (const DbError &e) {
                // The failed transaction must be ended first, or the unlock below would be refused
                // as well.
                if (admin.isHealthy() && admin.inTransaction()) admin.exec("ROLLBACK");
                throw DbError(e.sqlstate(), "migration " + file.toStdString() + ": " + e.message(), e.detail(), e.hint());
            }
            qInfo().noquote() << "[Backend] migration applied:" << file;
            applied << file;
        }
    } catch (...) {
        // On a lost connection there is nothing to release: the server drops the lock with the
        // session.
        if (admin.isHealthy()) admin.exec(QByteArray("SELECT pg_advisory_unlock(") + kLockKey + ")");
        throw;
    }
    admin.exec(QByteArray("SELECT pg_advisory_unlock(") + kLockKey + ")");
    return applied;
}

} // namespace backend::db
