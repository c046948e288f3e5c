#pragma once
// The staff screen's synchronisation for members who are not managers: it runs a StaffSyncService for the
// session's store, user and role (restarted when they change, stopped for a manager or without a store) and
// reacts to its three events: a role change (banner, new role in the session, lists read again), a permission
// change (permsVersionProvider bumped, action keys read again, banner) and the removal from the store (a dialog
// whose "Đóng" forgets the store on this device and opens the store picker).
#include "core/models/SessionData.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {
class StaffSyncService;
}

namespace app::staff {

class StaffSyncController : public QObject {
    Q_OBJECT
public:
    // How long a banner stays after it was asked for (3 s; tests shorten it).
    static int &bannerHideMs();

    explicit StaffSyncController(QWidget *screen);
    ~StaffSyncController() override;

    // Starts, restarts or stops the synchronisation for this session.
    void follow(const std::optional<SessionData> &session);
    StaffSyncService *service() const { return m_service; }

    void onRoleChanged(const QString &newRole);
    void onPermsChanged();
    void onRemoved();
    void showBanner(const QString &text);

private:
    static QCoro::Task<> removedFlow(QPointer<QWidget> screen, QString userId, QString userName);
    void stop();

    QPointer<QWidget> m_screen;
    StaffSyncService *m_service = nullptr;
    bool m_removedShown = false;
};

// The removed member's way out: forgets the store (preferences and session) and opens the store picker with the
// account's other stores.
QCoro::Task<> leaveRemovedStore(QPointer<QWidget> context, QString userId, QString userName);

} // namespace app::staff
