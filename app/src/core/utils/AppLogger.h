#pragma once
// The audit log: a console line, a line in the local file "app_logs.txt" (documents folder) and, when a store
// is known, a row of the back-end table app_logs.
//
//   AppLogger::info("checkout", "Thanh toán bàn 5: 120.000 đ");   // returns at once; failures are swallowed
//   co_await AppLogger::clearLocalLogs();
//
// File line: "[2025-03-07 14:05:09.120587] [INFO] [<device id>] [<staff name>] [<tag>] <message>\n"
// (microseconds left out when they are zero; "Unknown" / "System" for an unset device id / staff name).
// Line breaks and other control characters inside the fields are written escaped ("\n" as backslash-n), so one
// event is always one line. Lines are written in call order by one queue; a file above 5,242,880 bytes is moved
// to "app_logs_old.txt" (replacing the older one) before the next line.
#include <velico/Json.h>

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class AppLogger {
public:
    // Context, set by its owners: the session (store id, staff name) and the printer configuration (device id).
    static inline std::optional<QString> storeId;
    static inline std::optional<QString> staffName;
    static inline std::optional<QString> deviceId;

    static void info(const QString &tag, const QString &message);
    // Deletes both local files (after the lines already queued); never fails.
    static QCoro::Task<> clearLocalLogs();

    static constexpr qint64 kRotateAboveBytes = 5242880;
    static QString logFileName() { return QStringLiteral("app_logs.txt"); }
    static QString oldLogFileName() { return QStringLiteral("app_logs_old.txt"); }

    // The local line for an instant given in microseconds since the epoch (local time).
    static QString formatLine(qint64 epochMicros, const QString &deviceId, const QString &staffName,
                              const QString &tag, const QString &message);
    static QString formatTime(qint64 epochMicros);
    // Control characters written visibly: "\n" → backslash-n, "\r" → backslash-r, others as \u00XX.
    static QString escapeLine(const QString &text);

    // Tests: the clock (microseconds since the epoch) and the back-end insert; nullptr restores the default.
    using Clock = std::function<qint64()>;
    using CloudWriter = std::function<QCoro::Task<>(Json row, QString storeId)>;
    static void setClockForTests(Clock clock);
    static void setCloudWriterForTests(CloudWriter writer);
    // Writes every queued line now (tests, and before clearing).
    static void flushLocal();
    // Context unset and queue emptied (tests).
    static void resetForTests();
};

} // namespace app
