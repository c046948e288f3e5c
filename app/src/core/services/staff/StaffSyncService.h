#pragma once
// Staff change events on the store's channel "staff_sync_<store>", and the listener a member's device runs.
//
//   StaffSyncService::broadcastPermsChanged("Thu ngân", storeId);     // never fails its caller
//   auto sync = std::make_unique<StaffSyncService>(storeId, userId, role, onRole, onPerms, onRemoved);
//   co_await sync->start();  ...  co_await sync->stop();
//
// Events are hints: "role_changed" and "staff_removed" (or the back end ending the store's channel with an error,
// which it does when the membership ends) are confirmed by reading the member's row first; onRemoved is called
// once, and onRoleChanged gets the role as stored, never the payload's text. A confirmation that is not made
// (the read failed, no row, another role) is printed; one whose read failed is read again when the staff
// channel joins again.
//
// Senders take the sending device's client (nullptr: the shared one) and print "[StaffSync] Broadcast …" only
// when the back end confirmed the event; the listener's staff channel asks for confirmations, so a device that
// sends through its own listening channel hears them too.
#include <velico/Json.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
class RealtimeChannel;
} // namespace platform::backend

namespace app {

class StaffSyncService : public QObject {
    Q_OBJECT
public:
    static QString channelName(const QString &storeId) { return QStringLiteral("staff_sync_") + storeId; }

    static QCoro::Task<> broadcastRoleChanged(QString newRole, QString storeId, QString userId,
                                              platform::backend::BackendClient *client = nullptr);
    static QCoro::Task<> broadcastPermsChanged(QString role, QString storeId,
                                               platform::backend::BackendClient *client = nullptr);
    static QCoro::Task<> broadcastStaffRemoved(QString storeId, QString userId,
                                               platform::backend::BackendClient *client = nullptr);

    // `client`: the back-end client to listen with (nullptr: the shared one at start()).
    StaffSyncService(QString storeId, QString userId, QString role, std::function<void(QString)> onRoleChanged,
                     std::function<void()> onPermsChanged, std::function<void()> onRemoved,
                     platform::backend::BackendClient *client = nullptr, QObject *parent = nullptr);
    ~StaffSyncService() override;

    QCoro::Task<> start();
    QCoro::Task<> stop();

    const QString &storeId() const { return m_storeId; }
    const QString &userId() const { return m_userId; }
    const QString &role() const { return m_role; }
    // Both subscriptions have been joined (tests wait for it).
    bool isSubscribed() const { return m_staffJoined && m_rolesJoined; }

private:
    static QCoro::Task<> confirmRoleChanged(QPointer<StaffSyncService> self, QString newRole);
    static QCoro::Task<> confirmRemoved(QPointer<StaffSyncService> self);
    // The member's row of the store: its role text, null for no row. Throws on a failed read.
    QCoro::Task<Json> readMembership();
    void handleBroadcast(const QString &event, const Json &payload);
    // The staff channel joined (again): confirmations whose read failed are read again.
    void staffChannelJoined();
    platform::backend::BackendClient *client() const;

    QString m_storeId;
    QString m_userId;
    QString m_role;
    std::function<void(QString)> m_onRoleChanged;
    std::function<void()> m_onPermsChanged;
    std::function<void()> m_onRemoved;
    platform::backend::BackendClient *m_client = nullptr;
    std::shared_ptr<platform::backend::RealtimeChannel> m_staffChannel;
    std::shared_ptr<platform::backend::RealtimeChannel> m_rolesChannel;
    bool m_staffJoined = false;
    bool m_rolesJoined = false;
    bool m_removed = false; // onRemoved has been called
    // Confirmations to read again at the next join: a role change's new role, a removal.
    std::optional<QString> m_unconfirmedRole;
    bool m_unconfirmedRemoval = false;
};

} // namespace app
