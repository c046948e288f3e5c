/*
 * Reads from the PostgreSQL catalogs what a table looks like and what a role may see of it, and
 * caches both. refresh() drops the caches when the version changes; table() then loads a table on
 * first use, and access() combines that table with a role into selectable columns and a row
 * predicate in SQL. Pointers and references handed out point into the caches, so they must not be
 * kept across a refresh() that returns true or a clear().
 */
#include "realtime/TableCatalog.h"

#include <velico/Json.h>

namespace backend::realtime {

namespace {

// Gives no row for anything but ordinary and partitioned tables, so a view counts as missing.
// Primary key columns come in index order, not table order: PRIMARY KEY (b, a) on a table (a, b)
// gives ["b","a"].
const char *kTableSql = R"SQL(
SELECT c.oid, c.relrowsecurity, c.relforcerowsecurity, c.relreplident = 'f', pg_catalog.pg_get_userbyid(c.relowner),
       EXISTS (SELECT 1 FROM pg_catalog.pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = 'velico_capture_change'),
       (SELECT pg_catalog.json_agg(pg_catalog.json_build_object('name', a.attname, 'type', ty.typname) ORDER BY a.attnum)
          FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type ty ON ty.oid = a.atttypid
         WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped)::text,
       (SELECT pg_catalog.json_agg(a.attname ORDER BY k.ord)
          FROM pg_catalog.pg_index i
          CROSS JOIN LATERAL pg_catalog.unnest(i.indkey::int2[]) WITH ORDINALITY AS k(num, ord)
          JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.num
         WHERE i.indrelid = c.oid AND i.indisprimary)::text
FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')
)SQL";

// The outer SELECT has no FROM, so it yields exactly one row and access() can read row 0 without
// checking the count. The column list is null when the role may read no column.
const char *kAccessSql = R"SQL(
SELECT (SELECT pg_catalog.json_agg(a.attname ORDER BY a.attnum)
          FROM pg_catalog.pg_attribute a
         WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped
           AND pg_catalog.has_column_privilege($2::name, $1::oid, a.attnum, 'SELECT'))::text,
       coalesce((SELECT r.rolbypassrls FROM pg_catalog.pg_roles r WHERE r.rolname = $2::name), false),
       pg_catalog.pg_has_role($2::name, (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = $1::oid), 'USAGE')
)SQL";

// SELECT policies that apply to the role, deparsed with every name schema-qualified (empty search_path).
const char *kPoliciesSql = R"SQL(
SELECT p.polpermissive, pg_catalog.pg_get_expr(p.polqual, p.polrelid)
FROM pg_catalog.pg_policy p
WHERE p.polrelid = $1::oid AND p.polcmd IN ('r', '*') AND p.polqual IS NOT NULL
  AND (0::oid = ANY (p.polroles)
       OR EXISTS (SELECT 1 FROM pg_catalog.unnest(p.polroles) AS r(oid) WHERE pg_catalog.pg_has_role($2::name, r.oid, 'USAGE')))
ORDER BY p.polname
)SQL";

// PostgreSQL's text format writes a boolean as "t" or "f".
bool truthy(const QByteArray &v) { return v == "t"; }

} // namespace

const TableColumn *TableInfo::column(const std::string &name) const {
    for (const auto &c : columns)
        if (c.name == name) return &c;
    return nullptr;
}

bool RoleAccess::selects(const std::string &column) const {
    for (const auto &c : columns)
        if (c == column) return true;
    return false;
}

// Call it before table() and access() for a batch, since it may empty what they returned earlier.
// A negative version clears on every call, even when it equals the last one.
bool TableCatalog::refresh(long long version) {
    // Without a version counter nothing tells us about DDL: keep nothing between batches.
    const bool changed = version != m_version || version < 0;
    if (changed) clear();
    m_version = version;
    return changed;
}

// Both caches go together: the access entries are derived from the table entries' columns and row
// security flags.
void TableCatalog::clear() {
    m_tables.clear();
    m_access.clear();
}

bool TableCatalog::schemaExists(db::PgConnection &admin, const std::string &schema) {
    const db::PgResult r = admin.execParams("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1",
                                            {QByteArray::fromStdString(schema)});
    return r.rows() > 0;
}

const TableInfo *TableCatalog::table(db::PgConnection &admin, const std::string &schema, const std::string &name) {
    const auto key = std::make_pair(schema, name);
    auto it = m_tables.find(key);
    // A table that was not found is cached as well, as an empty optional, so repeated changes to
    // it cost no further query until the next clear(). If the query throws, nothing is stored and
    // the next call asks again.
    if (it == m_tables.end()) {
        std::optional<TableInfo> info;
        const db::PgResult r =
            admin.execParams(kTableSql, {QByteArray::fromStdString(schema), QByteArray::fromStdString(name)});
        if (r.rows() > 0) {
            TableInfo t;
            t.oid = r.value(0, 0).toUInt();
            t.schema = schema;
            t.name = name;
            t.rowSecurity = truthy(r.value(0, 1));
            t.forceRowSecurity = truthy(r.value(0, 2));
            t.replicaFull = truthy(r.value(0, 3));
            t.owner = r.value(0, 4).toStdString();
            t.tracked = truthy(r.value(0, 5));
            // json_agg over no rows is null rather than an empty array, so a table without
            // columns, or without a primary key below, leaves its list empty.
            if (!r.isNull(0, 6))
                for (const Json &c : velico::parseJson(r.value(0, 6)))
                    t.columns.push_back({c["name"].get<std::string>(), c["type"].get<std::string>()});
            if (!r.isNull(0, 7))
                for (const Json &c : velico::parseJson(r.value(0, 7))) t.primaryKey.push_back(c.get<std::string>());
            info = std::move(t);
        }
        it = m_tables.emplace(key, std::move(info)).first;
    }
    return it->second ? &*it->second : nullptr;
}

const RoleAccess &TableCatalog::access(db::PgConnection &admin, const TableInfo &table, const std::string &role) {
    // Keyed by oid, so a table dropped and created again under the same name does not pick up the
    // old table's entry.
    const auto key = std::make_pair(table.oid, role);
    auto it = m_access.find(key);
    if (it != m_access.end()) return it->second;

    RoleAccess a;
    const QByteArray oid = QByteArray::number(table.oid);
    const QByteArray roleName = QByteArray::fromStdString(role);
    const db::PgResult r = admin.execParams(kAccessSql, {oid, roleName});
    std::vector<std::string> selectable;
    if (!r.isNull(0, 0))
        for (const Json &c : velico::parseJson(r.value(0, 0))) selectable.push_back(c.get<std::string>());
    const bool bypass = truthy(r.value(0, 1));
    const bool owns = truthy(r.value(0, 2));

    Json columns = Json::array();
    // Walking the table's columns on the outside keeps their order and lets the type be taken from
    // there, as the access query returns names only.
    for (const auto &c : table.columns)
        for (const auto &s : selectable)
            if (s == c.name) {
                a.columns.push_back(c.name);
                columns.push_back(Json{{"name", c.name}, {"type", c.typname}});
            }
    a.columnsJson = velico::dumpJson(columns);

    // Row security does not apply when the table has it off, when the role bypasses it, or when
    // the role has the owner's privileges and the table does not force it on its owner.
    if (!table.rowSecurity || bypass || (owns && !table.forceRowSecurity)) {
        a.predicate = "true";
    } else {
        // As PostgreSQL combines them: any permissive policy lets a row through, every restrictive one must hold;
        // with no permissive policy nothing is visible.
        std::vector<std::string> permissive, restrictive;
        const db::PgResult p = admin.execParams(kPoliciesSql, {oid, roleName});
        // Each expression gets its own parentheses, so an OR inside one policy cannot regroup with
        // the AND and OR added below.
        for (int i = 0; i < p.rows(); ++i)
            (truthy(p.value(i, 0)) ? permissive : restrictive).push_back("(" + p.value(i, 1).toStdString() + ")");
        std::string pred;
        if (permissive.empty()) {
            pred = "false";
        } else {
            pred = "(";
            for (size_t i = 0; i < permissive.size(); ++i) pred += (i ? " OR " : "") + permissive[i];
            pred += ")";
        }
        // Permissive a and b with restrictive c give "((a) OR (b)) AND (c)"; with c alone the
        // result is "false AND (c)", which lets no row through.
        for (const auto &q : restrictive) pred += " AND " + q;
        a.predicate = pred;
    }
    return m_access.emplace(key, std::move(a)).first->second;
}

} // namespace backend::realtime
