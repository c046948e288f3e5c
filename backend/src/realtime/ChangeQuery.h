#pragma once
// The statement that decides, for one subscriber identity, which captured rows of one table it may see and
// which of its filters they pass, and renders them as REST renders rows (to_json of the selectable columns).
// The rows are rebuilt from the captured JSON (json_populate_record), aliased by the table's name so the table's
// own SELECT policies apply to them as written; run under the subscriber's role and claims.
//
// Result columns per input row: ordinality, visible (bool), record (json text), key (json text of the primary
// key columns), filter results (bool[] in the order of `filters`).
#include <QByteArray>
#include <vector>
#include "db/PgConnection.h"
#include "realtime/ChangeFilter.h"
#include "realtime/TableCatalog.h"

namespace backend::realtime {

struct ChangeQuery {
    QByteArray sql;
    db::Params params; // $1 (the JSON array of rows) first, then the filter values

    static ChangeQuery build(const TableInfo &table, const RoleAccess &access,
                             const std::vector<const std::vector<FilterCondition> *> &filters);
};

// A statement that fails when the filter does not fit the table (unknown operator for the column's type, a
// value that does not convert). Its params are the filter values.
ChangeQuery filterCheckQuery(const TableInfo &table, const std::vector<FilterCondition> &filter);

} // namespace backend::realtime
