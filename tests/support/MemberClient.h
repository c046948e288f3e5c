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

// A new, empty store of `owner` with `cashier` as its cashier (superuser SQL); answers its id.
QString newStoreOf(const QString &owner, const QString &cashier, const QString &name);

} // namespace testsupport
