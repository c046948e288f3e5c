#pragma once
// A REST request resolved against the schema cache: every name checked, every relationship found. The SQL
// builder renders a plan without looking anything up.
#include <QByteArray>
#include <optional>
#include <string>
#include <vector>
#include "rest/Ast.h"
#include "rest/Preferences.h"
#include "schema/SchemaCache.h"

namespace backend::rest {

// A checked column reference (with its JSON path).
struct ColumnRef {
    const schema::Column *column = nullptr;
    Field field;
};

// A resolved condition: a filter on a column, a group, or an "is null" test on an embed.
struct Condition {
    enum class Kind { Filter, Group, EmbedNull };
    Kind kind = Kind::Filter;
    ColumnRef ref;       // Filter
    OpExpr expr;         // Filter
    bool isAnd = true;   // Group
    bool negated = false;
    std::vector<Condition> children; // Group
    int embed = -1;      // EmbedNull: index into ReadNode::embeds
    bool embedIsNull = true;
};

struct OrderBy {
    ColumnRef ref;
    bool descending = false;
    OrderTerm::Nulls nulls = OrderTerm::Nulls::Default;
};

struct ReadNode;

struct Output {
    enum class Kind { Column, Embed };
    Kind kind = Kind::Column;
    std::string key;     // JSON key
    ColumnRef ref;       // Column
    std::string castSql; // Column: qualified SQL type, empty when none
    int embed = -1;      // Embed: index into ReadNode::embeds
};

struct ReadNode {
    std::string relation;             // table, or function for an rpc source
    std::string key;                  // the name filters address this level by (alias or relation)
    std::string alias;                // SQL alias of this level
    std::vector<Output> outputs;
    std::vector<Condition> conditions;
    std::vector<OrderBy> order;
    std::optional<long long> limit;
    std::optional<long long> offset;
    // Set when this node is embedded in its parent.
    schema::Relationship rel;
    bool inner = false;
    std::vector<ReadNode> embeds;

    // Columns of this level that the SQL reads (outputs, join columns of embeds); for RETURNING lists.
    std::vector<std::string> referencedColumns() const;
    bool usesEmbedConditions() const;
};

struct ReadPlan {
    ReadNode root;
    bool countTotal = false;
    bool singular = false;
    long long offset = 0; // effective offset of the page (for Content-Range)
};

struct MutatePlan {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    const schema::Table *table = nullptr;
    std::vector<const schema::Column *> columns; // payload columns, in order
    QByteArray payload;
    bool emptyInsert = false;      // an empty array: nothing to insert
    Preferences::Resolution resolution = Preferences::Resolution::None;
    std::vector<std::string> conflictColumns;
    bool missingDefault = false;
    bool representation = false;
    bool countTotal = false;
    bool singular = false;
    ReadNode returning;            // root: the table; outputs shape the representation; conditions filter the DML
};

struct CallPlan {
    const schema::Function *function = nullptr;
    std::vector<const schema::Function::Arg *> args; // arguments given, in declaration order
    bool wholeBody = false;        // single unnamed json/jsonb parameter
    QByteArray argsJson;           // the arguments as a JSON object (or the whole body)
    bool readOnly = true;
    bool countTotal = false;
    bool singular = false;
    long long offset = 0;
    ReadNode result;               // composite results: select/filters/order/paging over the rows
};

} // namespace backend::rest
