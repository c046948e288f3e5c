#pragma once
// One HTTP exchange as the client builds and reads it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace platform::backend {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Value of a header (names compare case-insensitively); empty when absent.
QByteArray headerValue(const HeaderList &headers, const QByteArray &name);
bool hasHeader(const HeaderList &headers, const QByteArray &name);
// Replaces a header of the same name, or appends it.
void setHeader(HeaderList &headers, const QByteArray &name, const QByteArray &value);
void removeHeader(HeaderList &headers, const QByteArray &name);

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HeaderList headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headerValue(headers, name); }
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HeaderList headers;

    QByteArray header(const QByteArray &name) const { return headerValue(headers, name); }
};

} // namespace platform::backend
