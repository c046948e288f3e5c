#pragma once
// Serving an object's bytes: stored Content-Type, Cache-Control and ETag, Last-Modified, single byte ranges
// (206 / 416), If-None-Match (304) and ?download[=name] (Content-Disposition: attachment).
#include <QByteArray>
#include <QString>
#include <velico/Json.h>
#include "http/HttpTypes.h"

namespace backend::storage {

// `metadata` is the object's system metadata (mimetype, cacheControl, eTag, lastModified); `name` its name.
http::HttpResponse objectResponse(const Json &metadata, const QByteArray &bytes, const QString &name,
                                  const http::HttpRequest &request);

struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = -1;
};
// Reads a Range header against an object of `size` bytes. Anything but one well-formed byte range is Whole.
ByteRange parseRange(const QByteArray &header, qint64 size);

// "Sun, 06 Nov 1994 08:49:37 GMT" from an ISO-8601 instant (empty when it does not parse).
QByteArray httpDate(const QString &isoInstant);

} // namespace backend::storage
