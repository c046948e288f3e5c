#include "rest/ErrorMapping.h"

#include <QDebug>
#include "http/BoundedJson.h"

namespace backend::rest {

namespace {
bool startsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }
} // namespace

int statusForSqlState(const std::string &s, const std::string &message, bool anonRole) {
    if (s == "23505" || s == "23503") return 409;
    if (s == "42501") return anonRole ? 401 : 403;
    if (s == "42883" || s == "42P01") return 404;
    if (s == "25006") return 405;
    if (s == "53400") return 500;
    if (startsWith(s, "08") || startsWith(s, "53") || s == "57P01" || s == "57P02" || s == "57P03") return 503;
    // Limits of the database reached by what the client sent: a value too large for an index (54000), JSON or
    // an expression too deep (54001), too many columns or arguments (54011, 54023).
    if (s == "54000") return 413;
    if (startsWith(s, "54")) return 400;
    if (s == "22023" && message.find("role") != std::string::npos && message.find("does not exist") != std::string::npos)
        return 401;
    if (s == "21000") return message.find("requires a WHERE clause") != std::string::npos ? 400 : 500;
    if (startsWith(s, "0L") || startsWith(s, "0P") || startsWith(s, "28")) return 403;
    if (s.size() == 5 && startsWith(s, "PT")) {
        const int status = std::atoi(s.c_str() + 2);
        if (status >= 100 && status <= 599) return status;
    }
    if (s == "P0001") return 400;
    static const char *serverSide[] = {"09", "25", "2D", "38", "39", "3B", "40", "55",
                                       "57", "58", "F0", "HV", "P0", "XX"};
    for (const char *p : serverSide)
        if (startsWith(s, p)) return 500;
    if (s == "42P17") return 500;
    return 400;
}

namespace {
Json clientDetail(const db::DbError &e) {
    // A length check ("<table>_<column>_length") names the column.
    const std::string &c = e.constraint();
    const std::string prefix = e.table() + "_", suffix = "_length";
    if (e.sqlstate() == "23514" && !e.table().empty() && c.size() > prefix.size() + suffix.size() &&
        c.rfind(prefix, 0) == 0 && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
        return "The value of " + e.table() + "." + c.substr(prefix.size(), c.size() - prefix.size() - suffix.size()) +
               " is longer than the column allows.";
    // "Failing row contains (…)" shows the whole row, also columns the caller may not read (a row written by a
    // SECURITY DEFINER function).
    if (e.detail().empty() || e.detail().rfind("Failing row contains", 0) == 0) return nullptr;
    return e.detail();
}
} // namespace

http::ApiError unavailable() {
    return http::ApiError::rest(503, "PGRST001", "Database client error. Retrying the connection.");
}

http::ApiError fromDbError(const db::DbError &e, bool anonRole) {
    // RAISE SQLSTATE 'PGRST' USING message = '{json body}', detail = '{"status": …, "headers": {…}}'
    if (e.sqlstate() == "PGRST") {
        try {
            Json body = http::parseBoundedJson(QByteArray::fromStdString(e.message()));
            Json detail = http::parseBoundedJson(QByteArray::fromStdString(e.detail()));
            const int status = detail.value("status", 400);
            http::ApiError err(status, body);
            if (detail.contains("headers") && detail["headers"].is_object())
                for (auto it = detail["headers"].begin(); it != detail["headers"].end(); ++it)
                    if (it->is_string())
                        err.withHeader(QByteArray::fromStdString(it.key()), QByteArray::fromStdString(it->get<std::string>()));
            return err;
        } catch (const std::exception &) {
            return http::ApiError::rest(500, "PGRST121", "Could not parse JSON in the \"RAISE SQLSTATE 'PGRST'\" error",
                                        e.message());
        }
    }
    const int status = statusForSqlState(e.sqlstate(), e.message(), anonRole);
    // Failures on the server's side are logged, not told: their texts can name the data folder or its socket.
    const bool raisedStatus = startsWith(e.sqlstate(), "PT"); // a function's own status and text
    if (status == 503 && !raisedStatus) return unavailable();
    if (status >= 500 && !raisedStatus) {
        qWarning().noquote() << "[Backend] database error" << QString::fromStdString(e.sqlstate())
                             << QString::fromStdString(e.message());
        return http::ApiError::rest(status, e.sqlstate(), "Internal server error");
    }
    // Refusals by grants (a function that runs only inside another function's transaction, a table or column no
    // client writes) and by row security are told in the users' language; the code stays 42501.
    if (e.sqlstate() == "42501" && startsWith(e.message(), "permission denied for "))
        return http::ApiError::rest(status, e.sqlstate(), "Bạn không có quyền thực hiện thao tác này.");
    if (e.sqlstate() == "42501" && startsWith(e.message(), "new row violates row-level security policy"))
        return http::ApiError::rest(status, e.sqlstate(), "Bạn không có quyền ghi dữ liệu này của quán.");
    return http::ApiError::rest(status, e.sqlstate(), e.message(), clientDetail(e),
                                e.hint().empty() ? Json() : Json(e.hint()));
}

} // namespace backend::rest
