#pragma once
// Resolves an ApiRequest against the schema cache into a read, mutate or call plan. Throws ApiError for unknown
// tables, columns, relationships and functions, and for requests the plan cannot express.
#include <variant>
#include "rest/ApiRequest.h"
#include "rest/Plan.h"
#include "schema/SchemaCache.h"

namespace backend::rest {

using Plan = std::variant<ReadPlan, MutatePlan, CallPlan>;

class Planner {
public:
    explicit Planner(const schema::SchemaCache &cache, long long maxRows = 1000)
        : m_cache(cache), m_maxRows(maxRows) {}
    Plan plan(const ApiRequest &request) const;

    ReadPlan planRead(const ApiRequest &request) const;
    MutatePlan planMutate(const ApiRequest &request) const;
    CallPlan planCall(const ApiRequest &request) const;

    // The qualified SQL name of a cast target, e.g. "int" → "pg_catalog"."int4". Throws ApiError.
    std::string castType(const std::string &name) const;

private:
    struct Level;
    void buildNode(ReadNode &node, const std::vector<schema::Column> &columns, const std::string &relation,
                   const std::vector<SelectItem> &select, const ApiRequest &request, const EmbedPath &path,
                   int &aliasCounter, bool applyTransforms) const;
    schema::Relationship findRelationship(const std::string &origin, const SelectItem &item) const;
    Condition resolveCondition(const LogicTree &tree, const ReadNode &node, const std::vector<schema::Column> &columns,
                               const std::string &relation) const;
    ColumnRef resolveField(const Field &field, const std::vector<schema::Column> &columns,
                           const std::string &relation) const;
    void applyPaging(const ApiRequest &request, ReadNode &root, long long &offset) const;

    const schema::SchemaCache &m_cache;
    long long m_maxRows;
};

} // namespace backend::rest
