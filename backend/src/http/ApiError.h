#pragma once
// The one error type of the server: an HTTP status, a JSON body and extra headers. Every stage throws it and the
// server turns it into the response in one place.
#include <exception>
#include <string>
#include "http/HttpTypes.h"

namespace backend::http {

class ApiError : public std::exception {
public:
    ApiError(int status, Json body, HeaderList headers = {});

    // The REST error body {code, message, details, hint}.
    static ApiError rest(int status, const std::string &code, const std::string &message,
                         Json details = nullptr, Json hint = nullptr);

    int status() const { return m_status; }
    const Json &body() const { return m_body; }
    const HeaderList &headers() const { return m_headers; }
    std::string code() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    HttpResponse toResponse() const;
    ApiError &withHeader(const QByteArray &name, const QByteArray &value);

private:
    int m_status;
    Json m_body;
    HeaderList m_headers;
    std::string m_what;
};

} // namespace backend::http
