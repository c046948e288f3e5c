#include "realtime/ChangeDispatcher.h"

#include <QDateTime>
#include <QDebug>
#include <algorithm>
#include <map>
#include "realtime/ChangeQuery.h"
#include "realtime/Protocol.h"
#include "realtime/StoreTopics.h"

namespace backend::realtime {

namespace {

const char *kOutboxSql = R"SQL(
SELECT o.schema_name, o.table_name, o.change_type, o.record::text, o.old_record::text,
       pg_catalog.to_char(o.commit_timestamp AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')
FROM pg_catalog.unnest($1::bigint[]) WITH ORDINALITY AS u(id, ord)
JOIN private.change_outbox o ON o.id = u.id
ORDER BY u.ord
)SQL";

const char *kForeignStoresSql = R"SQL(
SELECT s.id::text FROM public.stores s
WHERE s.id = ANY ($1::uuid[]) AND s.owner_user_id IS DISTINCT FROM $2::uuid
  AND NOT EXISTS (SELECT 1 FROM public.store_members m WHERE m.store_id = s.id AND m.user_id = $2::uuid)
)SQL";

const char *kIdentitySql =
    "SELECT pg_catalog.set_config('search_path', 'public, extensions', true), pg_catalog.set_config('role', $1, true),"
    " pg_catalog.set_config('request.jwt.claims', $2, true), pg_catalog.set_config('request.jwt.claim.role', $1, true),"
    " pg_catalog.set_config('request.jwt.claim.sub', $3, true)";

std::string unableMessage(const Binding &b) {
    return "Unable to subscribe to changes with given parameters. Please check Realtime is enabled for the given "
           "connect parameters: [event: " + b.event + ", schema: " + b.schema + ", table: " + b.table +
           ", filters: [" + b.filterText + "]]";
}

std::string filterMessage(const std::string &why) { return "Error parsing `filter` params: " + why; }

bool isUuid(const std::string &s) { return s.size() == 36 && uuidsIn(s).size() == 1; }

QList<bool> boolArray(const QByteArray &text) {
    QList<bool> out;
    const QByteArray inner = text.mid(1, text.size() - 2);
    if (inner.isEmpty()) return out;
    for (const QByteArray &v : inner.split(',')) out.append(v == "t");
    return out;
}

} // namespace

struct ChangeDispatcher::Change {
    size_t index = 0;
    std::string schema, table, type;
    QByteArray record, oldRecord, timestamp;
};

struct ChangeDispatcher::Image {
    bool visible = false;
    QByteArray record, key;
    QList<bool> checks;
};

ChangeDispatcher::ChangeDispatcher(db::ConnSpec adminSpec, db::ConnSpec loginSpec, const SubscriptionRegistry &registry)
    : m_adminSpec(std::move(adminSpec)), m_loginSpec(std::move(loginSpec)), m_registry(registry) {
    m_adminSpec.set("application_name", "velico_realtime");
    m_loginSpec.set("application_name", "velico_realtime");
}

ChangeDispatcher::~ChangeDispatcher() = default;

db::PgConnection &ChangeDispatcher::admin() {
    if (!m_admin || !m_admin->isHealthy()) {
        m_admin.reset();
        m_catalog.clear();
        auto conn = db::PgConnection::connect(m_adminSpec);
        // Policies are read back with every name schema-qualified.
        conn->exec("SELECT pg_catalog.set_config('search_path', '', false)");
        m_admin = std::move(conn);
    }
    return *m_admin;
}

db::PgConnection &ChangeDispatcher::login() {
    if (!m_login || !m_login->isHealthy()) {
        m_login.reset();
        m_login = db::PgConnection::connect(m_loginSpec);
    }
    return *m_login;
}

QList<qint64> ChangeDispatcher::idsAfter(qint64 afterId) {
    QList<qint64> ids;
    const db::PgResult r = admin().execParams("SELECT id FROM private.change_outbox WHERE id > $1 ORDER BY id",
                                              {QByteArray::number(afterId)});
    for (int i = 0; i < r.rows(); ++i) ids.append(r.value(i, 0).toLongLong());
    return ids;
}

std::vector<Outgoing> ChangeDispatcher::dispatch(const QList<qint64> &ids) {
    const std::vector<SubscriptionPtr> subs = m_registry.snapshot();
    if (subs.empty() || ids.isEmpty()) return {};
    m_catalog.refresh(admin());

    QByteArray idArray = "{";
    for (qint64 id : ids) idArray += (idArray.size() > 1 ? "," : "") + QByteArray::number(id);
    idArray += '}';
    const db::PgResult r = admin().execParams(kOutboxSql, {idArray});

    std::vector<Change> changes(size_t(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        Change &c = changes[size_t(i)];
        c.index = size_t(i);
        c.schema = r.value(i, 0).toStdString();
        c.table = r.value(i, 1).toStdString();
        c.type = r.value(i, 2).toStdString();
        c.record = r.isNull(i, 3) ? QByteArray() : r.value(i, 3);
        c.oldRecord = r.isNull(i, 4) ? QByteArray() : r.value(i, 4);
        c.timestamp = r.value(i, 5);
    }

    // One pass per table, in order of first appearance; frames are put back in commit order at the end.
    std::vector<std::pair<std::pair<std::string, std::string>, std::vector<const Change *>>> groups;
    for (const Change &c : changes) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&c](const auto &g) { return g.first.first == c.schema && g.first.second == c.table; });
        if (it == groups.end()) {
            groups.push_back({{c.schema, c.table}, {}});
            it = groups.end() - 1;
        }
        it->second.push_back(&c);
    }

    std::vector<std::pair<size_t, Outgoing>> out;
    for (const auto &g : groups) dispatchTable(g.second, subs, out);
    if (m_login && m_login->inTransaction()) {
        try {
            m_login->exec("COMMIT");
        } catch (const db::DbError &) {
        }
    }

    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Outgoing> frames;
    frames.reserve(out.size());
    for (auto &o : out) frames.push_back(std::move(o.second));
    return frames;
}

void ChangeDispatcher::dispatchTable(const std::vector<const Change *> &changes,
                                     const std::vector<SubscriptionPtr> &subs,
                                     std::vector<std::pair<size_t, Outgoing>> &out) {
    const std::string &schemaName = changes.front()->schema;
    const std::string &tableName = changes.front()->table;
    const TableInfo *info = m_catalog.table(admin(), schemaName, tableName);
    if (!info) return;

    // Subscribers of this table, by identity: one check per identity serves all its channels.
    std::map<std::string, std::vector<SubscriptionPtr>> byIdentity;
    for (const auto &s : subs)
        for (const auto &b : s->bindings)
            if (b.matchesTable(schemaName, tableName)) {
                byIdentity[s->identity->key()].push_back(s);
                break;
            }
    if (byIdentity.empty()) return;

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray schemaJson = jsonString(schemaName);
    const QByteArray tableJson = jsonString(tableName);

    for (const auto &[key, group] : byIdentity) {
        const Identity &identity = *group.front()->identity;
        if (identity.exp <= now) continue; // its channels are being closed
        const RoleAccess &access = m_catalog.access(admin(), *info, identity.role);
        if (!access.canSelect()) continue;

        std::vector<std::string> filterKeys;
        std::vector<const std::vector<FilterCondition> *> filters;
        for (const auto &s : group)
            for (const auto &b : s->bindings)
                if (b.matchesTable(schemaName, tableName) && !b.filter.empty() &&
                    std::find(filterKeys.begin(), filterKeys.end(), b.filterText) == filterKeys.end()) {
                    filterKeys.push_back(b.filterText);
                    filters.push_back(&b.filter);
                }

        // The row each change is checked on (new row; old row of a delete), plus the old row of an update.
        QByteArray input = "[";
        std::vector<std::pair<int, int>> imageOf; // per change: main image, old image (-1: none)
        int n = 0;
        for (const Change *c : changes) {
            const bool isDelete = c->type == "DELETE";
            const QByteArray &main = isDelete ? c->oldRecord : c->record;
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

        ChangeQuery query = ChangeQuery::build(*info, access, filters);
        query.params[0] = input;
        std::vector<Image> images(static_cast<size_t>(n));
        try {
            db::PgConnection &conn = login();
            if (!conn.inTransaction()) conn.exec("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY");
            const std::string sub = identity.userId();
            conn.execParams(kIdentitySql, {QByteArray::fromStdString(identity.role),
                                           QByteArray::fromStdString(identity.claimsText),
                                           QByteArray::fromStdString(sub)});
            const db::PgResult r = conn.execParams(query.sql, query.params);
            for (int i = 0; i < r.rows(); ++i) {
                const int at = r.value(i, 0).toInt() - 1;
                if (at < 0 || at >= n) continue;
                Image &img = images[size_t(at)];
                img.visible = r.value(i, 1) == "t";
                img.record = r.value(i, 2);
                img.key = r.value(i, 3);
                img.checks = boolArray(r.value(i, 4));
            }
        } catch (const db::DbError &e) {
            // Nothing of this table reaches these subscribers for this batch.
            qWarning().noquote() << "[Realtime] change check failed for" << QString::fromStdString(tableName) << ":"
                                 << e.what();
            if (m_login && m_login->isHealthy() && m_login->inTransaction()) {
                try {
                    m_login->exec("ROLLBACK");
                } catch (const db::DbError &) {
                }
            }
            continue;
        }

        for (size_t ci = 0; ci < changes.size(); ++ci) {
            const Change &c = *changes[ci];
            const Image &main = images[size_t(imageOf[ci].first)];
            if (!main.visible) continue;

            QByteArray data = "{\"schema\":" + schemaJson + ",\"table\":" + tableJson +
                              ",\"type\":" + jsonString(c.type) + ",\"commit_timestamp\":" + jsonString(c.timestamp.toStdString()) +
                              ",\"columns\":" + access.columnsJson;
            QByteArray errors = "null";
            auto keyOf = [&](const Image &img) {
                if (info->primaryKey.empty()) errors = "[\"Error 400: Bad Request, no primary key\"]";
                return img.key;
            };
            if (c.type == "INSERT") {
                data += ",\"record\":" + main.record;
            } else if (c.type == "UPDATE") {
                const Image &old = images[size_t(imageOf[ci].second)];
                data += ",\"record\":" + main.record + ",\"old_record\":" +
                        (info->replicaFull && old.visible ? old.record : keyOf(old));
            } else {
                data += ",\"old_record\":" + (info->replicaFull && !info->rowSecurity ? main.record : keyOf(main));
            }
            data += ",\"errors\":" + errors + '}';

            for (const auto &s : group) {
                QByteArray ids;
                for (const auto &b : s->bindings) {
                    if (!b.matchesTable(schemaName, tableName) || !b.matchesEvent(c.type)) continue;
                    if (!b.filter.empty()) {
                        const auto fi = std::find(filterKeys.begin(), filterKeys.end(), b.filterText) - filterKeys.begin();
                        if (fi >= main.checks.size() || !main.checks[fi]) continue;
                    }
                    const QByteArray id = QByteArray::number(b.id);
                    if (("," + ids + ",").contains("," + id + ",")) continue;
                    ids += (ids.isEmpty() ? "" : ",") + id;
                }
                if (ids.isEmpty()) continue;
                const QByteArray payload = "{\"ids\":[" + ids + "],\"data\":" + data + '}';
                out.push_back({c.index, Outgoing{s->connection, s->topic, s->joinRef,
                                                 encodeFrameRaw(s->vsn, s->topic, events::kPostgresChanges, payload,
                                                                std::nullopt)}});
            }
        }
    }
}

SetupResult ChangeDispatcher::prepare(const std::string &role, std::vector<Binding> bindings) {
    SetupResult result;
    m_catalog.refresh(admin());
    for (Binding &b : bindings) {
        try {
            b.filter = parseFilter(b.filterText);
        } catch (const FilterError &e) {
            result.message = filterMessage(e.what());
            return result;
        }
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
        const ChangeQuery check = filterCheckQuery(*info, b.filter);
        try {
            admin().execParams(check.sql, check.params);
        } catch (const db::DbError &e) {
            if (!admin().isHealthy()) throw;
            result.message = filterMessage(e.message());
            return result;
        }
    }
    result.ok = true;
    result.message = "Subscribed to PostgreSQL";
    result.bindings = std::move(bindings);
    return result;
}

std::vector<std::string> ChangeDispatcher::foreignStores(const std::vector<std::string> &ids,
                                                          const std::string &userId) {
    std::vector<std::string> out;
    if (ids.empty()) return out;
    QByteArray idArray = "{";
    for (const auto &id : ids) idArray += (idArray.size() > 1 ? "," : "") + QByteArray::fromStdString(id);
    idArray += '}';
    std::optional<QByteArray> user;
    if (isUuid(userId)) user = QByteArray::fromStdString(userId);
    const db::PgResult r = admin().execParams(kForeignStoresSql, {idArray, user});
    for (int i = 0; i < r.rows(); ++i) out.push_back(r.value(i, 0).toStdString());
    return out;
}

} // namespace backend::realtime
