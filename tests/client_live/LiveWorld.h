#pragma once
// The client against a real velico_backend: test tables secured like the application's, two stores, three
// users, and clients signed in as each of them.
#include "platform/backend/BackendClient.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QString>
#include <memory>

namespace live {

// alice owns S1, bob owns S2, carol works in both
struct LiveWorld : testsupport::TwoStores {
    static LiveWorld &get();
};

// A new client on the test back end with the public key, signed in with `token` when given.
std::unique_ptr<platform::backend::BackendClient> client(const QByteArray &token = {});
// A client that carries the service key (bypasses row security), for seeding through the client itself.
std::unique_ptr<platform::backend::BackendClient> serviceClient();

QString uuid();
// The two stores' ids as JSON values for filters.
inline Json s1() { return Json(LiveWorld::get().s1.toStdString()); }
inline Json s2() { return Json(LiveWorld::get().s2.toStdString()); }
// Sorted values of `key` in an array of rows.
QStringList column(const Json &rows, const char *key = "name");

} // namespace live
