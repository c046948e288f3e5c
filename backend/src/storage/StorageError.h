#pragma once
// Error bodies of the storage API: {"statusCode": "<code>", "code": "<ErrorCode>", "error": "<short>",
// "message": "<text>"}. Client errors answer HTTP 400 whatever their statusCode; internal ones 500, and a
// database that cannot be reached 503.
#include <string>
#include "db/PgConnection.h"
#include "http/ApiError.h"

namespace backend::storage {

http::ApiError storageError(int statusCode, const std::string &code, const std::string &error,
                            const std::string &message);

http::ApiError noSuchBucket();
http::ApiError noSuchKey();
http::ApiError invalidKey(const std::string &key);
http::ApiError keyAlreadyExists();
http::ApiError accessDenied(const std::string &message);
http::ApiError invalidJwt(const std::string &message);
http::ApiError entityTooLarge();
http::ApiError invalidRequest(const std::string &message);
http::ApiError routeNotFound(const QByteArray &method, const QString &path);
http::ApiError databaseUnavailable();
http::ApiError internalError();

// A database failure as the storage API reports it (42501 → 403, 23505 → 409, …).
http::ApiError fromDbError(const db::DbError &e);

} // namespace backend::storage
