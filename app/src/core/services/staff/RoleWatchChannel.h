#pragma once
// Row changes of one member's `store_members` row in one store, on the channel "role_watch_<user>_<store>"
// (UPDATE events filtered on user and store by the back end). What RoleWatcher listens to.
#include "platform/backend/RealtimeChannel.h"

#include <QString>
#include <functional>
#include <memory>

namespace app {

class RoleWatchChannel {
public:
    static QString channelName(const QString &userId, const QString &storeId) {
        return QStringLiteral("role_watch_") + userId + QStringLiteral("_") + storeId;
    }

    // Joins the channel: `onChange` gets every update of the row, `onReady` runs once the back end confirms the
    // subscription, `onRefused` (with the back end's reason) when the join or the row subscription is refused —
    // the caller prints it and leaves, the channel would otherwise try again and again. Drop the channel (after
    // unsubscribe()) to leave. Throws when there is no back-end client.
    static std::shared_ptr<platform::backend::RealtimeChannel>
    subscribe(const QString &userId, const QString &storeId,
              std::function<void(const platform::backend::PostgresChange &)> onChange, std::function<void()> onReady,
              std::function<void(const QString &)> onRefused);
};

} // namespace app
