/*
 * Wraps a libpq connection and turns its failures into DbError. Single commands pass their result
 * through check(), which either wraps or frees it. A pipeline goes through sendPipeline(), then
 * readPipeline() until it returns true, then takePipelineResults(); pipeline() does this while
 * blocking, and other callers can wait for the socket in their own way. PendingPipeline carries
 * the progress between those calls, and m_prepared remembers statements across pipelines. Once
 * m_broken is set, the connection no longer counts as healthy.
 */
#include "db/PgConnection.h"

#include <libpq-fe.h>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace backend::db {

DbError::DbError(std::string sqlstate, std::string message, std::string detail, std::string hint)
    : std::runtime_error(message), m_sqlstate(std::move(sqlstate)), m_message(std::move(message)),
      m_detail(std::move(detail)), m_hint(std::move(hint)) {}

DbError &DbError::withObjects(std::string table, std::string constraint) {
    m_table = std::move(table);
    m_constraint = std::move(constraint);
    return *this;
}

// Replaces the value of a key that is already there, so a key set through here appears once.
ConnSpec &ConnSpec::set(const QByteArray &key, const QByteArray &value) {
    for (auto &p : params) {
        if (p.first == key) {
            p.second = value;
            return *this;
        }
    }
    params.append({key, value});
    return *this;
}

QByteArray ConnSpec::value(const QByteArray &key) const {
    for (const auto &p : params)
        if (p.first == key) return p.second;
    return {};
}

// Owns the result and frees it with PQclear. Without a result, rows() and columns() are 0, so
// loops bounded by them never reach the accessors below, which need one.
PgResult::PgResult(pg_result *r) : m_res(r, PQclear) {}
int PgResult::rows() const { return m_res ? PQntuples(m_res.get()) : 0; }
int PgResult::columns() const { return m_res ? PQnfields(m_res.get()) : 0; }
bool PgResult::isNull(int row, int col) const { return PQgetisnull(m_res.get(), row, col) != 0; }
// SQL NULL comes back as empty text here; isNull() tells the two apart.
QByteArray PgResult::value(int row, int col) const {
    return QByteArray(PQgetvalue(m_res.get(), row, col), PQgetlength(m_res.get(), row, col));
}
QByteArray PgResult::columnName(int col) const { return QByteArray(PQfname(m_res.get(), col)); }
// libpq gives an empty text for commands without a row count, which becomes 0.
long long PgResult::affectedRows() const { return m_res ? QByteArray(PQcmdTuples(m_res.get())).toLongLong() : 0; }

namespace {
std::string field(const PGresult *r, int code) {
    const char *v = PQresultErrorField(r, code);
    return v ? std::string(v) : std::string();
}
} // namespace

std::unique_ptr<PgConnection> PgConnection::connect(const ConnSpec &spec) {
    std::vector<const char *> keys, values;
    for (const auto &p : spec.params) {
        keys.push_back(p.first.constData());
        values.push_back(p.second.constData());
    }
    // libpq finds the end of both arrays by a null entry. The pointers borrow from spec, which
    // outlives the call.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *c = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!c) throw DbError("08001", "out of memory while connecting");
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        std::string msg = PQerrorMessage(c);
        PQfinish(c);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        throw DbError("08001", msg);
    }
    // libpq would otherwise print server notices to stderr.
    PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
    return std::unique_ptr<PgConnection>(new PgConnection(c));
}

PgConnection::~PgConnection() {
    if (m_conn) PQfinish(m_conn);
}

// Takes over the result: on success the returned PgResult owns it, on failure it is freed here. A
// null result means that libpq has none to give, so check(nullptr) is used elsewhere to throw the
// connection's current error.
PgResult PgConnection::check(pg_result *r) {
    if (!r) {
        std::string msg = PQerrorMessage(m_conn);
        throw DbError("08006", msg.empty() ? std::string("connection lost") : msg);
    }
    const auto st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return PgResult(r);
    // All fields are copied before PQclear, which frees the text they point to.
    std::string state = field(r, PG_DIAG_SQLSTATE);
    std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    std::string detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    std::string hint = field(r, PG_DIAG_MESSAGE_HINT);
    std::string table = field(r, PG_DIAG_TABLE_NAME);
    std::string constraint = field(r, PG_DIAG_CONSTRAINT_NAME);
    if (message.empty()) message = PQresultErrorMessage(r);
    PQclear(r);
    // Errors raised by libpq itself carry no SQLSTATE, so the state of the connection decides
    // which code is used.
    if (state.empty()) state = PQstatus(m_conn) == CONNECTION_OK ? "XX000" : "08006";
    throw DbError(state, message, detail, hint).withObjects(std::move(table), std::move(constraint));
}

PgResult PgConnection::exec(const QByteArray &sql) { return check(PQexec(m_conn, sql.constData())); }

PgResult PgConnection::execParams(const QByteArray &sql, const Params &params) {
    std::vector<const char *> values;
    values.reserve(size_t(params.size()));
    // A parameter without a value is sent as SQL NULL. The pointers stay valid because params
    // outlives the call.
    for (const auto &p : params) values.push_back(p ? p->constData() : nullptr);
    return check(PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

QList<PgResult> PgConnection::execAll(const QByteArray &sql) {
    sendAll(sql);
    return receiveAll();
}

void PgConnection::sendAll(const QByteArray &sql) {
    if (!PQsendQuery(m_conn, sql.constData())) check(nullptr);
}

QList<PgResult> PgConnection::receiveAll() {
    QList<PgResult> results;
    std::optional<DbError> failure;
    // Reads on to the final null even after a failure, since libpq accepts no new command before
    // that. Only the first failure is kept and thrown at the end.
    while (pg_result *r = PQgetResult(m_conn)) {
        if (failure) {
            PQclear(r);
            continue;
        }
        try {
            results.append(check(r));
        } catch (const DbError &e) {
            failure = e;
        }
    }
    if (failure) throw *failure;
    // A lost connection can also end the results without an error among them.
    if (!isHealthy()) check(nullptr);
    return results;
}

QList<PgResult> PgConnection::pipeline(const QList<Step> &steps) {
    PendingPipeline pending = sendPipeline(steps);
    while (!readPipeline(pending)) {
        pollfd p{PQsocket(m_conn), POLLIN, -1};
        // A wait cut short by a signal is no failure; the loop simply looks at the connection
        // again.
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) brokenPipeline();
        if (!PQconsumeInput(m_conn)) brokenPipeline();
    }
    return takePipelineResults(pending);
}

// Sends all steps without waiting for replies. Each statement sent gets an entry in pending.sent,
// in order, which is how readPipeline() knows whose reply comes next. If step 0 needs preparing
// and step 1 is plain, the entries are the prepare, step 0 and step 1: three replies for two
// results.
PgConnection::PendingPipeline PgConnection::sendPipeline(const QList<Step> &steps) {
    // Statements prepared here are dropped together once there are this many (each keeps a plan in the server).
    constexpr size_t kMaxPrepared = 256;
    if (m_broken || !PQenterPipelineMode(m_conn)) check(nullptr);
    bool deallocate = false;
    // Counts every step as if it were new: with 250 known statements, 10 steps give 260 and clear
    // the list. This happens before the lookups below, so no step relies on a name that is about
    // to be dropped.
    if (m_prepared.size() + size_t(steps.size()) > kMaxPrepared) {
        m_prepared.clear();
        deallocate = true;
    }
    PendingPipeline pending;
    pending.results.resize(steps.size());
    std::vector<const char *> values;
    bool ok = true;
    if (deallocate) {
        // Sent first, so the server drops the old statements before it prepares any new ones.
        ok = PQsendQueryParams(m_conn, "DEALLOCATE ALL", 0, nullptr, nullptr, nullptr, nullptr, 0);
        pending.sent.push_back({});
    }
    for (qsizetype i = 0; ok && i < steps.size(); ++i) {
        const Step &step = steps[i];
        values.clear();
        for (const auto &p : step.params) values.push_back(p ? p->constData() : nullptr);
        const int n = int(values.size());
        if (!step.prepared) {
            ok = PQsendQueryParams(m_conn, step.sql.constData(), n, nullptr, values.data(), nullptr, nullptr, 0);
            pending.sent.push_back({i, {}});
            continue;
        }
        auto known = m_prepared.find(step.sql);
        QByteArray name = known != m_prepared.end() ? known->second : QByteArray();
        if (name.isEmpty()) {
            // The counter is not reset when the list is cleared, so a name is not used twice on
            // one connection.
            name = "velico_s" + QByteArray::number(++m_preparedCount);
            ok = PQsendPrepare(m_conn, name.constData(), step.sql.constData(), n, nullptr);
            // Step -1 marks a reply that belongs to no caller's step; its result is dropped. The
            // name is kept so that a failed prepare can be forgotten.
            pending.sent.push_back({-1, name});
            // the same text twice in one pipeline is prepared once
            m_prepared.emplace(step.sql, name);
        }
        if (ok) ok = PQsendQueryPrepared(m_conn, name.constData(), n, values.data(), nullptr, nullptr, 0);
        pending.sent.push_back({i, {}});
    }
    if (!ok || !PQpipelineSync(m_conn)) brokenPipeline();
    return pending;
}

// Takes in the replies that have arrived. False means that more input is needed: the caller waits
// for the socket, consumes the input and calls again with the same pending, which remembers the
// position.
bool PgConnection::readPipeline(PendingPipeline &pending) {
    // PQisBusy guards every PQgetResult: nothing here waits for the server.
    while (!pending.done) {
        if (PQisBusy(m_conn)) {
            if (!isHealthy()) brokenPipeline();
            return false;
        }
        pg_result *r = PQgetResult(m_conn);
        if (pending.next == pending.sent.size()) {
            // After the statements, the sync point ends the pipeline.
            const bool synced = r && PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            if (r) PQclear(r);
            if (!synced || !PQexitPipelineMode(m_conn)) brokenPipeline();
            pending.done = true;
            break;
        }
        const PendingPipeline::Sent &s = pending.sent[pending.next];
        // In pipeline mode a null separates the results of one statement from those of the next. A
        // null before any result means that the replies no longer match what was sent.
        if (!r) {
            // The end of one statement's results.
            if (!pending.gotFirst) brokenPipeline();
            pending.gotFirst = false;
            ++pending.next;
            continue;
        }
        // Only the first result of a statement is used.
        if (pending.gotFirst) {
            PQclear(r);
            continue;
        }
        pending.gotFirst = true;
        // After a failure the server skips the remaining statements up to the sync point. A
        // prepare among them never took place, so its name must not be used later.
        if (PQresultStatus(r) == PGRES_PIPELINE_ABORTED) {
            PQclear(r);
            forget(s.preparedName);
            continue;
        }
        try {
            PgResult result = check(r);
            if (s.step >= 0) pending.results[s.step] = std::move(result);
        } catch (const DbError &e) {
            forget(s.preparedName);
            // The first failure is the cause. Reading goes on to the sync point, so that the
            // connection leaves pipeline mode and can be used again.
            if (!pending.failure) pending.failure = e;
        }
    }
    return true;
}

// Call once, after readPipeline() has returned true; the results are moved out.
QList<PgResult> PgConnection::takePipelineResults(PendingPipeline &pending) {
    if (pending.failure) throw *pending.failure;
    return std::move(pending.results);
}

// The map is keyed by SQL text, so the entry is searched by its name. An empty name stands for a
// statement that prepared nothing.
void PgConnection::forget(const QByteArray &preparedName) {
    if (preparedName.isEmpty()) return;
    std::erase_if(m_prepared, [&](const auto &entry) { return entry.second == preparedName; });
}

// Always throws, so callers do not go on after it.
void PgConnection::brokenPipeline() {
    // Whatever is left of the pipeline cannot be told apart any more: the connection is not used again.
    m_broken = true;
    m_prepared.clear();
    const std::string msg = PQerrorMessage(m_conn);
    throw DbError("08006", msg.empty() ? std::string("connection lost") : msg);
}

// Looks only at what libpq already knows and does not touch the socket; isAlive() does.
bool PgConnection::isHealthy() const { return !m_broken && PQstatus(m_conn) == CONNECTION_OK; }

bool PgConnection::consumeInput() { return PQconsumeInput(m_conn) != 0 && isHealthy(); }

bool PgConnection::isAlive() {
    if (!isHealthy()) return false;
    // A timeout of 0 makes this a look without waiting. A server that closed the connection leaves
    // the socket readable, and consuming the input then reveals the end.
    pollfd p{PQsocket(m_conn), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        // Data on an idle connection: a notice, a notification, or the end of the stream.
        if (!PQconsumeInput(m_conn)) return false;
    }
    return isHealthy();
}

// Anything but idle counts, including a failed transaction and a lost connection, so isHealthy()
// has to be asked as well before a ROLLBACK.
bool PgConnection::inTransaction() const { return PQtransactionStatus(m_conn) != PQTRANS_IDLE; }

int PgConnection::socket() const { return PQsocket(m_conn); }

QList<PgConnection::Notification> PgConnection::takeNotifications() {
    QList<Notification> out;
    // Takes in what has arrived without waiting; PQnotifies alone does not read from the socket.
    PQconsumeInput(m_conn);
    while (PGnotify *n = PQnotifies(m_conn)) {
        out.append({QByteArray(n->relname), QByteArray(n->extra)});
        PQfreemem(n);
    }
    return out;
}

// The returned text includes its quotes: it's becomes 'it''s'. The connection is needed because
// escaping depends on its encoding.
QByteArray PgConnection::quoteLiteral(const QByteArray &text) const {
    char *q = PQescapeLiteral(m_conn, text.constData(), size_t(text.size()));
    if (!q) throw DbError("22000", PQerrorMessage(m_conn));
    QByteArray out(q);
    PQfreemem(q);
    return out;
}

// Puts the name in double quotes and doubles those inside it, so a"b becomes "a""b". A quoted name
// keeps its case in PostgreSQL.
QByteArray quoteIdent(const QByteArray &name) {
    QByteArray out;
    out.reserve(name.size() + 2);
    out.append('"');
    for (char c : name) {
        if (c == '"') out.append('"');
        out.append(c);
    }
    out.append('"');
    return out;
}

} // namespace backend::db
