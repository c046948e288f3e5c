/*
 * Turns an HTTP request into one SQL statement and the statement's result into an HTTP response.
 * The work runs either from the request thread through a pipeline lane or on a worker with a
 * pooled connection; both routes build the statement with prepare and shape the answer with
 * finish. A name the planner cannot find surfaces as SchemaMiss, which sends the request to a
 * worker, reloads the schema if the catalog changed and plans once more. The schema is a snapshot
 * behind a mutex, swapped whole, so requests already running keep the one they started with. Until
 * reloadSchema has succeeded once, prepare answers 503.
 */
#include "rest/RestService.h"

#include <QDateTime>
#include <QTimer>
#include <QtConcurrent>
#include <QPointer>
#include "db/PipelineLane.h"
#include "db/RequestTransaction.h"
#include "http/ApiError.h"
#include "rest/ErrorMapping.h"
#include "rest/PlanCache.h"
#include "rest/SqlBuilder.h"
#include "schema/SchemaLoader.h"

namespace backend::rest {

using http::ApiError;
using http::HttpResponse;

namespace {

const QByteArray kJson = "application/json; charset=utf-8";
const QByteArray kObject = "application/vnd.pgrst.object+json; charset=utf-8";

// The single summary row of a statement. An empty total means it was not counted, which is
// different from a count of zero.
struct Outcome {
    std::optional<long long> total;
    long long page = 0;
    QByteArray body;
    long long inserted = 0;
};

// Reads row 0 by column position: total, page size, body, inserted count. The SQL builder has to
// keep that order. A result without rows gives an empty page with no total.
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
    // This can only be checked when the total was counted. An offset equal to the total passes and
    // yields an empty page; only one beyond it is refused.
    if (o.total && lower > *o.total)
        throw ApiError::rest(416, "PGRST103", "Requested range not satisfiable",
                             "An offset of " + std::to_string(lower) + " was requested, but there are only " +
                                 std::to_string(*o.total) + " rows.");
    HttpResponse r;
    const long long upper = lower + o.page - 1;
    // The sum reduces to the page size, so 10 rows of 95 give 206 and 95 of 95 give 200. Without a
    // total the status is 200, even if more rows exist.
    r.status = (o.total && (1 + upper - lower) < *o.total) ? 206 : 200;
    r.setHeader("Content-Type", objectBody ? kObject : kJson);
    r.setHeader("Content-Range", rangeText(lower, o.page, o.total));
    r.body = o.body;
    return r;
}

// The error codes that a fresher schema could cure. Other planning errors go straight to the
// client, without a reload.
bool isSchemaMiss(const ApiError &e) {
    const std::string code = e.code();
    return code == "PGRST205" || code == "PGRST202" || code == "PGRST200" || code == "42703" || code == "PGRST204";
}

// Collects the argument names of all overloads of the function, as the overload is not chosen yet.
// A target that is no function, or that does not parse, gives an empty set instead of an error
// here.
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

// Pool, gateway and workers are held by reference and must outlive the service. Nothing is loaded
// yet: reloadSchema and listenForReloads have to be called separately.
RestService::RestService(db::ConnectionPool &pool, const auth::Gateway &gateway, QThreadPool &workers,
                         db::ConnSpec adminSpec)
    : m_pool(pool), m_gateway(gateway), m_workers(workers), m_adminSpec(std::move(adminSpec)) {}

RestService::~RestService() = default;

// Returns a shared copy of the pointer, so the caller's snapshot stays valid through a reload. It
// is null before the first load.
std::shared_ptr<const schema::SchemaCache> RestService::schema() const {
    QMutexLocker lock(&m_schemaMutex);
    return m_schema;
}

void RestService::reloadSchema() {
    // Held for the whole load, as it guards the one reload connection. Requests can still read the
    // old schema meanwhile, because m_schemaMutex is taken only for the swap. If loading throws,
    // the old schema stays in place.
    QMutexLocker lock(&m_reloadMutex);
    if (!m_reloadConn || !m_reloadConn->isAlive()) m_reloadConn = db::PgConnection::connect(m_adminSpec);
    auto fresh = schema::loadSchema(*m_reloadConn);
    QMutexLocker slock(&m_schemaMutex);
    m_schema = std::move(fresh);
}

// Tells execute whether planning again is worthwhile. A failed reload counts as no, so the client
// gets the original planning error.
bool RestService::reloadIfCatalogChanged() {
    try {
        // Taken before waiting for the mutex, so that a reload finished by another thread during
        // the wait shows up as a different pointer below.
        const auto current = schema();
        {
            // The lock must end with this block: reloadSchema takes the same non-recursive mutex
            // and would deadlock otherwise.
            QMutexLocker lock(&m_reloadMutex);
            if (!m_reloadConn || !m_reloadConn->isAlive()) m_reloadConn = db::PgConnection::connect(m_adminSpec);
            const long long version = schema::catalogVersion(*m_reloadConn);
            if (version >= 0 && current && version == current->version) {
                // Someone else may have reloaded meanwhile; the caller retries with whatever is current.
                return schema() != current;
            }
            // A negative version means there is no counter to compare, so only time limits the
            // reloads. The time is noted before reloading, so a failed attempt also uses up its
            // second.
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
        // An empty payload also means reload; other payloads on the channel are ignored.
        // Surrounding whitespace does not matter.
        if (payload.trimmed() != "reload schema" && !payload.trimmed().isEmpty()) return;
        // Exceptions must not escape into the Qt event loop. After a failure the previous schema
        // stays in use.
        try {
            reloadSchema();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Backend] schema reload failed:" << e.what();
        }
    });
    // The database went away (restarted, say): listen again once it is back, and reload what may have changed.
    connect(m_listener.get(), &db::PgListener::lost, this, [this] {
        // This runs inside a signal of the listener itself, so deleting it at once would destroy
        // an object still in use. Releasing it also leaves m_listener null, which relisten relies
        // on.
        m_listener.release()->deleteLater();
        QTimer::singleShot(1000, this, &RestService::relisten);
    });
}

void RestService::relisten() {
    try {
        listenForReloads();
        reloadSchema();
    } catch (const std::exception &) {
        // A null m_listener means that listening itself failed, so try again in a second. Once it
        // is set, a later loss arrives through its own signal.
        if (!m_listener) QTimer::singleShot(1000, this, &RestService::relisten);
    }
}

namespace {

// A response for what a request threw.
HttpResponse failureResponse(std::exception_ptr failure, bool anon) {
    // Rethrows to sort the failure by type. The general handlers must stay last, and the text of
    // an unexpected exception goes only to the log while the client gets a plain 500.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &e) {
        return e.toResponse();
    } catch (const db::DbError &e) {
        return fromDbError(e, anon).toResponse();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Backend] request failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[Backend] request failed";
    }
    return ApiError::rest(500, "PGRST000", "Internal server error").toResponse();
}

// A QObject living on the calling thread (answers from workers are delivered through it).
QObject *threadAnchor() {
    // One per thread, created on first use and destroyed with the thread; callers therefore hold
    // it through a QPointer.
    thread_local QObject anchor;
    return &anchor;
}

// The planner does not know a table, column or function the request names: the cache may be stale.
struct SchemaMiss {
    // Not derived from ApiError, so a handler for ApiError does not catch it. It has to be caught
    // before failureResponse, which would turn it into a 500.
    ApiError error;
};

} // namespace

// A request ready for the database: its plan, and who sends it.
struct RestService::Prepared {
    // May come from the plan cache and be shared by several requests at once, hence const.
    // Whatever belongs to one request goes in the other fields.
    std::shared_ptr<const PlannedRequest> planned;
    bool anon = true;
    db::RequestSettings settings;
};

http::InlineHandler RestService::handler() {
    return [this](http::HttpRequest &request, const http::Reply &reply) -> std::optional<QFuture<HttpResponse>> {
        if (request.body.size() <= kInlineBody) return startInline(request, reply);
        // The request is moved into the task, so it must not be used here afterwards. The future
        // carries the answer and `reply` stays unused.
        return QtConcurrent::run(&m_workers, [this, request = std::move(request)] { return handle(request); });
    };
}

std::optional<QFuture<HttpResponse>> RestService::startInline(const http::HttpRequest &request,
                                                              const http::Reply &reply) {
    // Parsing and planning are quick; the database is waited for by the event loop, never by this thread.
    std::variant<HttpResponse, Prepared> prepared;
    // A failure before authentication has finished is reported as for an anonymous caller.
    bool anon = true;
    try {
        m_gateway.requireApiKey(request);
        const auth::AuthContext auth = m_gateway.authenticate(request);
        anon = auth.isAnon();
        prepared = prepare(request, auth);
    } catch (const SchemaMiss &) {
        // A worker reloads the schema and tries again.
        return QtConcurrent::run(&m_workers, [this, request] { return handle(request); });
    } catch (...) {
        reply(failureResponse(std::current_exception(), anon));
        return std::nullopt;
    }
    if (auto *response = std::get_if<HttpResponse>(&prepared)) {
        reply(std::move(*response));
        return std::nullopt;
    }

    // Shared because both callbacks below outlive this function and need the plan and settings.
    auto p = std::make_shared<Prepared>(std::move(std::get<Prepared>(prepared)));
    // A transaction of more than one round trip runs on a worker.
    if (!p->planned->commitWithIt) return QtConcurrent::run(&m_workers, [this, p] { return run(*p); });

    db::PipelineLane::Job job;
    const PlannedRequest &planned = *p->planned;
    job.steps = db::RequestTransaction::committedStatement(p->settings, planned.readOnly, planned.st.sql,
                                                           planned.st.params);
    // The transaction is already over here, so finish gets no transaction. It can still throw, for
    // example when a singular read found two rows, and the catch turns that into a response.
    job.done = [p, reply](QList<db::PgResult> results, const db::DbError *failure) {
        HttpResponse response;
        try {
            if (failure) throw *failure;
            response = finish(*p, results[db::RequestTransaction::kCommittedStatementResult], nullptr);
        } catch (...) {
            response = failureResponse(std::current_exception(), p->anon);
        }
        reply(std::move(response));
    };
    job.toWorker = [this, p, reply] {
        // Must be taken before the task starts: inside it, the anchor would belong to the worker
        // thread and the reply would be delivered there.
        QPointer<QObject> anchor = threadAnchor();
        (void)QtConcurrent::run(&m_workers, [this, p, reply, anchor]() mutable {
            HttpResponse response = run(*p);
            // The answer is written on the request thread; the reply goes along (the last copy ends there).
            QMetaObject::invokeMethod(
                anchor, [reply = std::move(reply), response = std::move(response)] { reply(response); },
                Qt::QueuedConnection);
        });
    };
    db::PipelineLane::of(m_pool).submit(std::move(job));
    return std::nullopt;
}

// Starts from the beginning, including key check and authentication, even when startInline has
// already done both before a schema miss.
HttpResponse RestService::handle(const http::HttpRequest &request) {
    bool anon = true;
    try {
        m_gateway.requireApiKey(request);
        const auth::AuthContext auth = m_gateway.authenticate(request);
        anon = auth.isAnon();
        return execute(request, auth, true);
    } catch (const SchemaMiss &miss) {
        return miss.error.toResponse();
    } catch (...) {
        return failureResponse(std::current_exception(), anon);
    }
}

HttpResponse RestService::execute(const http::HttpRequest &request, const auth::AuthContext &auth, bool mayReload) {
    std::variant<HttpResponse, Prepared> prepared;
    try {
        prepared = prepare(request, auth);
    } catch (const SchemaMiss &miss) {
        // The second call may not reload, so the recursion ends after one retry. Rethrowing the
        // inner ApiError gives the client the planner's own status and code.
        if (mayReload && reloadIfCatalogChanged()) return execute(request, auth, false);
        throw miss.error;
    }
    if (auto *response = std::get_if<HttpResponse>(&prepared)) return std::move(*response);
    return run(std::get<Prepared>(prepared));
}

HttpResponse RestService::run(const Prepared &p) {
    try {
        // The lease is declared before the transaction, so the transaction is destroyed first,
        // while its connection is still held.
        auto lease = m_pool.acquire();
        const PlannedRequest &planned = *p.planned;
        db::RequestTransaction tx(*lease, p.settings, planned.readOnly);
        const db::PgResult result = planned.commitWithIt ? tx.execAndCommit(planned.st.sql, planned.st.params)
                                                         : tx.exec(planned.st.sql, planned.st.params);
        return finish(p, result, &tx);
    } catch (...) {
        return failureResponse(std::current_exception(), p.anon);
    }
}

std::variant<HttpResponse, RestService::Prepared> RestService::prepare(const http::HttpRequest &request,
                                                                       const auth::AuthContext &auth) {
    // One snapshot serves the cache lookup, parsing and planning, even if a reload swaps the
    // schema in between.
    const auto cache = schema();
    if (!cache) throw ApiError::rest(503, "PGRST002", "Could not query the database for the schema cache. Retrying.");
    Prepared prepared;
    prepared.anon = auth.isAnon();
    prepared.settings = db::RequestSettings::from(request, auth, request.subPath);
    // Without a key the request is planned afresh and its plan is not stored. The snapshot is part
    // of the lookup because a plan fits only the schema it was built from.
    const std::optional<QByteArray> key = PlanCache::keyOf(request);
    if (key) prepared.planned = PlanCache::find(*key, cache.get());
    if (prepared.planned) return prepared;

    auto p = std::make_shared<PlannedRequest>();
    // Keeps the snapshot alive as long as the plan, which refers to schema objects by pointer,
    // such as the function of a call.
    p->cache = cache;
    p->req = parseApiRequest(request, rpcArgNames(*cache, request.subPath));
    const ApiRequest &req = p->req;

    try {
        p->plan = Planner(*cache, maxRows).plan(req);
    } catch (const ApiError &e) {
        if (isSchemaMiss(e)) throw SchemaMiss{e};
        throw;
    }
    const Plan &plan = p->plan;

    SqlBuilder builder;
    p->readOnly = req.readOnlyMethod();
    if (auto *r = std::get_if<ReadPlan>(&plan)) p->st = builder.read(*r);
    if (auto *m = std::get_if<MutatePlan>(&plan)) p->st = builder.mutate(*m);
    if (auto *c = std::get_if<CallPlan>(&plan)) {
        p->st = builder.call(*c);
        // For a call the plan decides, overriding what the HTTP method suggested.
        p->readOnly = c->readOnly;
    }

    // Writes that need no database round trip.
    if (auto *m = std::get_if<MutatePlan>(&plan)) {
        // An insert without rows or an update without columns changes nothing. It is answered as a
        // write of zero rows, so a singular request fails, and it returns before the plan is
        // stored.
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

    // One round trip: settings, statement and commit — unless a write must first be seen to touch a single row
    // (a singular answer), which is committed or rolled back after.
    p->commitWithIt = p->readOnly;
    // A singular write needs its row count checked before the commit. A singular read keeps true,
    // since refusing it afterwards leaves nothing to undo.
    if (auto *m = std::get_if<MutatePlan>(&plan)) p->commitWithIt = !m->singular;
    // Void and single-value functions skip the row check in finish, so they can commit at once
    // even when a singular answer was asked for.
    if (auto *c = std::get_if<CallPlan>(&plan))
        p->commitWithIt = p->readOnly || !c->singular || c->function->returns == schema::Function::Returns::Void ||
                          (c->function->returns == schema::Function::Returns::Scalar && !c->function->returnsSet);
    // From here on other requests may share this plan, so it must not be changed any more.
    if (key) PlanCache::store(*key, p);
    prepared.planned = std::move(p);
    return prepared;
}

HttpResponse RestService::finish(const Prepared &prepared, const db::PgResult &result, db::RequestTransaction *tx) {
    // Without a transaction the statement has been committed already.
    const auto commit = [tx] {
        if (tx) tx->commit();
    };
    const auto rollback = [tx] {
        if (tx) tx->rollback();
    };
    const ApiRequest &req = prepared.planned->req;
    const Statement &st = prepared.planned->st;
    const Plan &plan = prepared.planned->plan;
    HttpResponse response;
    if (auto *p = std::get_if<ReadPlan>(&plan)) {
        const Outcome o = readOutcome(result);
        if (p->singular && o.page != 1) throw notSingular(o.page);
        response = pageResponse(o, p->offset, st.objectBody);
        if (p->countTotal) response.setHeader("Preference-Applied", req.prefs.applied(false));
        commit();
    } else if (auto *p = std::get_if<MutatePlan>(&plan)) {
        Outcome o;
        // A plain command returns no summary row; the affected row count serves as both total and
        // page size.
        if (st.plainCommand) {
            o.total = result.affectedRows();
            o.page = *o.total;
        } else {
            o = readOutcome(result);
        }
        // The rollback has to come before the throw, so that a write touching zero or several rows
        // leaves no trace.
        if (p->singular && o.page != 1) {
            rollback();
            throw notSingular(o.page);
        }
        // Committed before the response is built, so a failing commit throws instead of reporting
        // success.
        commit();
        const long long n = o.total.value_or(o.page);
        const std::optional<long long> shownTotal = p->countTotal ? std::optional<long long>(n) : std::nullopt;
        if (p->kind == MutatePlan::Kind::Insert) {
            // An upsert that only merged answers 200: 3 rows touched and 0 inserted. One new row
            // among them, or no row touched at all, gives 201.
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
            commit();
            return HttpResponse::empty(204);
        }
        if (returns == schema::Function::Returns::Scalar && !p->function->returnsSet) {
            commit();
            response.status = 200;
            response.setHeader("Content-Type", kJson);
            // An empty body would not be valid JSON, so a missing value is written as null.
            response.body = o.body.isEmpty() ? QByteArray("null") : o.body;
            return response;
        }
        // Functions that return rows follow the same rule as writes: with the wrong number of
        // rows, their effects are rolled back before the error is thrown.
        if (p->singular && o.page != 1) {
            rollback();
            throw notSingular(o.page);
        }
        commit();
        response = pageResponse(o, p->offset, st.objectBody);
        if (p->countTotal) response.setHeader("Preference-Applied", req.prefs.applied(false));
    }
    return response;
}

} // namespace backend::rest

#include "moc_RestService.cpp"
