#include "rest/RestService.h"

#include <QDateTime>
#include <QTimer>
#include <QtConcurrent>
#include "db/RequestTransaction.h"
#include "http/ApiError.h"
#include "rest/ErrorMapping.h"
#include "rest/SqlBuilder.h"
#include "schema/SchemaLoader.h"

namespace backend::rest {

using http::ApiError;
using http::HttpResponse;

namespace {

const QByteArray kJson = "application/json; charset=utf-8";
const QByteArray kObject = "application/vnd.pgrst.object+json; charset=utf-8";

struct Outcome {
    std::optional<long long> total;
    long long page = 0;
    QByteArray body;
    long long inserted = 0;
};

Outcome readOutcome(const db::PgResult &r) {
    Outcome o;
    if (r.rows() == 0) return o;
    if (!r.isNull(0, 0)) o.total = r.value(0, 0).toLongLong();
    o.page = r.value(0, 1).toLongLong();
    if (!r.isNull(0, 2)) o.body = r.value(0, 2);
    if (!r.isNull(0, 3)) o.inserted = r.value(0, 3).toLongLong();
    return o;
}

ApiError notSingular(long long rows) {
    return ApiError::rest(406, "PGRST116", "Cannot coerce the result to a single JSON object",
                          "The result contains " + std::to_string(rows) + " rows");
}

QByteArray rangeText(long long lower, long long page, std::optional<long long> total) {
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArray("*");
    if (page <= 0) return "*/" + totalText;
    return QByteArray::number(lower) + "-" + QByteArray::number(lower + page - 1) + "/" + totalText;
}

// Status and Content-Range of a page of rows.
HttpResponse pageResponse(const Outcome &o, long long lower, bool objectBody) {
    if (o.total && lower > *o.total)
        throw ApiError::rest(416, "PGRST103", "Requested range not satisfiable",
                             "An offset of " + std::to_string(lower) + " was requested, but there are only " +
                                 std::to_string(*o.total) + " rows.");
    HttpResponse r;
    const long long upper = lower + o.page - 1;
    r.status = (o.total && (1 + upper - lower) < *o.total) ? 206 : 200;
    r.setHeader("Content-Type", objectBody ? kObject : kJson);
    r.setHeader("Content-Range", rangeText(lower, o.page, o.total));
    r.body = o.body;
    return r;
}

bool isSchemaMiss(const ApiError &e) {
    const std::string code = e.code();
    return code == "PGRST205" || code == "PGRST202" || code == "PGRST200" || code == "42703" || code == "PGRST204";
}

std::set<std::string> rpcArgNames(const schema::SchemaCache &cache, const QString &subPath) {
    std::set<std::string> names;
    try {
        const auto [isRpc, name] = parseTarget(subPath);
        if (isRpc)
            for (const auto *f : cache.functionsNamed(name))
                for (const auto &a : f->args) names.insert(a.name);
    } catch (const ApiError &) {
    }
    return names;
}

} // namespace

RestService::RestService(db::ConnectionPool &pool, const auth::Gateway &gateway, QThreadPool &workers,
                         db::ConnSpec adminSpec)
    : m_pool(pool), m_gateway(gateway), m_workers(workers), m_adminSpec(std::move(adminSpec)) {}

RestService::~RestService() = default;

http::Server::Handler RestService::handler() {
    return [this](http::HttpRequest request) {
        return QtConcurrent::run(&m_workers, [this, request = std::move(request)] { return handle(request); });
    };
}

std::shared_ptr<const schema::SchemaCache> RestService::schema() const {
    QMutexLocker lock(&m_schemaMutex);
    return m_schema;
}

void RestService::reloadSchema() {
    QMutexLocker lock(&m_reloadMutex);
    if (!m_reloadConn || !m_reloadConn->isAlive()) m_reloadConn = db::PgConnection::connect(m_adminSpec);
    auto fresh = schema::loadSchema(*m_reloadConn);
    QMutexLocker slock(&m_schemaMutex);
    m_schema = std::move(fresh);
}

bool RestService::reloadIfCatalogChanged() {
    try {
        const auto current = schema();
        {
            QMutexLocker lock(&m_reloadMutex);
            if (!m_reloadConn || !m_reloadConn->isAlive()) m_reloadConn = db::PgConnection::connect(m_adminSpec);
            const long long version = schema::catalogVersion(*m_reloadConn);
            if (version >= 0 && current && version == current->version) {
                // Someone else may have reloaded meanwhile; the caller retries with whatever is current.
                return schema() != current;
            }
            if (version < 0) {
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                if (now - m_lastBlindReload < 1000) return false;
                m_lastBlindReload = now;
            }
        }
        reloadSchema();
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Backend] schema reload failed:" << e.what();
        return false;
    }
}

void RestService::listenForReloads() {
    m_listener = std::make_unique<db::PgListener>(m_adminSpec, QList<QByteArray>{"pgrst"});
    connect(m_listener.get(), &db::PgListener::notification, this, [this](const QByteArray &, const QByteArray &payload) {
        if (payload.trimmed() != "reload schema" && !payload.trimmed().isEmpty()) return;
        try {
            reloadSchema();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Backend] schema reload failed:" << e.what();
        }
    });
    // The database went away (restarted, say): listen again once it is back, and reload what may have changed.
    connect(m_listener.get(), &db::PgListener::lost, this, [this] {
        m_listener.release()->deleteLater();
        QTimer::singleShot(1000, this, &RestService::relisten);
    });
}

void RestService::relisten() {
    try {
        listenForReloads();
        reloadSchema();
    } catch (const std::exception &) {
        if (!m_listener) QTimer::singleShot(1000, this, &RestService::relisten);
    }
}

HttpResponse RestService::handle(const http::HttpRequest &request) {
    auth::AuthContext auth;
    auth.role = "anon";
    try {
        m_gateway.requireApiKey(request);
        auth = m_gateway.authenticate(request);
        return execute(request, auth, true);
    } catch (const ApiError &e) {
        return e.toResponse();
    } catch (const db::DbError &e) {
        return fromDbError(e, auth.isAnon()).toResponse();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Backend] request failed:" << e.what();
        return ApiError::rest(500, "PGRST000", "Internal server error").toResponse();
    }
}

HttpResponse RestService::execute(const http::HttpRequest &request, const auth::AuthContext &auth, bool mayReload) {
    const auto cache = schema();
    if (!cache) throw ApiError::rest(503, "PGRST002", "Could not query the database for the schema cache. Retrying.");
    ApiRequest req = parseApiRequest(request, rpcArgNames(*cache, request.subPath));

    Plan plan;
    try {
        plan = Planner(*cache, maxRows).plan(req);
    } catch (const ApiError &e) {
        if (mayReload && isSchemaMiss(e) && reloadIfCatalogChanged()) return execute(request, auth, false);
        throw;
    }

    SqlBuilder builder;
    Statement st;
    bool readOnly = req.readOnlyMethod();
    if (auto *p = std::get_if<ReadPlan>(&plan)) st = builder.read(*p);
    if (auto *p = std::get_if<MutatePlan>(&plan)) st = builder.mutate(*p);
    if (auto *p = std::get_if<CallPlan>(&plan)) {
        st = builder.call(*p);
        readOnly = p->readOnly;
    }

    // Writes that need no database round trip.
    if (auto *m = std::get_if<MutatePlan>(&plan)) {
        const bool noop = (m->kind == MutatePlan::Kind::Insert && m->emptyInsert) ||
                          (m->kind == MutatePlan::Kind::Update && m->columns.empty());
        if (noop) {
            if (m->singular) throw notSingular(0);
            HttpResponse r;
            r.status = m->kind == MutatePlan::Kind::Insert ? 201 : (m->representation ? 200 : 204);
            r.setHeader("Content-Range", m->countTotal ? "*/0" : "*/*");
            if (m->representation) {
                r.setHeader("Content-Type", kJson);
                r.body = "[]";
            }
            return r;
        }
    }

    // One round trip: begin, settings, statement and commit — unless a write must first be seen to touch a
    // single row (a singular answer), which is committed or rolled back after.
    bool commitWithIt = readOnly;
    if (auto *p = std::get_if<MutatePlan>(&plan)) commitWithIt = !p->singular;
    if (auto *p = std::get_if<CallPlan>(&plan))
        commitWithIt = readOnly || !p->singular || p->function->returns == schema::Function::Returns::Void ||
                       (p->function->returns == schema::Function::Returns::Scalar && !p->function->returnsSet);
    auto lease = m_pool.acquire();
    db::RequestTransaction tx(*lease, db::RequestSettings::from(request, auth, request.subPath), readOnly);
    const db::PgResult result = commitWithIt ? tx.execAndCommit(st.sql, st.params) : tx.exec(st.sql, st.params);

    HttpResponse response;
    if (auto *p = std::get_if<ReadPlan>(&plan)) {
        const Outcome o = readOutcome(result);
        if (p->singular && o.page != 1) throw notSingular(o.page);
        response = pageResponse(o, p->offset, st.objectBody);
        if (p->countTotal) response.setHeader("Preference-Applied", req.prefs.applied(false));
        tx.commit();
    } else if (auto *p = std::get_if<MutatePlan>(&plan)) {
        Outcome o;
        if (st.plainCommand) {
            o.total = result.affectedRows();
            o.page = *o.total;
        } else {
            o = readOutcome(result);
        }
        if (p->singular && o.page != 1) {
            tx.rollback();
            throw notSingular(o.page);
        }
        tx.commit();
        const long long n = o.total.value_or(o.page);
        const std::optional<long long> shownTotal = p->countTotal ? std::optional<long long>(n) : std::nullopt;
        if (p->kind == MutatePlan::Kind::Insert) {
            const bool onlyUpdated =
                p->resolution == Preferences::Resolution::MergeDuplicates && n > 0 && o.inserted == 0;
            response.status = onlyUpdated ? 200 : 201;
            response.setHeader("Content-Range", rangeText(0, 0, shownTotal));
        } else if (p->kind == MutatePlan::Kind::Update) {
            response.status = p->representation ? 200 : 204;
            response.setHeader("Content-Range", rangeText(0, n, shownTotal));
        } else {
            response.status = p->representation ? 200 : 204;
            response.setHeader("Content-Range", rangeText(0, 0, shownTotal));
        }
        if (p->representation) {
            response.setHeader("Content-Type", st.objectBody ? kObject : kJson);
            response.body = o.body;
        }
        const QByteArray applied = req.prefs.applied(true);
        if (!applied.isEmpty()) response.setHeader("Preference-Applied", applied);
    } else if (auto *p = std::get_if<CallPlan>(&plan)) {
        const Outcome o = readOutcome(result);
        const auto returns = p->function->returns;
        if (returns == schema::Function::Returns::Void) {
            tx.commit();
            return HttpResponse::empty(204);
        }
        if (returns == schema::Function::Returns::Scalar && !p->function->returnsSet) {
            tx.commit();
            response.status = 200;
            response.setHeader("Content-Type", kJson);
            response.body = o.body.isEmpty() ? QByteArray("null") : o.body;
            return response;
        }
        if (p->singular && o.page != 1) {
            tx.rollback();
            throw notSingular(o.page);
        }
        tx.commit();
        response = pageResponse(o, p->offset, st.objectBody);
        if (p->countTotal) response.setHeader("Preference-Applied", req.prefs.applied(false));
    }
    return response;
}

} // namespace backend::rest
