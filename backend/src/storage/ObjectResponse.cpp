/*
 * Builds the HTTP answer for an object's bytes from its stored metadata and the request headers.
 * The common headers are set first; then a matching If-None-Match ends the work with 304, and only
 * after that is a Range header considered. The helpers turn unusable metadata into a fallback or
 * an omitted header, so a damaged metadata field does not make the download fail.
 */
#include "storage/ObjectResponse.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include "http/QueryString.h"
#include "storage/StorageError.h"
#include "storage/UploadBody.h"

namespace backend::storage {

namespace {

// A missing key, a value that is no string and one that isSafeHeaderValue() rejects all give the
// fallback. Metadata can hold text that came from a client, and it ends up in response headers.
QByteArray text(const Json &j, const char *key, const QByteArray &fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return fallback;
    const QByteArray v = QByteArray::fromStdString(it->get<std::string>());
    return isSafeHeaderValue(v) ? v : fallback;
}

// The stored tag includes its quotes, as do the candidates, so they are compared whole: W/"abc",
// "def" matches a stored "abc". An object without a tag does not match even "*".
bool etagMatches(const QByteArray &ifNoneMatch, const QByteArray &etag) {
    if (etag.isEmpty()) return false;
    for (QByteArray candidate : ifNoneMatch.split(',')) {
        candidate = candidate.trimmed();
        if (candidate == "*") return true;
        // If-None-Match uses weak comparison, so the weak mark is dropped.
        if (candidate.startsWith("W/")) candidate = candidate.mid(2);
        if (candidate == etag) return true;
    }
    return false;
}

// Sends the name twice, in a plain ASCII form and in an encoded UTF-8 form: é.txt gives _.txt and
// %C3%A9.txt. Quotes and backslashes are replaced in the first form because they would end the
// quoted string or start an escape.
QByteArray contentDisposition(const QString &fileName) {
    QByteArray ascii;
    for (const QChar c : fileName) {
        const char16_t u = c.unicode();
        ascii.append(u >= 0x20 && u < 0x7f && u != '"' && u != '\\' ? char(u) : '_');
    }
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + fileName.toUtf8().toPercentEncoding();
}

} // namespace

QByteArray httpDate(const QString &isoInstant) {
    const QDateTime t = QDateTime::fromString(isoInstant, Qt::ISODateWithMs);
    if (!t.isValid()) return {};
    // The C locale keeps day and month names English on every host. GMT is literal text in the
    // format, so the conversion to UTC is needed: 03:04:05+01:00 gives 02:04:05 GMT.
    return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

// Both ends of the result are inclusive. For 10 bytes, bytes=2-5 gives 2 to 5, bytes=8- gives 8 to
// 9, bytes=5-2 is ignored and served whole, and bytes=10- is unsatisfiable.
ByteRange parseRange(const QByteArray &header, qint64 size) {
    ByteRange whole;
    const QByteArray h = header.trimmed();
    if (!h.startsWith("bytes=")) return whole;
    const QByteArray spec = h.mid(6).trimmed();
    if (spec.contains(',')) return whole;
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0) return whole;
    const QByteArray a = spec.left(dash).trimmed(), b = spec.mid(dash + 1).trimmed();
    bool okA = false, okB = false;
    const qint64 first = a.toLongLong(&okA), last = b.toLongLong(&okB);
    ByteRange r;
    r.kind = ByteRange::Kind::Part;
    if (a.isEmpty()) { // suffix: the last N bytes
        if (!okB || last < 0) return whole;
        if (last == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable, 0, -1};
        // A suffix longer than the object starts at 0: with 10 bytes, -3 gives 7 to 9 and -20
        // gives 0 to 9.
        r.first = qMax<qint64>(0, size - last);
        r.last = size - 1;
        return r;
    }
    if (!okA || first < 0 || (!b.isEmpty() && (!okB || last < first))) return whole;
    if (first >= size) return {ByteRange::Kind::Unsatisfiable, 0, -1};
    r.first = first;
    r.last = b.isEmpty() ? size - 1 : qMin(last, size - 1);
    return r;
}

http::HttpResponse objectResponse(const Json &metadata, const QByteArray &bytes, const QString &name,
                                  const http::HttpRequest &request) {
    http::HttpResponse r;
    const QByteArray etag = text(metadata, "eTag", {});
    r.setHeader("Content-Type", text(metadata, "mimetype", "application/octet-stream"));
    r.setHeader("Cache-Control", text(metadata, "cacheControl", "no-cache"));
    if (!etag.isEmpty()) r.setHeader("ETag", etag);
    const QByteArray modified = httpDate(QString::fromUtf8(text(metadata, "lastModified", {})));
    if (!modified.isEmpty()) r.setHeader("Last-Modified", modified);
    r.setHeader("Accept-Ranges", "bytes");

    const auto params = http::parseQuery(request.rawQuery);
    for (const auto &p : params) {
        if (p.first != QLatin1String("download")) continue;
        // A bare ?download takes the last segment of the object's name, so a/b.txt is saved as
        // b.txt. Only the first such parameter counts.
        const QString fileName = p.second.isEmpty() ? name.section(QLatin1Char('/'), -1) : p.second;
        r.setHeader("Content-Disposition", contentDisposition(fileName));
        break;
    }

    // Tested before the range, so an unchanged object answers 304 even when a part was asked for.
    // The headers set above go along, without a body.
    if (request.hasHeader("if-none-match") && etagMatches(request.header("if-none-match"), etag)) {
        r.status = 304;
        return r;
    }
    const ByteRange range = request.hasHeader("range") ? parseRange(request.header("range"), bytes.size()) : ByteRange{};
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        http::HttpResponse e = storageError(416, "InvalidRange", "invalid_range",
                                            "The requested range is not satisfiable").toResponse();
        // storageError() maps 416 to HTTP 400, so the real status is put back; Content-Range then
        // tells the client the actual size.
        e.status = 416;
        e.setHeader("Content-Range", "bytes */" + QByteArray::number(bytes.size()));
        return e;
    }
    if (range.kind == ByteRange::Kind::Part) {
        r.status = 206;
        r.setHeader("Content-Range", "bytes " + QByteArray::number(range.first) + "-" + QByteArray::number(range.last) +
                                         "/" + QByteArray::number(bytes.size()));
        // The last position is inclusive, hence the + 1: 2 to 5 is four bytes.
        r.body = bytes.mid(range.first, range.last - range.first + 1);
        return r;
    }
    r.status = 200;
    r.body = bytes;
    return r;
}

} // namespace backend::storage
