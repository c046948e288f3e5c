/*
 * Sends and receives one store's clock event over a realtime channel. Both sides take the channel
 * name from the store id and share kEvent, which is how a sender reaches the listeners of the same
 * store. A failed listen() shows only as a null pointer, so its caller has to check the result.
 */
#include "core/services/staff/ShiftBroadcast.h"

#include "platform/backend/BackendClient.h"
#include "platform/backend/RealtimeChannel.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>

namespace app {

QCoro::Task<> ShiftBroadcast::send(QString storeId, QString action, platform::backend::BackendClient *client) {
    // Without this, callers with no store would all meet on the bare channel "shifts:".
    if (storeId.isEmpty()) co_return;
    try {
        const Json payload = {{"action", action.toStdString()}};
        const QString channel = channelName(storeId);
        // Looked up inside the try, so an exception from sb() is printed too.
        platform::backend::BackendClient &db = client ? *client : platform::backend::sb();
        co_await db.realtime().broadcastOnce(channel, kEvent, payload);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ChamCong] shift broadcast error: " + platform::errorText(e);
    }
}

std::shared_ptr<platform::backend::RealtimeChannel> ShiftBroadcast::listen(const QString &storeId,
                                                                          std::function<void(const Json &)> onEvent) {
    if (storeId.isEmpty()) return nullptr;
    try {
        auto channel = platform::backend::sb().channel(channelName(storeId));
        // Registered before subscribe(), so no event can arrive without a handler.
        channel->onBroadcast(kEvent, [onEvent = std::move(onEvent)](const QString &, const Json &payload) {
            if (onEvent) onEvent(payload);
        });
        channel->subscribe();
        return channel;
    } catch (...) {
        return nullptr;
    }
}

} // namespace app
