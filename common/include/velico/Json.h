#pragma once
// One JSON type for all data: keeps whole numbers and reals apart and keeps member order.
#include <nlohmann/json.hpp>
#include <QString>
#include <QByteArray>

using Json = nlohmann::ordered_json;

// Instantiated once, in common/src/Json.cpp.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace velico {

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString toQ(const std::string &s) { return QString::fromStdString(s); }

// Parses bytes as JSON; throws Json::parse_error on bad input.
Json parseJson(const QByteArray &bytes);

// Compact JSON text; invalid UTF-8 in strings is replaced.
QByteArray dumpJson(const Json &j);

// Reads a string member, or a default when absent or not a string.
inline QString jsonString(const Json &obj, const char *key, const QString &fallback = {}) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return toQ(it->get<std::string>());
}

} // namespace velico
