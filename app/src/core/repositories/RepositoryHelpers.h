#pragma once
// Small helpers the repositories share: row ids, instants, the current store and text values.
#include "platform/backend/QueryBuilder.h"

#include <velico/Json.h>

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <cmath>
#include <optional>

namespace app::rows {

// A new version 4 UUID as text, without braces.
inline QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Whether `id` can name a row at all: row ids are UUIDs, so any other text names no row.
inline bool isRowId(const QString &id) { return !QUuid::fromString(id).isNull(); }

// An instant as ISO-8601 in UTC with milliseconds and "Z".
inline QString isoUtc(const QDateTime &instant) { return instant.toUTC().toString(Qt::ISODateWithMs); }

// The store id from storeId(), with an empty text counted as no store.
inline std::optional<QString> usableStore(const std::optional<QString> &store) {
    if (store && !store->isEmpty()) return store;
    return std::nullopt;
}

// A number as JSON: whole values (within ±2^53) as integers, so "20" is not sent as "20.0".
inline Json number(double value) {
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= 9007199254740992.0)
        return Json(static_cast<long long>(value));
    return Json(value);
}

// Every matching row, page by page with the primary key "id" as tie-break. A plain function, so coroutines can
// await it (g++ 12 miscompiles the braced default argument of executeAll inside a co_await).
inline QCoro::Task<QList<Json>> readAll(const platform::backend::QueryBuilder &query) { return query.executeAll(); }

inline Json text(const QString &s) { return Json(s.toStdString()); }
inline Json textOrNull(const std::optional<QString> &s) { return s ? text(*s) : Json(nullptr); }

} // namespace app::rows
