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
    return qint64(h & 0x7ffffffu);
}

void SubscriptionRegistry::put(SubscriptionPtr subscription) {
    QMutexLocker lock(&m_mutex);
    m_subs[{subscription->connection, subscription->topic}] = std::move(subscription);
}

void SubscriptionRegistry::remove(quint64 connection, const std::string &topic) {
    QMutexLocker lock(&m_mutex);
    m_subs.erase({connection, topic});
}

void SubscriptionRegistry::removeConnection(quint64 connection) {
    QMutexLocker lock(&m_mutex);
    auto it = m_subs.lower_bound({connection, std::string()});
    while (it != m_subs.end() && it->first.first == connection) it = m_subs.erase(it);
}

void SubscriptionRegistry::setIdentity(quint64 connection, const std::string &topic,
                                       std::shared_ptr<const Identity> identity) {
    QMutexLocker lock(&m_mutex);
    auto it = m_subs.find({connection, topic});
    if (it == m_subs.end()) return;
    auto copy = std::make_shared<Subscription>(*it->second);
    copy->identity = std::move(identity);
    it->second = std::move(copy);
}

std::vector<SubscriptionPtr> SubscriptionRegistry::snapshot() const {
    QMutexLocker lock(&m_mutex);
    std::vector<SubscriptionPtr> out;
    out.reserve(m_subs.size());
    for (const auto &entry : m_subs) out.push_back(entry.second);
    return out;
}

size_t SubscriptionRegistry::size() const {
    QMutexLocker lock(&m_mutex);
    return m_subs.size();
}

} // namespace backend::realtime
