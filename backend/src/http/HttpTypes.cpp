/*
 * Header lookups scan the list in order; request names are compared exactly, so they must already
 * be stored lower-cased, while response names match in any case.
 */
#include "http/HttpTypes.h"

namespace backend::http {

// A header sent with an empty value looks the same as a missing one here; hasHeader tells them
// apart.
QByteArray HttpRequest::header(const QByteArray &lowerName) const {
    for (const auto &h : headers)
        if (h.first == lowerName) return h.second;
    return {};
}

bool HttpRequest::hasHeader(const QByteArray &lowerName) const {
    for (const auto &h : headers)
        if (h.first == lowerName) return true;
    return false;
}

QList<QByteArray> HttpRequest::headerValues(const QByteArray &lowerName) const {
    QList<QByteArray> out;
    for (const auto &h : headers)
        if (h.first == lowerName) out.append(h.second);
    return out;
}

// Replaces the first match in place and leaves later duplicates alone; a new name goes at the end.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value) {
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

HttpResponse HttpResponse::json(int status, const Json &body, HeaderList headers) {
    HttpResponse r;
    r.status = status;
    r.headers = std::move(headers);
    // Set after the caller's headers are moved in, so a Content-Type among them is overwritten.
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    r.body = velico::dumpJson(body);
    return r;
}

HttpResponse HttpResponse::empty(int status, HeaderList headers) {
    HttpResponse r;
    r.status = status;
    r.headers = std::move(headers);
    return r;
}

} // namespace backend::http
