#pragma once
// The live postgres_changes subscriptions, one per joined channel that asked for changes. Written from the
// server's thread (join, leave, token change, disconnect), read by the change dispatcher as a snapshot.
#include <QMutex>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "realtime/ChangeFilter.h"
#include "realtime/Identity.h"
#include "realtime/Protocol.h"

namespace backend::realtime {

struct Binding {
    qint64 id = 0;            // the id echoed in the join reply and listed in each event's "ids"
    std::string event;        // "*", "INSERT", "UPDATE" or "DELETE"
    std::string schema;
    std::string table;        // "*": every table of the schema
    std::string filterText;   // as sent; empty for none
    std::vector<FilterCondition> filter;

    bool matchesTable(const std::string &schemaName, const std::string &tableName) const {
        return schema == schemaName && (table == "*" || table == tableName);
    }
    bool matchesEvent(const std::string &type) const { return event == "*" || event == type; }
};

// The binding id: a stable hash of event, schema, table and filter (positive, 27 bits).
qint64 bindingId(const std::string &event, const std::string &schema, const std::string &table,
                 const std::string &filter);

struct Subscription {
    quint64 connection = 0;
    std::string topic;
    std::string joinRef;
    Vsn vsn = Vsn::V1;
    std::shared_ptr<const Identity> identity;
    std::vector<Binding> bindings;
};

using SubscriptionPtr = std::shared_ptr<const Subscription>;

class SubscriptionRegistry {
public:
    // Adds or replaces the subscription of (connection, topic).
    void put(SubscriptionPtr subscription);
    void remove(quint64 connection, const std::string &topic);
    void removeConnection(quint64 connection);
    // The channel's token changed: later events are checked against the new identity.
    void setIdentity(quint64 connection, const std::string &topic, std::shared_ptr<const Identity> identity);

    std::vector<SubscriptionPtr> snapshot() const;
    size_t size() const;

private:
    mutable QMutex m_mutex;
    std::map<std::pair<quint64, std::string>, SubscriptionPtr> m_subs;
};

} // namespace backend::realtime
