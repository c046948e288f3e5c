#pragma once
// Plain HTTP request and response values, independent of the server classes so every stage can be tested alone.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <velico/Json.h>

namespace backend::http {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;   // upper case: "GET", "POST", …
    QString path;        // percent-decoded path, e.g. "/rest/v1/orders"
    QString subPath;     // the path below the route's prefix, e.g. "/orders"
    QByteArray rawQuery; // the query string as sent (still percent-encoded)
    HeaderList headers;  // names lower-cased, in the order received
    QByteArray body;
    QString clientAddress; // where the request comes from (see ClientAddress.h); empty when not known

    // First value of a header (name in lower case), or an empty array.
    QByteArray header(const QByteArray &lowerName) const;
    bool hasHeader(const QByteArray &lowerName) const;
    // All values of a header, in order.
    QList<QByteArray> headerValues(const QByteArray &lowerName) const;
};

struct HttpResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;

    static HttpResponse json(int status, const Json &body, HeaderList headers = {});
    static HttpResponse empty(int status, HeaderList headers = {});
};

} // namespace backend::http
