#pragma once
// Phoenix channel frames: vsn 1.0.0 (one JSON object per text frame) and 2.0.0 text frames (JSON arrays).
#include <QByteArray>
#include <optional>
#include <string>
#include <velico/Json.h>

namespace backend::realtime {

enum class Vsn { V1, V2 };

// The serializer a connection asked for ("vsn" query parameter; absent means 1.0.0). nullopt: not supported.
std::optional<Vsn> vsnFromText(const QString &text);

struct Frame {
    std::string topic;
    std::string event;
    Json payload = Json::object();
    std::optional<std::string> ref;
    std::optional<std::string> joinRef;
};

// Parses a client frame; nullopt when it is not a frame of that version. A frame beyond the input limits (nesting,
// object width) is nullopt too, with the reason in `limitError` when given.
std::optional<Frame> decodeFrame(const QByteArray &text, Vsn vsn, std::string *limitError = nullptr);

// A server frame. vsn 1.0.0 carries topic, event, payload and ref (never join_ref); 2.0.0 is
// [join_ref, ref, topic, event, payload].
QByteArray encodeFrame(Vsn vsn, const std::string &topic, const std::string &event, const Json &payload,
                       const std::optional<std::string> &ref, const std::optional<std::string> &joinRef = {});
// The same with a payload that is already JSON text (kept byte for byte).
QByteArray encodeFrameRaw(Vsn vsn, const std::string &topic, const std::string &event, const QByteArray &payloadJson,
                          const std::optional<std::string> &ref, const std::optional<std::string> &joinRef = {});

// phx_reply payloads.
Json okReply(Json response = Json::object());
Json errorReply(const std::string &reason);

// A JSON string literal of the text.
QByteArray jsonString(const std::string &text);

namespace events {
inline constexpr const char *kJoin = "phx_join";
inline constexpr const char *kLeave = "phx_leave";
inline constexpr const char *kReply = "phx_reply";
inline constexpr const char *kClose = "phx_close";
inline constexpr const char *kError = "phx_error";
inline constexpr const char *kHeartbeat = "heartbeat";
inline constexpr const char *kAccessToken = "access_token";
inline constexpr const char *kBroadcast = "broadcast";
inline constexpr const char *kPresence = "presence";
inline constexpr const char *kPresenceState = "presence_state";
inline constexpr const char *kSystem = "system";
inline constexpr const char *kPostgresChanges = "postgres_changes";
} // namespace events

inline constexpr const char *kTopicPrefix = "realtime:";
inline constexpr const char *kPhoenixTopic = "phoenix";

} // namespace backend::realtime
