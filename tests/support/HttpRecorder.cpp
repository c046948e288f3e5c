/*
 * Listens on a loopback port, stores a copy of each request and lets the test's `onRequest` choose
 * the answer. handleRequest() records first, then writes the reply at once, after a delay, or not
 * until releaseHeld() asks `onRequest` again. Responders are shared pointers because the lists and
 * the timer keep them after handleRequest() has returned. All this runs on the event loop of the
 * recorder's thread, so a test must keep that loop turning while it waits.
 */
#include "support/HttpRecorder.h"

#include <QHttpServerRequest>
#include <QTimer>
#include <QUrlQuery>

namespace testsupport {

// Tells a header sent with an empty value from one not sent at all, which header() cannot.
bool Recorded::hasHeader(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray Recorded::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

// The query is not part of the path compared. Give the leading slash: "/orders" finds
// "/v1/orders", while "orders" would also find "/v1/old_orders".
QList<Recorded> HttpRecorder::sentTo(const QString &pathEnd) const {
    QList<Recorded> out;
    for (const Recorded &r : requests)
        if (r.path.endsWith(pathEnd)) out << r;
    return out;
}

// Port 0 lets the system pick a free one, so several recorders can run side by side; url() asks
// for the port chosen.
HttpRecorder::HttpRecorder() { listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }

QUrl HttpRecorder::url() const {
    auto *self = const_cast<HttpRecorder *>(this);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(self->serverPorts().value(0)));
}

bool HttpRecorder::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    Recorded r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    case QHttpServerRequest::Method::Patch: r.method = "PATCH"; break;
    case QHttpServerRequest::Method::Delete: r.method = "DELETE"; break;
    case QHttpServerRequest::Method::Head: r.method = "HEAD"; break;
    default: r.method = "OTHER"; break;
    }
    r.path = request.url().path();
    r.query = request.url().query(QUrl::FullyDecoded);
    r.rawQuery = request.url().query(QUrl::FullyEncoded);
    r.headers = request.headers();
    r.body = request.body();
    // Recorded before the handler runs, so `onRequest` can count the current request in
    // `requests`, and held requests show up there too.
    requests.append(r);
    // Without a handler the default Reply answers 200 with an empty JSON array.
    const Reply reply = onRequest ? onRequest(r) : Reply{};
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (reply.hold) {
        m_waiting.append({r, responder});
        return true;
    }
    if (reply.delayMs > 0) {
        m_held.append(responder);
        // `this` as the context drops the pending answer if the recorder is destroyed before the
        // delay is over.
        QTimer::singleShot(reply.delayMs, this, [responder, reply] {
            responder->write(reply.body, reply.contentType,
                             static_cast<QHttpServerResponder::StatusCode>(reply.status));
        });
        return true;
    }
    responder->write(reply.body, reply.contentType, static_cast<QHttpServerResponder::StatusCode>(reply.status));
    return true;
}

void HttpRecorder::releaseHeld() {
    // The list is emptied before the loop, so a request held again goes into a fresh list and not
    // the one being walked. `requests` does not grow here, and an answer that is not held is
    // written at once, whatever its `delayMs`.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[request, responder] : waiting) {
        const Reply reply = onRequest ? onRequest(request) : Reply{};
        if (reply.hold) {
            m_waiting.append({request, responder});
            continue;
        }
        responder->write(reply.body, reply.contentType, static_cast<QHttpServerResponder::StatusCode>(reply.status));
    }
}

void HttpRecorder::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace testsupport
