#pragma once
// The statement that decides, for one subscriber identity, which captured rows of one table it may see and
// which of its filters they pass, and renders them as REST renders rows (to_json of the selectable columns).
// The rows are rebuilt from the captured JSON (json_populate_record), aliased by the table's name so the table's
// own SELECT policies apply to them as written; run under the subscriber's role and claims.
//
// Result columns per input row: ordinality, visible (bool), record (json text), key (json text of the primary
// key columns), filter results (bool[] in the order of `filters`).
#include <QByteArray>
#include <functional>
#include <vector>
#include "db/PgConnection.h"
#include "realtime/ChangeFilter.h"
#include "realtime/TableCatalog.h"

namespace backend::realtime {

// Puts a value into a statement: a quoted literal, or a parameter placeholder.
using BindValue = std::function<QByteArray(const QByteArray &value)>;

// The check statement over `rowsSql` (an expression for the JSON array of captured rows, e.g. "$1" of a
// prepared statement); filter values bound through `bind`.
QByteArray changeQuery(const TableInfo &table, const RoleAccess &access,
                       const std::vector<const std::vector<FilterCondition> *> &filters, const QByteArray &rowsSql,
                       const BindValue &bind);

struct FilterCheck {
    QByteArray sql;
    db::Params params;
};

// A statement that fails when the filter does not fit the table (no such operator for the column's type, a
// value that does not convert). Its values are parameters.
FilterCheck filterCheckQuery(const TableInfo &table, const std::vector<FilterCondition> &filter);

} // namespace backend::realtime
