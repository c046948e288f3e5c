#include "core/services/SupabaseService.h"

#include "platform/backend/BackendClient.h"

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
        auto &client = platform::backend::BackendClient::instance();
        if (storeId)
            client.setHeader("x-store-id", storeId->toUtf8());
        else
            client.removeHeader("x-store-id");
    } catch (...) {
    }
}

void SupabaseService::resetForTests() { initializedFlag() = false; }

} // namespace app
