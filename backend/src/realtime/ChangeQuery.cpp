/*
 * Builds SQL text and runs none of it. Both statements rebuild rows from JSON under the table's
 * own name and share one filter rendering, so filterCheckQuery tries a filter in the form
 * changeQuery later uses. Filter values enter the text through the bind callback, called once per
 * condition in filter order, and column names through quoteIdent.
 */
#include "realtime/ChangeQuery.h"

namespace backend::realtime {

namespace {

QByteArray columnRef(const QByteArray &alias, const std::string &column) {
    return alias + '.' + db::quoteIdent(column);
}

// (cond AND cond …)
QByteArray filterSql(const QByteArray &alias, const std::vector<FilterCondition> &filter, const BindValue &bind) {
    if (filter.empty()) return "true";
    QByteArray sql = "(";
    for (size_t i = 0; i < filter.size(); ++i) {
        const FilterCondition &c = filter[i];
        if (i) sql += " AND ";
        if (c.op == "in")
            sql += columnRef(alias, c.column) + " = ANY (" + bind(QByteArray::fromStdString(arrayLiteral(c.values))) + ")";
        else
            sql += columnRef(alias, c.column) + ' ' + sqlOperator(c.op) + ' ' + bind(QByteArray::fromStdString(c.values.front()));
    }
    return sql + ")";
}

QByteArray rowSource(const TableInfo &table, const QByteArray &alias, const QByteArray &input) {
    return "pg_catalog.json_populate_record(NULL::" + db::quoteIdent(table.schema) + '.' + db::quoteIdent(table.name) +
           ", " + input + ") AS " + alias;
}

QByteArray renderSql(const QByteArray &alias, const std::vector<std::string> &columns, const char *name) {
    QByteArray list;
    for (const auto &c : columns) {
        if (!list.isEmpty()) list += ", ";
        list += columnRef(alias, c);
    }
    // With no column to select there is no row to render, so an empty object is returned.
    if (list.isEmpty()) return "'{}'::text";
    return QByteArray("(SELECT pg_catalog.row_to_json(") + name + ")::text FROM (SELECT " + list + ") AS " + name + ")";
}

} // namespace

QByteArray changeQuery(const TableInfo &table, const RoleAccess &access,
                       const std::vector<const std::vector<FilterCondition> *> &filters, const QByteArray &rowsSql,
                       const BindValue &bind) {
    const QByteArray alias = db::quoteIdent(table.name);
    // Key columns the role may not select are left out, so the key can be partial or `{}`.
    std::vector<std::string> key;
    for (const auto &k : table.primaryKey)
        if (access.selects(k)) key.push_back(k);

    QByteArray checks = "ARRAY[";
    for (size_t i = 0; i < filters.size(); ++i) {
        if (i) checks += ", ";
        // A comparison with NULL yields NULL, which coalesce turns into false: `status=neq.done`
        // does not pass a row whose status is NULL.
        checks += "coalesce(" + filterSql(alias, *filters[i], bind) + ", false)";
    }
    // The cast is what makes the empty array legal when there are no filters.
    checks += "]::boolean[]";

    // Rows that are not visible are returned too, record included, so the reader must look at the
    // visible column first.
    return "SELECT velico_rt_in.velico_rt_ord, coalesce((" + QByteArray::fromStdString(access.predicate) +
           "), false), " + renderSql(alias, access.columns, "velico_rt_row") + ", " +
           renderSql(alias, key, "velico_rt_key") + ", " + checks + " FROM pg_catalog.json_array_elements(" +
           rowsSql + "::json) WITH ORDINALITY AS velico_rt_in(velico_rt_rec, velico_rt_ord)" +
           " CROSS JOIN LATERAL " + rowSource(table, alias, "velico_rt_in.velico_rt_rec") +
           " ORDER BY velico_rt_in.velico_rt_ord";
}

FilterCheck filterCheckQuery(const TableInfo &table, const std::vector<FilterCondition> &filter) {
    FilterCheck q;
    const QByteArray alias = db::quoteIdent(table.name);
    const QByteArray where = filterSql(alias, filter, [&q](const QByteArray &value) {
        q.params.append(value);
        return "$" + QByteArray::number(q.params.size());
    });
    // The row comes from an empty object, so its columns are NULL and the result means nothing;
    // only an error counts.
    q.sql = "SELECT 1 FROM " + rowSource(table, alias, "'{}'::json") + " WHERE " + where;
    return q;
}

} // namespace backend::realtime
