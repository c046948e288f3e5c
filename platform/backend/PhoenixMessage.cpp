/*
 * Converts realtime envelopes to and from JSON text frames. encode() writes the fields as they
 * stand, while decode() accepts a JSON object whose topic and event are text; malformed JSON gives
 * nullopt rather than an exception.
 */
#include "platform/backend/PhoenixMessage.h"

namespace platform::backend {
namespace {

// A numeric ref is read as its text, so 7 and "7" compare equal later; null, absent or otherwise
// typed means no ref.
std::optional<QString> refOf(const Json &obj, const char *key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return velico::toQ(it->get<std::string>());
    if (it->is_number()) return velico::toQ(it->dump());
    return std::nullopt;
}

} // namespace

QByteArray PhoenixMessage::encode() const {
    Json j = Json::object();
    j["topic"] = topic.toStdString();
    j["event"] = event.toStdString();
    j["payload"] = payload;
    // An absent ref goes out as null, whereas an absent join_ref leaves its key out.
    j["ref"] = ref ? Json(ref->toStdString()) : Json(nullptr);
    if (joinRef) j["join_ref"] = joinRef->toStdString();
    return velico::dumpJson(j);
}

std::optional<PhoenixMessage> PhoenixMessage::decode(const QByteArray &frame) {
    Json j;
    try {
        j = velico::parseJson(frame);
    } catch (...) {
        return std::nullopt;
    }
    if (!j.is_object()) return std::nullopt;
    auto topic = j.find("topic");
    auto event = j.find("event");
    if (topic == j.end() || !topic->is_string() || event == j.end() || !event->is_string()) return std::nullopt;
    PhoenixMessage m;
    m.topic = velico::toQ(topic->get<std::string>());
    m.event = velico::toQ(event->get<std::string>());
    if (auto p = j.find("payload"); p != j.end() && !p->is_null()) m.payload = *p;
    m.ref = refOf(j, "ref");
    m.joinRef = refOf(j, "join_ref");
    return m;
}

} // namespace platform::backend
