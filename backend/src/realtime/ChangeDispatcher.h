#pragma once
// Turns committed changes (rows of the change outbox) into postgres_changes frames for the subscribers that
// may see them, and answers the other database questions of realtime (is a subscription valid, is a user a
// member of the stores a topic names). Runs on one thread of its own with two connections: the administrator's
// (outbox, catalog, memberships) and the login role's (the per-subscriber checks, under the subscriber's role).
#include <QByteArray>
#include <QList>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "db/PgConnection.h"
#include "realtime/Subscriptions.h"
#include "realtime/TableCatalog.h"

namespace backend::realtime {

struct Outgoing {
    quint64 connection = 0;
    std::string topic;
    std::string joinRef; // the join the frame belongs to; dropped when the channel has been joined again since
    QByteArray frame;
};

struct SetupResult {
    bool ok = false;
    std::string message;           // the text of the system event
    std::vector<Binding> bindings; // on success, with their filters parsed
    std::optional<TxSnapshot> start; // on success: when the subscription starts
};

class ChangeDispatcher {
public:
    ChangeDispatcher(db::ConnSpec adminSpec, db::ConnSpec loginSpec, const SubscriptionRegistry &registry);
    ~ChangeDispatcher();

    // The frames for the outbox rows with these ids (in the order given: commit order).
    std::vector<Outgoing> dispatch(const QList<qint64> &ids);
    // Checks the bindings of a join for the role: the tables exist and feed realtime, the filters parse, name
    // columns the role may read and fit their types.
    SetupResult prepare(const std::string &role, std::vector<Binding> bindings);
    // Of the ids, those that name a store the user neither belongs to nor owns (empty user: every store id).
    std::vector<std::string> foreignStores(const std::vector<std::string> &ids, const std::string &userId);
    // Hands a broadcast to the other servers on the database (migration 0086); reads one relayed in a row.
    void relayBroadcast(const std::string &server, const QByteArray &message);
    QByteArray relayedBroadcast(qint64 id);

private:
    struct Change;
    struct Image;
    struct Check;
    // A login-role connection and the check statements prepared on it.
    struct Login {
        std::unique_ptr<db::PgConnection> conn;
        std::map<QByteArray, QByteArray> prepared; // statement text → name
    };
    static constexpr size_t kLanes = 4;

    // The subscriptions that may want one of the changes (all of one table).
    std::vector<SubscriptionPtr> candidates(const std::vector<const Change *> &changes) const;
    db::PgConnection &admin();
    Login &login(size_t lane);
    void plan(const std::vector<const Change *> &changes, const std::vector<SubscriptionPtr> &subs,
              std::vector<Check> &checks);
    void runChecks(std::vector<Check> &checks);
    void refreshCatalog(long long version);
    // The statements that run a check on a connection (preparing its statement there on first use).
    QByteArray execute(Login &lane, const Check &check);
    static void readImages(const db::PgResult &result, Check &check);
    static void frames(const Check &check, std::vector<std::pair<size_t, Outgoing>> &out);

    db::ConnSpec m_adminSpec;
    db::ConnSpec m_loginSpec;
    const SubscriptionRegistry &m_registry;
    std::unique_ptr<db::PgConnection> m_admin;
    std::vector<Login> m_logins;
    TableCatalog m_catalog;
    int m_preparedCount = 0;
};

} // namespace backend::realtime
