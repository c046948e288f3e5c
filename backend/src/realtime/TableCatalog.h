#pragma once
// What the change dispatcher needs to know of a tracked table — its columns, key, row security — and, per
// database role, which columns the role may select and the table's SELECT policies for that role as one SQL
// predicate over the row. Loaded from the catalog on first use and dropped whenever the catalog version moves
// (every DDL statement bumps it). Used from the dispatcher's thread only.
#include <QByteArray>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "db/PgConnection.h"

namespace backend::realtime {

struct TableColumn {
    std::string name;
    std::string typname; // pg_type.typname, e.g. "int8", "_text"
};

struct TableInfo {
    unsigned oid = 0;
    std::string schema;
    std::string name;
    bool tracked = false;     // has the change trigger
    bool rowSecurity = false; // relrowsecurity
    bool forceRowSecurity = false;
    bool replicaFull = false; // REPLICA IDENTITY FULL
    std::string owner;
    std::vector<TableColumn> columns; // attnum order
    std::vector<std::string> primaryKey;

    const TableColumn *column(const std::string &name) const;
};

struct RoleAccess {
    std::vector<std::string> columns; // selectable by the role, attnum order
    QByteArray columnsJson;           // [{"name":…,"type":…}] of those columns
    std::string predicate;            // SQL over the row (alias = the table's name); "true" without row security
    bool canSelect() const { return !columns.empty(); }
    bool selects(const std::string &column) const;
};

class TableCatalog {
public:
    // Drops everything when the catalog version (private.schema_version) moved since the last call; answers
    // whether it did.
    bool refresh(long long version);
    void clear();

    // nullptr when there is no such table. `admin` must run with an empty search_path (names come back
    // schema-qualified). Throws db::DbError.
    const TableInfo *table(db::PgConnection &admin, const std::string &schema, const std::string &name);
    const RoleAccess &access(db::PgConnection &admin, const TableInfo &table, const std::string &role);
    bool schemaExists(db::PgConnection &admin, const std::string &schema);

private:
    long long m_version = -2;
    std::map<std::pair<std::string, std::string>, std::optional<TableInfo>> m_tables;
    std::map<std::pair<unsigned, std::string>, RoleAccess> m_access;
};

} // namespace backend::realtime
