#pragma once
// Applies the ordered SQL files of a migrations folder ("0001_name.sql", …), each once, in its own transaction,
// and records them in private.schema_migrations.
#include <QString>
#include <QStringList>
#include "db/PgConnection.h"

namespace backend::db {

class Migrator {
public:
    explicit Migrator(QString directory) : m_dir(std::move(directory)) {}
    // Returns the file names applied by this call. Throws DbError (with the file name in the message) or
    // std::runtime_error when the folder cannot be read.
    QStringList apply(PgConnection &admin) const;
    QStringList files() const;

private:
    QString m_dir;
};

} // namespace backend::db
