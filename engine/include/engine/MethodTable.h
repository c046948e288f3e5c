#pragma once
// A plugin's methods by name; an unknown name answers with ChannelError(not_implemented).
#include "engine/MethodChannel.h"

#include <map>

namespace engine {

class MethodTable {
public:
    using Method = std::function<QCoro::Task<Json>(Json args)>;
    using SyncMethod = std::function<Json(const Json &args)>;

    MethodTable &on(const QString &method, Method fn) {
        m_methods[method] = std::move(fn);
        return *this;
    }

    // A method that answers at once.
    MethodTable &onSync(const QString &method, SyncMethod fn) {
        m_methods[method] = [fn = std::move(fn)](Json args) -> QCoro::Task<Json> {
            co_return fn(args);
        };
        return *this;
    }

    MethodHandler handler(QString channel) const {
        auto methods = m_methods;
        return [methods = std::move(methods), channel = std::move(channel)](QString method, Json args)
                   -> QCoro::Task<Json> {
            auto it = methods.find(method);
            if (it == methods.end()) {
                throw ChannelError(ChannelError::kNotImplemented,
                                   QStringLiteral("Kênh \"%1\" không có phương thức \"%2\"").arg(channel, method));
            }
            return it->second(std::move(args));
        };
    }

private:
    std::map<QString, Method> m_methods;
};

// Helpers for reading arguments; a missing or mistyped argument is a ChannelError(bad_arguments).
ENGINE_EXPORT QString argString(const Json &args, const char *key);
ENGINE_EXPORT QString argStringOr(const Json &args, const char *key, const QString &fallback);

} // namespace engine
