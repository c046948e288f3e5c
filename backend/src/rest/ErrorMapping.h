#pragma once
// Database errors as REST errors: SQLSTATE → HTTP status, and the body {code, message, details, hint}.
#include "db/PgConnection.h"
#include "http/ApiError.h"

namespace backend::rest {

int statusForSqlState(const std::string &sqlstate, const std::string &message, bool anonRole);
http::ApiError fromDbError(const db::DbError &error, bool anonRole);

} // namespace backend::rest
