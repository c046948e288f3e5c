#pragma once
// Renders a plan as one parameterised SQL statement. Identifiers come from the schema cache and are quoted;
// every value a client sent is a bound parameter.
//
// Reads, composite calls and writes that return rows yield one row:
//   pgrst_total (count when asked), pgrst_page (rows in the page), pgrst_body (JSON text), pgrst_inserted.
#include "db/PgConnection.h"
#include "rest/Plan.h"

namespace backend::rest {

struct Statement {
    QByteArray sql;
    db::Params params;
    bool plainCommand = false; // DML without RETURNING: the affected row count is the command's
    bool objectBody = false;   // the body is one object (or null), not an array
};

class SqlBuilder {
public:
    Statement read(const ReadPlan &plan);
    Statement mutate(const MutatePlan &plan);
    Statement call(const CallPlan &plan);

    // An SQL array literal of the elements, each quoted: {"a","b\"c"}.
    static std::string arrayLiteral(const std::vector<std::string> &elements);

private:
    QByteArray param(const std::string &value);
    QByteArray param(const QByteArray &value);
    QByteArray selectSql(const ReadNode &node, const QByteArray &from, const QByteArray &joinCondition,
                         bool applyConditions, bool applyPaging);
    QByteArray laterals(const ReadNode &node);
    QByteArray countSql(const ReadNode &root, const QByteArray &from);
    QByteArray whereSql(const ReadNode &node);
    QByteArray conditionSql(const Condition &c, const ReadNode &node);
    QByteArray filterSql(const ColumnRef &ref, const OpExpr &expr, const ReadNode &node);
    QByteArray fieldSql(const ReadNode &node, const ColumnRef &ref);
    QByteArray resultSql(const QByteArray &totalSql, const QByteArray &pageSql, bool objectBody,
                         const QByteArray &insertedSql);

    db::Params m_params;
};

} // namespace backend::rest
