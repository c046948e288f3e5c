#pragma once
// Named method channels: the only road between the application library and the host's plugins.
#include "engine/Export.h"

#include <velico/Json.h>

#include <QString>
#include <functional>
#include <stdexcept>
#include <qcoro/qcorotask.h>

namespace engine {

// The error a channel call ends with: a missing plugin, an unknown method, or the plugin's own failure.
class ENGINE_EXPORT ChannelError : public std::runtime_error {
public:
    ChannelError(QString code, QString message, Json details = nullptr);
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const Json &details() const { return m_details; }

    static constexpr const char *kMissingPlugin = "missing_plugin";
    static constexpr const char *kNotImplemented = "not_implemented";
    static constexpr const char *kBadArguments = "bad_arguments";
    static constexpr const char *kFailed = "failed";

private:
    QString m_code;
    QString m_message;
    Json m_details;
};

// A handler answers one call on its channel. Arguments and results are JSON; bytes travel as JSON binary.
using MethodHandler = std::function<QCoro::Task<Json>(QString method, Json args)>;

class ENGINE_EXPORT MethodChannel {
public:
    explicit MethodChannel(QString name);
    const QString &name() const { return m_name; }

    // Calls the plugin registered on this channel. Throws ChannelError; never crashes on a
    // missing plugin or an unknown method.
    QCoro::Task<Json> invoke(QString method, Json args = Json::object()) const;

private:
    QString m_name;
};

} // namespace engine
