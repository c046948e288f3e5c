#pragma once
// Captures developer output (qDebug/qInfo/qWarning lines) while alive; still passes them on.
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // Lines that contain `needle`.
    QStringList matching(const QString &needle) const;
    int count(const QString &needle) const { return int(matching(needle).size()); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg);
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace testsupport
