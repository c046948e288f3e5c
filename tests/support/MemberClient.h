#pragma once
// A client of the test back end signed in as one user, its requests scoped to one store ("x-store-id"): one
// device of a member.
#include "platform/backend/BackendClient.h"

#include <QString>
#include <memory>

namespace testsupport {

std::unique_ptr<platform::backend::BackendClient> memberClient(const QString &userId, const QString &storeId);

} // namespace testsupport
