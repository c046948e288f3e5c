/*
 * Translates between websocket text and Frame values for both protocol versions. Decoding picks
 * the five fields from an object or an array and then validates them in one shared path; encoding
 * writes the envelope by hand around payload text that is already JSON.
 */
#include "realtime/Protocol.h"

#include <QString>
#include "http/BoundedJson.h"

namespace backend::realtime {

namespace {

// An integer ref becomes text, so a client that sent 5 gets "5" back as a string. Other types
// count as no ref.
std::optional<std::string> refText(const Json &v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.dump();
    return std::nullopt;
}

QByteArray refJson(const std::optional<std::string> &ref) { return ref ? jsonString(*ref) : QByteArray("null"); }

} // namespace

std::optional<Vsn> vsnFromText(const QString &text) {
    if (text.isEmpty() || text == QLatin1String("1.0.0")) return Vsn::V1;
    if (text == QLatin1String("2.0.0")) return Vsn::V2;
    return std::nullopt;
}

QByteArray jsonString(const std::string &text) {
    // Invalid UTF-8 is replaced, since the default error handler of dump would throw.
    return QByteArray::fromStdString(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Frame> decodeFrame(const QByteArray &text, Vsn vsn, std::string *limitError) {
    Json j;
    try {
        j = http::parseBoundedJson(text);
    } catch (const http::JsonLimitError &e) {
        // Set for a limit error alone, which lets the caller tell an oversized frame from a
        // malformed one.
        if (limitError) *limitError = e.what();
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    Frame f;
    const Json *topic = nullptr, *event = nullptr, *payload = nullptr, *ref = nullptr, *joinRef = nullptr;
    if (vsn == Vsn::V1) {
        if (!j.is_object()) return std::nullopt;
        auto pick = [&j](const char *key) -> const Json * {
            auto it = j.find(key);
            return it == j.end() ? nullptr : &*it;
        };
        topic = pick("topic");
        event = pick("event");
        payload = pick("payload");
        ref = pick("ref");
        joinRef = pick("join_ref");
    } else {
        if (!j.is_array() || j.size() != 5) return std::nullopt;
        joinRef = &j[0];
        ref = &j[1];
        topic = &j[2];
        event = &j[3];
        payload = &j[4];
    }
    if (!topic || !topic->is_string() || !event || !event->is_string()) return std::nullopt;
    f.topic = topic->get<std::string>();
    f.event = event->get<std::string>();
    // A missing or null payload stays the empty object. Other types pass through, so a handler has
    // to check for an object itself.
    if (payload && !payload->is_null()) f.payload = *payload;
    if (ref) f.ref = refText(*ref);
    if (joinRef) f.joinRef = refText(*joinRef);
    return f;
}

// The payload is spliced in unchecked and must be one complete JSON value. In V2, join ref 1
// without a ref gives ["1",null,"realtime:a","broadcast",{}]; V1 drops the join ref.
QByteArray encodeFrameRaw(Vsn vsn, const std::string &topic, const std::string &event, const QByteArray &payloadJson,
                          const std::optional<std::string> &ref, const std::optional<std::string> &joinRef) {
    QByteArray out;
    out.reserve(payloadJson.size() + topic.size() + event.size() + 64);
    if (vsn == Vsn::V1) {
        out += "{\"topic\":";
        out += jsonString(topic);
        out += ",\"event\":";
        out += jsonString(event);
        out += ",\"payload\":";
        out += payloadJson;
        out += ",\"ref\":";
        out += refJson(ref);
        out += '}';
    } else {
        out += '[';
        out += refJson(joinRef);
        out += ',';
        out += refJson(ref);
        out += ',';
        out += jsonString(topic);
        out += ',';
        out += jsonString(event);
        out += ',';
        out += payloadJson;
        out += ']';
    }
    return out;
}

QByteArray encodeFrame(Vsn vsn, const std::string &topic, const std::string &event, const Json &payload,
                       const std::optional<std::string> &ref, const std::optional<std::string> &joinRef) {
    return encodeFrameRaw(vsn, topic, event, velico::dumpJson(payload), ref, joinRef);
}

Json okReply(Json response) { return Json{{"status", "ok"}, {"response", std::move(response)}}; }

Json errorReply(const std::string &reason) {
    return Json{{"status", "error"}, {"response", Json{{"reason", reason}}}};
}

} // namespace backend::realtime
