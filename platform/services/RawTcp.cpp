/*
 * Turns the signals of a QTcpSocket into awaitable steps: connecting, sending and closing each
 * wait through waitFor, which reports the step's signal, a socket error or a time-out as an
 * Outcome. Opening and writing turn a bad Outcome into a TcpError, while closing ignores it. The
 * caller must keep the connection alive until the awaited task ends, because the tasks use its
 * socket through a plain pointer.
 */
#include "platform/services/RawTcp.h"

#include "platform/async/Completer.h"

#include <QTcpSocket>
#include <QTimer>

namespace platform {

namespace {

enum class Outcome { Done, Error, TimedOut };

// Waits for `signal` of the socket, an error of it, or the time-out, whichever comes first.
template <typename Signal>
QCoro::Task<Outcome> waitFor(QTcpSocket *socket, Signal signal, int timeoutMs) {
    Completer<Outcome> first;
    QTimer timer;
    timer.setSingleShot(true);
    const QMetaObject::Connection done = QObject::connect(socket, signal, [first] { first.complete(Outcome::Done); });
    const QMetaObject::Connection failed =
        QObject::connect(socket, &QAbstractSocket::errorOccurred,
                         [first](QAbstractSocket::SocketError) { first.complete(Outcome::Error); });
    QObject::connect(&timer, &QTimer::timeout, [first] { first.complete(Outcome::TimedOut); });
    // A negative time-out counts as 0, so -5 behaves like 0.
    timer.start(timeoutMs < 0 ? 0 : timeoutMs);
    const Outcome outcome = co_await first.future();
    // The socket outlives this wait, so its handlers are removed here; the loop in write would
    // otherwise add another pair each round.
    QObject::disconnect(done);
    QObject::disconnect(failed);
    co_return outcome;
}

} // namespace

RawTcpConnection::RawTcpConnection() : m_socket(std::make_unique<QTcpSocket>()) {}

RawTcpConnection::~RawTcpConnection() {
    // Bytes still queued are dropped, so await close first when they matter.
    if (m_socket) m_socket->abort();
}

QCoro::Task<std::shared_ptr<RawTcpConnection>> RawTcpConnection::open(QHostAddress address, quint16 port,
                                                                      int timeoutMs) {
    std::shared_ptr<RawTcpConnection> conn(new RawTcpConnection);
    QTcpSocket *socket = conn->m_socket.get();
    // The wait starts (and listens) before connecting, so an error raised at once is not missed.
    QCoro::Task<Outcome> connected = waitFor(socket, &QAbstractSocket::connected, timeoutMs);
    socket->connectToHost(address, port);
    const Outcome outcome = co_await connected;
    if (outcome == Outcome::TimedOut) {
        socket->abort();
        throw TcpError(TcpError::Kind::TimedOut, QStringLiteral("Hết thời gian kết nối"));
    }
    if (outcome == Outcome::Error) throw TcpError(TcpError::Kind::Connection, socket->errorString());
    co_return conn;
}

QCoro::Task<> RawTcpConnection::write(QByteArray bytes, int timeoutMs) {
    QTcpSocket *socket = m_socket.get();
    if (socket->write(bytes) != bytes.size()) throw TcpError(TcpError::Kind::Connection, socket->errorString());
    // The time-out covers one round, not the whole send: with 5000 ms, three chunks of 4 seconds
    // each pass. Empty input skips the loop.
    while (socket->bytesToWrite() > 0) {
        const Outcome outcome = co_await waitFor(socket, &QIODevice::bytesWritten, timeoutMs);
        if (outcome == Outcome::Error) throw TcpError(TcpError::Kind::Connection, socket->errorString());
        if (outcome == Outcome::TimedOut)
            throw TcpError(TcpError::Kind::Other, QStringLiteral("Hết thời gian gửi dữ liệu tới máy in"));
    }
}

QCoro::Task<> RawTcpConnection::close(int timeoutMs) {
    QTcpSocket *socket = m_socket.get();
    socket->disconnectFromHost();
    // With nothing left to send the socket may already be unconnected; no signal would then come
    // and the wait would last the full time-out.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        co_await waitFor(socket, &QAbstractSocket::disconnected, timeoutMs);
    socket->abort();
}

} // namespace platform
