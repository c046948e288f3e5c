#pragma once
// How the facades reach their plugin: one named method channel each.
#include <engine/MethodChannel.h>
#include <velico/Channels.h>

namespace platform::facades {

inline engine::MethodChannel channelOf(const velico::channels::PluginInfo &plugin) {
    return engine::MethodChannel(QString::fromLatin1(plugin.channel));
}

inline std::optional<QString> optionalString(const Json &value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return std::nullopt;
}

inline Json stringList(const QStringList &list) {
    Json out = Json::array();
    for (const QString &s : list) out.push_back(s.toStdString());
    return out;
}

} // namespace platform::facades
