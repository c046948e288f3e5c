#pragma once
// A small stand-in server on 127.0.0.1 for the client's tests: answers REST/storage requests through a
// handler and speaks just enough of the realtime protocol (join, leave, heartbeat, broadcast, access token)
// for reconnect and ordering cases. Everything it receives is recorded.
#include <velico/Json.h>

#include <QAbstractHttpServer>
#include <QHttpServerResponder>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <functional>
#include <memory>

namespace testsupport {

struct FakeRequest {
    QByteArray method;
    QString path;       // decoded
    QByteArray rawQuery; // as sent
    QUrlQuery query;     // decoded by the same rules the real server uses ("+" is a space)
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    // The decoded value of a query parameter (first occurrence).
    QString param(const QString &key) const;
    Json json() const;
};

struct FakeReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hold = false; // keep the request open until releaseHeld()

    static FakeReply json(int status, const Json &body, QList<QPair<QByteArray, QByteArray>> headers = {});
};

struct FakeJoin {
    int socket = 0;
    QString topic;
    QString joinRef;
    Json payload;
};

class FakeBackend : public QAbstractHttpServer {
    Q_OBJECT
public:
    enum class JoinMode { Ok, Error, Ignore };

    FakeBackend();
    ~FakeBackend() override;

    QUrl url() const;

    // REST / storage.
    std::function<FakeReply(const FakeRequest &)> onHttp;
    QList<FakeRequest> requests;
    void releaseHeld();
    int heldCount() const { return int(m_held.size()); }

    // Realtime.
    JoinMode joinMode = JoinMode::Ok;
    QString joinErrorReason = QStringLiteral("Unauthorized: bad token");
    bool sendSystemOk = true;
    bool answerHeartbeats = true;
    bool acceptWebSockets = true;
    QList<Json> frames; // every frame received, in order
    QList<FakeJoin> joins;
    int connectionCount() const { return m_connections; }
    int refusedUpgrades() const { return m_refused; }
    int openSocketCount() const;

    QList<Json> framesWithEvent(const QString &event) const;
    // Current joins (latest join per topic and socket, not left).
    std::optional<FakeJoin> activeJoin(const QString &topic) const;
    // Sends a postgres_changes event to the subscribers of a topic (ids of their join reply).
    void sendChange(const QString &topic, const QString &type, const Json &record, const Json &oldRecord = nullptr);
    void sendSystem(const QString &topic, const QString &status, const QString &message);
    void sendToTopic(const QString &topic, const QString &event, const Json &payload, const Json &ref = nullptr);
    void dropConnections();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void onWebSocket();
    void onFrame(int socketIndex, const QString &text);
    void sendFrame(int socketIndex, const Json &message);
    static void writeReply(QHttpServerResponder &responder, const FakeReply &reply);

    QList<QPointer<QWebSocket>> m_sockets;
    int m_connections = 0;
    int m_refused = 0;
    QList<std::pair<std::shared_ptr<QHttpServerResponder>, FakeReply>> m_held;
};

} // namespace testsupport
