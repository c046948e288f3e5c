/*
 * Reads the store and device values from the local preferences into a StoreInfo, which gives them
 * out by field or by key.
 */
#include "core/services/StoreAuthService.h"

#include "platform/facades/Prefs.h"

namespace app {

// These keys are StoreInfo's own, not the preference names: "store_id" also returns a value that
// was read from "auth_store_id".
std::optional<QString> StoreInfo::value(const QString &key) const {
    if (key == QLatin1String("store_id")) return storeId;
    if (key == QLatin1String("store_code")) return storeCode;
    if (key == QLatin1String("store_name")) return storeName;
    if (key == QLatin1String("device_id")) return deviceId;
    if (key == QLatin1String("device_role")) return deviceRole;
    return std::nullopt;
}

QCoro::Task<StoreInfo> StoreAuthService::getStoreInfo() {
    const platform::Prefs *prefs = co_await platform::Prefs::instance();
    // Each value falls back on its own, so one StoreInfo can mix both sets of keys. A null
    // fallback means there is no second name to try.
    auto read = [prefs](const char *key, const char *fallback) {
        std::optional<QString> v = prefs->getString(QString::fromLatin1(key));
        if (!v && fallback) v = prefs->getString(QString::fromLatin1(fallback));
        return v;
    };
    StoreInfo info;
    info.storeId = read("auth_store_id", "store_id");
    info.storeCode = read("auth_store_code", "store_code");
    info.storeName = read("auth_store_name", "store_name");
    info.deviceId = read("device_id", nullptr);
    info.deviceRole = read("auth_role", "device_role");
    co_return info;
}

} // namespace app
