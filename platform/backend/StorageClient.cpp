/*
 * Builds and sends the HTTP requests for one storage bucket and turns the answers into keys, bytes
 * or JSON. Object paths are checked first, then the request is built from the shared ClientCore's
 * URL and headers and goes through sendChecked, which turns error statuses into StorageError;
 * keyOf, bodyOf or bytesOf then picks the result. The operations are plain functions that return a
 * task, so a bad path is handed to failWith and reaches the caller at co_await, just like a server
 * error.
 */
#include "platform/backend/StorageClient.h"

#include "platform/backend/BackendError.h"
#include "platform/backend/ClientCore.h"
#include "platform/backend/QueryEncoding.h"

namespace platform::backend {
namespace {

// Encodes segment by segment so that the slashes stay separators: "a b/c" becomes "a%20b/c".
QString encodedSegments(const QString &path) {
    QStringList parts;
    for (const auto &segment : path.split(QLatin1Char('/')))
        parts << QString::fromLatin1(encoding::percentEncode(segment));
    return parts.join(QLatin1Char('/'));
}

HttpRequest jsonRequest(const std::shared_ptr<detail::ClientCore> &core, const QByteArray &method, const QString &path,
                        const Json &body) {
    HttpRequest req;
    req.method = method;
    req.url = core->url(path);
    req.headers = core->defaultHeaders();
    setHeader(req.headers, "Content-Type", "application/json");
    req.body = velico::dumpJson(body);
    return req;
}

// Throws for every status from 300 up, so a redirect answer that gets this far counts as a failure
// too. The core is taken by value to stay alive until the response is in.
QCoro::Task<HttpResponse> sendChecked(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    HttpResponse response = co_await detail::ClientCore::send(core, std::move(request));
    if (response.status >= 300) throw StorageError::fromResponse(response.status, response.body);
    co_return response;
}

// An empty or blank body gives a null JSON value. A body that does not parse becomes a
// StorageError with the response's own status, which can be 200, marked "invalid_response".
Json parseBody(const HttpResponse &response) {
    if (response.body.trimmed().isEmpty()) return nullptr;
    try {
        return velico::parseJson(response.body);
    } catch (const std::exception &) {
        throw StorageError(response.status, QString::number(response.status), QStringLiteral("invalid_response"),
                           {}, QStringLiteral("Phản hồi không hợp lệ từ máy chủ lưu trữ"));
    }
}

// Takes over the running request and waits for it. The fallback key is returned when the answer
// carries no usable "Key".
QCoro::Task<QString> keyOf(QCoro::Task<HttpResponse> request, QString fallbackKey) {
    const HttpResponse response = co_await request;
    const Json body = parseBody(response);
    const QString key = velico::jsonString(body, "Key");
    co_return key.isEmpty() ? fallbackKey : key;
}

QCoro::Task<Json> bodyOf(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await request;
    co_return parseBody(response);
}

QCoro::Task<QByteArray> bytesOf(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await request;
    co_return response.body;
}

template <typename T>
QCoro::Task<T> failWith(StorageError error) {
    throw error;
    // Not reached, but the co_return makes this function a coroutine; without it the throw would
    // leave at the call instead of being stored in the task.
    co_return T{};
}

} // namespace

StorageBucket::StorageBucket(std::shared_ptr<detail::ClientCore> core, QString bucket)
    : m_core(std::move(core)), m_bucket(std::move(bucket)) {}

QString StorageBucket::cleanPath(const QString &path) {
    QStringList kept;
    // Empty parts vanish, so "/a//b/" gives "a/b", while "/" leaves nothing and is refused below.
    // Dot segments are refused, not resolved: "a/../b" throws and does not become "b".
    for (const auto &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw StorageError(400, QStringLiteral("400"), QStringLiteral("InvalidKey"), QStringLiteral("InvalidKey"),
                               QStringLiteral("Đường dẫn tệp không hợp lệ: ") + path);
        kept << segment;
    }
    if (kept.isEmpty())
        throw StorageError(400, QStringLiteral("400"), QStringLiteral("InvalidKey"), QStringLiteral("InvalidKey"),
                           QStringLiteral("Đường dẫn tệp không hợp lệ: ") + path);
    return kept.join(QLatin1Char('/'));
}

// Expects a path that cleanPath has already passed; nothing is checked here.
QString StorageBucket::objectPath(const QString &clean) const {
    return QStringLiteral("/storage/v1/object/") + QString::fromLatin1(encoding::percentEncode(m_bucket)) +
           QLatin1Char('/') + encodedSegments(clean);
}

HttpRequest StorageBucket::uploadRequest(const QString &path, const QByteArray &bytes, const FileOptions &options,
                                         const QByteArray &method) const {
    HttpRequest req;
    req.method = method;
    // upload() and update() pass a path already cleaned, and cleaning it again changes nothing. A
    // direct caller gets the check too, as an exception at the call.
    req.url = m_core->url(objectPath(cleanPath(path)));
    req.headers = m_core->defaultHeaders();
    setHeader(req.headers, "Content-Type",
              (options.contentType.isEmpty() ? QStringLiteral("application/octet-stream") : options.contentType).toUtf8());
    setHeader(req.headers, "cache-control", "max-age=" + options.cacheControl.toUtf8());
    setHeader(req.headers, "x-upsert", options.upsert ? "true" : "false");
    req.body = bytes;
    return req;
}

QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray bytes, FileOptions options) const {
    HttpRequest req;
    QString clean;
    try {
        // Cleaned here as well because the fallback key needs it: bucket "img" and path
        // "/a//b.png" give "img/a/b.png".
        clean = cleanPath(path);
        req = uploadRequest(clean, bytes, options);
    } catch (const StorageError &e) {
        return failWith<QString>(e);
    }
    return keyOf(sendChecked(m_core, std::move(req)), m_bucket + QLatin1Char('/') + clean);
}

QCoro::Task<QString> StorageBucket::update(QString path, QByteArray bytes, FileOptions options) const {
    HttpRequest req;
    QString clean;
    try {
        clean = cleanPath(path);
        // The x-upsert header still follows options.upsert; PUT is what sets this request apart
        // from upload().
        req = uploadRequest(clean, bytes, options, "PUT");
    } catch (const StorageError &e) {
        return failWith<QString>(e);
    }
    return keyOf(sendChecked(m_core, std::move(req)), m_bucket + QLatin1Char('/') + clean);
}

QCoro::Task<QByteArray> StorageBucket::download(QString path) const {
    HttpRequest req;
    try {
        req.url = m_core->url(objectPath(cleanPath(path)));
    } catch (const StorageError &e) {
        return failWith<QByteArray>(e);
    }
    req.headers = m_core->defaultHeaders();
    return bytesOf(sendChecked(m_core, std::move(req)));
}

QCoro::Task<Json> StorageBucket::list(QString folder, ListOptions options) const {
    // Unlike object paths, the folder only loses its outer slashes: "/a/b/" gives "a/b" and "/"
    // the empty prefix. Inner segments go out as given, in the JSON body.
    QString prefix = folder;
    while (prefix.startsWith(QLatin1Char('/'))) prefix.remove(0, 1);
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    Json body = {
        {"prefix", prefix.toStdString()},
        {"limit", options.limit},
        {"offset", options.offset},
        {"sortBy", {{"column", options.sortColumn.toStdString()}, {"order", options.ascending ? "asc" : "desc"}}},
    };
    if (!options.search.isEmpty()) body["search"] = options.search.toStdString();
    auto req = jsonRequest(m_core, "POST",
                           QStringLiteral("/storage/v1/object/list/") +
                               QString::fromLatin1(encoding::percentEncode(m_bucket)),
                           body);
    return bodyOf(sendChecked(m_core, std::move(req)));
}

QCoro::Task<Json> StorageBucket::remove(QStringList paths) const {
    Json prefixes = Json::array();
    try {
        // One bad path fails the whole call before anything is sent. An empty list still sends a
        // request, with an empty array.
        for (const auto &p : paths) prefixes.push_back(cleanPath(p).toStdString());
    } catch (const StorageError &e) {
        return failWith<Json>(e);
    }
    auto req = jsonRequest(m_core, "DELETE",
                           QStringLiteral("/storage/v1/object/") + QString::fromLatin1(encoding::percentEncode(m_bucket)),
                           Json{{"prefixes", std::move(prefixes)}});
    return bodyOf(sendChecked(m_core, std::move(req)));
}

QString StorageBucket::getPublicUrl(const QString &path) const {
    QString clean;
    try {
        clean = cleanPath(path);
    } catch (const StorageError &) {
        clean = path;  // an address is only built, never requested here
    }
    const QUrl u = m_core->url(QStringLiteral("/storage/v1/object/public/") +
                               QString::fromLatin1(encoding::percentEncode(m_bucket)) + QLatin1Char('/') +
                               encodedSegments(clean));
    // toEncoded keeps the percent escapes; toString would turn some back, such as %20 into a
    // blank.
    return QString::fromUtf8(u.toEncoded());
}

} // namespace platform::backend
