/*
 * Builds the statement lists that wrap a request's SQL in a transaction with its role and
 * settings, and tracks how far that transaction has got. Every statement goes through run(), which
 * puts BEGIN and the settings in front of the first one only. m_begun says whether there may be
 * something to end on the server, m_open whether this object still has to end it.
 */
#include "db/RequestTransaction.h"

namespace backend::db {

// Names are lower-cased before the lookup, so repeats merge in order: "Accept: a" and "accept: b"
// become "accept": "a, b".
Json headersJson(const http::HeaderList &headers) {
    Json out = Json::object();
    for (const auto &h : headers) {
        const std::string name = h.first.toLower().toStdString();
        if (name == "cookie") continue;
        const std::string value = QString::fromUtf8(h.second).toStdString();
        auto it = out.find(name);
        if (it == out.end())
            out[name] = value;
        else
            *it = it->get<std::string>() + ", " + value;
    }
    return out;
}

RequestSettings RequestSettings::from(const http::HttpRequest &request, const auth::AuthContext &auth,
                                      const QString &path) {
    RequestSettings s;
    s.role = auth.role;
    s.claims = auth.claims;
    s.method = request.method;
    s.path = path;
    s.headers = headersJson(request.headers);
    // The server's word on where the request comes from, never the client's (the attempt limits read it).
    s.headers.erase("x-real-ip");
    if (!request.clientAddress.isEmpty()) s.headers["x-real-ip"] = request.clientAddress.toStdString();
    return s;
}

namespace {
// The last argument of set_config, true, limits each setting to the current transaction, so role
// and claims do not carry over to the next user of the connection. $2 is used twice, as the role
// and as the role claim.
const QByteArray kSettingsSql =
    "SELECT set_config('search_path', $1, true), set_config('role', $2, true),"
    " set_config('request.jwt.claims', $3, true), set_config('request.jwt.claim.role', $2, true),"
    " set_config('request.jwt.claim.sub', coalesce($4, ''), true),"
    " set_config('request.method', $5, true), set_config('request.path', $6, true),"
    " set_config('request.headers', $7, true), set_config('transaction_read_only', $8, true)";

// The order of the list must match $1 to $8 in kSettingsSql. A "sub" that is missing or not a
// string stays SQL NULL, which the statement turns into an empty string.
Params settingsParams(const RequestSettings &settings, bool readOnly) {
    const auto sub = settings.claims.find("sub");
    std::optional<QByteArray> subText;
    if (sub != settings.claims.end() && sub->is_string()) subText = QByteArray::fromStdString(sub->get<std::string>());
    return {QByteArray("public, extensions"), QByteArray::fromStdString(settings.role),
            velico::dumpJson(settings.claims), subText, settings.method, settings.path.toUtf8(),
            velico::dumpJson(settings.headers), QByteArray(readOnly ? "on" : "off")};
}

// Null settings mean the transaction has already begun. BEGIN has to precede the settings, because
// they last only as long as the transaction they are made in.
void appendSteps(QList<PgConnection::Step> &steps, const Params *settings, bool readOnly, const QByteArray &sql,
                 const Params &params, bool commit) {
    if (settings) {
        steps.append({readOnly ? "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY"
                               : "BEGIN ISOLATION LEVEL READ COMMITTED READ WRITE",
                      {}, false});
        steps.append({kSettingsSql, *settings, true});
    }
    steps.append({sql, params, true});
    if (commit) steps.append({"COMMIT", {}, false});
}

} // namespace

QList<PgConnection::Step> RequestTransaction::committedStatement(const RequestSettings &settings, bool readOnly,
                                                                 const QByteArray &sql, const Params &params) {
    // No BEGIN or COMMIT: the statements of one pipeline are one transaction, committed at its end (rolled back
    // when one fails), and the settings make it read-only where BEGIN would.
    return {{kSettingsSql, settingsParams(settings, readOnly), true}, {sql, params, true}};
}

// The settings are converted here, so the RequestSettings need not outlive the call; the
// connection is kept by reference and must outlive this object.
RequestTransaction::RequestTransaction(PgConnection &conn, const RequestSettings &settings, bool readOnly)
    : m_conn(conn), m_settings(settingsParams(settings, readOnly)), m_readOnly(readOnly) {}

RequestTransaction::~RequestTransaction() {
    if (m_open) {
        // The destructor may run while another exception unwinds the stack, where a second one
        // escaping would terminate the program.
        try {
            rollback();
        } catch (const DbError &) {
        }
    }
}

PgResult RequestTransaction::run(const QByteArray &sql, const Params &params, bool commit) {
    QList<PgConnection::Step> steps;
    appendSteps(steps, m_begun ? nullptr : &m_settings, m_readOnly, sql, params, commit);
    // Index of the caller's statement, counted from the end. A first statement with commit makes
    // four steps, so 4 - 2 = 2, after BEGIN and the settings; a later one without commit gives 1 -
    // 1 = 0.
    const qsizetype at = steps.size() - (commit ? 2 : 1);
    // Set before sending: if the pipeline throws after BEGIN has run, rollback() must still know
    // there is a transaction to end.
    m_begun = true;
    const QList<PgResult> results = m_conn.pipeline(steps);
    // Reached only on success. After a failure the COMMIT was skipped, and m_open stays true so
    // that rollback() does its work.
    if (commit) m_open = false;
    return results[at];
}

PgResult RequestTransaction::exec(const QByteArray &sql, const Params &params) { return run(sql, params, false); }

PgResult RequestTransaction::execAndCommit(const QByteArray &sql, const Params &params) { return run(sql, params, true); }

void RequestTransaction::commit() {
    if (!m_open) return; // committed with its statement
    m_open = false;
    if (m_begun) m_conn.exec("COMMIT");
}

void RequestTransaction::rollback() {
    if (!m_open) return;
    m_open = false;
    // Nothing is sent when no statement ever ran, the connection broke or the server has no
    // transaction open.
    if (m_begun && m_conn.isHealthy() && m_conn.inTransaction()) m_conn.exec("ROLLBACK");
}

} // namespace backend::db
