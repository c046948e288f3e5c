#pragma once
// The HTTP side: routes requests by path prefix to service handlers that answer later (from worker threads),
// and hands websocket upgrades on one path to a listener. Connections are read, and answers written, by a few
// request threads, so one thread's speed does not cap how many requests are served; websocket connections and
// the listener's signals stay on the main thread (an upgrade on a connection a request thread serves is passed
// back to it). URLs, header blocks and bodies beyond the input limits are refused before any handler sees them.
// A stop drains: no new connections, every request already received is answered, then the connections close.
#include <QHostAddress>
#include <QObject>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <vector>
#include "http/Routes.h"

class QThread;

namespace backend::http {

class ConnectionSorter;
class Intake;
class RequestServer;

class Server : public QObject {
    Q_OBJECT
public:
    using Handler = http::Handler;
    using UpgradeCheck = http::UpgradeCheck;
    using Refusal = http::Refusal;

    explicit Server(QObject *parent = nullptr);
    ~Server() override;

    // Set up before listenLocal():
    // Requests whose path is `prefix` or starts with `prefix` + "/" go to the handler (longest prefix wins).
    void route(const QString &prefix, Handler handler, qint64 maxBodyBytes = 0, Refusal refusal = {});
    // A route answered on the request threads (see InlineHandler).
    void route(const QString &prefix, InlineHandler handler);
    void setWebSocketPath(const QString &path, UpgradeCheck check);
    // Bodies above this size are answered 413 without reaching a handler (0 = the default of 10 MiB).
    void setMaxBodyBytes(qint64 bytes) { m_routes.maxBody = bytes > 0 ? bytes : m_routes.maxBody; }
    // Peers whose X-Forwarded-For is believed (see ClientAddress.h); none by default.
    void setTrustedProxies(QList<QHostAddress> proxies) { m_routes.trustedProxies = std::move(proxies); }

    // Listens on 127.0.0.1 (port 0 picks a free one) with `threads` request threads (0: the main thread reads
    // every request). Returns the port or 0 on failure.
    quint16 listenLocal(quint16 port, int threads = 4);
    // Stops taking connections at once.
    void closeListener();

    // Stops taking connections, waits (at most `timeoutMs`) until every request received has been answered,
    // closes the connections once their answers are sent, then calls `done`.
    void drain(int timeoutMs, std::function<void()> done);
    int requestsInFlight() const { return m_routes.inFlight; }

    bool hasPendingWebSocketConnections() const;
    std::unique_ptr<QWebSocket> nextPendingWebSocketConnection();

signals:
    void newWebSocketConnection();

private:
    struct Worker;
    std::function<void(qintptr, QByteArray)> passOnToMain();
    int openConnections() const;
    void closeConnections(int timeoutMs, std::function<void()> done);

    Routes m_routes;
    std::unique_ptr<RequestServer> m_main; // this thread's: websocket connections (and everything without workers)
    Intake *m_mainIntake = nullptr;        // owned by m_main
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::unique_ptr<ConnectionSorter> m_sorter;
    size_t m_next = 0;
};

} // namespace backend::http
