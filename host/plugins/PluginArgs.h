/*
 * Typed readers over a JSON argument object, built on argFind and badArgument: an argument that is
 * missing or null gives the empty or fallback value, while one of the wrong type throws.
 */
#pragma once
// Reading plugin arguments; a mistyped argument is a ChannelError(bad_arguments).
#include <engine/MethodTable.h>
#include <velico/Json.h>

#include <QStringList>
#include <optional>

namespace hostplugins {

[[noreturn]] inline void badArgument(const char *key) {
    throw engine::ChannelError(engine::ChannelError::kBadArguments,
                               QStringLiteral("Tham số \"%1\" không hợp lệ").arg(QLatin1String(key)));
}

// Returns a pointer into `args`, so it is valid only while `args` lives; a non-object, a missing
// key and a null give nullptr alike.
inline const Json *argFind(const Json &args, const char *key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) return nullptr;
    return &*it;
}

inline std::optional<qint64> argOptInt(const Json &args, const char *key) {
    const Json *v = argFind(args, key);
    if (!v) return std::nullopt;
    // A JSON 5 passes and a 5.0 is refused; argOptDouble takes both.
    if (v->is_number_integer()) return v->get<qint64>();
    badArgument(key);
}

inline std::optional<double> argOptDouble(const Json &args, const char *key) {
    const Json *v = argFind(args, key);
    if (!v) return std::nullopt;
    if (v->is_number()) return v->get<double>();
    badArgument(key);
}

inline bool argBoolOr(const Json &args, const char *key, bool fallback) {
    const Json *v = argFind(args, key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    badArgument(key);
}

inline QStringList argStringList(const Json &args, const char *key) {
    const Json *v = argFind(args, key);
    if (!v) return {};
    if (!v->is_array()) badArgument(key);
    QStringList out;
    for (const auto &item : *v) {
        // One element that is not a string refuses the whole list.
        if (!item.is_string()) badArgument(key);
        out << QString::fromStdString(item.get<std::string>());
    }
    return out;
}

inline Json stringOrNull(const QString &path) { return path.isEmpty() ? Json(nullptr) : Json(path.toStdString()); }

} // namespace hostplugins
