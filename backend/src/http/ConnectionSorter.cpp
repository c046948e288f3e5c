#include "http/ConnectionSorter.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace backend::http {

namespace {

constexpr qsizetype kPeekBytes = 8192;  // a header block longer than this is not a websocket's
constexpr int kRetryMs = 5;             // looking again after part of a header block
constexpr qint64 kPatienceMs = 10000;   // a client that sends no whole header block goes to a request thread

// Whether a (complete) header block asks for a websocket.
bool asksForWebSocket(const QByteArray &head) {
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) continue;
        if (lines[i].left(colon).trimmed().toLower() == "upgrade" && lines[i].mid(colon + 1).toLower().contains("websocket"))
            return true;
    }
    return false;
}

} // namespace

struct ConnectionSorter::Waiting {
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<QTimer> retry;
    QElapsedTimer since;
};

ConnectionSorter::ConnectionSorter(Hand toMain, Hand toThread, QObject *parent)
    : QTcpServer(parent), m_toMain(std::move(toMain)), m_toThread(std::move(toThread)) {}

ConnectionSorter::~ConnectionSorter() { stop(); }

void ConnectionSorter::stop() {
    close();
    while (!m_waiting.empty()) drop(m_waiting.begin()->first);
}

void ConnectionSorter::incomingConnection(qintptr socket) {
    auto w = std::make_unique<Waiting>();
    w->since.start();
    w->readable = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(w->readable.get(), &QSocketNotifier::activated, this, [this, socket] { look(socket); });
    w->retry = std::make_unique<QTimer>();
    w->retry->setSingleShot(true);
    w->retry->setInterval(kRetryMs);
    connect(w->retry.get(), &QTimer::timeout, this, [this, socket] { look(socket); });
    m_waiting.emplace(socket, std::move(w));
}

void ConnectionSorter::look(qintptr socket) {
    auto it = m_waiting.find(socket);
    if (it == m_waiting.end()) return;
    Waiting &w = *it->second;
    QByteArray head(kPeekBytes, Qt::Uninitialized);
    const ssize_t n = ::recv(int(socket), head.data(), size_t(head.size()), MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        drop(socket); // closed before its first request
        return;
    }
    head.truncate(n < 0 ? 0 : n);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 && head.size() < kPeekBytes && w.since.elapsed() < kPatienceMs) {
        // Part of a header block: look again shortly (the socket stays readable meanwhile).
        w.readable->setEnabled(false);
        w.retry->start();
        return;
    }
    const bool webSocket = end >= 0 && asksForWebSocket(head.left(end));
    forget(socket); // the notifier goes before another thread owns the socket
    (webSocket ? m_toMain : m_toThread)(socket);
}

void ConnectionSorter::forget(qintptr socket) {
    auto it = m_waiting.find(socket);
    if (it == m_waiting.end()) return;
    // This may run inside the notifier's or the timer's own signal: they go later.
    it->second->readable->setEnabled(false);
    it->second->readable.release()->deleteLater();
    it->second->retry->stop();
    it->second->retry.release()->deleteLater();
    m_waiting.erase(it);
}

void ConnectionSorter::drop(qintptr socket) {
    forget(socket);
    ::close(int(socket));
}

} // namespace backend::http

#include "moc_ConnectionSorter.cpp"
