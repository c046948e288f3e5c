#pragma once
// A client of the test back end signed in as one user, its requests scoped to one store ("x-store-id"): one
// device of a member. And the store and sign-in helpers of the repository tests that work on it.
#include "platform/backend/BackendClient.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace testsupport {

std::unique_ptr<platform::backend::BackendClient> memberClient(const QString &userId, const QString &storeId);

// `client` signed in with `token`, naming `store` as the current store (none: no store chosen): its token, its
// "x-store-id" and the repositories' current store (FixedStoreSource).
void actAs(platform::backend::BackendClient &client, const QByteArray &token, const std::optional<QString> &store);

// `client` (signed in as `userId`) joins `store` with the store's code, as the join sheet does; the test fails
// unless it joined and holds the store's default role ("waiter").
void joinWithCode(platform::backend::BackendClient &client, const QString &store, const QString &userId);

// A new account named `name` that joined `store` with its code on its own device (which names the store).
struct JoinedMember {
    QString id;
    QByteArray token;
    std::unique_ptr<platform::backend::BackendClient> client;
};
JoinedMember joinedByCode(const QString &store, const QString &name);
// A new account named `name`, made a member of `store` with `role` (superuser SQL), on its own device.
JoinedMember memberWithRole(const QString &store, const QString &name, const QString &role);

// A new, empty store of `owner` with `cashier` as its cashier (superuser SQL); answers its id.
QString newStoreOf(const QString &owner, const QString &cashier, const QString &name);

} // namespace testsupport
