#pragma once
// What the REST layer knows of the exposed schema: tables and views with their columns and keys, foreign-key
// relationships, functions with their arguments, and the type names a select may cast to. Plain data, so the
// planner can be tested with a hand-made cache.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace backend::schema {

struct Column {
    std::string name;
    std::string type;     // format_type(), e.g. "numeric(10,2)", "text[]"
    std::string typname;  // pg_type.typname, e.g. "numeric", "_text"
    char category = 'U';  // pg_type.typcategory: 'S' string, 'N' numeric, 'A' array, …
    bool notNull = false;
    std::string defaultExpr; // pg_get_expr of the default, empty when none
    bool generated = false;
    bool identity = false;
};

struct Table {
    std::string name;
    char kind = 'r'; // 'r' table, 'v' view, 'm' materialised view, 'f' foreign, 'p' partitioned
    std::vector<Column> columns;
    std::vector<std::string> primaryKey;
    std::vector<std::vector<std::string>> uniqueKeys; // primary key excluded
    const Column *column(const std::string &name) const;
    bool hasKey(const std::vector<std::string> &cols) const; // PK or a unique key over exactly these columns
};

struct ForeignKey {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
    std::string refTable;
    std::vector<std::string> refColumns;
};

// A way to embed `target` into rows of `origin`.
struct Relationship {
    const ForeignKey *fk = nullptr;
    std::string origin;
    std::string target;
    std::vector<std::string> originColumns; // paired with targetColumns
    std::vector<std::string> targetColumns;
    bool toOne = false;   // object (many-to-one, one-to-one) rather than array (one-to-many)
    bool fkOnOrigin = false; // the FK is declared on the origin (many-to-one / one-to-one)
    std::string cardinality() const; // "many-to-one", "one-to-many", "one-to-one"
};

struct Function {
    struct Arg {
        std::string name;
        std::string type; // format_type()
        bool hasDefault = false;
        bool variadic = false;
    };
    std::string name;
    std::vector<Arg> args;   // input arguments in order
    char volatility = 'v';   // 'i', 's', 'v'
    bool returnsSet = false;
    enum class Returns { Scalar, Composite, Void } returns = Returns::Scalar;
    std::string returnType;          // format_type()
    std::string returnTable;         // composite of a public table/view: its name (for embedding)
    std::vector<Column> returnColumns; // composite: its attributes
    bool singleUnnamedJson() const;
};

class SchemaCache {
public:
    std::map<std::string, Table> tables;
    std::multimap<std::string, Function> functions;
    std::vector<std::unique_ptr<ForeignKey>> foreignKeys;
    std::map<std::string, std::string> types; // lower-case type name → qualified SQL name
    long long version = -1;                   // catalog version this cache was built at (-1: unknown)

    const Table *table(const std::string &name) const;
    std::vector<const Function *> functionsNamed(const std::string &name) const;
    std::vector<Relationship> relationshipsFrom(const std::string &origin) const;
};

} // namespace backend::schema
