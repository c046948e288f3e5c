#pragma once
// LISTEN on one connection from the event loop of the thread that owns it; emits each notification.
// Used for schema reloads here and by realtime for the change outbox.
#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include "db/PgConnection.h"

namespace backend::db {

class PgListener : public QObject {
    Q_OBJECT
public:
    // Throws DbError when the connection or the LISTEN fails.
    PgListener(const ConnSpec &spec, const QList<QByteArray> &channels, QObject *parent = nullptr);
    ~PgListener() override;

signals:
    void notification(const QByteArray &channel, const QByteArray &payload);
    // The connection broke; no more notifications arrive from this listener.
    void lost();

private:
    void onReadable();

    std::unique_ptr<PgConnection> m_conn;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace backend::db
