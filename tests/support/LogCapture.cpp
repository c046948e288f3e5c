/*
 * Hooks into Qt's message handler for the life of an object, stores each line and hands it on to
 * the handler that was there before. Qt's handler is a plain function with no user data, so a
 * global pointer leads it to the object; captures must therefore not overlap in time.
 */
#include "support/LogCapture.h"

namespace testsupport {
namespace {
LogCapture *g_current = nullptr;
}

LogCapture::LogCapture() {
    g_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    g_current = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg) {
    if (auto *c = g_current) {
        {
            // Messages can come from several threads. The lock covers only the append, so nobody
            // waits for it while the earlier handler writes.
            QMutexLocker lock(&c->m_mutex);
            c->m_lines.append(msg);
        }
        if (c->m_previous) c->m_previous(type, ctx, msg);
    }
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList LogCapture::matching(const QString &needle) const {
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const auto &l : m_lines)
        if (l.contains(needle)) out.append(l);
    return out;
}

void LogCapture::clear() {
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

} // namespace testsupport
