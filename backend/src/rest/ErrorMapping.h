#pragma once
// Database errors as REST errors: SQLSTATE → HTTP status, and the body {code, message, details, hint}.
#include "db/PgConnection.h"
#include "http/ApiError.h"

namespace backend::rest {

int statusForSqlState(const std::string &sqlstate, const std::string &message, bool anonRole);
// Server-side failures (5xx) carry a fixed text; the database's own text is logged.
http::ApiError fromDbError(const db::DbError &error, bool anonRole);
// 503 PGRST001: the database cannot be reached right now.
http::ApiError unavailable();

} // namespace backend::rest
