#pragma once
// Recent requests' plans, kept per thread: a client reading the same URL again (as polling devices do) skips
// parsing, planning and building the SQL. Only reads (GET, HEAD without a body) are kept, by everything that can
// decide their plan: method, path, query and every header but the client's credentials, address and transport.
// Identity plays no part in a plan (row security is the database's); a schema reload empties the cache.
#include <QByteArray>
#include <memory>
#include <optional>
#include "http/HttpTypes.h"
#include "rest/ApiRequest.h"
#include "rest/Planner.h"
#include "rest/SqlBuilder.h"
#include "schema/SchemaCache.h"

namespace backend::rest {

// A request parsed, planned and turned into SQL: what does not depend on who sends it.
struct PlannedRequest {
    std::shared_ptr<const schema::SchemaCache> cache; // the plan points into it
    ApiRequest req;
    Plan plan;
    Statement st;
    bool readOnly = true;
    bool commitWithIt = true; // one round trip: settings, statement, commit
};

class PlanCache {
public:
    static constexpr size_t kCapacity = 128; // per thread

    // The key of a request whose plan may be kept, or nothing.
    static std::optional<QByteArray> keyOf(const http::HttpRequest &request);
    // This thread's plan for the key, made against `schema` (nothing when made against another).
    static std::shared_ptr<const PlannedRequest> find(const QByteArray &key, const schema::SchemaCache *schema);
    static void store(const QByteArray &key, std::shared_ptr<const PlannedRequest> planned);
};

} // namespace backend::rest
