#pragma once
// multipart/form-data bodies (RFC 7578): the parts with their names, file names, content types and bytes.
#include <QByteArray>
#include <QList>
#include <optional>

namespace backend::storage {

struct FormPart {
    QByteArray name;                    // the "name" parameter of Content-Disposition (may be empty)
    std::optional<QByteArray> filename; // set for file parts
    QByteArray contentType;             // the part's Content-Type, empty when absent
    QByteArray data;
};

// The boundary of a "multipart/form-data; boundary=…" content type, or empty when it is not one.
QByteArray multipartBoundary(const QByteArray &contentType);

// Splits the body into parts. Returns nullopt when the body is not well-formed for that boundary.
std::optional<QList<FormPart>> parseMultipart(const QByteArray &body, const QByteArray &boundary);

// A parameter of a header value such as `form-data; name="x"; filename="y"` (quoted or token), or nullopt.
std::optional<QByteArray> headerParameter(const QByteArray &value, const QByteArray &name);

} // namespace backend::storage
