#pragma once
// The live postgres_changes subscriptions, one per joined channel that asked for changes. Written from the
// server's thread (join, leave, token change, disconnect), read by the change dispatcher as a snapshot.
#include <QMutex>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "realtime/ChangeFilter.h"
#include "realtime/Identity.h"
#include "realtime/Protocol.h"
#include "realtime/TxSnapshot.h"

namespace backend::realtime {

struct Binding {
    qint64 id = 0;            // the id echoed in the join reply and listed in each event's "ids"
    std::string event;        // "*", "INSERT", "UPDATE" or "DELETE"
    std::string schema;
    std::string table;        // "*": every table of the schema
    std::string filterText;   // as sent; empty for none
    std::vector<FilterCondition> filter;
    // An `eq` condition on a uuid column (the value in canonical form), set when the filter is checked: the
    // registry files the binding under it, so a change meets only the subscribers of its own value (its store).
    std::string keyColumn;
    std::string keyValue;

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
    std::optional<TxSnapshot> start; // changes of transactions that had ended then are not sent
};

using SubscriptionPtr = std::shared_ptr<const Subscription>;

// Bindings are filed by table and, where they have one, by their key column's value: the subscribers a change
// may concern are found without looking at the others.
class SubscriptionRegistry {
public:
    // Adds or replaces the subscription of (connection, topic).
    void put(SubscriptionPtr subscription);
    void remove(quint64 connection, const std::string &topic);
    void removeConnection(quint64 connection);
    // The channel's token changed: later events are checked against the new identity.
    void setIdentity(quint64 connection, const std::string &topic, std::shared_ptr<const Identity> identity);

    // The value of a column of a changed row, as canonical text (nullopt: none, or not a string).
    using ColumnValue = std::function<std::optional<std::string>(const std::string &column)>;
    // The subscriptions with a binding that may match a change of the table: those without a key, and those
    // whose key is the row's value. Adds to `out` what it does not hold yet.
    void candidates(const std::string &schema, const std::string &table, const ColumnValue &valueOf,
                    std::vector<SubscriptionPtr> &out) const;
    // Whether any binding of the table is filed under a key (the rows' values are only needed then).
    bool hasKeys(const std::string &schema, const std::string &table) const;

    size_t size() const;

private:
    using Key = std::pair<quint64, std::string>; // connection, topic
    using TableName = std::pair<std::string, std::string>;
    struct TableFiles {
        std::set<Key> unkeyed;
        std::map<std::string, std::map<std::string, std::set<Key>>> byKey; // column → value → subscriptions
    };

    void file(const Key &key, const Subscription &sub);
    void unfile(const Key &key, const Subscription &sub);
    void eraseLocked(std::map<Key, SubscriptionPtr>::iterator it);

    mutable QMutex m_mutex;
    std::map<Key, SubscriptionPtr> m_subs;
    std::map<TableName, TableFiles> m_tables;          // bindings of one table
    std::map<std::string, std::set<Key>> m_wholeSchema; // bindings of every table of a schema ("*")
};

} // namespace backend::realtime
