#include "rest/ErrorMapping.h"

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
    if (startsWith(s, "08") || startsWith(s, "53") || s == "57P01") return 503;
    if (s == "22023" && message.find("role") != std::string::npos && message.find("does not exist") != std::string::npos)
        return 401;
    if (s == "21000") return message.find("requires a WHERE clause") != std::string::npos ? 400 : 500;
    if (startsWith(s, "0L") || startsWith(s, "0P") || startsWith(s, "28")) return 403;
    if (s.size() == 5 && startsWith(s, "PT")) {
        const int status = std::atoi(s.c_str() + 2);
        if (status >= 100 && status <= 599) return status;
    }
    if (s == "P0001") return 400;
    static const char *serverSide[] = {"09", "25", "2D", "38", "39", "3B", "40", "54", "55",
                                       "57", "58", "F0", "HV", "P0", "XX"};
    for (const char *p : serverSide)
        if (startsWith(s, p)) return 500;
    if (s == "42P17") return 500;
    return 400;
}

http::ApiError fromDbError(const db::DbError &e, bool anonRole) {
    // RAISE SQLSTATE 'PGRST' USING message = '{json body}', detail = '{"status": …, "headers": {…}}'
    if (e.sqlstate() == "PGRST") {
        try {
            Json body = velico::parseJson(QByteArray::fromStdString(e.message()));
            Json detail = velico::parseJson(QByteArray::fromStdString(e.detail()));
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
    return http::ApiError::rest(status, e.sqlstate(), e.message(), e.detail().empty() ? Json() : Json(e.detail()),
                                e.hint().empty() ? Json() : Json(e.hint()));
}

} // namespace backend::rest
