#pragma once
// The realtime envelope (Phoenix channels, serializer 1.0.0): one JSON object per text frame.
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace platform::backend {

struct PhoenixMessage {
    QString topic;
    QString event;
    Json payload = Json::object();
    std::optional<QString> ref;
    std::optional<QString> joinRef;

    QByteArray encode() const;
    // nullopt for a frame that is not an envelope.
    static std::optional<PhoenixMessage> decode(const QByteArray &frame);
};

namespace phoenix {
inline constexpr const char *kJoin = "phx_join";
inline constexpr const char *kLeave = "phx_leave";
inline constexpr const char *kReply = "phx_reply";
inline constexpr const char *kClose = "phx_close";
inline constexpr const char *kError = "phx_error";
inline constexpr const char *kHeartbeat = "heartbeat";
inline constexpr const char *kAccessToken = "access_token";
inline constexpr const char *kSystem = "system";
inline constexpr const char *kBroadcast = "broadcast";
inline constexpr const char *kPostgresChanges = "postgres_changes";
} // namespace phoenix

} // namespace platform::backend
