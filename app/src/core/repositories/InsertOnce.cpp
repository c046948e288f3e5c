/*
 * Writes a row under an id the client made and turns a duplicate error into an answer about what
 * is stored. The longer insertOnce sends the insert and, on a duplicate, reads the row back by id
 * and compares it with the one sent. The shorter one takes the store from the row, calls the
 * longer one and turns a differing row into an exception that carries it.
 */
#include "core/repositories/InsertOnce.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/backend/BackendError.h"

#include <velico/ComposedText.h>

namespace app::rows {

using platform::backend::BackendError;
using platform::backend::QueryBuilder;
using platform::backend::sb;

QCoro::Task<InsertedRow> insertOnce(QString table, Json row, QString store, QList<const char *> columns,
                                    QString unreadable, platform::backend::BackendClient *client) {
    InsertedRow result;
    platform::backend::BackendClient &db = client ? *client : sb();
    QueryBuilder insert = db.from(table);
    insert.insert(row);
    QueryBuilder read = db.from(table);
    // C++ allows no co_await inside a catch handler, so the error is kept here and the read-back
    // runs after the handler.
    std::optional<BackendError> duplicate;
    try {
        co_await insert.execute();
        result.row = velico::composedJson(std::move(row)); // as the client sent it
        co_return result;
    } catch (const BackendError &e) {
        if (!e.isDuplicate()) throw;
        duplicate = e;
    }
    read.select().eq(QStringLiteral("id"), row["id"]);
    if (!store.isEmpty()) read.eq(QStringLiteral("store_id"), text(store));
    QList<Json> found;
    try {
        found = co_await readAll(read);
    } catch (...) {
        throw OutcomeUnknown(unreadable);
    }
    // No row under this id: the duplicate was another unique value, a refusal of this write.
    if (found.isEmpty()) throw *duplicate;
    // Only `columns` count: 12 sent and 12.0 stored is StoredSame, 12 and 13 is StoredDifferent.
    result.outcome = sameColumns(row, found.first(), columns) ? SaveOutcome::StoredSame : SaveOutcome::StoredDifferent;
    result.row = found.first();
    co_return result;
}

QCoro::Task<SaveOutcome> insertOnce(QString table, Json row, QList<const char *> columns, QString what,
                                    platform::backend::BackendClient *client) {
    // Taken before `row` is moved into the call below; a missing or non-text store_id leaves the
    // read-back unscoped.
    const QString store = row.contains("store_id") && row["store_id"].is_string()
                              ? QString::fromStdString(row["store_id"].get<std::string>())
                              : QString();
    const QString unreadable = QStringLiteral("Không lưu được ") + what.toLower();
    InsertedRow inserted = co_await insertOnce(std::move(table), std::move(row), store, columns, unreadable, client);
    if (inserted.outcome == SaveOutcome::StoredDifferent)
        throw StoredDifferently(storedEarlierText(what, QStringLiteral("thông tin khác")), std::move(inserted.row));
    co_return inserted.outcome;
}

} // namespace app::rows
