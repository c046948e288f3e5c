/*
 * Sends each log event to the console, a queue for the local file and, with a store id, the back
 * end. The queue lives in one shared LoggerState and is emptied by writeQueued, which runs from a
 * zero timer, at application exit, or directly through flushLocal and clearLocalLogs. The back-end
 * insert is a coroutine nobody awaits, so info returns without waiting for its result. Errors on
 * either path are dropped rather than reported to the caller.
 */
#include "core/utils/AppLogger.h"

#include "platform/backend/BackendClient.h"

#include <velico/Paths.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>

namespace app {

namespace {

QCoro::Task<> insertLogRow(Json row, QString storeId);

struct LoggerState {
    std::deque<QString> queue;  // lines waiting for the local file
    bool drainScheduled = false;
    AppLogger::Clock clock;
    AppLogger::CloudWriter cloud;
};

LoggerState &state() {
    static LoggerState s;
    return s;
}

qint64 nowMicros() {
    if (state().clock) return state().clock();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// A null string counts as unset, but an empty non-null one is kept.
QString orDefault(const std::optional<QString> &value, const QString &fallback) {
    return value && !value->isNull() ? *value : fallback;
}

// Appends the queued lines in order; a file above the limit is moved aside first.
void writeQueued() {
    auto &s = state();
    // Cleared before the work, so a line logged later can schedule a new drain.
    s.drainScheduled = false;
    if (s.queue.empty()) return;
    const QString dir = velico::paths::documentsDir();
    const QString path = dir + QLatin1Char('/') + AppLogger::logFileName();
    const QString oldPath = dir + QLatin1Char('/') + AppLogger::oldLogFileName();
    while (!s.queue.empty()) {
        const QString line = std::move(s.queue.front());
        s.queue.pop_front();
        QFile file(path);
        // Checked before each line, so the file can pass the limit by the last line written;
        // exactly 5,242,880 bytes doesn't rotate yet.
        if (file.exists() && file.size() > AppLogger::kRotateAboveBytes) {
            // QFile::rename doesn't overwrite, so the older file has to go first.
            if (QFile::exists(oldPath)) QFile::remove(oldPath);
            QFile::rename(path, oldPath);
        }
        // The line has already left the queue, so it is lost if the file can't be opened; the loop
        // still ends.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) continue;
        file.write(line.toUtf8());
        file.flush();
    }
}

void scheduleWrite() {
    auto &s = state();
    // Lines still queued when the application ends are written on the way out.
    static const bool exitHook = [] {
        // Qt runs post routines while the application object is destroyed; the static initialiser
        // registers this one only once.
        qAddPostRoutine([] { writeQueued(); });
        return true;
    }();
    Q_UNUSED(exitHook);
    if (s.drainScheduled) return;
    s.drainScheduled = true;
    // Runs when control returns to the event loop, so lines logged in one go share a single drain.
    QTimer::singleShot(0, [] { writeQueued(); });
}

// Takes its arguments by value because the coroutine can outlive the call that started it.
QCoro::Task<> cloudWrite(Json row, QString storeId) {
    try {
        if (state().cloud) {
            // The local copy keeps the callable alive across the suspension, even if the shared
            // one is replaced meanwhile.
            AppLogger::CloudWriter writer = state().cloud;
            co_await writer(std::move(row), std::move(storeId));
        } else {
            co_await insertLogRow(std::move(row), std::move(storeId));
        }
    } catch (...) {
    }
}

} // namespace

QString AppLogger::escapeLine(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            out += QStringLiteral("\\n");
        } else if (u == u'\r') {
            out += QStringLiteral("\\r");
        } else if ((u < 0x20 && u != u'\t') || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString AppLogger::formatTime(qint64 epochMicros) {
    qint64 ms = epochMicros / 1000;
    qint64 micros = epochMicros % 1000;
    // Division truncates toward zero, so instants before the epoch need a borrow: -1 gives ms 0
    // and micros -1, corrected to ms -1 and micros 999.
    if (micros < 0) {
        micros += 1000;
        ms -= 1;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString AppLogger::formatLine(qint64 epochMicros, const QString &deviceId, const QString &staffName,
                              const QString &tag, const QString &message) {
    // One arg call fills all the places in a single pass, so a "%1" inside a message is not
    // substituted.
    return QStringLiteral("[%1] [INFO] [%2] [%3] [%4] %5\n")
        .arg(formatTime(epochMicros), escapeLine(deviceId), escapeLine(staffName), escapeLine(tag),
             escapeLine(message));
}

void AppLogger::info(const QString &tag, const QString &message) {
    qInfo().noquote() << QStringLiteral("[INFO] [%1] %2").arg(escapeLine(tag), escapeLine(message));

    const QString device = orDefault(deviceId, QStringLiteral("Unknown"));
    const QString staff = orDefault(staffName, QStringLiteral("System"));
    state().queue.push_back(formatLine(nowMicros(), device, staff, tag, message));
    scheduleWrite();

    // The row carries the raw tag and message; escaping is only for the one-line console and file
    // forms.
    if (storeId && !storeId->isEmpty()) {
        Json row = {{"store_id", storeId->toStdString()},   {"device_id", device.toStdString()},
                    {"staff_name", staff.toStdString()},    {"level", "INFO"},
                    {"tag", tag.toStdString()},             {"message", message.toStdString()},
                    {"details", nullptr}};
        cloudWrite(std::move(row), *storeId);
    }
}

void AppLogger::flushLocal() { writeQueued(); }

QCoro::Task<> AppLogger::clearLocalLogs() {
    try {
        // Empties the queue first, or a pending drain would recreate the file with old lines after
        // the deletion.
        writeQueued();
        const QString dir = velico::paths::documentsDir();
        QFile::remove(dir + QLatin1Char('/') + logFileName());
        QFile::remove(dir + QLatin1Char('/') + oldLogFileName());
    } catch (...) {
    }
    co_return;
}

void AppLogger::setClockForTests(Clock clock) { state().clock = std::move(clock); }
void AppLogger::setCloudWriterForTests(CloudWriter writer) { state().cloud = std::move(writer); }

void AppLogger::resetForTests() {
    storeId.reset();
    staffName.reset();
    deviceId.reset();
    // A drain already scheduled stays scheduled; it finds the queue empty or writes whatever was
    // logged since.
    state().queue.clear();
    state().clock = nullptr;
    state().cloud = nullptr;
}

namespace {
// The row carries the store header on its own request; the client's default headers stay as the session set them.
QCoro::Task<> insertLogRow(Json row, QString storeId) {
    auto query = platform::backend::BackendClient::instance().from(QStringLiteral("app_logs"));
    query.insert(std::move(row)).header("x-store-id", storeId.toUtf8());
    co_await query.execute();
}
} // namespace

} // namespace app
