/*
 * Turns read, mutate and call plans into SQL text plus the values for its numbered placeholders.
 * read(), mutate() and call() each clear m_params, build fragments through the private helpers and
 * copy the list into the Statement, so one builder must not render two plans at the same time.
 * Embedding is recursive: selectSql() calls laterals(), which calls selectSql() again for each
 * child. A placeholder's number comes from the order of param() calls, not from its place in the
 * text, so fragments can be joined in any order but stay tied to the list they were built with.
 */
#include "rest/SqlBuilder.h"

#include <map>
#include "http/ApiError.h"

namespace backend::rest {

using db::quoteIdent;

namespace {

QByteArray q(const std::string &ident) { return quoteIdent(ident); }
QByteArray tableSql(const std::string &name) { return "\"public\"." + q(name); }
// laterals() defines this alias, while selectSql() and conditionSql() refer to it, so all three
// must get the name from here.
QByteArray lateralAlias(const ReadNode &child) { return q(child.alias + "_j"); }

// A literal the server produced itself (a column name from the catalog).
QByteArray sqlLiteral(const std::string &text) {
    QByteArray out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

QByteArray joinList(const QList<QByteArray> &parts, const char *sep) {
    QByteArray out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// With a JSON path the last step decides: ->> yields text and -> yields json, whatever the
// column's own type is. filterSql() uses the answer to decide whether the left side needs a ::text
// cast.
bool textual(const ColumnRef &ref) {
    if (!ref.field.path.empty()) return ref.field.path.back().asText;
    return ref.column->category == 'S';
}

const std::map<std::string, const char *> kBinaryOps = {
    {"eq", "="},   {"neq", "<>"},  {"gt", ">"},   {"gte", ">="}, {"lt", "<"},   {"lte", "<="},
    {"like", "LIKE"}, {"ilike", "ILIKE"}, {"match", "~"}, {"imatch", "~*"},
    {"isdistinct", "IS DISTINCT FROM"}, {"cs", "@>"}, {"cd", "<@"}, {"ov", "&&"}, {"sl", "<<"},
    {"sr", ">>"}, {"nxr", "&<"}, {"nxl", "&>"}, {"adj", "-|-"}};

const std::map<std::string, const char *> kFtsFunctions = {
    {"fts", "to_tsquery"}, {"plfts", "plainto_tsquery"}, {"phfts", "phraseto_tsquery"}, {"wfts", "websearch_to_tsquery"}};

} // namespace

// Quoting each element keeps commas, braces, empty strings and the word NULL as plain text. The
// elements a,b and c"d give {"a,b","c\"d"}; an empty list gives {}.
std::string SqlBuilder::arrayLiteral(const std::vector<std::string> &elements) {
    std::string out = "{";
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : elements[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

QByteArray SqlBuilder::param(const QByteArray &value) {
    // PostgreSQL text cannot hold a zero byte, so the request fails here with a 400 before the
    // statement is run.
    if (value.contains('\0'))
        throw http::ApiError::rest(400, "22021", "invalid byte sequence for encoding \"UTF8\": 0x00");
    // Appending before counting makes the first placeholder $1. Equal values are not merged: each
    // call adds an entry, and a caller that needs one value several times must reuse the returned
    // text.
    m_params.append(value);
    return "$" + QByteArray::number(m_params.size());
}

QByteArray SqlBuilder::param(const std::string &value) { return param(QByteArray::fromStdString(value)); }

// Each step wraps what came before. For column data of alias t, the path a, index 2, b as text
// becomes ((("t"."data" -> $1::text) -> (2)) ->> $2::text), if no parameter was bound earlier. The
// outer parentheses matter because filterSql() may append ::text, which would otherwise bind to
// the last key alone.
QByteArray SqlBuilder::fieldSql(const ReadNode &node, const ColumnRef &ref) {
    QByteArray sql = q(node.alias) + "." + q(ref.column->name);
    for (const JsonStep &s : ref.field.path) {
        sql += s.asText ? " ->> " : " -> ";
        if (s.isIndex)
            sql += "(" + QByteArray::fromStdString(s.key) + ")";
        else
            sql += param(s.key) + "::text";
        sql = "(" + sql + ")";
    }
    return sql;
}

QByteArray SqlBuilder::filterSql(const ColumnRef &ref, const OpExpr &e, const ReadNode &node) {
    QByteArray lhs = fieldSql(node, ref);
    QByteArray sql;
    if (e.op == "is") {
        static const std::map<std::string, const char *> tests = {
            {"null", "IS NULL"}, {"not_null", "IS NOT NULL"}, {"true", "IS TRUE"}, {"false", "IS FALSE"},
            {"unknown", "IS UNKNOWN"}};
        // at() throws std::out_of_range for a value outside these five, so the plan must hold one
        // of them.
        sql = lhs + " " + tests.at(e.value);
    } else if (e.op == "in") {
        // The whole list travels as one array parameter, so its length does not change the SQL
        // text. An empty list becomes {} and matches no row.
        sql = lhs + " = ANY (" + param(arrayLiteral(e.list)) + ")";
    } else if (auto fts = kFtsFunctions.find(e.op); fts != kFtsFunctions.end()) {
        QByteArray args = e.language.empty() ? param(e.value) : param(e.language) + "::regconfig, " + param(e.value);
        // The @@ operator takes text or tsvector on its left, so other types, json included, are
        // compared through their text form.
        if (!textual(ref) && ref.column->typname != "tsvector") lhs += "::text";
        sql = lhs + " @@ " + fts->second + "(" + args + ")";
    } else {
        const auto op = kBinaryOps.find(e.op);
        if (op == kBinaryOps.end()) throw http::ApiError::rest(400, "PGRST100", "unknown operator " + e.op);
        std::string value = e.value;
        const bool pattern = e.op == "like" || e.op == "ilike" || e.op == "match" || e.op == "imatch";
        // Only the LIKE family uses * as its wildcard, so ab* is bound as ab%. In the regular
        // expression operators * is a quantifier and has to stay.
        if (e.op == "like" || e.op == "ilike") std::replace(value.begin(), value.end(), '*', '%');
        // LIKE and ~ are not defined for numbers, dates or json, hence the cast.
        if (pattern && !textual(ref)) lhs += "::text";
        // With a quantifier the bound value must be the text of an array, such as {a,b}, because
        // ANY and ALL expect one on the right. Anything but "any" is written as ALL.
        if (!e.quantifier.empty())
            sql = lhs + " " + op->second + (e.quantifier == "any" ? " ANY (" : " ALL (") + param(value) + ")";
        else
            sql = lhs + " " + op->second + " " + param(value);
    }
    // A comparison with a NULL column gives NULL, and NOT (NULL) is NULL too, so such a row is
    // dropped by both eq and its negation.
    return e.negated ? "NOT (" + sql + ")" : sql;
}

QByteArray SqlBuilder::conditionSql(const Condition &c, const ReadNode &node) {
    switch (c.kind) {
    case Condition::Kind::Filter:
        return filterSql(c.ref, c.expr, node);
    // pgrst_v is NULL exactly when the parent has no matching child: json_agg over no rows gives
    // NULL, and so does an unmatched LEFT JOIN. The test therefore needs the laterals in the same
    // FROM clause.
    case Condition::Kind::EmbedNull:
        return lateralAlias(node.embeds[size_t(c.embed)]) + ".pgrst_v " + (c.embedIsNull ? "IS NULL" : "IS NOT NULL");
    case Condition::Kind::Group: {
        QList<QByteArray> parts;
        for (const auto &child : c.children) parts << "(" + conditionSql(child, node) + ")";
        // An empty group takes the neutral value of its operator, TRUE for AND and FALSE for OR;
        // with negated set these swap.
        QByteArray sql = parts.isEmpty() ? QByteArray(c.isAnd ? "TRUE" : "FALSE")
                                         : joinList(parts, c.isAnd ? " AND " : " OR ");
        return c.negated ? "NOT (" + sql + ")" : "(" + sql + ")";
    }
    }
    return "TRUE";
}

// Returns an empty string when there are no conditions; selectSql() and countSql() check for that
// before they write WHERE.
QByteArray SqlBuilder::whereSql(const ReadNode &node) {
    QList<QByteArray> parts;
    for (const auto &c : node.conditions) parts << "(" + conditionSql(c, node) + ")";
    return joinList(parts, " AND ");
}

// Adds one lateral join per embed, each giving at most one row with the child JSON in pgrst_v. The
// child's filters, order and paging sit inside the innermost select, so a limit of 5 means five
// children per parent, not five in total.
QByteArray SqlBuilder::laterals(const ReadNode &node) {
    QByteArray sql;
    for (const ReadNode &child : node.embeds) {
        QList<QByteArray> join;
        // The two column lists are paired by position and must have the same length, which matters
        // for composite keys.
        for (size_t i = 0; i < child.rel.originColumns.size(); ++i)
            join << q(child.alias) + "." + q(child.rel.targetColumns[i]) + " = " + q(node.alias) + "." +
                        q(child.rel.originColumns[i]);
        const QByteArray inner = selectSql(child, tableSql(child.relation) + " AS " + q(child.alias),
                                           joinList(join, " AND "), true, true);
        const QByteArray agg = child.rel.toOne ? "pg_catalog.row_to_json(pgrst_e)" : "pg_catalog.json_agg(pgrst_e)";
        sql += child.inner ? " INNER JOIN LATERAL (" : " LEFT JOIN LATERAL (";
        sql += "SELECT " + agg + " AS pgrst_v FROM (" + inner + ") AS pgrst_e) AS " + lateralAlias(child);
        // An aggregate returns a row even when it found nothing, so for a to-many embed ON TRUE
        // would keep every parent. Testing pgrst_v is what makes the inner join drop parents
        // without children.
        sql += child.inner ? " ON " + lateralAlias(child) + ".pgrst_v IS NOT NULL" : QByteArray(" ON TRUE");
    }
    return sql;
}

QByteArray SqlBuilder::selectSql(const ReadNode &node, const QByteArray &from, const QByteArray &joinCondition,
                                 bool applyConditions, bool applyPaging) {
    QList<QByteArray> cols;
    for (const Output &o : node.outputs) {
        QByteArray expr;
        if (o.kind == Output::Kind::Column) {
            expr = fieldSql(node, o.ref);
            if (!o.castSql.empty()) expr = "(" + expr + ")::" + QByteArray::fromStdString(o.castSql);
        } else {
            const ReadNode &child = node.embeds[size_t(o.embed)];
            // json_agg gives NULL for no rows, so a to-many embed falls back to an empty array,
            // while a missing to-one embed stays null.
            expr = child.rel.toOne ? lateralAlias(child) + ".pgrst_v"
                                   : "coalesce(" + lateralAlias(child) + ".pgrst_v, '[]'::json)";
        }
        cols << expr + " AS " + q(o.key);
    }
    QByteArray sql = "SELECT " + joinList(cols, ", ") + " FROM " + from + laterals(node);
    QList<QByteArray> where;
    if (!joinCondition.isEmpty()) where << joinCondition;
    if (applyConditions && !node.conditions.empty()) where << whereSql(node);
    if (!where.isEmpty()) sql += " WHERE " + joinList(where, " AND ");
    if (!node.order.empty()) {
        QList<QByteArray> terms;
        for (const OrderBy &o : node.order) {
            QByteArray t = fieldSql(node, o.ref) + (o.descending ? " DESC" : " ASC");
            // Without an explicit choice PostgreSQL applies its default: NULLs last for ASC, first
            // for DESC.
            if (o.nulls == OrderTerm::Nulls::First) t += " NULLS FIRST";
            if (o.nulls == OrderTerm::Nulls::Last) t += " NULLS LAST";
            terms << t;
        }
        sql += " ORDER BY " + joinList(terms, ", ");
    }
    if (applyPaging) {
        // The test is for presence, so a limit of 0 is still written and yields an empty page.
        if (node.limit) sql += " LIMIT " + QByteArray::number(*node.limit);
        if (node.offset) sql += " OFFSET " + QByteArray::number(*node.offset);
    }
    return sql;
}

// Counts all matching root rows, ignoring the root's limit and offset. Left-joined embeds never
// change the number of parents and are left out, unless a condition refers to their alias; inner
// embeds can remove parents and must be included.
QByteArray SqlBuilder::countSql(const ReadNode &root, const QByteArray &from) {
    const bool needLaterals =
        root.usesEmbedConditions() || std::any_of(root.embeds.begin(), root.embeds.end(), [](const ReadNode &e) {
            return e.inner;
        });
    QByteArray sql = "(SELECT pg_catalog.count(*) FROM " + from + (needLaterals ? laterals(root) : QByteArray());
    if (!root.conditions.empty()) sql += " WHERE " + whereSql(root);
    return sql + ")";
}

// For an object body the first array element is taken, and no rows give the text null. pgrst_page
// still counts every row of the page, so a result with two rows shows 2 there although the body
// holds only one.
QByteArray SqlBuilder::resultSql(const QByteArray &totalSql, const QByteArray &pageSql, bool objectBody,
                                 const QByteArray &insertedSql) {
    const QByteArray body = objectBody ? "coalesce((pg_catalog.json_agg(pgrst_t) -> 0)::text, 'null')"
                                       : "coalesce(pg_catalog.json_agg(pgrst_t), '[]'::json)::text";
    return "SELECT " + totalSql + " AS pgrst_total, pg_catalog.count(pgrst_t) AS pgrst_page, " + body +
           " AS pgrst_body, " + insertedSql + " AS pgrst_inserted FROM (" + pageSql + ") AS pgrst_t";
}

Statement SqlBuilder::read(const ReadPlan &plan) {
    m_params.clear();
    const QByteArray from = tableSql(plan.root.relation) + " AS " + q(plan.root.alias);
    // The count renders the conditions separately from the page and binds their values again. With
    // plain columns, no embeds and the single filter eq 5, the count uses $1, the page uses $2,
    // and the list is 5, 5.
    const QByteArray total = plan.countTotal ? countSql(plan.root, from) : QByteArray("NULL::bigint");
    const QByteArray page = selectSql(plan.root, from, {}, true, true);
    Statement st;
    st.objectBody = plan.singular;
    st.sql = resultSql(total, page, st.objectBody, "NULL::bigint");
    st.params = m_params;
    return st;
}

Statement SqlBuilder::mutate(const MutatePlan &plan) {
    m_params.clear();
    const schema::Table &t = *plan.table;
    // The table is aliased to its own name, and so is pgrst_source below. The conditions and
    // outputs in plan.returning are qualified with that node's alias, which must therefore equal
    // the table name.
    const QByteArray target = tableSql(t.name) + " AS " + q(t.name);
    const bool upsert = plan.kind == MutatePlan::Kind::Insert && plan.resolution != Preferences::Resolution::None;
    QByteArray dml;

    if (plan.kind == MutatePlan::Kind::Insert) {
        // The placeholder text is used three times in the INSERT but bound once.
        const QByteArray body = param(plan.payload) + "::json";
        QList<QByteArray> names, values;
        for (const schema::Column *c : plan.columns) {
            names << q(c->name);
            QByteArray v = "pgrst_rec." + q(c->name);
            if (plan.missingDefault) {
                const QByteArray fallback =
                    c->defaultExpr.empty() ? QByteArray("NULL") : QByteArray::fromStdString(c->defaultExpr);
                // json_populate_record gives NULL both for a missing key and for an explicit null,
                // so key presence is tested on the element itself. For a column with default 0, {}
                // stores 0 and {"a":null} stores NULL. The ? operator exists for jsonb only, hence
                // the cast.
                v = "CASE WHEN (pgrst_body.pgrst_elem::jsonb) ? " + sqlLiteral(c->name) + " THEN " + v + " ELSE " +
                    fallback + " END";
            }
            values << v;
        }
        // A single object is wrapped into an array of one, so both payload forms share one path.
        // The ordinality column keeps rows in payload order. With no columns the select list is
        // empty, and each element still inserts a row of defaults.
        dml = "INSERT INTO " + target + (names.isEmpty() ? QByteArray() : " (" + joinList(names, ", ") + ")") +
              " SELECT " + joinList(values, ", ") +
              " FROM pg_catalog.json_array_elements(CASE WHEN pg_catalog.json_typeof(" + body + ") = 'array' THEN " +
              body + " ELSE pg_catalog.json_build_array(" + body + ") END) WITH ORDINALITY AS pgrst_body(pgrst_elem, pgrst_n)" +
              " CROSS JOIN LATERAL pg_catalog.json_populate_record(NULL::" + tableSql(t.name) +
              ", pgrst_body.pgrst_elem) AS pgrst_rec ORDER BY pgrst_body.pgrst_n";
        if (upsert) {
            QList<QByteArray> conflict;
            for (const auto &c : plan.conflictColumns) conflict << q(c);
            dml += " ON CONFLICT" + (conflict.isEmpty() ? QByteArray() : " (" + joinList(conflict, ", ") + ")");
            // Without columns there is nothing to put after SET, so a merge also becomes DO
            // NOTHING.
            if (plan.resolution == Preferences::Resolution::IgnoreDuplicates || plan.columns.empty()) {
                dml += " DO NOTHING";
            } else {
                QList<QByteArray> sets;
                for (const schema::Column *c : plan.columns) sets << q(c->name) + " = EXCLUDED." + q(c->name);
                dml += " DO UPDATE SET " + joinList(sets, ", ");
            }
        }
    } else if (plan.kind == MutatePlan::Kind::Update) {
        QList<QByteArray> sets;
        // Only the plan's columns are assigned. The record has NULL in every field the payload
        // lacks, so assigning all table columns would erase data.
        for (const schema::Column *c : plan.columns) sets << q(c->name) + " = pgrst_rec." + q(c->name);
        dml = "UPDATE " + target + " SET " + joinList(sets, ", ") + " FROM pg_catalog.json_populate_record(NULL::" +
              tableSql(t.name) + ", " + param(plan.payload) + "::json) AS pgrst_rec WHERE " + whereSql(plan.returning);
    } else {
        dml = "DELETE FROM " + target + " WHERE " + whereSql(plan.returning);
    }

    Statement st;
    st.objectBody = plan.singular;
    // An upsert goes on to the RETURNING form even when no rows are wanted, because the number of
    // inserted rows can only be read from there.
    if (!plan.representation && !upsert) {
        st.sql = dml;
        st.plainCommand = true;
        st.params = m_params;
        return st;
    }
    QList<QByteArray> returning;
    // The outer select cannot see the new row versions in the table itself, only what RETURNING
    // passes on, so each column it refers to has to be listed here.
    if (plan.representation)
        for (const auto &c : plan.returning.referencedColumns()) returning << q(t.name) + "." + q(c);
    // A freshly inserted row has xmax 0, while one updated through ON CONFLICT does not. Merging
    // three rows of which one exists gives a total of 3 and 2 inserted.
    if (upsert) returning << "(" + q(t.name) + ".xmax = 0) AS pgrst_inserted";
    // RETURNING needs at least one expression, so a constant stands in when no column is
    // referenced.
    if (returning.isEmpty()) returning << "1 AS pgrst_one";
    dml += " RETURNING " + joinList(returning, ", ");

    // Conditions are off because the DML has already applied them, and an updated row may no
    // longer match its own filter.
    const QByteArray page = selectSql(plan.returning, "pgrst_source AS " + q(t.name), {}, false, false);
    st.sql = "WITH pgrst_source AS (" + dml + ") " +
             resultSql("(SELECT pg_catalog.count(*) FROM pgrst_source)", page, st.objectBody,
                       upsert ? QByteArray("(SELECT pg_catalog.count(*) FROM pgrst_source WHERE pgrst_inserted)")
                              : QByteArray("NULL::bigint"));
    st.params = m_params;
    return st;
}

// Each branch must end the FROM text with the function call itself, because the aliases added
// below (pgrst_r, pgrst_void) attach to whatever comes last.
Statement SqlBuilder::call(const CallPlan &plan) {
    m_params.clear();
    const schema::Function &fn = *plan.function;
    QByteArray from;
    if (plan.wholeBody) {
        // An unnamed argument can only be passed by position, so the whole body is cast to the
        // type of the first argument, which must exist.
        from = "\"public\"." + q(fn.name) + "(" + param(plan.argsJson) + "::" +
               QByteArray::fromStdString(fn.args[0].type) + ")";
    } else if (plan.args.empty()) {
        from = "\"public\"." + q(fn.name) + "()";
    } else {
        QList<QByteArray> defs, named;
        for (const auto *a : plan.args) {
            defs << q(a->name) + " " + QByteArray::fromStdString(a->type);
            // Named notation lets omitted arguments take their defaults. VARIADIC passes the array
            // as it is instead of as a single element.
            named << (a->variadic ? "VARIADIC " : "") + q(a->name) + " => pgrst_args." + q(a->name);
        }
        from = "pg_catalog.json_to_record(" + param(plan.argsJson) + "::json) AS pgrst_args(" + joinList(defs, ", ") +
               ") CROSS JOIN LATERAL \"public\"." + q(fn.name) + "(" + joinList(named, ", ") + ")";
    }

    Statement st;
    switch (fn.returns) {
    case schema::Function::Returns::Void:
        st.sql = "SELECT NULL::bigint AS pgrst_total, 0::bigint AS pgrst_page, NULL::text AS pgrst_body,"
                 " NULL::bigint AS pgrst_inserted FROM " + from + " AS pgrst_void";
        break;
    case schema::Function::Returns::Scalar:
        if (!fn.returnsSet) {
            st.objectBody = true;
            // to_json of NULL is NULL, so a function returning NULL gives a NULL body here, not
            // the text null.
            st.sql = "SELECT NULL::bigint AS pgrst_total, 1::bigint AS pgrst_page,"
                     " pg_catalog.to_json(pgrst_r.pgrst_scalar)::text AS pgrst_body, NULL::bigint AS pgrst_inserted"
                     " FROM " + from + " AS pgrst_r(pgrst_scalar)";
        } else {
            QByteArray page = "SELECT pgrst_source.pgrst_scalar FROM pgrst_source";
            if (plan.result.limit) page += " LIMIT " + QByteArray::number(*plan.result.limit);
            if (plan.result.offset) page += " OFFSET " + QByteArray::number(*plan.result.offset);
            // The CTE lets the total and the page read one result, so asking for a count does not
            // call the function twice. Paging applies to the page only.
            st.sql = "WITH pgrst_source AS (SELECT pgrst_r.pgrst_scalar FROM " + from +
                     " AS pgrst_r(pgrst_scalar)) SELECT " +
                     (plan.countTotal ? QByteArray("(SELECT pg_catalog.count(*) FROM pgrst_source)")
                                      : QByteArray("NULL::bigint")) +
                     " AS pgrst_total, pg_catalog.count(*) AS pgrst_page,"
                     " coalesce(pg_catalog.json_agg(pgrst_t.pgrst_scalar), '[]'::json)::text AS pgrst_body,"
                     " NULL::bigint AS pgrst_inserted FROM (" + page + ") AS pgrst_t";
        }
        break;
    case schema::Function::Returns::Composite: {
        st.objectBody = plan.singular || !fn.returnsSet;
        // Aliasing the function's rows as the result node lets filters, order and embeds work on
        // them as on a table.
        const QByteArray source = "pgrst_source AS " + q(plan.result.alias);
        const QByteArray total = plan.countTotal ? countSql(plan.result, source) : QByteArray("NULL::bigint");
        const QByteArray page = selectSql(plan.result, source, {}, true, true);
        st.sql = "WITH pgrst_source AS (SELECT pgrst_r.* FROM " + from + " AS pgrst_r) " +
                 resultSql(total, page, st.objectBody, "NULL::bigint");
        break;
    }
    }
    st.params = m_params;
    return st;
}

} // namespace backend::rest
