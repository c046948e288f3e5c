#include "support/MemberClient.h"

#include "support/TestBackend.h"

namespace testsupport {

std::unique_ptr<platform::backend::BackendClient> memberClient(const QString &userId, const QString &storeId) {
    auto &be = TestBackend::instance();
    auto client = std::make_unique<platform::backend::BackendClient>(QUrl(be.baseUrl()), QString::fromUtf8(be.anonKey()));
    client->setAccessToken(QString::fromUtf8(be.mintUserToken(userId)));
    client->setHeader("x-store-id", storeId.toUtf8());
    return client;
}

} // namespace testsupport
