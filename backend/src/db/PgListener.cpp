/*
 * Subscribes its own connection to the given channels, then lets a socket notifier drive
 * everything: input becomes notification signals, and a broken connection ends in lost().
 */
#include "db/PgListener.h"

namespace backend::db {

PgListener::PgListener(const ConnSpec &spec, const QList<QByteArray> &channels, QObject *parent)
    : QObject(parent), m_conn(PgConnection::connect(spec)) {
    for (const QByteArray &c : channels) m_conn->exec("LISTEN " + quoteIdent(c));
    m_notifier = std::make_unique<QSocketNotifier>(m_conn->socket(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PgListener::onReadable);
}

PgListener::~PgListener() = default;

void PgListener::onReadable() {
    const auto notes = m_conn->takeNotifications();
    for (const auto &n : notes) emit notification(n.channel, n.payload);
    // Tested after the emits, so what arrived before a break is still delivered. A socket at end
    // of file stays readable, so an enabled notifier would keep firing.
    if (!m_conn->isHealthy()) {
        m_notifier->setEnabled(false);
        emit lost();
    }
}

} // namespace backend::db

#include "moc_PgListener.cpp"
