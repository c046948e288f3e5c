#include "core/services/staff/RoleWatchChannel.h"

#include "platform/backend/RepositoryBase.h"

#include <QDebug>

namespace app {

std::shared_ptr<platform::backend::RealtimeChannel>
RoleWatchChannel::subscribe(const QString &userId, const QString &storeId,
                            std::function<void(const platform::backend::PostgresChange &)> onChange,
                            std::function<void()> onReady) {
    using namespace platform::backend;
    auto channel = sb().channel(channelName(userId, storeId));
    PostgresChangeFilter filter;
    filter.event = QStringLiteral("UPDATE");
    filter.table = QStringLiteral("store_members");
    filter.filter = QStringLiteral("user_id=eq.") + userId + QStringLiteral(",store_id=eq.") + storeId;
    channel->onPostgresChanges(filter, std::move(onChange));
    channel->subscribe([onReady = std::move(onReady)](ChannelStatus status, const QString &message) {
        if (status == ChannelStatus::PostgresReady && onReady) onReady();
        if (status == ChannelStatus::ChannelError) qInfo().noquote() << "[RoleWatcher] subscribe error: " + message;
    });
    return channel;
}

} // namespace app
