/*
 * Carries a call from a channel name to the handler found in the PluginRegistry, and turns
 * standard exceptions on the way back into ChannelError.
 */
#include "engine/MethodChannel.h"
#include "engine/MethodTable.h"
#include "engine/PluginRegistry.h"

namespace engine {

// The base class is initialised first, so it copies the message before m_message takes it over.
ChannelError::ChannelError(QString code, QString message, Json details)
    : std::runtime_error(message.toStdString()), m_code(std::move(code)), m_message(std::move(message)),
      m_details(std::move(details)) {}

MethodChannel::MethodChannel(QString name) : m_name(std::move(name)) {}

QCoro::Task<Json> MethodChannel::invoke(QString method, Json args) const {
    // A copy held by the coroutine: it stays usable across the await even if the channel's handler
    // is replaced meanwhile.
    MethodHandler handler = PluginRegistry::instance().handlerFor(m_name);
    if (!handler) {
        throw ChannelError(ChannelError::kMissingPlugin,
                           QStringLiteral("Chưa có plugin nào trên kênh \"%1\"").arg(m_name));
    }
    try {
        co_return co_await handler(std::move(method), std::move(args));
    } catch (const ChannelError &) {
        // Must come before the std::exception clause, which would replace the original code with
        // kFailed.
        throw;
    } catch (const std::exception &e) {
        throw ChannelError(ChannelError::kFailed, QString::fromUtf8(e.what()));
    }
}

// Values are not converted: {"id": 5} read with the key "id" throws, as 5 is not a string.
QString argString(const Json &args, const char *key) {
    if (args.is_object()) {
        auto it = args.find(key);
        if (it != args.end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
    }
    throw ChannelError(ChannelError::kBadArguments, QStringLiteral("Thiếu tham số \"%1\"").arg(QLatin1String(key)));
}

QString argStringOr(const Json &args, const char *key, const QString &fallback) {
    if (args.is_object()) {
        auto it = args.find(key);
        if (it != args.end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
    }
    return fallback;
}

} // namespace engine
