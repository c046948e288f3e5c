/*
 * Sends one HTTP request and blocks until it is answered, by two routes that fill the same
 * HttpResult. The first drives QNetworkAccessManager with a local event loop; the second writes
 * HTTP/1.1 by hand on a QTcpSocket, which can be bound to a chosen local address before it
 * connects. A request that gets no answer comes back with status 0 and a text in `error`. The
 * manager or socket lives for one call only, so no cookies or open connections carry over to the
 * next request.
 */
#include "HttpClient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace testsupport {

// The first match wins, so of two Set-Cookie lines only the earlier is answered and the rest must
// be read from `headers`. A missing header and one with an empty value both give an empty array.
QByteArray HttpResult::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

Json HttpResult::json() const { return velico::parseJson(body); }

QByteArray encodeValue(const QString &value) { return value.toUtf8().toPercentEncoding(); }

HttpResult httpRequest(const QByteArray &method, const QByteArray &encodedUrl, const Headers &headers,
                       const QByteArray &body, int timeoutMs) {
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl::fromEncoded(encodedUrl, QUrl::StrictMode));
    // A redirect comes back as it was sent: a 302 gives status 302 and its Location header, not
    // the page it points to.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &h : headers) req.setRawHeader(h.first, h.second);
    QBuffer *data = nullptr;
    QNetworkReply *reply;
    if (method == "GET") {
        reply = nam.get(req);
    } else if (method == "HEAD") {
        reply = nam.head(req);
    } else {
        // The request reads from this buffer while it is being sent, so the buffer must outlive
        // this block. It can get its parent only once the reply exists, and is then deleted with
        // it.
        data = new QBuffer();
        data->setData(body);
        data->open(QIODevice::ReadOnly);
        reply = nam.sendCustomRequest(req, method, data);
        data->setParent(reply);
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished would not signal again, and the loop would then sit out
    // the whole time-out. Timer and reply quit the same loop, so the next check of isFinished()
    // tells which of them did.
    if (!reply->isFinished()) loop.exec();

    HttpResult r;
    if (!reply->isFinished()) {
        reply->abort();
        r.error = QStringLiteral("time-out");
    } else {
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        for (const auto &h : reply->rawHeaderPairs()) r.headers.append(h);
        // An error status such as 404 is still an answer and leaves `error` empty; the text is for
        // replies without a status, such as a refused connection.
        if (r.status == 0) r.error = reply->errorString();
    }
    reply->deleteLater();
    return r;
}

HttpResult httpRequestFrom(const QString &sourceAddress, const QByteArray &method, const QByteArray &encodedUrl,
                           const Headers &headers, const QByteArray &body, int timeoutMs) {
    HttpResult r;
    const QUrl url = QUrl::fromEncoded(encodedUrl, QUrl::StrictMode);
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(sourceAddress))) {
        r.error = socket.errorString();
        return r;
    }
    socket.connectToHost(url.host(), quint16(url.port(80)));
    if (!socket.waitForConnected(timeoutMs)) {
        r.error = socket.errorString();
        return r;
    }
    QByteArray request = method + ' ' + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\n";
    request += "Host: " + url.host().toUtf8() + ':' + QByteArray::number(url.port(80)) + "\r\nConnection: close\r\n";
    for (const auto &h : headers) request += h.first + ": " + h.second + "\r\n";
    // A POST without a body still states a length of 0, while a GET without one sends no such
    // line.
    if (!body.isEmpty() || method != "GET") request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    socket.write(request);
    // Read until the answer's Content-Length is in (or the server closes the connection).
    QByteArray raw;
    // The clock starts after connecting, so connecting and reading get `timeoutMs` each and a call
    // can take about twice that.
    QElapsedTimer clock;
    clock.start();
    // The line feed in the search keeps a header that merely ends in "content-length:" from
    // matching, and the 16 skips it together with the name and colon. With the blank line found at
    // 60 and a length of 5, the answer is complete from 69 bytes on. Without a length it is never
    // complete, and the loop ends by the close or the time-out.
    auto complete = [&raw] {
        const qsizetype headEnd = raw.indexOf("\r\n\r\n");
        if (headEnd < 0) return false;
        const QByteArray head = raw.left(headEnd).toLower();
        const qsizetype at = head.indexOf("\ncontent-length:");
        if (at < 0) return false;
        const qsizetype lineEnd = head.indexOf('\r', at + 1);
        const qsizetype length = head.mid(at + 16, lineEnd - at - 16).trimmed().toLongLong();
        return raw.size() - headEnd - 4 >= length;
    };
    while (!complete() && socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < timeoutMs) {
        if (socket.waitForReadyRead(100)) raw += socket.readAll();
    }
    raw += socket.readAll();
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0) {
        r.error = QStringLiteral("no answer");
        return r;
    }
    const QList<QByteArray> lines = raw.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    r.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) r.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    r.body = raw.mid(end + 4);
    return r;
}

} // namespace testsupport
