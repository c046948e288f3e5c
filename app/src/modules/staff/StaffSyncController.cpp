/*
 * Keeps at most one StaffSyncService running for a session that is not a manager's, and turns its
 * callbacks into session updates, provider refreshes and notices. follow() decides whether a
 * service should run and replaces it when the store, user or role differs; stop() takes it down.
 * The callbacks and handlers check that the controller and the screen still exist, so late events
 * do nothing. A removal passes from onRemoved() through removedFlow() to leaveRemovedStore(), two
 * coroutines that use none of the controller's fields.
 */
#include "modules/staff/StaffSyncController.h"

#include "core/permissions/UserActionPerms.h"
#include "core/providers/PermsVersionProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/services/UserAuthService.h"
#include "core/services/staff/StaffSyncService.h"
#include "core/theme/AppEmoji.h"
#include "modules/staff/RoleBadge.h"
#include "modules/staff/StaffCells.h"
#include "modules/staff/StaffRules.h"
#include "platform/errors/AppError.h"
#include "platform/ui/Banner.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "screens/store_picker/StorePickerArgs.h"

#include <QDebug>
#include <QTimer>

namespace app::staff {

using platform::state::ProviderContainer;

int &StaffSyncController::bannerHideMs() {
    static int ms = 3000;
    return ms;
}

StaffSyncController::StaffSyncController(QWidget *screen) : QObject(screen), m_screen(screen) {}

StaffSyncController::~StaffSyncController() { stop(); }

void StaffSyncController::stop() {
    if (!m_service) return;
    StaffSyncService *service = m_service;
    // Cleared before the service is stopped, so a call that comes back into the controller
    // meanwhile finds no service and does not stop it twice.
    m_service = nullptr;
    service->stop();
    // Its callbacks may be on the stack right now.
    service->deleteLater();
}

void StaffSyncController::follow(const std::optional<SessionData> &session) {
    // A session without a store id and one with an empty id are treated alike: no service runs.
    const QString store = session && session->storeId ? *session->storeId : QString();
    const bool wanted = session && !store.isEmpty() && !isManagerSession(session);
    if (!wanted) {
        stop();
        return;
    }
    // Repeated calls with an unchanged session keep the running service. The role is compared too,
    // so after onRoleChanged() has stored a new one, the next follow() replaces the service.
    if (m_service && m_service->storeId() == store && m_service->userId() == session->userId &&
        m_service->role() == session->role)
        return;
    stop();
    // The callbacks hold a guarded pointer, which becomes null if the controller is destroyed
    // before one of them is called.
    QPointer<StaffSyncController> self(this);
    m_service = new StaffSyncService(
        store, session->userId, session->role,
        [self](QString role) {
            if (self) self->onRoleChanged(role);
        },
        [self] {
            if (self) self->onPermsChanged();
        },
        [self] {
            if (self) self->onRemoved();
        },
        nullptr, this);
    m_service->start();
}

void StaffSyncController::showBanner(const QString &text) {
    if (!m_screen) return;
    platform::ui::BannerOptions options;
    options.icon = AppEmoji::icon(QStringLiteral("🔄"), 22);
    // Its time runs while it shows (a notice over it stops it).
    options.durationMs = bannerHideMs();
    platform::ui::Banner::show(m_screen, text, options);
}

void StaffSyncController::onRoleChanged(const QString &newRole) {
    if (!m_screen) return;
    showBanner(QStringLiteral("🔄 Vai trò của bạn đã đổi sang: ") + roleChangeLabel(newRole));
    auto &container = ProviderContainer::instance();
    const std::optional<SessionData> session = container.read(sessionProvider);
    // The session gets its new role before the lists are invalidated, so a fresh read meets the
    // new role and not the old one.
    if (session) container.notifier(sessionProvider).setSession(session->withRole(newRole));
    container.invalidate(_staffListProvider);
    container.invalidate(storeRolesProvider);
}

void StaffSyncController::onPermsChanged() {
    if (!m_screen) return;
    auto &container = ProviderContainer::instance();
    container.notifier(permsVersionProvider).bump();
    container.invalidate(userActionPermsProvider);
    showBanner(QStringLiteral("⚡ Quyền truy cập của bạn vừa được cập nhật"));
}

void StaffSyncController::onRemoved() {
    if (!m_screen || m_removedShown) return;
    // Never reset, so one controller starts the removal flow at most once, however often the
    // service reports it.
    m_removedShown = true;
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    removedFlow(m_screen, session ? session->userId : QString(), session ? session->userName : QString());
}

// The parameters are taken by value because they must live in the coroutine frame: references
// could dangle once the first co_await has returned to the caller.
QCoro::Task<> StaffSyncController::removedFlow(QPointer<QWidget> screen, QString userId, QString userName) {
    auto *dialog = new platform::ui::AlertDialog(QStringLiteral("Bạn đã bị xoá khỏi quán"),
                                                 QStringLiteral("Liên hệ quản lý để biết thêm chi tiết."));
    dialog->setObjectName(QStringLiteral("removedDialog"));
    dialog->addAction(QStringLiteral("Đóng"), true, platform::ui::AlertDialog::Primary);
    platform::ui::DialogOptions options;
    options.barrierDismissible = false;
    // Looked up before the wait, because the screen may be gone by the time the dialog closes.
    QPointer<QWidget> root = platform::ui::Navigator::rootOf(screen);
    co_await platform::ui::showDialog(screen, dialog, options);
    co_await leaveRemovedStore(root, userId, userName);
}

QCoro::Task<> leaveRemovedStore(QPointer<QWidget> context, QString userId, QString userName) {
    QList<StoreMembership> stores;
    try {
        stores = co_await UserAuthService::fetchStoreMemberships(userId);
    } catch (const std::exception &e) {
        // The picker still offers joining and creating a store.
        qInfo().noquote() << "[StaffSync] store list error: " + platform::errorText(e);
    }
    // Runs whether or not the list could be read; after an error stores is simply empty.
    co_await UserAuthService::forgetStore();
    auto &session = ProviderContainer::instance().notifier(sessionProvider);
    const std::optional<SessionData> current = ProviderContainer::instance().read(sessionProvider);
    // The session is read after the waits, during which it may have changed. If it is gone or
    // belongs to another user by now, it is left alone.
    if (current && current->userId == userId) {
        // Starting from an empty SessionData and copying three fields leaves the store, the role
        // and the owner flag at their defaults. A new field that should survive the removal must
        // be copied here.
        SessionData withoutStore;
        withoutStore.userId = current->userId;
        withoutStore.phone = current->phone;
        withoutStore.userName = current->userName;
        session.setSession(withoutStore);
    }
    // removedFlow() passes the navigator itself, while other callers may pass any widget inside
    // one. If the widget no longer exists, the navigation is skipped, but the store has already
    // been forgotten.
    auto *nav = qobject_cast<platform::ui::Navigator *>(context.data());
    if (!nav && context) nav = platform::ui::Navigator::rootOf(context);
    if (!nav) co_return;
    // The predicate refuses each route, so none stays under the picker and going back cannot reach
    // the old store's pages.
    nav->pushNamedAndRemoveUntil(
        QStringLiteral("/store_picker"), [](const platform::ui::RouteInfo &) { return false; },
        StorePickerArgs{stores, userId, userName});
}

} // namespace app::staff

#include "moc_StaffSyncController.cpp"
