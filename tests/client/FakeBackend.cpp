/*
 * Runs a local HTTP and WebSocket server that client tests can script and inspect. An HTTP request
 * is recorded, then answered by onHttp or a default, and its reply can be held back until
 * releaseHeld(). A WebSocket gets an index into m_sockets, and onFrame() logs its messages in
 * frames and its joins in joins before answering them. The functions that push messages to a topic
 * look through joins to find the sockets, so a client has to join before they can reach it.
 */
#include "FakeBackend.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

namespace testsupport {
namespace {

QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

QString str(const Json &j, const char *key) { return velico::jsonString(j, key); }

} // namespace

// Names match in any letter case and the first match wins. An absent header gives an empty value,
// not an error.
QByteArray FakeRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

QString FakeRequest::param(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }

// An empty body gives null instead of going to the parser, so handlers can call this on a GET as
// well.
Json FakeRequest::json() const { return body.isEmpty() ? Json() : velico::parseJson(body); }

FakeReply FakeReply::json(int status, const Json &body, QList<QPair<QByteArray, QByteArray>> headers) {
    FakeReply r;
    r.status = status;
    r.body = velico::dumpJson(body);
    r.headers = std::move(headers);
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    return r;
}

FakeBackend::FakeBackend() {
    // Port 0 lets the system choose a free port, so several servers can run side by side; url()
    // reads back the chosen one.
    listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &FakeBackend::onWebSocket);
}

FakeBackend::~FakeBackend() {
    // abort() closes at once without the closing handshake, so destruction doesn't wait for the
    // client. The sockets are children of this object and are deleted with it.
    for (auto &s : m_sockets)
        if (s) s->abort();
}

QUrl FakeBackend::url() const {
    // serverPorts() isn't a const method, hence the cast; nothing is modified.
    auto *self = const_cast<FakeBackend *>(this);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(self->serverPorts().value(0)));
}

bool FakeBackend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    // The return value decides whether the upgrade goes ahead. These requests are not added to
    // requests; a refusal only raises m_refused.
    if (request.url().path() == QLatin1String("/realtime/v1/websocket")) {
        if (!acceptWebSockets) ++m_refused;
        return acceptWebSockets;
    }
    FakeRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path();
    r.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    // QUrlQuery leaves a plus sign as it is, while form encoding uses it for a space. With the
    // replacement, "name=a+b" reads as "a b", and a real plus sent as %2B still decodes to "+".
    // rawQuery keeps the original spelling.
    QByteArray plusAsSpace = r.rawQuery;
    plusAsSpace.replace('+', "%20");
    r.query = QUrlQuery(QString::fromLatin1(plusAsSpace));
    r.headers = request.headers();
    r.body = request.body();
    // Recorded before onHttp runs, so a handler that looks at requests finds the current one
    // already in it.
    requests.append(r);
    FakeReply reply = onHttp ? onHttp(r) : FakeReply::json(200, Json::array());
    // A responder can be moved but not copied. The shared pointer lets it sit in m_held and
    // outlive this call.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (reply.hold) {
        m_held.append({responder, reply});
        // The request counts as handled although nothing has been written, so the client keeps
        // waiting until releaseHeld().
        return true;
    }
    writeReply(*responder, reply);
    return true;
}

void FakeBackend::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    auto responder = makeResponder(request, socket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}

void FakeBackend::writeReply(QHttpServerResponder &responder, const FakeReply &reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto &h : reply.headers) responder.writeHeader(h.first, h.second);
    // The length is counted in bytes of the encoded body and has to go out before the body does.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

void FakeBackend::releaseHeld() {
    // The list is moved out first, so a request held while these replies are being written waits
    // for the next call. Replies go out in the order they were held.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto &[responder, reply] : held) writeReply(*responder, reply);
}

int FakeBackend::openSocketCount() const {
    int n = 0;
    // Closed connections keep their place in m_sockets, so the state is checked instead of taking
    // the list's size.
    for (const auto &s : m_sockets)
        if (s && s->state() == QAbstractSocket::ConnectedState) ++n;
    return n;
}

void FakeBackend::onWebSocket() {
    while (hasPendingWebSocketConnections()) {
        // release() gives up the unique_ptr's ownership and setParent() passes it to this server.
        // The index captured below identifies the connection from now on, so entries of m_sockets
        // must not be removed or reordered.
        QWebSocket *socket = nextPendingWebSocketConnection().release();
        socket->setParent(this);
        const int index = int(m_sockets.size());
        m_sockets.append(socket);
        ++m_connections;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, index](const QString &text) { onFrame(index, text); });
    }
}

QList<Json> FakeBackend::framesWithEvent(const QString &event) const {
    QList<Json> out;
    for (const auto &f : frames)
        if (str(f, "event") == event) out.append(f);
    return out;
}

// Searches from the newest join back, skipping those whose socket has closed or whose join_ref
// appears in a phx_leave. After a join with ref 1, a leave, and a new join with ref 2, the second
// is returned.
std::optional<FakeJoin> FakeBackend::activeJoin(const QString &topic) const {
    for (auto it = joins.rbegin(); it != joins.rend(); ++it) {
        if (it->topic != topic) continue;
        const auto &s = m_sockets.value(it->socket);
        if (!s || s->state() != QAbstractSocket::ConnectedState) continue;
        bool left = false;
        for (const auto &f : frames)
            if (str(f, "event") == QLatin1String("phx_leave") && str(f, "join_ref") == it->joinRef) left = true;
        if (!left) return *it;
    }
    return std::nullopt;
}

void FakeBackend::sendFrame(int socketIndex, const Json &message) {
    // value() gives null for an index out of range, so a message to an unknown or vanished socket
    // is dropped silently.
    const auto &s = m_sockets.value(socketIndex);
    if (s) s->sendTextMessage(QString::fromUtf8(velico::dumpJson(message)));
}

void FakeBackend::onFrame(int socketIndex, const QString &text) {
    Json msg;
    try {
        msg = velico::parseJson(text.toUtf8());
    } catch (...) {
        // Text that doesn't parse gets no answer and doesn't appear in frames.
        return;
    }
    frames.append(msg);
    const QString topic = str(msg, "topic");
    const QString event = str(msg, "event");
    // Sent back unchanged in the reply, so the client can match it to its request.
    const Json ref = msg.value("ref", Json());
    auto reply = [&](const Json &payload) {
        sendFrame(socketIndex, Json{{"topic", topic.toStdString()}, {"event", "phx_reply"}, {"payload", payload}, {"ref", ref}});
    };
    if (event == QLatin1String("heartbeat")) {
        if (answerHeartbeats) reply(Json{{"status", "ok"}, {"response", Json::object()}});
        return;
    }
    if (event == QLatin1String("phx_join")) {
        // Recorded before joinMode is looked at, so ignored and rejected joins can be inspected
        // too.
        joins.append(FakeJoin{socketIndex, topic, str(msg, "join_ref"), msg["payload"]});
        if (joinMode == JoinMode::Ignore) return;
        if (joinMode == JoinMode::Error) {
            reply(Json{{"status", "error"}, {"response", {{"reason", joinErrorReason.toStdString()}}}});
            return;
        }
        Json changes = Json::array();
        const Json requested = msg["payload"]["config"].value("postgres_changes", Json::array());
        // Ids count up from 1000 in the order requested, so two entries get 1000 and 1001.
        // sendChange() works out the same ids again from the position, so both places must keep
        // the same start.
        int id = 1000;
        for (auto entry : requested) {
            entry["id"] = id++;
            changes.push_back(entry);
        }
        reply(Json{{"status", "ok"}, {"response", {{"postgres_changes", changes}}}});
        // Follows the join reply, and only when the client asked for database changes.
        if (sendSystemOk && !requested.empty())
            sendFrame(socketIndex, Json{{"topic", topic.toStdString()},
                                        {"event", "system"},
                                        {"payload",
                                         {{"extension", "postgres_changes"},
                                          {"status", "ok"},
                                          {"message", "Subscribed to PostgreSQL"},
                                          {"channel", topic.mid(9).toStdString()}}},
                                        {"ref", nullptr}});
        return;
    }
    if (event == QLatin1String("phx_leave")) {
        reply(Json{{"status", "ok"}, {"response", Json::object()}});
        return;
    }
    if (event == QLatin1String("broadcast")) {
        // Forward to the topic's subscribers; self and ack as the sender joined.
        std::optional<FakeJoin> senderJoin;
        for (const auto &j : joins)
            if (j.socket == socketIndex && j.topic == topic && j.joinRef == str(msg, "join_ref")) senderJoin = j;
        // A sender without a matching join gets an empty config, so it receives neither its own
        // message nor an acknowledgement.
        const Json config = senderJoin ? senderJoin->payload["config"]["broadcast"] : Json::object();
        for (const auto &j : joins) {
            if (j.topic != topic) continue;
            if (j.socket == socketIndex && !config.value("self", false)) continue;
            sendFrame(j.socket, Json{{"topic", topic.toStdString()}, {"event", "broadcast"}, {"payload", msg["payload"]},
                                     {"ref", nullptr}});
        }
        if (config.value("ack", false)) reply(Json{{"status", "ok"}, {"response", Json::object()}});
        return;
    }
}

void FakeBackend::sendToTopic(const QString &topic, const QString &event, const Json &payload, const Json &ref) {
    // A socket that joined the topic more than once still gets the message only once.
    QList<int> done;
    for (const auto &j : joins) {
        if (j.topic != topic || done.contains(j.socket)) continue;
        done.append(j.socket);
        sendFrame(j.socket, Json{{"topic", topic.toStdString()}, {"event", event.toStdString()}, {"payload", payload},
                                 {"ref", ref}});
    }
}

// Reaches just the newest active join and does nothing if there is none. The ids cover all the
// requested entries, while the table name comes from the first. A null record or oldRecord is left
// out of the data, so an insert can go without old_record and a delete without record.
void FakeBackend::sendChange(const QString &topic, const QString &type, const Json &record, const Json &oldRecord) {
    const auto join = activeJoin(topic);
    if (!join) return;
    Json ids = Json::array();
    const Json requested = join->payload["config"].value("postgres_changes", Json::array());
    for (size_t i = 0; i < requested.size(); ++i) ids.push_back(1000 + int(i));
    Json data = {{"schema", "public"},
                 {"table", requested.empty() ? "" : requested[0].value("table", "")},
                 {"type", type.toStdString()},
                 {"commit_timestamp", "2025-11-19T00:22:40.877Z"},
                 {"columns", Json::array()},
                 {"errors", nullptr}};
    if (!record.is_null()) data["record"] = record;
    if (!oldRecord.is_null()) data["old_record"] = oldRecord;
    sendFrame(join->socket, Json{{"topic", topic.toStdString()},
                                 {"event", "postgres_changes"},
                                 {"payload", {{"ids", ids}, {"data", data}}},
                                 {"ref", nullptr}});
}

void FakeBackend::sendSystem(const QString &topic, const QString &status, const QString &message) {
    sendToTopic(topic, QStringLiteral("system"),
                Json{{"extension", "postgres_changes"},
                     {"status", status.toStdString()},
                     {"message", message.toStdString()},
                     {"channel", topic.mid(9).toStdString()}});
}

// The server keeps listening, so clients can connect again and get new indexes. Old joins stay in
// the log, but activeJoin() skips them because their sockets are closed.
void FakeBackend::dropConnections() {
    for (auto &s : m_sockets)
        if (s) s->abort();
}

} // namespace testsupport

#include "moc_FakeBackend.cpp"
