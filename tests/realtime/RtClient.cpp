/*
 * Received texts pass through onText, which brings both protocol versions to one form, drops
 * heartbeat replies and appends the rest to the inbox. next and collect take frames out again by
 * predicate, and frames that do not match stay for later calls. join builds on push and replyTo
 * and remembers the join's ref, which later pushes on the topic carry. There are no threads: the
 * inbox fills while a wait runs the Qt event loop, so open must succeed before anything is sent or
 * awaited.
 */
#include "RtClient.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkRequest>
#include "auth/Jwt.h"
#include "support/Async.h"
#include "support/TestBackend.h"

namespace rt {

using testsupport::TestBackend;

RtClient::RtClient() : RtClient(Options{}) {}

RtClient::RtClient(Options options) : m_opt(std::move(options)), m_socket(std::make_unique<QWebSocket>()) {
    if (m_opt.apikey.isEmpty()) m_opt.apikey = TestBackend::instance().anonKey();
    // 64 << 20 is 67,108,864 bytes (64 MiB), the largest message this client accepts.
    m_socket->setMaxAllowedIncomingMessageSize(64 << 20);
    QObject::connect(m_socket.get(), &QWebSocket::textMessageReceived, [this](const QString &t) { onText(t); });
    m_heartbeat.setInterval(500);
    QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
        // The timer is not stopped when the server closes the socket, so ticks after that must do
        // nothing.
        if (!isOpen()) return;
        // The ref is kept so that onText can recognise the reply and drop it.
        m_heartbeatRefs.push_back(push(QStringLiteral("phoenix"), QStringLiteral("heartbeat")).toStdString());
    });
}

// Signals are cut before the abort because the slot uses this object, and the inbox and ref lists,
// declared after m_socket, are destroyed before the socket is.
RtClient::~RtClient() {
    m_heartbeat.stop();
    m_socket->disconnect();
    m_socket->abort();
}

// Waits until the socket is connected or reports an error, so a refused handshake returns at once
// instead of using up the time-out. Heartbeats start only on success.
bool RtClient::open(int timeoutMs) {
    const auto &be = TestBackend::instance();
    QString url = QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?vsn=%2")
                      .arg(m_opt.port ? m_opt.port : be.port())
                      .arg(m_opt.vsn);
    QNetworkRequest req;
    // In the query the key is percent-encoded, so that characters such as & or + remain part of
    // it.
    if (m_opt.keyInHeader)
        req.setRawHeader("x-api-key", m_opt.apikey);
    else
        url += QStringLiteral("&apikey=") + QString::fromLatin1(m_opt.apikey.toPercentEncoding());
    req.setUrl(QUrl(url));
    m_socket->open(req);
    const bool ok = testsupport::waitUntil(
        [this] { return m_socket->state() == QAbstractSocket::ConnectedState || m_socket->error() != QAbstractSocket::UnknownSocketError; },
        timeoutMs);
    if (ok && isOpen() && m_opt.heartbeats) m_heartbeat.start();
    return ok && isOpen();
}

bool RtClient::isOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

// Frames already in the inbox stay there and can still be taken with next or collect.
void RtClient::abort() {
    m_heartbeat.stop();
    m_socket->abort();
}

// Refs count up from 1 and are shared with the heartbeats, so a test must use the returned ref and
// not guess it. A phx_join carries its own ref as join_ref; other events carry that of the topic's
// last join(), or null without one. After a join with ref 3, a later push might have ref 5 and
// join_ref 3.
QString RtClient::push(const QString &topic, const QString &event, const Json &payload) {
    const QString ref = QString::number(++m_ref);
    const auto jr = m_joinRefs.find(topic);
    const Json joinRef = event == QLatin1String("phx_join") ? Json(ref.toStdString())
                         : jr != m_joinRefs.end()          ? Json(jr->second.toStdString())
                                                           : Json(nullptr);
    Json frame;
    if (m_opt.vsn == QLatin1String("2.0.0"))
        frame = Json::array({joinRef, ref.toStdString(), topic.toStdString(), event.toStdString(), payload});
    else
        frame = Json{{"topic", topic.toStdString()}, {"event", event.toStdString()}, {"payload", payload},
                     {"ref", ref.toStdString()}, {"join_ref", joinRef}};
    m_socket->sendTextMessage(QString::fromUtf8(velico::dumpJson(frame)));
    return ref;
}

Json RtClient::join(const QString &topic, const Json &config, const QByteArray &accessToken) {
    Json payload{{"config", config}};
    if (!accessToken.isEmpty()) payload["access_token"] = accessToken.toStdString();
    const QString ref = push(topic, QStringLiteral("phx_join"), payload);
    // Stored before the reply is known, so a refused join also leaves its ref here; joining the
    // topic again replaces it.
    m_joinRefs[topic] = ref;
    return replyTo(ref);
}

// On time-out the result is a null Json, so a caller's comparison of its status with "ok" fails.
Json RtClient::replyTo(const QString &ref, int timeoutMs) {
    const auto r = next(reply(ref), timeoutMs);
    return r ? (*r)["payload"] : Json();
}

std::optional<Json> RtClient::next(const Pred &pred, int timeoutMs) {
    std::optional<Json> found;
    if (!testsupport::waitUntil(
            [&] {
                // Searches from the oldest frame, so matches come out in order of arrival. The
                // scan returns right after erase, which invalidates the iterator.
                for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it)
                    if (pred(*it)) {
                        found = std::move(*it);
                        m_inbox.erase(it);
                        return true;
                    }
                return false;
            },
            timeoutMs))
        return std::nullopt; // none came: the caller checks the result
    return found;
}

std::vector<Json> RtClient::collect(const Pred &pred, int ms) {
    // Always waits the full time, since it cannot know whether more frames will come. Matches that
    // were in the inbox before the call are returned too.
    testsupport::settle(ms);
    std::vector<Json> out;
    for (auto it = m_inbox.begin(); it != m_inbox.end();) {
        if (pred(*it)) {
            out.push_back(std::move(*it));
            it = m_inbox.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

QString RtClient::joinRef(const QString &topic) const {
    auto it = m_joinRefs.find(topic);
    return it == m_joinRefs.end() ? QString() : it->second;
}

void RtClient::onText(const QString &text) {
    // The array form is [join_ref, ref, topic, event, payload]. It is rebuilt as an object, so the
    // predicates need to know only one form.
    Json j = velico::parseJson(text.toUtf8());
    if (j.is_array() && j.size() == 5)
        j = Json{{"topic", j[2]}, {"event", j[3]}, {"payload", j[4]}, {"ref", j[1]}, {"join_ref", j[0]}};
    j["raw"] = text.toStdString();
    if (j.value("topic", std::string()) == "phoenix" && j["ref"].is_string()) {
        // Each ref is dropped once, when its reply arrives. Other frames on the phoenix topic,
        // such as the reply to a heartbeat a test pushed itself, still reach the inbox.
        auto it = std::find(m_heartbeatRefs.begin(), m_heartbeatRefs.end(), j["ref"].get<std::string>());
        if (it != m_heartbeatRefs.end()) {
            m_heartbeatRefs.erase(it);
            return;
        }
    }
    m_inbox.push_back(std::move(j));
}

Pred event(const QString &topic, const QString &name) {
    // The lambda holds its own copies, so a predicate may outlive the strings it was made from.
    const std::string t = topic.toStdString(), e = name.toStdString();
    return [t, e](const Json &j) { return j.value("topic", std::string()) == t && j.value("event", std::string()) == e; };
}

Pred reply(const QString &ref) {
    const std::string r = ref.toStdString();
    return [r](const Json &j) {
        // Frames the server sends unasked can have a null ref, so the type is checked before the
        // text is read.
        return j.value("event", std::string()) == "phx_reply" && j["ref"].is_string() && j["ref"].get<std::string>() == r;
    };
}

Pred change(const QString &topic, const QString &type) {
    const std::string t = topic.toStdString(), ty = type.toStdString();
    return [t, ty](const Json &j) {
        if (j.value("topic", std::string()) != t || j.value("event", std::string()) != "postgres_changes") return false;
        // An empty type matches inserts, updates and deletes alike.
        return ty.empty() || j["payload"]["data"].value("type", std::string()) == ty;
    };
}

QByteArray signedToken(const Json &claims) {
    QFile f(TestBackend::instance().dataDir() + QStringLiteral("/jwt_secret"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the test secret");
    // Trimmed because a line break at the end of the file would otherwise become part of the
    // signing key.
    return backend::auth::signJwt(claims, f.readAll().trimmed());
}

// iat lies 60 s back, so a small clock difference does not make the token look issued in the
// future. With expiresInSecs = -10 it has expired 10 s ago.
QByteArray userToken(const QString &userId, qint64 expiresInSecs) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return signedToken(Json{{"aud", "authenticated"}, {"role", "authenticated"}, {"sub", userId.toStdString()},
                            {"iat", now - 60}, {"exp", now + expiresInSecs}});
}

bool subscribeItems(RtClient &c, const QString &topic, const QByteArray &token, const QString &store) {
    const Json bindings = Json::array(
        {Json{{"event", "*"}, {"schema", "public"}, {"table", "rt_items"}, {"filter", ("store_id=eq." + store).toStdString()}}});
    // The reply only accepts the join; the system event that follows tells whether the change
    // subscription itself works. Both must say ok before a test may write rows and expect to hear
    // of them.
    if (c.join(topic, Json{{"postgres_changes", bindings}}, token)["status"] != "ok") return false;
    const auto system = c.next(event(topic, QStringLiteral("system")));
    return system && (*system)["payload"]["status"] == "ok";
}

} // namespace rt
