#pragma once
// A thin RAII layer over libpq: connections, results and database errors.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace backend::db {

// A failure reported by PostgreSQL (or by libpq, then with an "08006"-style connection state).
class DbError : public std::runtime_error {
public:
    DbError(std::string sqlstate, std::string message, std::string detail = {}, std::string hint = {});
    const std::string &sqlstate() const { return m_sqlstate; }
    const std::string &message() const { return m_message; }
    const std::string &detail() const { return m_detail; }
    const std::string &hint() const { return m_hint; }
    // The table and constraint an integrity error names (empty when it names none).
    const std::string &table() const { return m_table; }
    const std::string &constraint() const { return m_constraint; }
    DbError &withObjects(std::string table, std::string constraint);

private:
    std::string m_sqlstate, m_message, m_detail, m_hint, m_table, m_constraint;
};

// Connection settings as libpq keyword/value pairs; a "dbname" holding a URL or conninfo string is expanded.
struct ConnSpec {
    QList<QPair<QByteArray, QByteArray>> params;
    ConnSpec &set(const QByteArray &key, const QByteArray &value);
    QByteArray value(const QByteArray &key) const;
};

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result *r);
    int rows() const;
    int columns() const;
    bool isNull(int row, int col) const;
    QByteArray value(int row, int col) const;
    QByteArray columnName(int col) const;
    // Rows affected by INSERT/UPDATE/DELETE (0 for other commands).
    long long affectedRows() const;

private:
    std::shared_ptr<pg_result> m_res;
};

using Params = QList<std::optional<QByteArray>>; // text-format values; nullopt is SQL NULL

class PgConnection {
public:
    // Throws DbError (class 08) when the connection cannot be made.
    static std::unique_ptr<PgConnection> connect(const ConnSpec &spec);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Runs one or more statements without parameters. Throws DbError.
    PgResult exec(const QByteArray &sql);
    // Runs one statement with text parameters of unknown type. Throws DbError.
    PgResult execParams(const QByteArray &sql, const Params &params);
    // Runs several statements (no parameters) in one round trip and returns the result of each. PostgreSQL
    // stops at the first failure: that one is thrown (DbError) once the connection is ready again.
    QList<PgResult> execAll(const QByteArray &sql);
    // The same in two steps, so that several connections can work at once: send, then collect the results.
    void sendAll(const QByteArray &sql);
    QList<PgResult> receiveAll();

    // A statement of a pipeline: text parameters of unknown type, as execParams. A `prepared` one is prepared
    // on this connection the first time its text is sent and executed by name afterwards.
    struct Step {
        QByteArray sql;
        Params params;
        bool prepared = false;
    };
    // Sends the statements as one pipeline (one round trip) and returns the result of each. A failure skips the
    // statements after it; it is thrown (DbError) once the pipeline has been read. A transaction it leaves
    // open (failed) is the caller's to end.
    QList<PgResult> pipeline(const QList<Step> &steps);

    // The same in steps, for a caller that waits for the socket itself: send, then read whenever the socket is
    // readable (after consumeInput()) until readPipeline() says the pipeline is complete, then take the results
    // (which throws the failure, as pipeline() does). Throws DbError when the connection breaks.
    struct PendingPipeline {
        struct Sent {
            qsizetype step = -1;
            QByteArray preparedName; // a PREPARE for this step: remembered once it succeeds
        };
        std::vector<Sent> sent;
        QList<PgResult> results;
        std::optional<DbError> failure;
        size_t next = 0;       // the statement whose results are being read
        bool gotFirst = false; // its first result has been read
        bool done = false;
    };
    PendingPipeline sendPipeline(const QList<Step> &steps);
    bool readPipeline(PendingPipeline &pending);
    // Reads what has arrived on the socket; false when the connection broke.
    bool consumeInput();
    QList<PgResult> takePipelineResults(PendingPipeline &pending);

    bool isHealthy() const;
    // For an idle connection about to be used again: whether the server is still there (a server that went
    // away has left the socket readable at end of file). Reads no more than what is waiting.
    bool isAlive();
    bool inTransaction() const;
    int socket() const;
    // Delivers pending notifications (after input was read from the socket).
    struct Notification {
        QByteArray channel;
        QByteArray payload;
    };
    QList<Notification> takeNotifications();
    // Quotes a string as an SQL literal (for statements that take no parameters, e.g. ALTER ROLE).
    QByteArray quoteLiteral(const QByteArray &text) const;
    pg_conn *raw() const { return m_conn; }

private:
    explicit PgConnection(pg_conn *c) : m_conn(c) {}
    PgResult check(pg_result *r);
    [[noreturn]] void brokenPipeline();
    void forget(const QByteArray &preparedName);
    pg_conn *m_conn = nullptr;
    bool m_broken = false;
    std::unordered_map<QByteArray, QByteArray> m_prepared; // statement text → name
    int m_preparedCount = 0;
};

// Double-quotes an identifier for SQL ("a""b").
QByteArray quoteIdent(const QByteArray &name);
inline QByteArray quoteIdent(const std::string &name) { return quoteIdent(QByteArray::fromStdString(name)); }

} // namespace backend::db
