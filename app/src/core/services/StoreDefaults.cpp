// StoreAuthService::seedDefaults: the default data of a new store.
#include "core/services/StoreAuthService.h"

#include "platform/backend/BackendClient.h"

namespace app {

QCoro::Task<> StoreAuthService::seedDefaults(platform::backend::BackendClient *client, QString storeId) {
    if (!client) co_return;
    try {
        const Json args = {{"p_store_id", storeId.toStdString()}};
        co_await client->rpc(QStringLiteral("seed_store_defaults"), args).execute();
    } catch (...) {
    }
}

} // namespace app
