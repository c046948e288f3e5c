/*
 * Turns an upload request into the object's bytes, its content type, its cache-control value and
 * its optional user metadata. A request whose Content-Type yields no multipart boundary is taken
 * as raw bytes described by its headers, otherwise the form's parts supply the same fields. Every
 * header value taken from the request passes checkedHeader, and metadata must parse as a JSON
 * object within the parser's limits. Anything rejected leaves as an invalidRequest exception, so a
 * returned UploadBody is always complete, with the struct's defaults where the request gave
 * nothing.
 */
#include "storage/UploadBody.h"

#include "http/BoundedJson.h"
#include "storage/Multipart.h"
#include "storage/StorageError.h"

namespace backend::storage {

namespace {

Json parseMetadata(const QByteArray &text) {
    try {
        Json j = http::parseBoundedJson(text);
        if (!j.is_object()) throw std::runtime_error("not an object");
        return j;
    } catch (const http::JsonLimitError &e) {
        // Caught ahead of the general handler so that the message names the limit that was hit.
        throw invalidRequest(std::string("metadata is ") + e.what());
    } catch (const std::exception &) {
        throw invalidRequest("metadata must be a JSON object");
    }
}

QByteArray checkedHeader(const QByteArray &value, const char *what) {
    const QByteArray v = value.trimmed();
    if (!isSafeHeaderValue(v)) throw invalidRequest(std::string("invalid ") + what);
    return v;
}

} // namespace

bool isSafeHeaderValue(const QByteArray &value) {
    if (value.size() > 512) return false;
    // The cast matters where char is signed: byte 0xC3 would compare as negative there.
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
    return true;
}

UploadBody parseUploadBody(const http::HttpRequest &request) {
    UploadBody out;
    const QByteArray contentType = request.header("content-type").trimmed();
    const QByteArray boundary = multipartBoundary(contentType);
    if (boundary.isEmpty()) {
        out.bytes = request.body;
        if (!contentType.isEmpty()) out.contentType = checkedHeader(contentType, "content type");
        if (request.hasHeader("cache-control") && !request.header("cache-control").trimmed().isEmpty())
            out.cacheControl = checkedHeader(request.header("cache-control"), "cache-control");
        if (request.hasHeader("x-metadata")) {
            const auto decoded = QByteArray::fromBase64Encoding(request.header("x-metadata").trimmed(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) throw invalidRequest("x-metadata must be base64-encoded JSON");
            out.userMetadata = parseMetadata(*decoded);
        }
        return out;
    }

    const auto parts = parseMultipart(request.body, boundary);
    if (!parts) throw invalidRequest("malformed multipart/form-data body");
    const FormPart *file = nullptr;
    for (const FormPart &p : *parts) {
        // The first part with a filename wins. The pointer refers into parts, which outlives both
        // loops.
        if (p.filename && !file) file = &p;
    }
    for (const FormPart &p : *parts) {
        if (&p == file) continue;
        if (p.name == "cacheControl") {
            const QByteArray v = p.data.trimmed();
            // The check runs on the joined value, so the 8 characters of "max-age=" count towards
            // the 512.
            if (!v.isEmpty()) out.cacheControl = checkedHeader("max-age=" + v, "cacheControl");
        } else if (p.name == "metadata") {
            out.userMetadata = parseMetadata(p.data);
        } else if (!file && p.name.isEmpty()) {
            // Without any filename, the first nameless part serves as the file.
            file = &p;
        }
    }
    if (!file) throw invalidRequest("the form has no file part");
    out.bytes = file->data;
    if (!file->contentType.isEmpty()) out.contentType = checkedHeader(file->contentType, "content type");
    return out;
}

} // namespace backend::storage
