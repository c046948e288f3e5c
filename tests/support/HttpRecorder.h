#pragma once
// A tiny HTTP server on 127.0.0.1 that records every request and answers through a handler (later, or never,
// like a slow back end or one that never answers).
#include <velico/Json.h>

#include <QAbstractHttpServer>
#include <QHttpServerResponder>
#include <QList>
#include <QUrl>
#include <functional>
#include <memory>

namespace testsupport {

struct Recorded {
    QByteArray method;
    QString path;
    QString query;    // decoded
    QString rawQuery; // as sent (percent-encoded)
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
};

struct Reply {
    int status = 200;
    QByteArray body = "[]";
    QByteArray contentType = "application/json";
    bool hold = false; // never answered while the server lives
    int delayMs = 0;   // answered this much later (a slow back end)

    static Reply json(const Json &value, int status = 200) { return {status, QByteArray::fromStdString(value.dump())}; }
};

class HttpRecorder : public QAbstractHttpServer {
public:
    HttpRecorder();
    QUrl url() const;

    std::function<Reply(const Recorded &)> onRequest;
    QList<Recorded> requests;
    // The requests whose path ends with `pathEnd` (a table or "/rpc/<function>"), in the order they came.
    QList<Recorded> sentTo(const QString &pathEnd) const;
    // Answers the requests held so far as `onRequest` answers them now (those it holds again stay held).
    void releaseHeld();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QList<std::shared_ptr<QHttpServerResponder>> m_held;
    QList<QPair<Recorded, std::shared_ptr<QHttpServerResponder>>> m_waiting; // held, not answered yet
};

} // namespace testsupport
