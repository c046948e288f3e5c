/*
 * Carries status, body and headers from the throw to toResponse(), which builds the JSON response
 * from them.
 */
#include "http/ApiError.h"

namespace backend::http {

ApiError::ApiError(int status, Json body, HeaderList headers)
    : m_status(status), m_body(std::move(body)), m_headers(std::move(headers)) {
    // Built once and stored, because what() is noexcept and returns a pointer that must stay valid
    // as long as the error.
    m_what = std::to_string(status) + " " + m_body.dump();
}

ApiError ApiError::rest(int status, const std::string &code, const std::string &message, Json details, Json hint) {
    Json body = Json::object();
    body["code"] = code;
    body["details"] = std::move(details);
    body["hint"] = std::move(hint);
    body["message"] = message;
    return ApiError(status, std::move(body));
}

// Empty when the body has no "code" or holds one that is not a string, such as a number.
std::string ApiError::code() const {
    auto it = m_body.find("code");
    return it != m_body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

HttpResponse ApiError::toResponse() const { return HttpResponse::json(m_status, m_body, m_headers); }

ApiError &ApiError::withHeader(const QByteArray &name, const QByteArray &value) {
    m_headers.append({name, value});
    return *this;
}

} // namespace backend::http
