#include "HttpClient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace testsupport {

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
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &h : headers) req.setRawHeader(h.first, h.second);
    QBuffer *data = nullptr;
    QNetworkReply *reply;
    if (method == "GET") {
        reply = nam.get(req);
    } else if (method == "HEAD") {
        reply = nam.head(req);
    } else {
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
    if (!reply->isFinished()) loop.exec();

    HttpResult r;
    if (!reply->isFinished()) {
        reply->abort();
        r.error = QStringLiteral("time-out");
    } else {
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        for (const auto &h : reply->rawHeaderPairs()) r.headers.append(h);
        if (r.status == 0) r.error = reply->errorString();
    }
    reply->deleteLater();
    return r;
}

} // namespace testsupport
