#pragma once
// A blocking HTTP client for tests (QNetworkAccessManager under a local event loop). The URL is sent exactly as
// given, so tests control every byte of the query string.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <velico/Json.h>

namespace testsupport {

struct HttpResult {
    int status = 0;          // 0: no response (network error or time-out)
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString error;

    QByteArray header(const QByteArray &name) const; // case-insensitive
    Json json() const;                               // parses the body; throws on bad JSON
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// `encodedUrl` is the full URL with its query already percent-encoded.
HttpResult httpRequest(const QByteArray &method, const QByteArray &encodedUrl, const Headers &headers = {},
                       const QByteArray &body = {}, int timeoutMs = 30000);

// The same request sent from another loopback address (the socket is bound to `sourceAddress`, e.g. "127.0.0.2",
// before it connects to the URL's host on 127.0.0.1): the back end sees that address as the client's. HTTP/1.1,
// one request per connection; chunked answers are not decoded.
HttpResult httpRequestFrom(const QString &sourceAddress, const QByteArray &method, const QByteArray &encodedUrl,
                           const Headers &headers = {}, const QByteArray &body = {}, int timeoutMs = 30000);

// Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~ (for query values).
QByteArray encodeValue(const QString &value);

} // namespace testsupport
