/*
 * Builds the storage API's error bodies and translates database failures into them. Every error
 * goes through one function that puts the detailed code in the body and reduces the HTTP status to
 * a few values; the named functions only supply the texts. The database translation picks one of
 * those by SQLSTATE, testing exact codes before their whole class.
 */
#include "storage/StorageError.h"

namespace backend::storage {

using http::ApiError;

// The HTTP status and the statusCode in the body may differ: 404 is sent as HTTP 400 with "404" in
// the body, 503 stays 503, and other codes from 500 up become 500.
ApiError storageError(int statusCode, const std::string &code, const std::string &error, const std::string &message) {
    Json body = Json::object();
    body["statusCode"] = std::to_string(statusCode);
    body["code"] = code;
    body["error"] = error;
    body["message"] = message;
    return ApiError(statusCode == 503 ? 503 : statusCode >= 500 ? 500 : 400, std::move(body));
}

ApiError noSuchBucket() { return storageError(404, "NoSuchBucket", "Bucket not found", "Bucket not found"); }
ApiError noSuchKey() { return storageError(404, "NoSuchKey", "not_found", "Object not found"); }
ApiError invalidKey(const std::string &key) {
    return storageError(400, "InvalidKey", "InvalidKey", "Invalid key: " + key);
}
ApiError keyAlreadyExists() {
    return storageError(409, "KeyAlreadyExists", "Duplicate", "The resource already exists");
}
ApiError accessDenied(const std::string &message) {
    return storageError(403, "AccessDenied", "Unauthorized", message);
}
ApiError invalidJwt(const std::string &message) { return storageError(403, "InvalidJWT", "Unauthorized", message); }
ApiError entityTooLarge() {
    return storageError(413, "EntityTooLarge", "Payload too large", "The object exceeded the maximum allowed size");
}
ApiError invalidRequest(const std::string &message) {
    return storageError(400, "InvalidRequest", "Bad Request", message);
}
ApiError routeNotFound(const QByteArray &method, const QString &path) {
    ApiError e = storageError(404, "NotFound", "Not Found",
                              "Route " + method.toStdString() + ":" + path.toStdString() + " not found");
    // An unknown route is the exception that answers with a real HTTP 404. The body is kept and
    // only the status is replaced.
    return ApiError(404, e.body());
}
ApiError databaseUnavailable() {
    return storageError(503, "DatabaseError", "Database Error", "The database is not available");
}
ApiError internalError() { return storageError(500, "InternalError", "Internal Server Error", "Internal Server Error"); }

ApiError fromDbError(const db::DbError &e) {
    const std::string &s = e.sqlstate();
    if (s == "42501") {
        // RLS refusals read "new row violates row-level security policy …"; the table name is ours, not the client's.
        const bool rls = e.message().find("row-level security") != std::string::npos;
        // Row-level security refusals get a fixed text; other permission errors pass the
        // database's message on to the client.
        return accessDenied(rls ? "new row violates row-level security policy" : e.message());
    }
    // These two codes belong to class 23, so they must be tested before the class test below,
    // which would report them as plain invalid requests.
    if (s == "23505") return keyAlreadyExists();
    if (s == "23503") return noSuchBucket();
    // rfind(x, 0) == 0 tests for a prefix. Both classes concern the data sent, so the client gets
    // the message.
    if (s.rfind("22", 0) == 0 || s.rfind("23", 0) == 0) return invalidRequest(e.message());
    // Like the 23 codes above, this one goes before the rest of its class.
    if (s == "54000") return entityTooLarge();
    if (s.rfind("54", 0) == 0) return invalidRequest(e.message());
    // Lost connections, a server shutting down or starting, and exhausted server resources are
    // reported as 503, which tells a client that a later try may succeed.
    if (s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03" || s.rfind("53", 0) == 0)
        return databaseUnavailable();
    // The client gets only a generic text, so the log is where the SQLSTATE and message of an
    // unexpected failure can be found.
    qWarning().noquote() << "[Storage] database error" << QString::fromStdString(s) << QString::fromStdString(e.message());
    return internalError();
}

} // namespace backend::storage
