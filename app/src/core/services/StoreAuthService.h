#pragma once
// The current store as this device knows it, read from the local preferences on every call.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app {

// Keys "store_id", "store_code", "store_name", "device_id", "device_role"; each value text or none.
struct StoreInfo {
    std::optional<QString> storeId;     // "auth_store_id", else the legacy "store_id"
    std::optional<QString> storeCode;   // "auth_store_code", else "store_code"
    std::optional<QString> storeName;   // "auth_store_name", else "store_name"
    std::optional<QString> deviceId;    // "device_id"
    std::optional<QString> deviceRole;  // "auth_role", else "device_role"

    // The value under one of the five keys (none for any other key).
    std::optional<QString> value(const QString &key) const;
};

class StoreAuthService {
public:
    // A fallback key is read only when the first key is missing (an empty text is a value).
    static QCoro::Task<StoreInfo> getStoreInfo();
    // A new store's default categories, settings and roles, written by the server (only what is missing, so a
    // run that stopped can be repeated). Never fails; nothing is reported. Called by store creation.
    static QCoro::Task<> seedDefaults(platform::backend::BackendClient *client, QString storeId);
};

} // namespace app
