#pragma once
// What every part of one back-end client shares: addresses, keys, default headers and the HTTP stack.
// Held by shared_ptr so requests and streams in flight keep it alive.
#include "platform/backend/HttpTypes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace platform::backend {

class RealtimeClient;

namespace detail {

class ClientCore {
public:
    ClientCore(QUrl baseUrl, QString anonKey);
    ~ClientCore();
    ClientCore(const ClientCore &) = delete;
    ClientCore &operator=(const ClientCore &) = delete;

    const QUrl &baseUrl() const { return m_baseUrl; }
    const QString &anonKey() const { return m_anonKey; }
    // `path` below the base, e.g. "/rest/v1/orders".
    QUrl url(const QString &path) const;

    // The token sent as Bearer: the signed-in user's token, or the anon key.
    QString bearerToken() const { return m_accessToken.isEmpty() ? m_anonKey : m_accessToken; }
    void setAccessToken(const QString &token);

    const HeaderList &defaultHeaders() const { return m_headers; }
    void setDefaultHeader(const QByteArray &name, const QByteArray &value);
    void removeDefaultHeader(const QByteArray &name);

    int requestTimeoutMs() const { return m_timeoutMs; }
    void setRequestTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The HTTP stack, made at the first request (see HttpStack.h). It goes with its client (`releaseNetwork`), with
    // this core or before the application object, whichever comes first; requests in flight then end unanswered
    // (their waits never resume), also those that keep this core alive.
    QNetworkAccessManager *network();
    void releaseNetwork();

    QPointer<RealtimeClient> realtime;

    // Told (from the event loop, after the request has failed) when the server refuses the signed-in user's
    // current token: 401 with "PGRST301" (invalid) or "PGRST303" (expired). Answers to an older token are not told.
    std::function<void(const QString &code)> authRejected;

    // Sends a request as it is (headers included); answers any HTTP status. A missing answer or a time-out
    // throws NetworkError.
    static QCoro::Task<HttpResponse> send(std::shared_ptr<ClientCore> core, HttpRequest request);

private:
    void reportAuthRejection(const HttpRequest &request, const HttpResponse &response);

    QUrl m_baseUrl;
    QString m_anonKey;
    QString m_accessToken;
    HeaderList m_headers;
    int m_timeoutMs = 30000;
    QPointer<QNetworkAccessManager> m_network;
};

} // namespace detail
} // namespace platform::backend
