/*
 * Keeps the address, token and default headers of one client and sends its HTTP requests. send()
 * does not add the default headers; the request must already carry them. Each HTTP status is
 * returned to the caller, a missing answer becomes a NetworkError, and a 401 is first checked for
 * a rejected user token.
 */
#include "platform/backend/ClientCore.h"

#include "platform/backend/BackendError.h"
#include "platform/services/HttpStack.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

namespace platform::backend::detail {

ClientCore::ClientCore(QUrl baseUrl, QString anonKey) : m_baseUrl(std::move(baseUrl)), m_anonKey(std::move(anonKey)) {
    // Trailing slashes go because url() appends paths that start with one: "/base/" plus
    // "/rest/v1/orders" gives "/base/rest/v1/orders".
    QString path = m_baseUrl.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    m_baseUrl.setPath(path);
    m_headers.append({"apikey", m_anonKey.toUtf8()});
    m_headers.append({"Authorization", "Bearer " + m_anonKey.toUtf8()});
}

ClientCore::~ClientCore() { releaseNetwork(); }

QUrl ClientCore::url(const QString &path) const {
    QUrl u = m_baseUrl;
    // TolerantMode accepts segments that are already percent-encoded; the default mode would turn
    // "%20" into "%2520".
    u.setPath(m_baseUrl.path() + path, QUrl::TolerantMode);
    return u;
}

void ClientCore::setAccessToken(const QString &token) {
    // Stored before the header is rebuilt, since bearerToken() reads it and falls back to the anon
    // key when it is empty.
    m_accessToken = token;
    platform::backend::setHeader(m_headers, "Authorization", "Bearer " + bearerToken().toUtf8());
}

void ClientCore::setDefaultHeader(const QByteArray &name, const QByteArray &value) {
    platform::backend::setHeader(m_headers, name, value);
}

void ClientCore::removeDefaultHeader(const QByteArray &name) { platform::backend::removeHeader(m_headers, name); }

void ClientCore::reportAuthRejection(const HttpRequest &request, const HttpResponse &response) {
    if (m_accessToken.isEmpty() || !authRejected) return;
    QByteArray sent;
    for (const auto &h : request.headers)
        if (h.first.compare("Authorization", Qt::CaseInsensitive) == 0) sent = h.second;
    // The token may have changed while the request was under way; a 401 for the old one must not
    // count against the new one.
    if (sent != "Bearer " + m_accessToken.toUtf8()) return;
    const QString code = BackendError::fromResponse(response.status, response.body).code();
    if (code != QLatin1String("PGRST301") && code != QLatin1String("PGRST303")) return;
    QTimer::singleShot(0, QCoreApplication::instance(), [handler = authRejected, code] { handler(code); });
}

QNetworkAccessManager *ClientCore::network() {
    if (!m_network) m_network = platform::newHttpStack();
    return m_network.data();
}

// QPointer clears itself on deletion, so a second call does nothing and a later network() makes a
// new stack.
void ClientCore::releaseNetwork() { delete m_network.data(); }

// Both parameters are taken by value so that they live in the coroutine frame across the wait.
QCoro::Task<HttpResponse> ClientCore::send(std::shared_ptr<ClientCore> core, HttpRequest request) {
    QNetworkRequest req(request.url);
    for (const auto &h : request.headers) req.setRawHeader(h.first, h.second);
    // Redirects are not followed; a 3xx answer goes back to the caller.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager *nam = core->network();
    QNetworkReply *reply = nullptr;
    if (request.method == "GET" && request.body.isEmpty())
        reply = nam->get(req);
    else if (request.method == "HEAD")
        reply = nam->head(req);
    else
        reply = nam->sendCustomRequest(req, request.method, request.body);

    const int timeoutMs = core->m_timeoutMs;
    // abort() also finishes the reply and resumes the wait below, so this flag is what tells a
    // time-out from other failures.
    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    if (timeoutMs > 0) timer.start(timeoutMs);

    co_await reply;
    timer.stop();
    // Deletion waits for the event loop, so the reply can still be read below as long as no
    // further co_await is added.
    reply->deleteLater();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before the status, which may already be set if the headers arrived before the abort.
    // Seconds are rounded up: 1500 ms reads as 2.
    if (*timedOut)
        throw NetworkError(NetworkError::Kind::Timeout,
                           QStringLiteral("Máy chủ không phản hồi sau %1 giây").arg((timeoutMs + 999) / 1000));
    // Only a missing status counts as no connection; a 404 also sets an error on the reply but is
    // returned as a response.
    if (!statusAttr.isValid())
        throw NetworkError(NetworkError::Kind::Connection,
                           QStringLiteral("Không kết nối được máy chủ: ") + reply->errorString());

    HttpResponse response;
    response.status = statusAttr.toInt();
    response.body = reply->readAll();
    for (const auto &h : reply->rawHeaderPairs()) response.headers.append({h.first, h.second});
    if (response.status == 401) core->reportAuthRejection(request, response);
    co_return response;
}

} // namespace platform::backend::detail
