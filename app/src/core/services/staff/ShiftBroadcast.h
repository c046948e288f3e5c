#pragma once
// The store's clock broadcast: channel "shifts:" + store id, event "shift_changed" with {action: "clock_in" |
// "clock_out"}. The time clock sends it after each clock-in and clock-out; the staff list reloads on it.
//
//   ShiftBroadcast::send(storeId, ShiftBroadcast::kClockIn);          // fire and forget; never fails its caller
//   m_sub = ShiftBroadcast::listen(storeId, [this](const Json &) { reload(); });  // drop m_sub to leave
#include <velico/Json.h>

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
class RealtimeChannel;
} // namespace platform::backend

namespace app {

class ShiftBroadcast {
public:
    static inline const QString kEvent = QStringLiteral("shift_changed");
    static inline const QString kClockIn = QStringLiteral("clock_in");
    static inline const QString kClockOut = QStringLiteral("clock_out");

    static QString channelName(const QString &storeId) { return QStringLiteral("shifts:") + storeId; }

    // Joins the channel, sends the event once joined, leaves. Nothing waits for other devices; failures are
    // printed ("[ChamCong] shift broadcast error: …") and swallowed. `client`: the sending device's (nullptr: the
    // shared one).
    static QCoro::Task<> send(QString storeId, QString action, platform::backend::BackendClient *client = nullptr);

    // Calls `onEvent` with the payload of every "shift_changed" on the store's channel until the returned channel
    // is dropped. Null (and nothing printed) when there is no store or no back-end client.
    static std::shared_ptr<platform::backend::RealtimeChannel> listen(const QString &storeId,
                                                                      std::function<void(const Json &)> onEvent);
};

} // namespace app
