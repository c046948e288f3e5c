/*
 * Turns the ids of recorded changes into websocket frames for the subscribers allowed to see them.
 * dispatch() reads the changes over the admin connection, groups them by table and plans one check
 * per subscriber identity. The checks run over login connections under that identity's role and
 * claims, and their results decide which frames are built. prepare() validates bindings beforehand
 * and records the snapshot from which a subscription counts. Connections, catalog and prepared
 * statements are shared by these calls without a lock, so calls must not overlap.
 */
#include "realtime/ChangeDispatcher.h"

#include <QDateTime>
#include <QDebug>
#include <algorithm>
#include <map>
#include "realtime/ChangeQuery.h"
#include "realtime/Protocol.h"
#include "realtime/StoreTopics.h"
#include "schema/SchemaLoader.h"

namespace backend::realtime {

namespace {

// The ordinality keeps the rows in the order of the ids passed in. An id without an outbox row
// drops out in the join, so there can be fewer rows than ids.
const char *kOutboxSql = R"SQL(
SELECT o.schema_name, o.table_name, o.change_type, o.record::text, o.old_record::text,
       pg_catalog.to_char(o.commit_timestamp AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'), o.xid::text
FROM pg_catalog.unnest($1::bigint[]) WITH ORDINALITY AS u(id, ord)
JOIN private.change_outbox o ON o.id = u.id
ORDER BY u.ord
)SQL";

// IS DISTINCT FROM treats null as a value: with a null user, a store that has an owner still
// counts as foreign, where a plain <> would yield null and drop it. Ids that match no store are
// not returned.
const char *kForeignStoresSql = R"SQL(
SELECT s.id::text FROM public.stores s
WHERE s.id = ANY ($1::uuid[]) AND s.owner_user_id IS DISTINCT FROM $2::uuid
  AND NOT EXISTS (SELECT 1 FROM public.store_members m WHERE m.store_id = s.id AND m.user_id = $2::uuid)
)SQL";

const char *kVersionSql = "SELECT CASE WHEN pg_catalog.to_regclass('private.schema_version') IS NULL THEN -1"
                          " ELSE (SELECT last_value FROM private.schema_version) END";

std::string unableMessage(const Binding &b) {
    return "Unable to subscribe to changes with given parameters. Please check Realtime is enabled for the given "
           "connect parameters: [event: " + b.event + ", schema: " + b.schema + ", table: " + b.table +
           ", filters: [" + b.filterText + "]]";
}

std::string filterMessage(const std::string &why) { return "Error parsing `filter` params: " + why; }

bool isUuid(const std::string &s) { return s.size() == 36 && uuidsIn(s).size() == 1; }

// A uuid as PostgreSQL prints it (lower case, hyphens, no braces), from the forms a filter may carry; nullopt
// for other forms (such a binding is simply not filed under its value).
std::optional<std::string> canonicalUuid(std::string text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    for (char &c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The form of 32 digits without hyphens, which PostgreSQL also reads, fails here on its
    // length.
    if (!isUuid(text)) return std::nullopt;
    return text;
}

// Reads PostgreSQL's text form of a bool[]: "{t,f}" gives true, false, and "{}" gives an empty
// list. Anything but "t", a NULL included, counts as false.
QList<bool> boolArray(const QByteArray &text) {
    QList<bool> out;
    const QByteArray inner = text.mid(1, text.size() - 2);
    if (inner.isEmpty()) return out;
    for (const QByteArray &v : inner.split(',')) out.append(v == "t");
    return out;
}

} // namespace

struct ChangeDispatcher::Change {
    // Position among the fetched rows; dispatch() sorts the finished frames by it.
    size_t index = 0;
    std::string schema, table, type;
    QByteArray record, oldRecord, timestamp;
    quint64 xid = 0; // the transaction that wrote it
};

// What a check found out about one input row. The defaults matter: a row the query does not
// return, or whose check failed, stays invisible and is not sent.
struct ChangeDispatcher::Image {
    bool visible = false;
    QByteArray record, key;
    QList<bool> checks;
};

// One table's changes as checked for one identity. The changes point into dispatch()'s vector, and
// table and access point into the catalog, so neither may be moved or refreshed until frames() is
// done with the check.
struct ChangeDispatcher::Check {
    const TableInfo *table = nullptr;
    const RoleAccess *access = nullptr;
    std::vector<const Change *> changes;
    std::vector<SubscriptionPtr> subscribers;
    std::vector<std::string> filterKeys;     // distinct filters, in the order of the result's bool[]
    std::vector<std::pair<int, int>> imageOf; // per change: its row, the old row of an update (-1: none)
    std::vector<Image> images;
    QByteArray identitySql;
    QByteArray statement; // the check, with $1 for the rows and $2… for the filters' values
    QByteArray input;     // the rows, as a literal
    std::vector<QByteArray> values; // the filters' values, as literals
};

ChangeDispatcher::ChangeDispatcher(db::ConnSpec adminSpec, db::ConnSpec loginSpec, const SubscriptionRegistry &registry)
    : m_adminSpec(std::move(adminSpec)), m_loginSpec(std::move(loginSpec)), m_registry(registry) {
    m_adminSpec.set("application_name", "velico_realtime");
    m_loginSpec.set("application_name", "velico_realtime");
}

ChangeDispatcher::~ChangeDispatcher() = default;

// Opens the connection on first use and again once it is dead. The statements are prepared anew
// each time because they belong to the session, and m_admin is set only after all of it worked, so
// a half-prepared connection is never kept.
db::PgConnection &ChangeDispatcher::admin() {
    if (!m_admin || !m_admin->isAlive()) {
        m_admin.reset();
        auto conn = db::PgConnection::connect(m_adminSpec);
        // Policies are read back with every name schema-qualified.
        conn->exec("SELECT pg_catalog.set_config('search_path', '', false)");
        conn->exec(QByteArray("PREPARE velico_rt_version AS ") + kVersionSql);
        conn->exec(QByteArray("PREPARE velico_rt_outbox(bigint[]) AS ") + kOutboxSql);
        m_admin = std::move(conn);
    }
    return *m_admin;
}

void ChangeDispatcher::refreshCatalog(long long version) {
    if (!m_catalog.refresh(version)) return;
    // Statements built from the old catalog go with it.
    for (Login &lane : m_logins) {
        if (lane.conn && lane.conn->isHealthy() && !lane.prepared.empty()) {
            try {
                lane.conn->exec("DEALLOCATE ALL");
            } catch (const db::DbError &) {
            }
        }
        // Cleared even if DEALLOCATE failed: execute() numbers its statements with a counter that
        // only rises, so a leftover name on the server is not used again.
        lane.prepared.clear();
    }
}

// Returns the lane's connection ready for use, connecting if needed. Growing m_logins can move the
// lanes, so fetch the reference again after asking for a higher one.
ChangeDispatcher::Login &ChangeDispatcher::login(size_t lane) {
    // Filter shapes come from clients: past this many, a connection's statements are dropped together (before
    // a batch is built, never while one refers to them).
    constexpr size_t kMaxPrepared = 256;
    if (m_logins.size() <= lane) m_logins.resize(lane + 1);
    Login &l = m_logins[lane];
    if (!l.conn || !l.conn->isAlive()) {
        l.conn.reset();
        // A new session knows none of the old statements, so the map must not claim otherwise.
        l.prepared.clear();
        l.conn = db::PgConnection::connect(m_loginSpec);
    } else if (l.prepared.size() >= kMaxPrepared) {
        l.conn->exec("DEALLOCATE ALL");
        l.prepared.clear();
    }
    return l;
}

std::vector<Outgoing> ChangeDispatcher::dispatch(const QList<qint64> &ids) {
    if (m_registry.size() == 0 || ids.isEmpty()) return {};

    // One round trip: the catalog version and the changes.
    QByteArray idArray = "{";
    // Ids 7 and 9 become {7,9}. They are plain numbers, so they can go into the SQL text without
    // quoting.
    for (qint64 id : ids) idArray += (idArray.size() > 1 ? "," : "") + QByteArray::number(id);
    idArray += '}';
    const QList<db::PgResult> fetched =
        admin().execAll("EXECUTE velico_rt_version; EXECUTE velico_rt_outbox('" + idArray + "')");
    // Has to come before plan(), which builds statements and keeps pointers from the catalog.
    refreshCatalog(fetched[0].value(0, 0).toLongLong());
    const db::PgResult &r = fetched[1];

    // Sized once and not grown afterwards, because the groups and checks hold pointers into it.
    std::vector<Change> changes(size_t(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        Change &c = changes[size_t(i)];
        c.index = size_t(i);
        c.schema = r.value(i, 0).toStdString();
        c.table = r.value(i, 1).toStdString();
        c.type = r.value(i, 2).toStdString();
        // A missing row image becomes an empty array, which plan() replaces with an empty object.
        c.record = r.isNull(i, 3) ? QByteArray() : r.value(i, 3);
        c.oldRecord = r.isNull(i, 4) ? QByteArray() : r.value(i, 4);
        c.timestamp = r.value(i, 5);
        c.xid = r.value(i, 6).toULongLong();
    }

    // One check per table and subscriber identity (one identity serves all its channels).
    std::vector<Check> checks;
    std::vector<std::vector<const Change *>> groups;
    // Groups keep the order in which their tables first appear. None is ever empty, which
    // candidates() and plan() rely on when they read front().
    for (const Change &c : changes) {
        auto it = std::find_if(groups.begin(), groups.end(), [&c](const auto &g) {
            return g.front()->schema == c.schema && g.front()->table == c.table;
        });
        if (it == groups.end())
            groups.push_back({&c});
        else
            it->push_back(&c);
    }
    for (const auto &g : groups) {
        const std::vector<SubscriptionPtr> subs = candidates(g);
        if (!subs.empty()) plan(g, subs, checks);
    }
    if (checks.empty()) return {};
    runChecks(checks);

    std::vector<std::pair<size_t, Outgoing>> out;
    for (const Check &check : checks) frames(check, out);
    // Frames come out check by check; sorting by change index restores the order of the changes.
    // If one check yields changes 0 and 2 and the next 0 and 1, the result is 0, 0, 1, 2, and the
    // stable sort keeps the first check's frame ahead for change 0.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Outgoing> result;
    result.reserve(out.size());
    for (auto &o : out) result.push_back(std::move(o.second));
    return result;
}

std::vector<SubscriptionPtr> ChangeDispatcher::candidates(const std::vector<const Change *> &changes) const {
    const std::string &schemaName = changes.front()->schema;
    const std::string &tableName = changes.front()->table;
    std::vector<SubscriptionPtr> out;
    // Without keyed bindings on the table the row values make no difference, so one lookup serves
    // all changes and no JSON is parsed.
    if (!m_registry.hasKeys(schemaName, tableName)) {
        m_registry.candidates(schemaName, tableName, [](const std::string &) { return std::nullopt; }, out);
        return out;
    }
    // Keyed bindings are matched on the row each change is checked on: the new row, or a delete's old one.
    for (const Change *c : changes) {
        // If parsing throws, the row stays null and the lookup below reports no value for any
        // column, so the change finds no keyed binding by its values.
        Json row;
        try {
            row = velico::parseJson(c->type == "DELETE" ? c->oldRecord : c->record);
        } catch (const std::exception &) {
        }
        m_registry.candidates(schemaName, tableName, [&row](const std::string &column) -> std::optional<std::string> {
            if (!row.is_object()) return std::nullopt;
            auto it = row.find(column);
            if (it == row.end() || !it->is_string()) return std::nullopt;
            return it->get<std::string>();
        }, out);
    }
    return out;
}

// Adds one check per identity that has a binding on this table, may select from it and has not
// expired. Subscribers with equal identity keys share the first one's role, claims and expiry, so
// the key has to differ wherever these do. Nothing later removes duplicates: a subscription listed
// twice in `subs` would get its frames twice.
void ChangeDispatcher::plan(const std::vector<const Change *> &changes, const std::vector<SubscriptionPtr> &subs,
                            std::vector<Check> &checks) {
    const std::string &schemaName = changes.front()->schema;
    const std::string &tableName = changes.front()->table;
    std::map<std::string, std::vector<SubscriptionPtr>> byIdentity;
    for (const auto &s : subs)
        for (const auto &b : s->bindings)
            if (b.matchesTable(schemaName, tableName)) {
                // The break after this keeps a subscription with several matching bindings from
                // being added more than once.
                byIdentity[s->identity->key()].push_back(s);
                break;
            }
    if (byIdentity.empty()) return;
    const TableInfo *info = m_catalog.table(admin(), schemaName, tableName);
    if (!info) return;

    // The row each change is checked on (new row; old row of a delete), plus the old row of an update; the
    // same rows for every identity.
    QByteArray input = "[";
    std::vector<std::pair<int, int>> imageOf;
    int n = 0;
    // An insert, an update and a delete give the rows [new, new, old, old] and the index pairs
    // (0,-1), (1,2), (3,-1), with n ending at 4.
    for (const Change *c : changes) {
        const bool isDelete = c->type == "DELETE";
        const QByteArray &main = isDelete ? c->oldRecord : c->record;
        // The empty object holds the place of a missing row; leaving it out would shift the
        // positions of all rows after it.
        input += (n ? "," : "") + (main.isEmpty() ? QByteArray("{}") : main);
        const int mainIndex = n++;
        int oldIndex = -1;
        if (c->type == "UPDATE") {
            input += "," + (c->oldRecord.isEmpty() ? QByteArray("{}") : c->oldRecord);
            oldIndex = n++;
        }
        imageOf.push_back({mainIndex, oldIndex});
    }
    input += ']';
    // Lane 0 serves here only to quote. The literals are also sent on the other lanes, which is
    // sound as long as every lane is opened from the same settings.
    db::PgConnection &conn = *login(0).conn;
    const auto quote = [&conn](const QByteArray &v) { return conn.quoteLiteral(v); };
    const QByteArray inputLiteral = quote(input);

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (auto &[key, group] : byIdentity) {
        const Identity &identity = *group.front()->identity;
        if (identity.exp <= now) continue; // its channels are being closed
        const RoleAccess &access = m_catalog.access(admin(), *info, identity.role);
        if (!access.canSelect()) continue;

        Check check;
        check.table = info;
        check.access = &access;
        check.changes = changes;
        // `identity` stays valid after the move: only the vector changes hands, while the
        // subscriptions it points to stay where they are.
        check.subscribers = std::move(group);
        std::vector<const std::vector<FilterCondition> *> filters;
        for (const auto &s : check.subscribers)
            for (const auto &b : s->bindings)
                if (b.matchesTable(schemaName, tableName) && !b.filter.empty() &&
                    std::find(check.filterKeys.begin(), check.filterKeys.end(), b.filterText) == check.filterKeys.end()) {
                    // The position in filterKeys is also the position in the result's bool[].
                    // Bindings with filters A, B and A give two entries, and both A bindings later
                    // read checks[0].
                    check.filterKeys.push_back(b.filterText);
                    filters.push_back(&b.filter);
                }
        check.imageOf = imageOf;
        check.images.resize(size_t(n));
        // The last argument `true` limits each setting to the transaction, so role and claims are
        // gone after COMMIT. Checks that share a transaction each set the full list again, so
        // nothing of the previous identity remains. Switching from one role to the next works
        // because PostgreSQL judges it by the session user, not by the current role.
        check.identitySql = "SELECT pg_catalog.set_config('search_path', 'public, extensions', true), "
                            "pg_catalog.set_config('role', " + quote(QByteArray::fromStdString(identity.role)) + ", true), "
                            "pg_catalog.set_config('request.jwt.claims', " + quote(QByteArray::fromStdString(identity.claimsText)) + ", true), "
                            "pg_catalog.set_config('request.jwt.claim.role', " + quote(QByteArray::fromStdString(identity.role)) + ", true), "
                            "pg_catalog.set_config('request.jwt.claim.sub', " + quote(QByteArray::fromStdString(identity.userId())) + ", true)";
        // Values are parameters: one prepared statement serves every store's filter of the same shape.
        check.statement = changeQuery(*info, access, filters, "$1", [&check, &quote](const QByteArray &value) {
            // $1 is taken by the rows, so the first value, stored when the list has size 1,
            // becomes $2.
            check.values.push_back(quote(value));
            return "$" + QByteArray::number(qsizetype(check.values.size()) + 1);
        });
        check.input = inputLiteral;
        checks.push_back(std::move(check));
    }
}

// Runs at most the PREPARE itself. The role switch and the EXECUTE come back as text for the
// caller's transaction, two statements that give two results, and runChecks() counts on that
// number.
QByteArray ChangeDispatcher::execute(Login &lane, const Check &check) {
    // Prepared once per connection, table, role and filter shape: later checks skip parsing and planning.
    auto it = lane.prepared.find(check.statement);
    if (it == lane.prepared.end()) {
        const QByteArray name = "velico_rt_" + QByteArray::number(++m_preparedCount);
        // Only $1 gets a declared type; PostgreSQL infers the others from their use. This is sent
        // before the caller's BEGIN, so a rollback of the batch does not concern it. If it throws,
        // nothing is recorded in the map.
        lane.conn->exec("PREPARE " + name + "(json) AS " + check.statement);
        it = lane.prepared.emplace(check.statement, name).first;
    }
    QByteArray args = check.input;
    for (const QByteArray &v : check.values) args += ", " + v;
    return check.identitySql + ";\n" + "EXECUTE " + it->second + "(" + args + ")";
}

// Copies result rows into the images. The first column is the row's position in the input, counted
// from 1, so position 3 fills images[2]; positions out of range are ignored.
void ChangeDispatcher::readImages(const db::PgResult &r, Check &check) {
    const int n = int(check.images.size());
    for (int i = 0; i < r.rows(); ++i) {
        const int at = r.value(i, 0).toInt() - 1;
        if (at < 0 || at >= n) continue;
        Image &img = check.images[size_t(at)];
        img.visible = r.value(i, 1) == "t";
        img.record = r.value(i, 2);
        img.key = r.value(i, 3);
        img.checks = boolArray(r.value(i, 4));
    }
}

void ChangeDispatcher::runChecks(std::vector<Check> &checks) {
    // The checks are shared out over a few connections that work at once; each connection runs its share in
    // one round trip, in one read-only transaction, every check switching role and claims first.
    const size_t lanes = std::clamp<size_t>((checks.size() + 2) / 3, 1, kLanes);
    std::vector<std::vector<Check *>> share(lanes);
    for (size_t i = 0; i < checks.size(); ++i) share[i % lanes].push_back(&checks[i]);

    std::vector<bool> failed(lanes, false);
    // This loop sends to every lane before the next one reads any answer; that is what lets the
    // connections work at the same time.
    for (size_t k = 0; k < lanes; ++k) {
        try {
            Login &lane = login(k);
            QByteArray script = "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY;\n";
            for (const Check *c : share[k]) script += execute(lane, *c) + ";\n";
            lane.conn->sendAll(script + "COMMIT");
        } catch (const db::DbError &e) {
            qWarning().noquote() << "[Realtime] change check failed:" << e.what();
            failed[k] = true;
        }
    }
    for (size_t k = 0; k < lanes; ++k) {
        if (failed[k]) continue;
        // Taken directly and not through login(), which could replace the connection or drop its
        // statements while answers are still pending.
        Login &lane = m_logins[k];
        try {
            const QList<db::PgResult> results = lane.conn->receiveAll();
            // Result 0 belongs to BEGIN, and each check adds two, the settings and then the rows.
            // Check 0 is therefore read at index 2 and check 1 at index 4.
            for (size_t i = 0; i < share[k].size(); ++i) readImages(results[qsizetype(2 + 2 * i)], *share[k][i]);
        } catch (const db::DbError &) {
            failed[k] = true;
            // An error makes the server skip the rest of the script, COMMIT included, so the
            // transaction has to be ended here before the lane can be used again.
            if (lane.conn->isHealthy() && lane.conn->inTransaction()) lane.conn->exec("ROLLBACK");
        }
    }
    // A check failed (a policy that errors for some claims, say): run that share one by one, so the others
    // still go out.
    for (size_t k = 0; k < lanes; ++k) {
        if (!failed[k]) continue;
        for (Check *c : share[k]) {
            try {
                Login &lane = login(k);
                const QList<db::PgResult> results = lane.conn->execAll(
                    "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY;\n" + execute(lane, *c) + ";\nCOMMIT");
                readImages(results[2], *c);
            } catch (const db::DbError &e) {
                // The images of a check that fails here as well stay invisible, so its subscribers
                // get nothing for these changes while the other checks go on.
                qWarning().noquote() << "[Realtime] change check failed for" << QString::fromStdString(c->table->name)
                                     << ":" << e.what();
                Login &lane = m_logins[k];
                // The connection can be null here, when login() itself failed to connect.
                if (lane.conn && lane.conn->isHealthy() && lane.conn->inTransaction()) lane.conn->exec("ROLLBACK");
            }
        }
    }
}

// Builds the frames of one check. The data part is the same for all subscribers of the identity
// and is written once per change; only the binding ids and the envelope differ.
void ChangeDispatcher::frames(const Check &check, std::vector<std::pair<size_t, Outgoing>> &out) {
    const TableInfo &info = *check.table;
    const QByteArray schemaJson = jsonString(info.schema);
    const QByteArray tableJson = jsonString(info.name);
    for (size_t ci = 0; ci < check.changes.size(); ++ci) {
        const Change &c = *check.changes[ci];
        const Image &main = check.images[size_t(check.imageOf[ci].first)];
        if (!main.visible) continue;

        QByteArray errors = "null";
        // Also sets `errors` when the table has no primary key, so `errors` may be appended to the
        // data only after the records are written.
        auto keyOf = [&](const Image &img) {
            if (info.primaryKey.empty()) errors = "[\"Error 400: Bad Request, no primary key\"]";
            return img.key;
        };
        QByteArray data = "{\"schema\":" + schemaJson + ",\"table\":" + tableJson + ",\"type\":" + jsonString(c.type) +
                          ",\"commit_timestamp\":" + jsonString(c.timestamp.toStdString()) +
                          ",\"columns\":" + check.access->columnsJson;
        if (c.type == "INSERT") {
            data += ",\"record\":" + main.record;
        } else if (c.type == "UPDATE") {
            // plan() gave every update a second row, so the index is not -1 here.
            const Image &old = check.images[size_t(check.imageOf[ci].second)];
            // The full old row goes out only if the table records it and this identity may see it;
            // otherwise the key alone does.
            data += ",\"record\":" + main.record +
                    ",\"old_record\":" + (info.replicaFull && old.visible ? old.record : keyOf(old));
        } else {
            // With row security on, a delete carries just the key, even if the table records full
            // old rows.
            data += ",\"old_record\":" + (info.replicaFull && !info.rowSecurity ? main.record : keyOf(main));
        }
        data += ",\"errors\":" + errors + '}';

        for (const auto &s : check.subscribers) {
            if (s->start && s->start->hasEnded(c.xid)) continue; // committed before the subscription started
            QByteArray ids;
            std::vector<qint64> seen;
            for (const auto &b : s->bindings) {
                if (!b.matchesTable(info.schema, info.name) || !b.matchesEvent(c.type)) continue;
                if (!b.filter.empty()) {
                    const auto fi = std::find(check.filterKeys.begin(), check.filterKeys.end(), b.filterText) -
                                    check.filterKeys.begin();
                    // Filters are judged on the main row: the new one for an insert or update, the
                    // old one for a delete. A missing result counts as no match.
                    if (fi >= main.checks.size() || !main.checks[fi]) continue;
                }
                // Several bindings can carry the same id; it is listed once.
                if (std::find(seen.begin(), seen.end(), b.id) != seen.end()) continue;
                seen.push_back(b.id);
                ids += (ids.isEmpty() ? "" : ",") + QByteArray::number(b.id);
            }
            if (ids.isEmpty()) continue;
            // Bindings 3 and 8 matching one change give a single frame with "ids":[3,8], not two
            // frames.
            const QByteArray payload = "{\"ids\":[" + ids + "],\"data\":" + data + '}';
            out.push_back({c.index, Outgoing{s->connection, s->topic, s->joinRef,
                                             encodeFrameRaw(s->vsn, s->topic, events::kPostgresChanges, payload,
                                                            std::nullopt)}});
        }
    }
}

// Validates the bindings of a subscription for a role. The first one that fails ends the call with
// a message for the client, and bindings are returned only if all pass. On the way, bindings may
// get a key column and value for quick lookup.
SetupResult ChangeDispatcher::prepare(const std::string &role, std::vector<Binding> bindings) {
    SetupResult result;
    refreshCatalog(schema::catalogVersion(admin()));
    for (Binding &b : bindings) {
        try {
            b.filter = parseFilter(b.filterText);
        } catch (const FilterError &e) {
            result.message = filterMessage(e.what());
            return result;
        }
        // A binding on all tables needs only an existing schema. It takes no filter, since there
        // is no single table whose columns could be checked.
        if (b.table == "*") {
            if (!m_catalog.schemaExists(admin(), b.schema)) {
                result.message = unableMessage(b);
                return result;
            }
            if (!b.filter.empty()) {
                result.message = filterMessage("a filter needs a table");
                return result;
            }
            continue;
        }
        const TableInfo *info = m_catalog.table(admin(), b.schema, b.table);
        if (!info || !info->tracked) {
            result.message = unableMessage(b);
            return result;
        }
        if (b.filter.empty()) continue;
        const RoleAccess &access = m_catalog.access(admin(), *info, role);
        // All columns are checked before the loop below, which dereferences info->column() without
        // a test.
        for (const FilterCondition &c : b.filter) {
            if (!info->column(c.column)) {
                result.message = filterMessage("column `" + c.column + "` does not exist in `" + b.schema + "." +
                                                b.table + "`");
                return result;
            }
            if (!access.selects(c.column)) {
                result.message = filterMessage("permission denied for column `" + c.column + "`");
                return result;
            }
        }
        // The first equality on a uuid column becomes the binding's key. candidates() offers the
        // registry the column's text as it stands in the row's JSON, so the value is kept in
        // PostgreSQL's own spelling. The key only narrows the search: the whole filter still runs
        // in the check.
        for (const FilterCondition &c : b.filter) {
            if (c.op != "eq" || info->column(c.column)->typname != "uuid") continue;
            if (auto key = canonicalUuid(c.values.front())) {
                b.keyColumn = c.column;
                b.keyValue = *key;
                break;
            }
        }
        // Running the filter once lets PostgreSQL itself judge the values; only an error matters,
        // and the result is not read.
        const FilterCheck check = filterCheckQuery(*info, b.filter);
        try {
            admin().execParams(check.sql, check.params);
        } catch (const db::DbError &e) {
            if (!admin().isHealthy()) throw;
            result.message = filterMessage(e.message());
            return result;
        }
    }
    // Changes of transactions that had ended by now are not this subscription's.
    result.start = TxSnapshot::parse(admin().exec("SELECT pg_catalog.pg_current_snapshot()::text").value(0, 0));
    result.ok = true;
    result.message = "Subscribed to PostgreSQL";
    result.bindings = std::move(bindings);
    return result;
}

// Returns those of the given stores that the user neither owns nor is a member of. The ids go into
// the array unquoted, so callers must pass uuids; other text makes the cast in the query fail.
std::vector<std::string> ChangeDispatcher::foreignStores(const std::vector<std::string> &ids,
                                                          const std::string &userId) {
    std::vector<std::string> out;
    if (ids.empty()) return out;
    QByteArray idArray = "{";
    for (const auto &id : ids) idArray += (idArray.size() > 1 ? "," : "") + QByteArray::fromStdString(id);
    idArray += '}';
    std::optional<QByteArray> user;
    // A user id that is not a uuid is passed as null instead of failing the cast, and then no
    // membership matches.
    if (isUuid(userId)) user = QByteArray::fromStdString(userId);
    const db::PgResult r = admin().execParams(kForeignStoresSql, {idArray, user});
    for (int i = 0; i < r.rows(); ++i) out.push_back(r.value(i, 0).toStdString());
    return out;
}

} // namespace backend::realtime

namespace backend::realtime {

void ChangeDispatcher::relayBroadcast(const std::string &server, const QByteArray &message) {
    admin().execParams("SELECT private.relay_broadcast($1, $2)", {QByteArray::fromStdString(server), message});
}

QByteArray ChangeDispatcher::relayedBroadcast(qint64 id) {
    const db::PgResult r =
        admin().execParams("SELECT message::text FROM private.broadcast_relay WHERE id = $1::bigint", {QByteArray::number(id)});
    // An empty array tells the caller that no row has this id.
    return r.rows() ? r.value(0, 0) : QByteArray();
}

} // namespace backend::realtime
