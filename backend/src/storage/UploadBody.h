#pragma once
// The object an upload carries: raw bytes with Content-Type / cache-control / x-metadata headers, or a
// multipart/form-data body with a file part and the fields cacheControl and metadata.
#include <QByteArray>
#include <velico/Json.h>
#include "http/HttpTypes.h"

namespace backend::storage {

struct UploadBody {
    QByteArray bytes;
    QByteArray contentType = "application/octet-stream";
    QByteArray cacheControl = "no-cache";
    Json userMetadata; // null when none was sent
};

// Throws the InvalidRequest ApiError for a malformed body, metadata or header value.
UploadBody parseUploadBody(const http::HttpRequest &request);

// Header values that are served back later: printable ASCII only, at most 512 bytes.
bool isSafeHeaderValue(const QByteArray &value);

} // namespace backend::storage
