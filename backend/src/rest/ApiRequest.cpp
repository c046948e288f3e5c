/*
 * Decodes a REST request in a fixed order: path, method, headers, query, then body.
 * parseApiRequest fills one ApiRequest as it goes, and later steps rest on earlier ones: the
 * method decides which profile header counts, and the target whether a query key may be a function
 * argument. Query keys that are not reserved become filters, ordering or paging, filed in
 * transforms under the level they address.
 */
#include "rest/ApiRequest.h"

#include <QRegularExpression>
#include "http/ApiError.h"
#include "http/BoundedJson.h"
#include "http/QueryString.h"
#include "rest/QueryParser.h"

namespace backend::rest {

using http::ApiError;

// Without an entry for the empty path it returns a shared empty value, so callers need no null
// check.
const QueryTransforms &ApiRequest::root() const {
    static const QueryTransforms none;
    auto it = transforms.find({});
    return it == transforms.end() ? none : it->second;
}

// Empty parts are skipped, so /orders/ reads as /orders. A lone /rpc has one part and is therefore
// a table name.
std::pair<bool, std::string> parseTarget(const QString &subPath) {
    QStringList parts = subPath.split('/', Qt::SkipEmptyParts);
    if (parts.size() == 1) return {false, parts[0].toStdString()};
    if (parts.size() == 2 && parts[0] == QLatin1String("rpc")) return {true, parts[1].toStdString()};
    throw ApiError::rest(404, "PGRST125", "Invalid path specified in request URL");
}

namespace {

// At most 15 digits pass, which keeps stoll within range; a sign or an empty value is refused.
long long nonNegative(const std::string &value, const std::string &what) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(QString::fromStdString(value)).hasMatch())
        throw ApiError::rest(400, "PGRST100", "\"failed to parse " + what + " parameter (" + value + ")\"",
                             "expecting a non-negative integer");
    return std::stoll(value);
}

// The first single-object type answers true at once, whatever else is listed; parameters such as q
// are cut off. Otherwise a supported type must appear: text/csv alone gives 406, a missing header
// passes.
bool singularAccept(const QByteArray &accept) {
    if (accept.trimmed().isEmpty()) return false;
    bool anySupported = false;
    for (QByteArray part : accept.split(',')) {
        part = part.split(';').first().trimmed().toLower();
        if (part == "application/vnd.pgrst.object+json" || part == "application/vnd.pgrst.object") return true;
        if (part == "application/json" || part == "*/*" || part == "application/*") anySupported = true;
    }
    if (!anySupported)
        throw ApiError::rest(406, "PGRST107", "None of these media types are available: " + accept.toStdString());
    return false;
}

// items=0-9 gives {0, 9}, 5- gives {5, nullopt} and 9-5 throws 416.
std::optional<std::pair<long long, std::optional<long long>>> rangeHeader(const QByteArray &value) {
    static const QRegularExpression re(QStringLiteral("^(?:items=)?\\s*([0-9]{1,15})-([0-9]{1,15})?\\s*$"));
    const auto m = re.match(QString::fromLatin1(value));
    if (!m.hasMatch()) return std::nullopt; // malformed: ignored
    const long long from = m.captured(1).toLongLong();
    std::optional<long long> to;
    if (m.hasCaptured(2) && !m.captured(2).isEmpty()) to = m.captured(2).toLongLong();
    if (to && *to < from)
        throw ApiError::rest(416, "PGRST103", "Requested range not satisfiable",
                             "The lower boundary must be lower than or equal to the upper boundary in the Range header.");
    return std::make_pair(from, to);
}

// Only the header that matches the direction is checked: a GET ignores content-profile, a write
// ignores accept-profile.
void checkProfile(const http::HttpRequest &request, bool read) {
    const QByteArray profile = request.header(read ? "accept-profile" : "content-profile").trimmed();
    if (!profile.isEmpty() && profile != "public")
        throw ApiError::rest(406, "PGRST106", "The schema must be one of the following: public");
}

} // namespace

ApiRequest parseApiRequest(const http::HttpRequest &request, const std::set<std::string> &rpcArgNames) {
    ApiRequest r;
    const auto [isRpc, name] = parseTarget(request.subPath);
    r.target = isRpc ? ApiRequest::Target::Rpc : ApiRequest::Target::Table;
    r.name = name;
    r.method = request.method;
    r.head = request.method == "HEAD";

    const QByteArray &m = request.method;
    if (isRpc) {
        if (m != "GET" && m != "HEAD" && m != "POST")
            throw ApiError::rest(405, "PGRST101", "Only GET, HEAD or POST requests are allowed for RPC calls");
        r.action = ApiRequest::Action::Call;
    } else if (m == "GET" || m == "HEAD") {
        r.action = ApiRequest::Action::Read;
    } else if (m == "POST") {
        r.action = ApiRequest::Action::Insert;
    } else if (m == "PATCH") {
        r.action = ApiRequest::Action::Update;
    } else if (m == "DELETE") {
        r.action = ApiRequest::Action::Delete;
    } else {
        throw ApiError::rest(405, "PGRST117", "Unsupported HTTP method: " + m.toStdString());
    }
    // Needs r.method, which readOnlyMethod reads.
    checkProfile(request, r.readOnlyMethod());
    r.singular = singularAccept(request.header("accept"));
    r.prefs = Preferences::parse(request.headerValues("prefer"));
    if (m == "GET") {
        const QByteArray range = request.header("range");
        if (!range.isEmpty()) r.range = rangeHeader(range);
    }

    for (const auto &[qkey, qvalue] : http::parseQuery(request.rawQuery)) {
        const std::string key = qkey.toStdString();
        const std::string value = qvalue.toStdString();
        if (key == "apikey") continue; // the gateway's, never a filter
        if (key == "select") {
            // The first select wins, while a repeated columns or on_conflict replaces the earlier
            // one.
            if (!r.select) r.select = parseSelect(value);
            continue;
        }
        if (key == "columns") {
            r.columns = parseColumnList(value, "columns");
            continue;
        }
        if (key == "on_conflict") {
            r.onConflict = parseColumnList(value, "on_conflict");
            continue;
        }
        // Tested before the key is split, so a function parameter named limit or order receives
        // its value instead of paging the result. The names handled above never become arguments,
        // and the query keys of a POST call go on to be filters.
        if (isRpc && r.readOnlyMethod() && rpcArgNames.count(key)) {
            r.rpcArgs.emplace_back(key, value);
            continue;
        }
        // The last part says what the key does, the parts before it which level it addresses:
        // items, order sorts the embed items.
        std::vector<std::string> parts = splitKey(key);
        const std::string last = parts.back();
        parts.pop_back();
        if (last == "order" || last == "limit" || last == "offset") {
            QueryTransforms &t = r.transforms[parts];
            if (last == "order")
                t.order = parseOrder(value);
            else if (last == "limit")
                t.limit = nonNegative(value, "limit");
            else
                t.offset = nonNegative(value, "offset");
            continue;
        }
        if (last == "and" || last == "or") {
            bool negated = false;
            // The not belongs to the group and must leave the path before it is used as the map
            // key: items, not, or files a negated group under items.
            if (!parts.empty() && parts.back() == "not") {
                negated = true;
                parts.pop_back();
            }
            r.transforms[parts].conditions.push_back(parseLogic(value, last == "and", negated));
            continue;
        }
        // What is left is a filter on a column. Appending keeps repeated keys, so age=gte.18 and
        // age=lt.65 both apply.
        LogicTree leaf;
        leaf.filter.field = parseField(last);
        leaf.filter.expr = parseFilterValue(value);
        r.transforms[parts].conditions.push_back(std::move(leaf));
    }

    const bool wantsBody = r.action == ApiRequest::Action::Insert || r.action == ApiRequest::Action::Update ||
                           (isRpc && m == "POST");
    if (wantsBody) {
        // Parameters are dropped, so application/json; charset=utf-8 passes, as does a missing
        // header.
        const QByteArray ct = request.header("content-type").split(';').first().trimmed().toLower();
        if (!ct.isEmpty() && ct != "application/json")
            throw ApiError::rest(415, "PGRST107", "None of these media types are available: " + ct.toStdString());
        QByteArray body = request.body.trimmed();
        if (body.isEmpty() && isRpc) body = "{}";
        try {
            r.payload = http::parseBoundedJson(body);
        } catch (const http::JsonLimitError &e) {
            throw ApiError::rest(400, "PGRST102", "Empty or invalid json", std::string("The body is ") + e.what() + ".");
        } catch (const std::exception &) {
            throw ApiError::rest(400, "PGRST102", "Empty or invalid json");
        }
        // Taken after the trimming and the {} default, so it is the same text that payload was
        // parsed from.
        r.rawPayload = body;
        r.hasPayload = true;
    }
    return r;
}

} // namespace backend::rest
