/*
 * Turns error answers of the REST and storage services into exceptions, and builds those raised
 * without any answer. Each fromResponse() parses the body, picks fields by order of preference and
 * falls back to the raw text when the body is not a JSON object. describe() then joins the parts
 * into the one line that what() returns, while the accessors keep them separate.
 */
#include "platform/backend/BackendError.h"

namespace platform::backend {
namespace {

// Strings come out without quotes and null as empty text; anything else becomes its JSON form, so
// a numeric code 404 reads "404".
QString jsonText(const Json &v) {
    if (v.is_null()) return {};
    if (v.is_string()) return velico::toQ(v.get<std::string>());
    return velico::toQ(v.dump());
}

// The first of `keys` that holds a non-empty value, as text.
QString firstText(const Json &obj, std::initializer_list<const char *> keys) {
    for (const char *k : keys) {
        auto it = obj.find(k);
        if (it != obj.end()) {
            const QString t = jsonText(*it);
            if (!t.isEmpty()) return t;
        }
    }
    return {};
}

QString bodyText(const QByteArray &body) {
    QString t = QString::fromUtf8(body).trimmed();
    // Cuts to 300 characters plus the ellipsis, so a whole HTML page does not end up in the
    // message.
    if (t.size() > 300) t = t.left(300) + QStringLiteral("…");
    return t;
}

// Status 409, code "23505", message "duplicate key" and null details give "duplicate key (23505,
// HTTP 409)". With an empty message the fallback sentence already names the status, so the HTTP
// tag is left out.
std::string describe(int status, const QString &code, const QString &message, const Json &details) {
    QString text = message.isEmpty() ? QStringLiteral("Máy chủ trả lỗi HTTP %1").arg(status) : message;
    const QString d = jsonText(details);
    if (!d.isEmpty()) text += QStringLiteral(" — ") + d;
    QStringList tags;
    if (!code.isEmpty()) tags << code;
    if (status > 0 && !message.isEmpty()) tags << QStringLiteral("HTTP %1").arg(status);
    if (!tags.isEmpty()) text += QStringLiteral(" (") + tags.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text.toStdString();
}

} // namespace

// The arguments are copied, not moved: describe() reads the same variables, and the order in which
// arguments are evaluated is not fixed.
BackendError::BackendError(int status, QString code, QString message, Json details, Json hint)
    : BackendError(describe(status, code, message, details), status, code, message, details, hint) {}

BackendError::BackendError(const std::string &what, int status, QString code, QString message, Json details,
                           Json hint)
    : std::runtime_error(what), m_status(status), m_code(std::move(code)), m_message(std::move(message)),
      m_details(std::move(details)), m_hint(std::move(hint)) {}

QString BackendError::detailsText() const { return jsonText(m_details); }
QString BackendError::hintText() const { return jsonText(m_hint); }

BackendError BackendError::fromResponse(int status, const QByteArray &body) {
    Json j;
    try {
        j = velico::parseJson(body);
    } catch (...) {
        return BackendError(status, {}, bodyText(body));
    }
    // Valid JSON such as an array or a bare string has no keys to look up, so it is shown as text.
    if (!j.is_object()) return BackendError(status, {}, bodyText(body));
    const QString code = firstText(j, {"code", "error_code"});
    QString message = firstText(j, {"message", "msg", "error_description", "error"});
    Json details = j.contains("details") ? j["details"] : Json(nullptr);
    Json hint = j.contains("hint") ? j["hint"] : Json(nullptr);
    return BackendError(status, code, message, std::move(details), std::move(hint));
}

// Status 0 keeps isRefusal() false: without an answer, nobody knows whether the server did the
// work.
NetworkError::NetworkError(Kind kind, QString message)
    : BackendError(message.toStdString(), 0, {}, message, nullptr, nullptr), m_kind(kind) {}

// what() is tagged with the body's statusCode, while code() keeps the service's own code. HTTP 400
// with statusCode "404" and message "Object not found" reads "Object not found (404, HTTP 400)".
StorageError::StorageError(int httpStatus, QString statusCode, QString code, QString error, QString message)
    : BackendError(describe(httpStatus, statusCode, message.isEmpty() ? error : message, nullptr), httpStatus,
                   code, message.isEmpty() ? error : message, nullptr, nullptr),
      m_statusCode(statusCode), m_error(error) {}

StorageError StorageError::fromResponse(int status, const QByteArray &body) {
    Json j;
    try {
        j = velico::parseJson(body);
    } catch (...) {
        return StorageError(status, QString::number(status), {}, {}, bodyText(body));
    }
    if (!j.is_object()) return StorageError(status, QString::number(status), {}, {}, bodyText(body));
    QString statusCode = firstText(j, {"statusCode"});
    if (statusCode.isEmpty()) statusCode = QString::number(status);
    // "error" is also the last choice for the message, so a body with only that key fills both
    // error() and message().
    return StorageError(status, statusCode, firstText(j, {"code"}), firstText(j, {"error"}),
                        firstText(j, {"message", "msg", "error_description", "error"}));
}

RealtimeError::RealtimeError(Kind kind, QString message)
    : BackendError(message.toStdString(), 0, {}, message, nullptr, nullptr), m_kind(kind) {}

ClientUnavailable::ClientUnavailable()
    : BackendError("Chưa khởi tạo kết nối máy chủ", 0, QStringLiteral("client_unavailable"),
                   QStringLiteral("Chưa khởi tạo kết nối máy chủ"), nullptr, nullptr) {}

} // namespace platform::backend
