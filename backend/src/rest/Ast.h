#pragma once
// The parsed form of a REST request's query: select tree, filters, logic trees and ordering.
#include <optional>
#include <string>
#include <vector>

namespace backend::rest {

// One step of a JSON path: "->key", "->>key", "->0".
struct JsonStep {
    bool asText = false; // ->> rather than ->
    std::string key;
    bool isIndex = false; // key is a (possibly negative) integer
};

// A column reference with an optional JSON path.
struct Field {
    std::string name;
    std::vector<JsonStep> path;
    // The key a value of this field gets in the output: the last JSON key, else the column name.
    std::string outputName() const { return path.empty() ? name : path.back().key; }
};

enum class JoinKind { Default, Left, Inner };

struct SelectItem {
    enum class Kind { Star, Column, Embed, Spread, Aggregate };
    Kind kind = Kind::Column;
    std::string alias;   // empty: none given
    Field field;         // Column
    std::string cast;    // Column: "::type", empty when none
    // Embed / Spread
    std::string relation;
    std::string hint;
    JoinKind join = JoinKind::Default;
    std::vector<SelectItem> children;
    // The JSON key (Column) or the name the embed is addressed by in filters (Embed).
    std::string key() const;
};

// `op.value` of a filter, e.g. not.in.(a,b) or like(any).{A*,B*}.
struct OpExpr {
    bool negated = false;
    std::string op;           // eq, neq, gt, gte, lt, lte, like, ilike, match, imatch, in, is, isdistinct, cs, …
    std::string quantifier;   // "" | "any" | "all"
    std::string language;     // full-text search configuration, e.g. fts(english)
    std::string value;        // the value (for in: unused)
    std::vector<std::string> list; // in-list elements
};

struct Filter {
    Field field;
    OpExpr expr;
};

// and/or tree; a leaf holds one filter.
struct LogicTree {
    bool isLeaf = true;
    Filter filter;
    bool isAnd = true;
    bool negated = false;
    std::vector<LogicTree> children;
};

struct OrderTerm {
    Field field;
    bool descending = false;
    enum class Nulls { Default, First, Last } nulls = Nulls::Default;
};

} // namespace backend::rest
