/*
 * Guards access to the shared back-end client with a process-wide flag and sends the shop
 * registration through it. initialize has to succeed before client returns anything but nullptr,
 * and registerShop depends on that pointer. Failures are caught here and show up only as a null
 * client or a false result.
 */
#include "core/services/SupabaseService.h"

#include "platform/backend/BackendClient.h"

#include <QDateTime>

namespace app {

namespace {
bool &initializedFlag() {
    static bool flag = false;
    return flag;
}
} // namespace

QCoro::Task<> SupabaseService::initialize() {
    if (initializedFlag()) co_return;
    try {
        platform::backend::BackendClient::initialize();
        // Set only after the client's own set-up has returned without throwing, so a failed
        // attempt leaves the flag false and a later initialize tries again.
        initializedFlag() = true;
    } catch (...) {
    }
}

bool SupabaseService::isInitialized() { return initializedFlag(); }

platform::backend::BackendClient *SupabaseService::client() {
    if (!initializedFlag()) return nullptr;
    try {
        return &platform::backend::BackendClient::instance();
    } catch (...) {
        return nullptr;
    }
}

void SupabaseService::setStoreHeader(const std::optional<QString> &storeId) {
    try {
        // Goes to the instance directly rather than through client(), so the flag is not
        // consulted; an exception from it is swallowed below.
        auto &client = platform::backend::BackendClient::instance();
        if (storeId)
            client.setHeader("x-store-id", storeId->toUtf8());
        else
            client.removeHeader("x-store-id");
    } catch (...) {
    }
}

QString SupabaseService::localTimestamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QCoro::Task<bool> SupabaseService::registerShop(QString city, QString email, QString ownerName, QString phone,
                                                QString shopName) {
    platform::backend::BackendClient *sb = client();
    if (!sb) co_return false;
    try {
        Json args = Json::object();
        args["p_shop_name"] = shopName.trimmed().toStdString();
        args["p_owner_name"] = ownerName.trimmed().toStdString();
        args["p_email"] = email.toLower().trimmed().toStdString();
        args["p_phone"] = phone.trimmed().toStdString();
        args["p_address"] = "";
        args["p_city"] = city.trimmed().toStdString();
        args["p_app_version"] = "1.0.0";
        args["p_installed_at"] = localTimestamp().toStdString();
        args["p_last_seen_at"] = localTimestamp().toStdString();
        auto call = sb->rpc(QStringLiteral("register_shop"), std::move(args));
        co_await call.execute();
        co_return true;
    } catch (...) {
    }
    co_return false;
}

// Afterwards client() answers nullptr until initialize has run again.
void SupabaseService::resetForTests() { initializedFlag() = false; }

} // namespace app
