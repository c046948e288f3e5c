#pragma once
// A REST request decoded from HTTP: what it targets, what it does, and its query, preferences and body.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "http/HttpTypes.h"
#include "rest/Ast.h"
#include "rest/Preferences.h"

namespace backend::rest {

using EmbedPath = std::vector<std::string>; // empty: the requested table itself

// Filters, order and paging of one level of the select tree.
struct QueryTransforms {
    std::vector<LogicTree> conditions; // AND-ed: single filters (leaves) and or/and groups
    std::vector<OrderTerm> order;
    std::optional<long long> limit;
    std::optional<long long> offset;
};

struct ApiRequest {
    enum class Target { Table, Rpc };
    enum class Action { Read, Insert, Update, Delete, Call };

    Target target = Target::Table;
    std::string name;     // table or function
    Action action = Action::Read;
    QByteArray method;
    bool head = false;

    std::optional<std::vector<SelectItem>> select; // nullopt: "*"
    std::map<EmbedPath, QueryTransforms> transforms;
    std::optional<std::vector<std::string>> columns;
    std::optional<std::vector<std::string>> onConflict;
    std::vector<std::pair<std::string, std::string>> rpcArgs; // GET/HEAD rpc arguments from the query
    Preferences prefs;
    bool singular = false; // Accept: application/vnd.pgrst.object+json
    std::optional<std::pair<long long, std::optional<long long>>> range; // Range header (GET only)
    Json payload;          // parsed body (writes and POST rpc), for checking its shape
    QByteArray rawPayload; // the body as sent; this is what reaches SQL, so numbers keep their precision
    bool hasPayload = false;

    // Whether the request may only read (GET/HEAD, and functions called by GET).
    bool readOnlyMethod() const { return method == "GET" || method == "HEAD"; }
    const QueryTransforms &root() const;
};

// Decodes `request` (subPath "/table" or "/rpc/fn"). `rpcArgNames` are the parameter names of the target function
// for GET calls (query parameters with those names are arguments, not filters). Throws ApiError.
ApiRequest parseApiRequest(const http::HttpRequest &request, const std::set<std::string> &rpcArgNames = {});

// The target of a REST path without parsing the rest: {isRpc, name}; throws ApiError 404 on a bad path.
std::pair<bool, std::string> parseTarget(const QString &subPath);

} // namespace backend::rest
