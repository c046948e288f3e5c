#include "core/services/staff/StaffSyncService.h"

#include "core/services/SupabaseService.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>

namespace app {

using platform::backend::BackendClient;
using platform::backend::ChannelStatus;
using platform::backend::PostgresChange;

namespace {

QString payloadText(const Json &payload, const char *key, bool *present = nullptr) {
    const auto it = payload.is_object() ? payload.find(key) : payload.end();
    const bool has = payload.is_object() && it != payload.end() && it->is_string();
    if (present) *present = has;
    return has ? QString::fromStdString(it->get<std::string>()) : QString();
}

QCoro::Task<> sendEvent(QString storeId, QString event, Json payload) {
    BackendClient *db = SupabaseService::client();
    if (!db) throw platform::AppError(SupabaseService::kNoServerMessage);
    co_await db->realtime().broadcastOnce(StaffSyncService::channelName(storeId), event, std::move(payload));
}

} // namespace

QCoro::Task<> StaffSyncService::broadcastRoleChanged(QString newRole, QString storeId, QString userId) {
    try {
        const Json payload = {{"userId", userId.toStdString()}, {"newRole", newRole.toStdString()}};
        co_await sendEvent(storeId, QStringLiteral("role_changed"), payload);
        qInfo().noquote() << "[StaffSync] Broadcast role_changed → " + userId + ": " + newRole;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] broadcastRoleChanged error: " + platform::errorText(e);
    }
}

QCoro::Task<> StaffSyncService::broadcastPermsChanged(QString role, QString storeId) {
    try {
        const Json payload = {{"role", role.toStdString()}};
        co_await sendEvent(storeId, QStringLiteral("perms_changed"), payload);
        qInfo().noquote() << "[StaffSync] Broadcast perms_changed → role: " + role;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] broadcastPermsChanged error: " + platform::errorText(e);
    }
}

QCoro::Task<> StaffSyncService::broadcastStaffRemoved(QString storeId, QString userId) {
    try {
        const Json payload = {{"userId", userId.toStdString()}};
        co_await sendEvent(storeId, QStringLiteral("staff_removed"), payload);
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

StaffSyncService::~StaffSyncService() {
    if (m_staffChannel) m_staffChannel->unsubscribe();
    if (m_rolesChannel) m_rolesChannel->unsubscribe();
}

BackendClient *StaffSyncService::client() const { return m_client ? m_client : SupabaseService::client(); }

QCoro::Task<> StaffSyncService::start() {
    try {
        BackendClient *db = client();
        if (!db) throw platform::AppError(SupabaseService::kNoServerMessage);
        QPointer<StaffSyncService> self(this);

        m_staffChannel = db->channel(channelName(m_storeId));
        m_staffChannel->onBroadcast(QStringLiteral("*"), [self](const QString &event, const Json &payload) {
            if (self) self->handleBroadcast(event, payload);
        });
        m_staffChannel->subscribe([self](ChannelStatus status, const QString &) {
            if (!self) return;
            if (status == ChannelStatus::Subscribed) self->m_staffJoined = true;
            // The back end ends a removed member's store channels with an error: the same hint as "staff_removed".
            if (status == ChannelStatus::ChannelError && self->m_staffJoined) confirmRemoved(self);
        });

        m_rolesChannel = db->channel(QStringLiteral("store_roles_changes_") + m_storeId);
        m_rolesChannel->onPostgresChanges(
            {.event = QStringLiteral("UPDATE"), .table = QStringLiteral("store_roles"),
             .filter = QStringLiteral("store_id=eq.") + m_storeId},
            [self](const PostgresChange &change) {
                if (!self) return;
                bool present = false;
                const QString name = payloadText(change.record, "name", &present).trimmed().toLower();
                const QString mine = self->m_role.trimmed().toLower();
                qInfo().noquote() << "[StaffSync] store_roles updated: " + name + " (mine: " + mine + ")";
                if ((!present || name == mine) && self->m_onPermsChanged) self->m_onPermsChanged();
            });
        m_rolesChannel->subscribe([self](ChannelStatus status, const QString &) {
            if (self && status == ChannelStatus::PostgresReady) self->m_rolesJoined = true;
        });
        qInfo().noquote() << "[StaffSync] Subscribed to " + channelName(m_storeId) + " + store_roles realtime";
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffSync] start error: " + platform::errorText(e);
    }
    co_return;
}

QCoro::Task<> StaffSyncService::stop() {
    if (m_staffChannel) m_staffChannel->unsubscribe();
    if (m_rolesChannel) m_rolesChannel->unsubscribe();
    m_staffChannel.reset();
    m_rolesChannel.reset();
    m_staffJoined = m_rolesJoined = false;
    qInfo().noquote() << "[StaffSync] Unsubscribed";
    co_return;
}

void StaffSyncService::handleBroadcast(const QString &event, const Json &payload) {
    if (event == QLatin1String("role_changed")) {
        bool hasRole = false;
        const QString user = payloadText(payload, "userId");
        const QString newRole = payloadText(payload, "newRole", &hasRole);
        if (user == m_userId && hasRole) confirmRoleChanged(QPointer<StaffSyncService>(this), newRole);
    } else if (event == QLatin1String("perms_changed")) {
        bool hasRole = false;
        const QString role = payloadText(payload, "role", &hasRole);
        if (!hasRole || role == m_role) {
            qInfo().noquote() << "[StaffSync] Perms changed (broadcast) for role: " + role;
            if (m_onPermsChanged) m_onPermsChanged();
        }
    } else if (event == QLatin1String("staff_removed")) {
        if (payloadText(payload, "userId") == m_userId) confirmRemoved(QPointer<StaffSyncService>(this));
    }
}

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

QCoro::Task<> StaffSyncService::confirmRoleChanged(QPointer<StaffSyncService> self, QString newRole) {
    try {
        const Json row = co_await self->readMembership();
        if (!self || !row.is_object()) co_return;
        const QString stored = payloadText(row, "role");
        if (stored != newRole) co_return;
        qInfo().noquote() << "[StaffSync] Role changed → " + stored;
        if (self->m_onRoleChanged) self->m_onRoleChanged(stored);
    } catch (...) {
    }
}

QCoro::Task<> StaffSyncService::confirmRemoved(QPointer<StaffSyncService> self) {
    try {
        const Json row = co_await self->readMembership();
        if (!self || !row.is_null() || self->m_removed) co_return;
        self->m_removed = true;
        qInfo().noquote() << "[StaffSync] Removed from store";
        if (self->m_onRemoved) self->m_onRemoved();
    } catch (...) {
    }
}

} // namespace app

#include "moc_StaffSyncService.cpp"
