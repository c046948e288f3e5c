#pragma once
// Follows the member's `store_members` row while the shell is open (channel "role_watch_<user>_<store>") and
// installs a new role into the session when it changes. Owners are not watched; without a user or store it tries
// again every 2 seconds. Only the row of the current store counts.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QTimer;
class QWidget;

namespace platform::backend {
class RealtimeChannel;
struct PostgresChange;
}

namespace app {

class RoleWatcher : public QObject {
    Q_OBJECT
public:
    static int &retryMs();  // 2000; tests shorten it

    explicit RoleWatcher(QWidget *shell);
    ~RoleWatcher() override;

    // Drops the previous subscription and starts again for the current session.
    void start();
    void stop();
    bool isWatching() const { return bool(m_channel); }
    // The back end confirmed the row-change subscription.
    bool isReady() const { return m_ready; }
    QString channelName() const { return m_name; }
    bool retryPending() const;
    // Applies one change of the row (what the channel delivers).
    void handleChange(const platform::backend::PostgresChange &change);

private:
    QPointer<QWidget> m_shell;
    std::shared_ptr<platform::backend::RealtimeChannel> m_channel;
    QString m_name;
    QString m_userId;
    QString m_storeId;
    QTimer *m_retry;
    bool m_ready = false;
    bool m_refused = false;
};

} // namespace app
