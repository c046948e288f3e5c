/*
 * Turns row changes of the current store into refreshes of the providers that depend on them.
 * start reads the session, opens one channel with a listener for each of two tables, and both
 * deliver to handleChange, which picks the providers by table and setting key. stop returns the
 * object to its idle state and runs before each start, on destruction and after a channel error.
 */
#include "main/shell/StoreConfigWatch.h"

#include "core/permissions/UserActionPerms.h"
#include "core/providers/PermsVersionProvider.h"
#include "core/providers/PinEnabledProvider.h"
#include "core/providers/RecoveryEmailProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/providers/SharedCells.h"
#include "core/repositories/ModuleRepository.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace app {

using platform::state::ProviderContainer;

StoreConfigWatch::StoreConfigWatch(QObject *parent) : QObject(parent) {}

StoreConfigWatch::~StoreConfigWatch() { stop(); }

void StoreConfigWatch::stop() {
    if (m_channel) m_channel->unsubscribe();
    m_channel.reset();
    m_name.clear();
    m_storeId.clear();
    // Forgotten with the store, so the first module list seen after the next start counts as new.
    m_modulesValue.reset();
    m_ready = false;
}

void StoreConfigWatch::start() {
    stop();
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session || session->storeId.value_or(QString()).isEmpty()) return;
    m_storeId = *session->storeId;
    m_name = QStringLiteral("store_config_") + m_storeId;
    try {
        using namespace platform::backend;
        auto channel = sb().channel(m_name);
        // The channel's callbacks hold a guarded pointer, as they may run after this object is
        // gone.
        QPointer<StoreConfigWatch> self(this);
        auto deliver = [self](const PostgresChange &change) {
            if (self) self->handleChange(change);
        };
        const QString filter = QStringLiteral("store_id=eq.") + m_storeId;
        channel->onPostgresChanges({.table = QStringLiteral("store_roles"), .filter = filter}, deliver);
        channel->onPostgresChanges({.table = QStringLiteral("app_settings"), .filter = filter}, deliver);
        channel->subscribe([self](ChannelStatus status, const QString &message) {
            if (!self) return;
            if (status == ChannelStatus::PostgresReady) self->m_ready = true;
            if (status != ChannelStatus::ChannelError || !self->m_channel) return;
            // Printed once; a refused channel would otherwise try again without end.
            qInfo().noquote() << "[StoreConfigWatch] subscribe error: " + message;
            // stop releases the channel, so it waits for the event loop instead of running inside
            // the channel's own callback.
            QTimer::singleShot(0, self, [self] {
                if (self) self->stop();
            });
        });
        m_channel = channel;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StoreConfigWatch] subscribe error: " + platform::errorText(e);
        m_channel.reset();
        m_name.clear();
    }
}

void StoreConfigWatch::handleChange(const platform::backend::PostgresChange &change) {
    // A deletion carries no new record, so the old row tells which store and setting it concerned.
    const Json &row = change.record.empty() ? change.oldRecord : change.record;
    const auto store = row.find("store_id");
    // A row without store_id is let through; one whose store_id is not a string or names another
    // store is dropped.
    if (store != row.end() && (!store->is_string() || QString::fromStdString(store->get<std::string>()) != m_storeId))
        return;
    auto &container = ProviderContainer::instance();
    const auto rolesChanged = [&] {
        container.notifier(permsVersionProvider).bump();
        container.invalidate(userActionPermsProvider);
    };
    if (change.table == QLatin1String("store_roles")) {
        qInfo().noquote() << "[StoreConfigWatch] store roles changed";
        rolesChanged();
        return;
    }
    if (change.table != QLatin1String("app_settings")) return;
    const auto key = row.find("key");
    // Without a readable key there is no telling which setting changed, so nothing is refreshed.
    if (key == row.end() || !key->is_string()) return;
    const QString name = QString::fromStdString(key->get<std::string>());
    if (name.startsWith(QLatin1String("perm_"))) {
        qInfo().noquote() << "[StoreConfigWatch] permissions changed: " + name;
        rolesChanged();
        return;
    }
    // Settings the settings page shows: read again (the value itself is not taken from the change).
    if (name == QLatin1String("shop_name")) {
        container.invalidate(shopNameProvider);
        return;
    }
    if (name == QLatin1String("pin_enabled")) {
        container.invalidate(pinEnabledProvider);
        return;
    }
    if (name == QLatin1String("recovery_email")) {
        container.invalidate(recoveryEmailProvider);
        return;
    }
    if (name != QLatin1String(ModuleRepository::kSettingsKey)) return;
    // Looked up in the new record, not in row: a deleted setting or a value that is not a string
    // counts as empty text.
    const auto value = change.record.find("value");
    const std::string text = value != change.record.end() && value->is_string() ? value->get<std::string>() : std::string();
    // An unset m_modulesValue equals no string, not even an empty one, so the first change always
    // passes. After that, only a text different from the last one refreshes the lists.
    if (m_modulesValue == text) return;  // a re-read that stored the same list
    m_modulesValue = text;
    qInfo().noquote() << "[StoreConfigWatch] active modules changed";
    container.invalidate(allModulesProvider);
    container.invalidate(activeModulesProvider);
}

} // namespace app

#include "moc_StoreConfigWatch.cpp"
