/*
 * Keeps the current subscriptions in one map by connection and topic, plus two indexes of the same
 * keys: by table (split by key-column value) and by whole schema. A put or remove changes the map
 * and the indexes under one mutex, so a lookup never sees them disagree. Lookups go from a changed
 * row through the indexes to keys, then through the map to shared immutable subscriptions, which
 * stay valid for the reader after the lock is released.
 */
#include "realtime/Subscriptions.h"

namespace backend::realtime {

qint64 bindingId(const std::string &event, const std::string &schema, const std::string &table,
                 const std::string &filter) {
    // FNV-1a over the four fields, separated so that ("ab","c") and ("a","bc") differ.
    quint32 h = 2166136261u;
    for (const std::string *part : {&event, &schema, &table, &filter}) {
        for (unsigned char c : *part) {
            h ^= c;
            h *= 16777619u;
        }
        h ^= 0xffu;
        h *= 16777619u;
    }
    // Keeps the low 27 bits, so the id lies between 0 and 134217727 and the same four fields give
    // the same id on every run.
    return qint64(h & 0x7ffffffu);
}

// The caller holds the mutex. Two bindings of one subscription may land in the same set, say
// INSERT and UPDATE on one table without a key; the set then holds the key once.
void SubscriptionRegistry::file(const Key &key, const Subscription &sub) {
    for (const Binding &b : sub.bindings) {
        if (b.table == "*") {
            m_wholeSchema[b.schema].insert(key);
            continue;
        }
        TableFiles &t = m_tables[{b.schema, b.table}];
        if (b.keyColumn.empty())
            t.unkeyed.insert(key);
        else
            t.byKey[b.keyColumn][b.keyValue].insert(key);
    }
}

// Mirrors file() and must be given the same bindings. A place already emptied by an earlier
// binding of the same subscription is skipped, which is why each lookup tolerates a miss.
void SubscriptionRegistry::unfile(const Key &key, const Subscription &sub) {
    for (const Binding &b : sub.bindings) {
        if (b.table == "*") {
            auto s = m_wholeSchema.find(b.schema);
            if (s == m_wholeSchema.end()) continue;
            s->second.erase(key);
            if (s->second.empty()) m_wholeSchema.erase(s);
            continue;
        }
        auto t = m_tables.find({b.schema, b.table});
        if (t == m_tables.end()) continue;
        if (b.keyColumn.empty()) {
            t->second.unkeyed.erase(key);
        } else if (auto c = t->second.byKey.find(b.keyColumn); c != t->second.byKey.end()) {
            if (auto v = c->second.find(b.keyValue); v != c->second.end()) {
                v->second.erase(key);
                if (v->second.empty()) c->second.erase(v);
            }
            // Emptied levels are removed from the inside out, so hasKeys() can take a non-empty
            // byKey to mean that a keyed binding exists.
            if (c->second.empty()) t->second.byKey.erase(c);
        }
        if (t->second.unkeyed.empty() && t->second.byKey.empty()) m_tables.erase(t);
    }
}

// Unfiling comes first because it reads the key and bindings that the map entry owns.
void SubscriptionRegistry::eraseLocked(std::map<Key, SubscriptionPtr>::iterator it) {
    unfile(it->first, *it->second);
    m_subs.erase(it);
}

void SubscriptionRegistry::put(SubscriptionPtr subscription) {
    QMutexLocker lock(&m_mutex);
    const Key key{subscription->connection, subscription->topic};
    // The old subscription has the same key as the new one, so unfiling it after file() would take
    // out the new places too.
    if (auto it = m_subs.find(key); it != m_subs.end()) eraseLocked(it);
    file(key, *subscription);
    m_subs.emplace(key, std::move(subscription));
}

void SubscriptionRegistry::remove(quint64 connection, const std::string &topic) {
    QMutexLocker lock(&m_mutex);
    if (auto it = m_subs.find({connection, topic}); it != m_subs.end()) eraseLocked(it);
}

void SubscriptionRegistry::removeConnection(quint64 connection) {
    QMutexLocker lock(&m_mutex);
    // Keys sort by connection before topic, so one connection's entries are adjacent and the walk
    // can stop at the first other connection.
    auto it = m_subs.lower_bound({connection, std::string()});
    while (it != m_subs.end() && it->first.first == connection) {
        unfile(it->first, *it->second);
        it = m_subs.erase(it);
    }
}

void SubscriptionRegistry::setIdentity(quint64 connection, const std::string &topic,
                                       std::shared_ptr<const Identity> identity) {
    QMutexLocker lock(&m_mutex);
    auto it = m_subs.find({connection, topic});
    if (it == m_subs.end()) return;
    // The bindings stay as they are, and so do their places in the files.
    auto copy = std::make_shared<Subscription>(*it->second);
    // The change is made on a copy: a reader that already took the old pointer from candidates()
    // goes on with the old identity.
    copy->identity = std::move(identity);
    it->second = std::move(copy);
}

void SubscriptionRegistry::candidates(const std::string &schema, const std::string &table, const ColumnValue &valueOf,
                                      std::vector<SubscriptionPtr> &out) const {
    QMutexLocker lock(&m_mutex);
    // Seeded from `out`, so calls for several changes can share one vector without repeating a
    // subscription.
    std::set<const Subscription *> held;
    for (const auto &s : out) held.insert(s.get());
    auto add = [&](const std::set<Key> &keys) {
        for (const Key &k : keys) {
            auto it = m_subs.find(k);
            if (it != m_subs.end() && held.insert(it->second.get()).second) out.push_back(it->second);
        }
    };
    if (auto s = m_wholeSchema.find(schema); s != m_wholeSchema.end()) add(s->second);
    auto t = m_tables.find({schema, table});
    if (t == m_tables.end()) return;
    add(t->second.unkeyed);
    for (const auto &[column, values] : t->second.byKey) {
        // Asked once per key column, not once per subscriber. It runs with the mutex held, so the
        // callback must not call back into the registry.
        const std::optional<std::string> value = valueOf(column);
        if (!value) continue;
        if (auto v = values.find(*value); v != values.end()) add(v->second);
    }
}

bool SubscriptionRegistry::hasKeys(const std::string &schema, const std::string &table) const {
    QMutexLocker lock(&m_mutex);
    auto t = m_tables.find({schema, table});
    return t != m_tables.end() && !t->second.byKey.empty();
}

size_t SubscriptionRegistry::size() const {
    QMutexLocker lock(&m_mutex);
    return m_subs.size();
}

} // namespace backend::realtime
