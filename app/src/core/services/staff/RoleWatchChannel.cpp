/*
 * Opens a realtime channel that reports updates of one member's row in one store. The row handler
 * is registered before the join, and the join's status is then passed on through the other two
 * callbacks. The caller holds the returned channel.
 */
#include "core/services/staff/RoleWatchChannel.h"

#include "platform/backend/RepositoryBase.h"


namespace app {

std::shared_ptr<platform::backend::RealtimeChannel>
RoleWatchChannel::subscribe(const QString &userId, const QString &storeId,
                            std::function<void(const platform::backend::PostgresChange &)> onChange,
                            std::function<void()> onReady, std::function<void(const QString &)> onRefused) {
    using namespace platform::backend;
    auto channel = sb().channel(channelName(userId, storeId));
    PostgresChangeFilter filter;
    filter.event = QStringLiteral("UPDATE");
    filter.table = QStringLiteral("store_members");
    // For user u1 and store s1 this reads "user_id=eq.u1,store_id=eq.s1".
    filter.filter = QStringLiteral("user_id=eq.") + userId + QStringLiteral(",store_id=eq.") + storeId;
    channel->onPostgresChanges(filter, std::move(onChange));
    channel->subscribe([onReady = std::move(onReady), onRefused = std::move(onRefused)](ChannelStatus status,
                                                                                        const QString &message) {
        // Either callback may be left empty, since calling an empty std::function throws. Other
        // statuses are passed over.
        if (status == ChannelStatus::PostgresReady && onReady) onReady();
        if (status == ChannelStatus::ChannelError && onRefused) onRefused(message);
    });
    return channel;
}

} // namespace app
