#pragma once
// A raw TCP connection to a device on the local network (thermal printers): connect within a time-out, write
// bytes until they are sent, close. Everything is asynchronous on the calling thread's event loop.
//
//   auto conn = co_await RawTcpConnection::open(QHostAddress("192.168.1.50"), 9100, 5000);   // throws TcpError
//   co_await conn->write(bytes, 5000);
//   co_await conn->close();
#include "platform/errors/AppError.h"

#include <QByteArray>
#include <QHostAddress>
#include <memory>
#include <qcoro/qcorotask.h>

class QTcpSocket;

namespace platform {

class TcpError : public AppError {
public:
    enum class Kind {
        Connection, // refused, unreachable, reset: the socket's own error
        TimedOut,   // the connection was not made in time
        Other,
    };
    TcpError(Kind kind, const QString &message) : AppError(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class RawTcpConnection {
public:
    ~RawTcpConnection();
    RawTcpConnection(const RawTcpConnection &) = delete;
    RawTcpConnection &operator=(const RawTcpConnection &) = delete;

    // Throws TcpError: Connection with the socket's error text, or TimedOut.
    static QCoro::Task<std::shared_ptr<RawTcpConnection>> open(QHostAddress address, quint16 port, int timeoutMs);
    // Returns once every byte has left (TcpError Connection on a socket error, Other when sending stalls).
    QCoro::Task<> write(QByteArray bytes, int timeoutMs);
    // Closes after the pending bytes; never fails.
    QCoro::Task<> close(int timeoutMs = 1000);

private:
    RawTcpConnection();
    std::unique_ptr<QTcpSocket> m_socket;
};

} // namespace platform
