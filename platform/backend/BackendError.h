#pragma once
// Failures of the back-end client. Everything the client throws is a BackendError:
//   BackendError     the server answered with an error (HTTP status + code, message, details, hint)
//   NetworkError     no answer: connection refused, unreachable, time-out
//   StorageError     the storage service answered with an error (its own statusCode text)
//   RealtimeError    a realtime channel failed (join refused, time-out, closed)
//   ClientUnavailable the shared client was never created
#include <velico/Json.h>

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace platform::backend {

class BackendError : public std::runtime_error {
public:
    BackendError(int status, QString code, QString message, Json details = nullptr, Json hint = nullptr);

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // `details` and `hint` are text, null, or (for some server errors) a JSON array or object.
    const Json &details() const { return m_details; }
    const Json &hint() const { return m_hint; }
    QString detailsText() const;
    QString hintText() const;

    bool isDuplicate() const { return m_code == QLatin1String("23505"); }
    // The server refused the request (4xx): nothing was done. A time-out (408) is no answer, not a refusal.
    bool isRefusal() const { return m_status >= 400 && m_status < 500 && m_status != 408; }
    bool isNotSingular() const { return m_code == QLatin1String("PGRST116"); }

    // Builds the error of a REST answer with status >= 300 from its body (JSON or plain text).
    static BackendError fromResponse(int status, const QByteArray &body);

protected:
    BackendError(const std::string &what, int status, QString code, QString message, Json details, Json hint);

private:
    int m_status;
    QString m_code;
    QString m_message;
    Json m_details;
    Json m_hint;
};

class NetworkError : public BackendError {
public:
    enum class Kind { Connection, Timeout };
    NetworkError(Kind kind, QString message);
    Kind kind() const { return m_kind; }
    bool isTimeout() const { return m_kind == Kind::Timeout; }

private:
    Kind m_kind;
};

class StorageError : public BackendError {
public:
    // `statusCode` is the body's own status text ("404", "409" ...); status() is the HTTP status (400 for most
    // client errors); code() is the service's error code ("InvalidKey" ...).
    StorageError(int httpStatus, QString statusCode, QString code, QString error, QString message);
    const QString &statusCode() const { return m_statusCode; }
    const QString &error() const { return m_error; }

    static StorageError fromResponse(int status, const QByteArray &body);

private:
    QString m_statusCode;
    QString m_error;
};

class RealtimeError : public BackendError {
public:
    enum class Kind { ChannelError, TimedOut, Closed, NotJoined };
    RealtimeError(Kind kind, QString message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class ClientUnavailable : public BackendError {
public:
    ClientUnavailable();
};

} // namespace platform::backend
