#pragma once
// One JSON type for all data: keeps whole numbers and reals apart and keeps member order.
#include <nlohmann/json.hpp>
#include <QString>
#include <QByteArray>

using Json = nlohmann::ordered_json;

namespace velico {

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString toQ(const std::string &s) { return QString::fromStdString(s); }

// Parses bytes as JSON; throws Json::parse_error on bad input.
inline Json parseJson(const QByteArray &bytes) {
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

inline QByteArray dumpJson(const Json &j) {
    return QByteArray::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Reads a string member, or a default when absent or not a string.
inline QString jsonString(const Json &obj, const char *key, const QString &fallback = {}) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return toQ(it->get<std::string>());
}

} // namespace velico
