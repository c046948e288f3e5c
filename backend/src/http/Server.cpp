/*
 * Spreads local connections over a main-thread server and a set of request threads, each with its
 * own server and event loop. The sorter hands a socket to one of two callbacks: one feeds the main
 * intake, the other deals sockets out to the threads in turn. The servers share m_routes without a
 * lock, so routes must be complete before listenLocal(). Other threads' objects are touched only
 * through calls posted to their event loops. A stop closes the intakes, waits for open requests,
 * then closes the connections.
 */
#include "http/Server.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <unistd.h>
#include "http/ConnectionSorter.h"
#include "http/RequestServer.h"

namespace backend::http {

namespace {

// Qt warns of every upgrade a server does not take itself, passed on or refused alike; both are answered.
QtMessageHandler g_nextHandler = nullptr;

void quietUntakenUpgrades(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && qstrcmp(context.category, "qt.httpserver") == 0 &&
        message.startsWith(QLatin1String("WebSocket received but no slots connected")))
        return;
    g_nextHandler(type, context, message);
}

} // namespace

// A request thread and its server (created, used and destroyed on that thread).
struct Server::Worker {
    QThread thread;
    QObject *anchor = nullptr; // lives in the thread; parents the server
    RequestServer *server = nullptr;
    Intake *intake = nullptr;

    // Runs `job` on the thread and waits for it.
    void run(const std::function<void()> &job) const {
        // The caller blocks until the job is done, so jobs may capture locals by reference.
        // Calling this from the worker's own thread would deadlock.
        QMetaObject::invokeMethod(anchor, job, Qt::BlockingQueuedConnection);
    }
};

Server::Server(QObject *parent) : QObject(parent) {
    // Installed once per process: a second installation would get this same handler back as the
    // next one, and it would then call itself without end.
    static const bool quiet = [] {
        g_nextHandler = qInstallMessageHandler(quietUntakenUpgrades);
        return true;
    }();
    Q_UNUSED(quiet);
    m_main = std::make_unique<RequestServer>(m_routes, true, passOnToMain());
    connect(m_main.get(), &RequestServer::newWebSocketConnection, this, &Server::newWebSocketConnection);
}

Server::~Server() {
    if (m_sorter) m_sorter->stop();
    for (auto &w : m_workers) {
        // The anchor is deleted on its own thread, taking its child server along, while the event
        // loop still runs to deliver the call. Only then may the thread quit, and it must have
        // finished before its QThread is destroyed.
        w->run([&w] { delete w->anchor; });
        w->thread.quit();
        w->thread.wait();
    }
}

std::function<void(qintptr, QByteArray)> Server::passOnToMain() {
    // Called on any thread; the connection, with the bytes read from it, joins the main thread's intake.
    return [this](qintptr socket, QByteArray unread) {
        QMetaObject::invokeMethod(
            this,
            [this, socket, unread] {
                // Without a main intake nobody would own the descriptor, so it is closed here
                // rather than leaked.
                if (m_mainIntake) m_mainIntake->take(socket, unread);
                else ::close(int(socket));
            },
            Qt::QueuedConnection);
    };
}

void Server::route(const QString &prefix, Handler handler, qint64 maxBodyBytes, Refusal refusal) {
    m_routes.routes.append({prefix, std::move(handler), maxBodyBytes, std::move(refusal)});
    // Sorting by falling length lets routeFor() stop at its first match: "/a/b" is tried before
    // "/a".
    std::sort(m_routes.routes.begin(), m_routes.routes.end(),
              [](const Routes::Route &a, const Routes::Route &b) { return a.prefix.size() > b.prefix.size(); });
}

void Server::route(const QString &prefix, InlineHandler handler) {
    route(prefix, Handler{});
    // The sort may have moved the new entry, so it is looked up again by its prefix.
    for (auto &r : m_routes.routes)
        if (r.prefix == prefix) r.inlineHandler = std::move(handler);
}

void Server::setWebSocketPath(const QString &path, UpgradeCheck check) {
    m_routes.webSocketPath = path;
    m_routes.upgradeCheck = std::move(check);
}

quint16 Server::listenLocal(quint16 port, int threads) {
    auto toMain = [this](qintptr socket) { m_mainIntake->take(socket); };
    auto toThread = [this, toMain](qintptr socket) {
        if (m_workers.empty()) return toMain(socket);
        // Round robin: with 4 workers, five sockets in a row go to workers 0, 1, 2, 3 and 0.
        Worker &w = *m_workers[m_next++ % m_workers.size()];
        Intake *intake = w.intake;
        QMetaObject::invokeMethod(w.anchor, [intake, socket] { intake->take(socket); }, Qt::QueuedConnection);
    };
    m_sorter = std::make_unique<ConnectionSorter>(toMain, toThread);
    if (!m_sorter->listen(QHostAddress::LocalHost, port)) return 0;
    const qintptr listening = m_sorter->socketDescriptor();

    m_mainIntake = new Intake(m_main.get());
    if (!m_mainIntake->open(listening)) return 0;
    m_main->serve(m_mainIntake);
    for (int i = 0; i < threads; ++i) {
        auto w = std::make_unique<Worker>();
        w->thread.setObjectName(QStringLiteral("http-%1").arg(i + 1));
        // The anchor has no parent, since Qt refuses to move an object that has one to another
        // thread. It is moved before the thread starts, so that run() has a receiver there, and
        // the server is then built inside the thread it will live in.
        w->anchor = new QObject;
        w->anchor->moveToThread(&w->thread);
        w->thread.start();
        bool opened = false;
        Worker *raw = w.get();
        w->run([this, raw, listening, &opened] {
            raw->server = new RequestServer(m_routes, false, passOnToMain(), raw->anchor);
            raw->intake = new Intake(raw->server);
            opened = raw->intake->open(listening);
            if (opened) raw->server->serve(raw->intake);
        });
        // Stored before the result is looked at, so that after a failed open the destructor still
        // stops the running thread.
        m_workers.push_back(std::move(w));
        if (!opened) return 0;
    }
    return m_sorter->serverPort();
}

void Server::closeListener() {
    if (m_sorter) m_sorter->stop();
    if (m_mainIntake) m_mainIntake->close();
    for (auto &w : m_workers) w->run([&w] { w->intake->close(); });
}

bool Server::hasPendingWebSocketConnections() const { return m_main->hasPendingWebSocketConnections(); }

std::unique_ptr<QWebSocket> Server::nextPendingWebSocketConnection() { return m_main->nextPendingWebSocketConnection(); }

// Asks each request thread in turn and waits for it, so the sum is not a snapshot of one moment.
int Server::openConnections() const {
    int open = m_main->openConnections();
    for (const auto &w : m_workers) w->run([&open, &w] { open += w->server->openConnections(); });
    return open;
}

void Server::drain(int timeoutMs, std::function<void()> done) {
    closeListener();
    const QDeadlineTimer deadline(timeoutMs);
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [this, poll, deadline, done] {
        // Read once, so that the test and the logged number agree while other threads change the
        // counter.
        const int inFlight = m_routes.inFlight;
        if (inFlight > 0 && !deadline.hasExpired()) return;
        if (inFlight > 0) qWarning().noquote() << "[Backend]" << inFlight << "requests still unanswered at the stop";
        poll->deleteLater();
        poll->stop();
        // This phase has its own limit of 2 s: with timeoutMs at 30000, `done` comes after about
        // 32 s at the latest, as long as the event loops keep up.
        closeConnections(2000, done);
    });
    poll->start();
}

void Server::closeConnections(int timeoutMs, std::function<void()> done) {
    m_main->closeConnections();
    for (auto &w : m_workers) w->run([&w] { w->server->closeConnections(); });
    const QDeadlineTimer deadline(timeoutMs);
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [this, poll, deadline, done] {
        // Past the deadline `done` is called even if connections are still open.
        if (openConnections() > 0 && !deadline.hasExpired()) return;
        poll->deleteLater();
        poll->stop();
        done();
    });
    poll->start();
}

} // namespace backend::http

#include "moc_Server.cpp"
