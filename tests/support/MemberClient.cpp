#include "support/MemberClient.h"

#include "support/FixedStoreSource.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

namespace testsupport {

std::unique_ptr<platform::backend::BackendClient> memberClient(const QString &userId, const QString &storeId) {
    auto &be = TestBackend::instance();
    auto client =
        std::make_unique<platform::backend::BackendClient>(QUrl(be.baseUrl()), QString::fromUtf8(be.anonKey()));
    client->setAccessToken(QString::fromUtf8(be.mintUserToken(userId)));
    client->setHeader("x-store-id", storeId.toUtf8());
    return client;
}

void actAs(platform::backend::BackendClient &client, const QByteArray &token, const std::optional<QString> &store) {
    client.setAccessToken(QString::fromLatin1(token));
    if (store)
        client.setHeader("x-store-id", store->toUtf8());
    else
        client.removeHeader("x-store-id");
    FixedStoreSource::install(store);
}

QString newStoreOf(const QString &owner, const QString &cashier, const QString &name) {
    auto &be = TestBackend::instance();
    const QString id = newUuid();
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, $2, $3, $4) RETURNING id"),
             {id, name, QStringLiteral("VL-") + id.left(6).toUpper(), owner});
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $3, 'owner', true), ($2, $3, 'cashier', false) RETURNING id"),
             {owner, cashier, id});
    return id;
}

} // namespace testsupport
