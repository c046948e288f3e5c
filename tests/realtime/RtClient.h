#pragma once
// A websocket client for the realtime tests: sends Phoenix frames, keeps every frame it receives in an inbox,
// and waits for the ones a test asks for. vsn 2.0.0 frames are turned into the 1.0.0 object form
// ({topic, event, payload, ref, join_ref}) so tests read both the same way; "raw" holds the frame's text.
#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QWebSocket>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <velico/Json.h>

namespace rt {

using Pred = std::function<bool(const Json &)>;

class RtClient {
public:
    struct Options {
        QByteArray apikey;            // empty: the anon key
        QString vsn = QStringLiteral("1.0.0");
        bool heartbeats = true;       // a heartbeat every 500 ms (and its reply dropped)
        bool keyInHeader = false;     // send the key as x-api-key instead of the query
        quint16 port = 0;             // another back end's (0: the test back end's)
    };
    RtClient();
    explicit RtClient(Options options);
    ~RtClient();

    // Opens the socket; false when the handshake fails.
    [[nodiscard]] bool open(int timeoutMs = 30000);
    bool isOpen() const;
    void abort();

    // Sends a frame; returns its ref.
    QString push(const QString &topic, const QString &event, const Json &payload = Json::object());
    // phx_join; returns the reply payload ({status, response}).
    Json join(const QString &topic, const Json &config = Json::object(), const QByteArray &accessToken = {});
    // The reply to a ref.
    Json replyTo(const QString &ref, int timeoutMs = 30000);
    // Consumes the first received frame that matches (waiting for it); nullopt on time-out.
    [[nodiscard]] std::optional<Json> next(const Pred &pred, int timeoutMs = 30000);
    // Waits `ms` and returns (consuming) every frame that matches.
    std::vector<Json> collect(const Pred &pred, int ms);
    QString joinRef(const QString &topic) const;
    QWebSocket &socket() { return *m_socket; }
    QWebSocketProtocol::CloseCode closeCode() const { return m_socket->closeCode(); }

private:
    void onText(const QString &text);

    Options m_opt;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_heartbeat;
    std::deque<Json> m_inbox;
    std::vector<std::string> m_heartbeatRefs;
    std::map<QString, QString> m_joinRefs;
    int m_ref = 0;
};

// Predicates.
Pred event(const QString &topic, const QString &name);
Pred reply(const QString &ref);
Pred change(const QString &topic, const QString &type = {});

// Joins `topic` for every change of the store's rt_items rows; whether the join and its "system" answer said ok.
[[nodiscard]] bool subscribeItems(RtClient &c, const QString &topic, const QByteArray &token, const QString &store);

// Short-lived HS256 tokens signed with the test back end's secret.
QByteArray signedToken(const Json &claims);
QByteArray userToken(const QString &userId, qint64 expiresInSecs);

} // namespace rt
