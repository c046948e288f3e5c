/*
 * Tells the devices of a store about changed roles, changed permissions and removed members, and
 * reacts to such news on the receiving side. The static broadcast functions send one event on the
 * store's channel and only print failures, since the change itself is already saved. An instance
 * listens after start() on that channel and on updates of store_roles. Role and removal events are
 * only hints: the membership row is read again, and the callback runs only if the row agrees. If
 * that read fails, the hint is kept and tried again when the channel next joins.
 */
#include "core/services/staff/StaffSyncService.h"

#include "core/services/SupabaseService.h"
#include "core/utils/NameText.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <utility>

namespace app {

using platform::backend::BackendClient;
using platform::backend::ChannelStatus;
using platform::backend::PostgresChange;

namespace {

// `present` separates a missing or non-string member from an empty string, which both look empty
// in the result. The handlers need that, because a missing role means something else than a
// different role.
QString payloadText(const Json &payload, const char *key, bool *present = nullptr) {
    const auto it = payload.is_object() ? payload.find(key) : payload.end();
    const bool has = payload.is_object() && it != payload.end() && it->is_string();
    if (present) *present = has;
    return has ? QString::fromStdString(it->get<std::string>()) : QString();
}

// True once the back end confirmed the event; false when it went out unconfirmed (see broadcastOnce).
QCoro::Task<bool> sendEvent(QString storeId, QString event, Json payload, BackendClient *client) {
    // The missing client is thrown as an error so that the broadcast functions print it like any
    // other failed send.
    BackendClient *db = client ? client : SupabaseService::client();
    if (!db) throw platform::AppError(SupabaseService::kNoServerMessage);
    const bool confirmed =
        co_await db->realtime().broadcastOnce(StaffSyncService::channelName(storeId), event, std::move(payload));
    co_return confirmed;
}

void printUnconfirmed(const QString &event, const QString &what) {
    qInfo().noquote() << "[StaffSync] " + event + " sent without a confirmation from the server → " + what;
}

} // namespace

// Catches everything derived from std::exception, because callers start it without awaiting it and
// could not handle an error. Sent but unconfirmed is printed differently from failed, since the
// event may still have arrived.
QCoro::Task<> StaffSyncService::broadcastRoleChanged(QString newRole, QString storeId, QString userId,
                                                     BackendClient *client) {
    try {
        const Json payload = {{"userId", userId.toStdString()}, {"newRole", newRole.toStdString()}};
        const bool confirmed = co_await sendEvent(storeId, QStringLiteral("role_changed"), payload, client);
        if (confirmed)
            qInfo().noquote() << "[StaffSync] Broadcast role_changed → " + userId + ": " + newRole;
        else
            printUnconfirmed(QStringLiteral("role_changed"), userId + ": " + newRole);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] broadcastRoleChanged error: " + platform::errorText(e);
    }
}

QCoro::Task<> StaffSyncService::broadcastPermsChanged(QString role, QString storeId, BackendClient *client) {
    try {
        const Json payload = {{"role", role.toStdString()}};
        const bool confirmed = co_await sendEvent(storeId, QStringLiteral("perms_changed"), payload, client);
        if (confirmed)
            qInfo().noquote() << "[StaffSync] Broadcast perms_changed → role: " + role;
        else
            printUnconfirmed(QStringLiteral("perms_changed"), QStringLiteral("role: ") + role);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] broadcastPermsChanged error: " + platform::errorText(e);
    }
}

// Prints only when the event went out unconfirmed or failed; a confirmed removal leaves no line.
QCoro::Task<> StaffSyncService::broadcastStaffRemoved(QString storeId, QString userId, BackendClient *client) {
    try {
        const Json payload = {{"userId", userId.toStdString()}};
        const bool confirmed = co_await sendEvent(storeId, QStringLiteral("staff_removed"), payload, client);
        if (!confirmed) printUnconfirmed(QStringLiteral("staff_removed"), userId);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] broadcastStaffRemoved error: " + platform::errorText(e);
    }
}

StaffSyncService::StaffSyncService(QString storeId, QString userId, QString role,
                                   std::function<void(QString)> onRoleChanged, std::function<void()> onPermsChanged,
                                   std::function<void()> onRemoved, BackendClient *client, QObject *parent)
    : QObject(parent), m_storeId(std::move(storeId)), m_userId(std::move(userId)), m_role(std::move(role)),
      m_onRoleChanged(std::move(onRoleChanged)), m_onPermsChanged(std::move(onPermsChanged)),
      m_onRemoved(std::move(onRemoved)), m_client(client) {}

// Ends both subscriptions. A callback that still arrives afterwards finds its QPointer null and
// does nothing.
StaffSyncService::~StaffSyncService() {
    if (m_staffChannel) m_staffChannel->unsubscribe();
    if (m_rolesChannel) m_rolesChannel->unsubscribe();
}

// The shared client is looked up at each call instead of being stored, so a replaced one is picked
// up by the next read.
BackendClient *StaffSyncService::client() const { return m_client ? m_client : SupabaseService::client(); }

// Handlers are registered before subscribe() on both channels, so no event can arrive without a
// receiver. Errors are printed and not rethrown; the caller is not told that listening failed.
QCoro::Task<> StaffSyncService::start() {
    try {
        BackendClient *db = client();
        if (!db) throw platform::AppError(SupabaseService::kNoServerMessage);
        // The channel callbacks may run after this object is destroyed, so they hold a guarded
        // pointer instead of `this` and test it first.
        QPointer<StaffSyncService> self(this);

        // Confirmed broadcasts: this device's own events sent through this channel are answered by the server.
        m_staffChannel = db->channel(channelName(m_storeId), {.broadcastAck = true});
        m_staffChannel->onBroadcast(QStringLiteral("*"), [self](const QString &event, const Json &payload) {
            if (self) self->handleBroadcast(event, payload);
        });
        m_staffChannel->subscribe([self](ChannelStatus status, const QString &) {
            if (!self) return;
            // This also runs when the channel joins again after a dropped connection, which is
            // when kept hints are retried. The error case below counts only once the channel has
            // joined, because a failed first join says nothing about removal; even then
            // confirmRemoved checks the row, so a plain connection error removes nobody.
            if (status == ChannelStatus::Subscribed) self->staffChannelJoined();
            // The back end ends a removed member's store channels with an error: the same hint as "staff_removed".
            if (status == ChannelStatus::ChannelError && self->m_staffJoined) confirmRemoved(self);
        });

        m_rolesChannel = db->channel(QStringLiteral("store_roles_changes_") + m_storeId);
        // Catches edits to the store's roles in the database itself, without relying on the
        // editing device to broadcast. The filter limits the events to this store.
        m_rolesChannel->onPostgresChanges(
            {.event = QStringLiteral("UPDATE"),
             .table = QStringLiteral("store_roles"),
             .filter = QStringLiteral("store_id=eq.") + m_storeId},
            [self](const PostgresChange &change) {
                if (!self) return;
                bool present = false;
                // Both names are composed, trimmed and lowered, so " Thu Ngân" in the table
                // matches "thu ngân" held here.
                const QString name = nameKey(payloadText(change.record, "name", &present)).trimmed().toLower();
                const QString mine = nameKey(self->m_role).trimmed().toLower();
                qInfo().noquote() << "[StaffSync] store_roles updated: " + name + " (mine: " + mine + ")";
                // An update that carries no name cannot be ruled out as this role's, so it
                // triggers a refresh as well.
                if ((!present || name == mine) && self->m_onPermsChanged) self->m_onPermsChanged();
            });
        // Waits for PostgresReady rather than Subscribed: the channel can be joined before
        // database changes start to flow.
        m_rolesChannel->subscribe([self](ChannelStatus status, const QString &) {
            if (self && status == ChannelStatus::PostgresReady) self->m_rolesJoined = true;
        });
        qInfo().noquote() << "[StaffSync] Subscribed to " + channelName(m_storeId) + " + store_roles realtime";
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] start error: " + platform::errorText(e);
    }
    co_return;
}

// Clearing the joined flags matters for a later start(): an error before the new join must not
// count as a removal hint. Kept hints and m_removed are not cleared, so a hint left unread is
// tried after the next join.
QCoro::Task<> StaffSyncService::stop() {
    if (m_staffChannel) m_staffChannel->unsubscribe();
    if (m_rolesChannel) m_rolesChannel->unsubscribe();
    m_staffChannel.reset();
    m_rolesChannel.reset();
    m_staffJoined = m_rolesJoined = false;
    qInfo().noquote() << "[StaffSync] Unsubscribed";
    co_return;
}

// Every device of the store receives every event, so each branch first checks whether the event
// concerns this member or role. Unknown events are ignored.
void StaffSyncService::handleBroadcast(const QString &event, const Json &payload) {
    if (event == QLatin1String("role_changed")) {
        bool hasRole = false;
        const QString user = payloadText(payload, "userId");
        const QString newRole = payloadText(payload, "newRole", &hasRole);
        if (user == m_userId && hasRole) confirmRoleChanged(QPointer<StaffSyncService>(this), newRole);
    } else if (event == QLatin1String("perms_changed")) {
        bool hasRole = false;
        const QString role = payloadText(payload, "role", &hasRole);
        // An event without a role is taken to concern this one too. No read is needed here, as the
        // callback carries no value from the payload.
        if (!hasRole || role == m_role) {
            qInfo().noquote() << "[StaffSync] Perms changed (broadcast) for role: " + role;
            if (m_onPermsChanged) m_onPermsChanged();
        }
    } else if (event == QLatin1String("staff_removed")) {
        if (payloadText(payload, "userId") == m_userId) confirmRemoved(QPointer<StaffSyncService>(this));
    }
}

// maybeSingle() gives null when there is no row, while a failed read throws. confirmRemoved
// depends on that difference: only null proves the removal, an error proves nothing.
QCoro::Task<Json> StaffSyncService::readMembership() {
    BackendClient *db = client();
    if (!db) throw platform::AppError(SupabaseService::kNoServerMessage);
    co_return co_await db->from(QStringLiteral("store_members"))
        .select(QStringLiteral("role"))
        .eq(QStringLiteral("store_id"), m_storeId.toStdString())
        .eq(QStringLiteral("user_id"), m_userId.toStdString())
        .maybeSingle()
        .execute();
}

void StaffSyncService::staffChannelJoined() {
    m_staffJoined = true;
    QPointer<StaffSyncService> self(this);
    // The hint is cleared before the read starts, not after. The new read can fail at once, for
    // example without a client, and store the hint again; clearing it afterwards would lose it.
    if (const std::optional<QString> role = std::exchange(m_unconfirmedRole, std::nullopt)) {
        qInfo().noquote() << "[StaffSync] Reading role_changed → " + *role + " again";
        confirmRoleChanged(self, *role);
    }
    if (std::exchange(m_unconfirmedRemoval, false)) {
        qInfo().noquote() << "[StaffSync] Reading staff_removed again";
        confirmRemoved(self);
    }
}

// Works through a guarded pointer because the object can be destroyed while the read is under way.
QCoro::Task<> StaffSyncService::confirmRoleChanged(QPointer<StaffSyncService> self, QString newRole) {
    try {
        const Json row = co_await self->readMembership();
        // Must come straight after the wait, before any member is used.
        if (!self) co_return;
        if (!row.is_object()) {
            qInfo().noquote() << "[StaffSync] role_changed → " + newRole + " not applied: no membership row";
            co_return;
        }
        const QString stored = payloadText(row, "role");
        // Guards against late or untrue events: if "manager" is announced but the row says
        // "cashier", nothing happens.
        if (stored != newRole) {
            qInfo().noquote() << "[StaffSync] role_changed → " + newRole + " not applied: the stored role is " + stored;
            co_return;
        }
        qInfo().noquote() << "[StaffSync] Role changed → " + stored;
        if (self->m_onRoleChanged) self->m_onRoleChanged(stored);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] role_changed → " + newRole +
                                 " not confirmed, read again when the channel joins again: " + platform::errorText(e);
        // Only the latest unconfirmed role is kept; a newer failed hint replaces the older one.
        if (self) self->m_unconfirmedRole = newRole;
    }
}

// Reached from both the staff_removed event and a channel error, and one removal can cause both.
QCoro::Task<> StaffSyncService::confirmRemoved(QPointer<StaffSyncService> self) {
    try {
        const Json row = co_await self->readMembership();
        // m_removed is tested after the wait because two reads can run at the same time and both
        // find the row gone; only the first to finish calls back.
        if (!self || self->m_removed) co_return;
        if (!row.is_null()) {
            qInfo().noquote() << "[StaffSync] staff_removed not applied: the membership row is still there";
            co_return;
        }
        // Set before the callback, so a second hint arriving during it does not report the removal
        // twice.
        self->m_removed = true;
        qInfo().noquote() << "[StaffSync] Removed from store";
        if (self->m_onRemoved) self->m_onRemoved();
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] staff_removed not confirmed, read again when the channel joins again: " +
                                 platform::errorText(e);
        if (self) self->m_unconfirmedRemoval = true;
    }
}

} // namespace app

#include "moc_StaffSyncService.cpp"
