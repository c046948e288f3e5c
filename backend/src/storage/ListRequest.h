#pragma once
// POST /object/list/<bucket>: {"prefix": "a/b", "limit": 100, "offset": 0,
// "sortBy": {"column": "name", "order": "asc"}, "search": "…"} → the entries one level below the prefix.
#include <QByteArray>
#include <QString>
#include "db/PgConnection.h"

namespace backend::storage {

struct ListRequest {
    QString prefix;          // normalised, no trailing "/"
    QString search;          // case-insensitive start of the names below the prefix
    int limit = 100;         // 1…1500
    int offset = 0;
    QByteArray sortColumn = "name"; // name | updated_at | created_at | last_accessed_at
    bool ascending = true;

    // Throws the InvalidRequest ApiError for a body that is not such an object.
    static ListRequest parse(const QByteArray &body);

    // The statement returning the page as one JSON array: folders first (name order), then files in the
    // requested order (name as the tie-break). Parameters: $1 bucket id, then those of this request.
    QByteArray sql() const;
    db::Params params(const QString &bucket) const;
};

} // namespace backend::storage
