/*
 * Keeps recently used plans in a separate cache for each thread, so no locking is needed. keyOf
 * builds the key, find moves a hit to the front, and store evicts from the back. Both find and
 * store empty the cache when the schema cache pointer differs, because a plan belongs to the
 * schema it was resolved against.
 */
#include "rest/PlanCache.h"

#include <QList>
#include <algorithm>
#include <list>
#include <unordered_map>

namespace backend::rest {

namespace {

// Headers that never decide a plan and differ from client to client.
bool isClientOwn(const QByteArray &lowerName) {
    static const QList<QByteArray> names = {"authorization", "apikey", "x-api-key", "cookie", "x-real-ip",
                                            "x-forwarded-for", "host", "connection", "content-length", "user-agent",
                                            "accept-encoding", "accept-language"};
    return names.contains(lowerName);
}

// byKey holds iterators into recent, so the two must change together: one index entry for each
// list node.
struct ThreadCache {
    const schema::SchemaCache *schema = nullptr;
    std::list<std::pair<QByteArray, std::shared_ptr<const PlannedRequest>>> recent; // most recent first
    std::unordered_map<QByteArray, decltype(recent)::iterator> byKey;

    void clear() {
        byKey.clear();
        recent.clear();
    }
};

ThreadCache &threadCache() {
    thread_local ThreadCache cache;
    return cache;
}

} // namespace

// nullopt means the request has no key. Headers that are not on the client's own list stay in the
// key, so a different prefer or accept gives a different plan.
std::optional<QByteArray> PlanCache::keyOf(const http::HttpRequest &request) {
    if ((request.method != "GET" && request.method != "HEAD") || !request.body.isEmpty()) return std::nullopt;
    QList<QByteArray> headers;
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        if (!isClientOwn(lower)) headers.append(lower + ':' + value);
    }
    // Sorting makes the key independent of the order in which headers were sent.
    std::sort(headers.begin(), headers.end());
    QByteArray key = request.method + ' ' + request.subPath.toUtf8() + '?' + request.rawQuery;
    for (const QByteArray &h : headers) key += '\n' + h;
    return key;
}

std::shared_ptr<const PlannedRequest> PlanCache::find(const QByteArray &key, const schema::SchemaCache *schema) {
    ThreadCache &c = threadCache();
    if (c.schema != schema) {
        c.clear();
        c.schema = schema;
        return nullptr;
    }
    const auto it = c.byKey.find(key);
    if (it == c.byKey.end()) return nullptr;
    // splice relinks the node without copying it, so the iterator kept in byKey stays valid.
    c.recent.splice(c.recent.begin(), c.recent, it->second);
    return it->second->second;
}

void PlanCache::store(const QByteArray &key, std::shared_ptr<const PlannedRequest> planned) {
    ThreadCache &c = threadCache();
    if (c.schema != planned->cache.get()) {
        c.clear();
        c.schema = planned->cache.get();
    }
    // A leftover node with the same key would, once evicted, erase the index entry of the new one.
    if (const auto it = c.byKey.find(key); it != c.byKey.end()) {
        c.recent.erase(it->second);
        c.byKey.erase(it);
    }
    c.recent.emplace_front(key, std::move(planned));
    c.byKey[key] = c.recent.begin();
    if (c.recent.size() > kCapacity) {
        // The index entry goes first, since its key is read from the node that pop_back destroys.
        c.byKey.erase(c.recent.back().first);
        c.recent.pop_back();
    }
}

} // namespace backend::rest
