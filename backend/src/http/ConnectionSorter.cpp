#include "http/ConnectionSorter.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#include "http/ApiError.h"

namespace backend::http {

namespace {

constexpr qsizetype kPeekBytes = 32 * 1024; // a GET's header block longer than this goes to the main thread
constexpr int kRetryMs = 5;                 // looking again after part of a header block
constexpr int kPatienceMs = 10000;          // a GET whose header block is not whole by then is answered 408

// The length of the header block through its empty line, or -1 while it is incomplete (lines may end in LF).
qsizetype headerLength(const QByteArray &head) {
    for (qsizetype i = head.indexOf('\n'); i >= 0 && i + 1 < head.size(); i = head.indexOf('\n', i + 1)) {
        if (head[i + 1] == '\n') return i + 2;
        if (head[i + 1] == '\r' && i + 2 < head.size() && head[i + 2] == '\n') return i + 3;
    }
    return -1;
}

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

// Writes the 408 answer, first reading what the client sent (less than a peek: closing with unread bytes would
// reset the connection and could lose the answer).
void answerTimeout(int socket) {
    QByteArray sink(kPeekBytes, Qt::Uninitialized);
    ::recv(socket, sink.data(), size_t(sink.size()), MSG_DONTWAIT);
    const HttpResponse r =
        ApiError::rest(408, "PGRST408", "Request Timeout", "The request's header block did not arrive in time.")
            .toResponse();
    QByteArray out = "HTTP/1.1 408 Request Timeout\r\n";
    for (const auto &h : r.headers) out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
    ::send(socket, out.constData(), size_t(out.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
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
    connect(w->retry.get(), &QTimer::timeout, this, [this, socket] { look(socket); });
    w->retry->start(kPatienceMs); // a client that sends nothing is looked at when its time is up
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
    qsizetype start = 0; // empty lines before a request are ignored
    while (start < head.size() && (head[start] == '\r' || head[start] == '\n')) ++start;
    head.remove(0, start);
    // Only a GET opens a websocket: anything else goes to a request thread once its method shows. A GET waits
    // for its whole header block; one too long to peek at whole goes to the main thread's server, which opens an
    // upgrade and answers anything else as well.
    const Hand *to = nullptr;
    if (!QByteArray("GET ").startsWith(head.left(4))) {
        to = &m_toThread;
    } else if (const qsizetype length = headerLength(head); length >= 0) {
        to = asksForWebSocket(head.left(length)) ? &m_toMain : &m_toThread;
    } else if (n == kPeekBytes) {
        to = &m_toMain;
    } else if (w.since.elapsed() >= kPatienceMs) {
        // A connection that sent nothing is closed without a word: a client may open one ahead and send its
        // request just as the answer leaves, and would take a 408 for that request's answer. (It sees the close
        // before any answer, and sends again on a new connection.)
        if (!head.isEmpty()) answerTimeout(int(socket));
        drop(socket);
        return;
    } else {
        // Part of a header block: look again shortly (the socket stays readable meanwhile).
        w.readable->setEnabled(false);
        w.retry->start(kRetryMs);
        return;
    }
    forget(socket); // the notifier goes before another thread owns the socket
    (*to)(socket);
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
