/*
 * Reads the PostgreSQL catalogs and fills a new SchemaCache. Each catalog query aggregates its
 * result into one JSON text, which query() parses and loadSchema() walks through to build the
 * structs. Tables must be loaded before constraints, since keys are attached to tables already in
 * the map. The version is read before everything else, so a schema change during the load leaves
 * the cache marked with the older number rather than the newer one.
 */
#include "schema/SchemaLoader.h"

#include <velico/Json.h>

namespace backend::schema {

namespace {

// Positive attnum leaves out system columns such as ctid, and dropped columns remain in
// pg_attribute until filtered out. The coalesce turns a schema without tables into an empty array,
// because json_agg over no rows is NULL.
const char *kTablesSql = R"SQL(
SELECT coalesce(json_agg(t ORDER BY t.name), '[]')::text FROM (
  SELECT c.relname AS name, c.relkind AS kind,
         (SELECT json_agg(json_build_object(
                   'name', a.attname, 'type', format_type(a.atttypid, a.atttypmod), 'typname', ty.typname,
                   'category', ty.typcategory, 'notnull', a.attnotnull,
                   'default', pg_get_expr(d.adbin, d.adrelid), 'generated', a.attgenerated <> '',
                   'identity', a.attidentity <> '') ORDER BY a.attnum)
          FROM pg_attribute a
          JOIN pg_type ty ON ty.oid = a.atttypid
          LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
          WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped) AS columns
  FROM pg_class c
  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'v', 'm', 'f', 'p')
) t
)SQL";

// conkey and confkey hold column numbers in matching order, and ORDINALITY preserves it, so
// columns[i] refers to ref_columns[i] even when the key order differs from the table's. The join
// to the referenced table is a left join because primary and unique constraints have none. Foreign
// keys that point outside public are left out.
const char *kConstraintsSql = R"SQL(
SELECT coalesce(json_agg(k ORDER BY k.name), '[]')::text FROM (
  SELECT con.conname AS name, con.contype AS type, c.relname AS "table",
         (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.conkey) WITH ORDINALITY k(num, ord)
          JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.num) AS columns,
         fc.relname AS ref_table,
         (SELECT json_agg(a.attname ORDER BY k.ord) FROM unnest(con.confkey) WITH ORDINALITY k(num, ord)
          JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.num) AS ref_columns
  FROM pg_constraint con
  JOIN pg_class c ON c.oid = con.conrelid
  LEFT JOIN pg_class fc ON fc.oid = con.confrelid
  WHERE c.relnamespace = 'public'::regnamespace AND con.contype IN ('p', 'u', 'f')
    AND (con.contype <> 'f' OR fc.relnamespace = 'public'::regnamespace)
) k
)SQL";

// proallargtypes is NULL when a function has input arguments only, so the types then come from
// proargtypes. That vector counts from 0 while the other arrays count from 1: for f(int, text), i
// = 1 reads proargtypes[0]. Missing modes likewise mean input. The prokind test leaves out
// procedures, aggregates and window functions.
const char *kFunctionsSql = R"SQL(
SELECT coalesce(json_agg(f ORDER BY f.name), '[]')::text FROM (
  SELECT p.proname AS name, p.provolatile AS volatility, p.proretset AS retset,
         format_type(p.prorettype, NULL) AS rettype, rt.typtype AS rettyptype,
         CASE WHEN rt.typrelid <> 0 THEN (SELECT r.relname FROM pg_class r WHERE r.oid = rt.typrelid
                                          AND r.relnamespace = 'public'::regnamespace AND r.relkind IN ('r','v','m','f','p'))
         END AS rettable,
         (SELECT json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod),
                                            'typname', ty.typname, 'category', ty.typcategory) ORDER BY a.attnum)
          FROM pg_attribute a JOIN pg_type ty ON ty.oid = a.atttypid
          WHERE rt.typrelid <> 0 AND a.attrelid = rt.typrelid AND a.attnum > 0 AND NOT a.attisdropped) AS retcols,
         (SELECT json_agg(json_build_object(
                    'name', coalesce(p.proargnames[i], ''),
                    'type', format_type(coalesce(p.proallargtypes[i], p.proargtypes[i - 1]), NULL),
                    'typname', ty.typname, 'category', ty.typcategory,
                    'mode', coalesce(p.proargmodes[i], 'i')) ORDER BY i)
          FROM generate_series(1, coalesce(array_length(p.proallargtypes, 1), p.pronargs)) AS i
          JOIN pg_type ty ON ty.oid = coalesce(p.proallargtypes[i], p.proargtypes[i - 1])) AS args,
         p.pronargdefaults AS ndefaults
  FROM pg_proc p
  JOIN pg_type rt ON rt.oid = p.prorettype
  WHERE p.pronamespace = 'public'::regnamespace AND p.prokind = 'f'
) f
)SQL";

// The backslash makes the underscore literal in LIKE, which drops the names PostgreSQL gives to
// array types, such as _text. Pseudo-types are left out by typtype, and row types are taken from
// public only.
const char *kTypesSql = R"SQL(
SELECT coalesce(json_agg(json_build_object('name', t.typname, 'schema', n.nspname)), '[]')::text
FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
WHERE n.nspname IN ('pg_catalog', 'public') AND t.typtype IN ('b', 'd', 'e', 'r', 'm', 'c')
  AND t.typname NOT LIKE '\_%' AND (t.typrelid = 0 OR n.nspname = 'public')
)SQL";

// Relies on the statement giving exactly one row with one JSON column, as an aggregate without
// GROUP BY does.
Json query(db::PgConnection &conn, const char *sql) {
    const db::PgResult r = conn.exec(sql);
    return velico::parseJson(r.value(0, 0));
}

// A missing key, a JSON null and a value that is not a string all become an empty string, so a
// column without a default ends up with an empty defaultExpr.
std::string str(const Json &j, const char *key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> strings(const Json &j, const char *key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it != j.end() && it->is_array())
        for (const auto &s : *it) out.push_back(s.get<std::string>());
    return out;
}

// Also used for function result columns and output arguments. Their JSON has no notnull, default,
// generated or identity keys, so those fields get false or an empty string.
Column column(const Json &c) {
    Column col;
    col.name = str(c, "name");
    col.type = str(c, "type");
    col.typname = str(c, "typname");
    const std::string cat = str(c, "category");
    col.category = cat.empty() ? 'U' : cat[0];
    col.notNull = c.value("notnull", false);
    col.defaultExpr = str(c, "default");
    col.generated = c.value("generated", false);
    col.identity = c.value("identity", false);
    return col;
}

} // namespace

long long catalogVersion(db::PgConnection &conn) {
    const db::PgResult r = conn.exec(
        "SELECT CASE WHEN to_regclass('private.schema_version') IS NULL THEN -1"
        " ELSE (SELECT last_value FROM private.schema_version) END");
    return r.value(0, 0).toLongLong();
}

std::shared_ptr<SchemaCache> loadSchema(db::PgConnection &conn) {
    auto cache = std::make_shared<SchemaCache>();
    cache->version = catalogVersion(conn);

    for (const Json &t : query(conn, kTablesSql)) {
        Table table;
        table.name = str(t, "name");
        const std::string kind = str(t, "kind");
        table.kind = kind.empty() ? 'r' : kind[0];
        if (t.contains("columns") && t["columns"].is_array())
            for (const Json &c : t["columns"]) table.columns.push_back(column(c));
        cache->tables.emplace(table.name, std::move(table));
    }

    for (const Json &k : query(conn, kConstraintsSql)) {
        const std::string type = str(k, "type");
        auto it = cache->tables.find(str(k, "table"));
        // A constraint whose table is not in the cache has nothing to attach to and is skipped.
        if (it == cache->tables.end()) continue;
        if (type == "p") {
            it->second.primaryKey = strings(k, "columns");
        } else if (type == "u") {
            it->second.uniqueKeys.push_back(strings(k, "columns"));
        } else if (type == "f") {
            // Each key is allocated separately, so its address stays the same when the vector
            // grows; Relationship::fk points to it.
            auto fk = std::make_unique<ForeignKey>();
            fk->name = str(k, "name");
            fk->table = str(k, "table");
            fk->columns = strings(k, "columns");
            fk->refTable = str(k, "ref_table");
            fk->refColumns = strings(k, "ref_columns");
            cache->foreignKeys.push_back(std::move(fk));
        }
    }

    for (const Json &f : query(conn, kFunctionsSql)) {
        Function fn;
        fn.name = str(f, "name");
        const std::string vol = str(f, "volatility");
        fn.volatility = vol.empty() ? 'v' : vol[0];
        fn.returnsSet = f.value("retset", false);
        fn.returnType = str(f, "rettype");
        fn.returnTable = str(f, "rettable");
        const std::string typtype = str(f, "rettyptype");
        std::vector<Column> outArgs;
        int inputs = 0;
        if (f.contains("args") && f["args"].is_array()) {
            for (const Json &a : f["args"]) {
                const std::string mode = str(a, "mode");
                // Modes i, b and v are what a caller passes; o, b and t are what comes back. An
                // INOUT argument (b) therefore goes into both lists.
                if (mode == "i" || mode == "b" || mode == "v") {
                    Function::Arg arg;
                    arg.name = str(a, "name");
                    arg.type = str(a, "type");
                    arg.variadic = mode == "v";
                    fn.args.push_back(arg);
                    ++inputs;
                }
                if (mode == "o" || mode == "b" || mode == "t") outArgs.push_back(column(a));
            }
        }
        const int defaults = f.value("ndefaults", 0);
        // PostgreSQL allows defaults only on the trailing input arguments, so the count alone
        // identifies them. With three inputs and one default the loop starts at 2 and marks only
        // the last.
        for (int i = inputs - defaults; i < inputs; ++i)
            if (i >= 0) fn.args[size_t(i)].hasDefault = true;
        // The order of the tests matters: void would otherwise end up in the final branch and be
        // treated as a scalar.
        if (fn.returnType == "void") {
            fn.returns = Function::Returns::Void;
        } else if (typtype == "c") {
            fn.returns = Function::Returns::Composite;
            if (f.contains("retcols") && f["retcols"].is_array())
                for (const Json &c : f["retcols"]) fn.returnColumns.push_back(column(c));
        } else if (fn.returnType == "record" && !outArgs.empty()) {
            fn.returns = outArgs.size() == 1 && !fn.returnsSet ? Function::Returns::Scalar : Function::Returns::Composite;
            if (fn.returns == Function::Returns::Composite) fn.returnColumns = outArgs;
        } else {
            fn.returns = Function::Returns::Scalar;
        }
        cache->functions.emplace(fn.name, std::move(fn));
    }

    for (const Json &t : query(conn, kTypesSql)) {
        const std::string name = str(t, "name");
        // The stored name is quoted and schema-qualified, ready to be placed in a cast without
        // depending on the search path.
        cache->types[name] = db::quoteIdent(str(t, "schema")).toStdString() + "." + db::quoteIdent(name).toStdString();
    }
    return cache;
}

} // namespace backend::schema
