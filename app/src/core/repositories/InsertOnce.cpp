#include "core/repositories/InsertOnce.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/backend/BackendError.h"

namespace app::rows {

using platform::backend::BackendError;
using platform::backend::QueryBuilder;
using platform::backend::sb;

QCoro::Task<InsertedRow> insertOnce(QString table, Json row, QString store, QList<const char *> columns,
                                    QString unreadable) {
    InsertedRow result;
    QueryBuilder insert = sb().from(table);
    insert.insert(row);
    try {
        co_await insert.execute();
        result.row = std::move(row);
        co_return result;
    } catch (const BackendError &e) {
        if (!e.isDuplicate()) throw;
    }
    QueryBuilder read = sb().from(table);
    read.select().eq(QStringLiteral("id"), row["id"]).eq(QStringLiteral("store_id"), text(store));
    const QList<Json> found = co_await readAll(read);
    if (found.isEmpty()) throw OutcomeUnknown(unreadable);
    result.outcome = sameColumns(row, found.first(), columns) ? SaveOutcome::StoredSame : SaveOutcome::StoredDifferent;
    result.row = found.first();
    co_return result;
}

} // namespace app::rows
