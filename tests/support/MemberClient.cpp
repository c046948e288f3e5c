/*
 * Prepares accounts, stores and signed-in clients on the shared TestBackend. newAccount() is the
 * common start of joinedByCode() and memberWithRole(): it makes the account, a token and a client,
 * and the two differ in how the membership comes about, through the API or by direct SQL. The
 * helpers do not remove the rows they insert, so these stay for later tests on the same database.
 */
#include "support/MemberClient.h"

#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>

namespace testsupport {

// Leaves the repositories' current store alone, unlike actAs(), so clients of several stores can
// exist side by side. Whether the user belongs to the store is not checked here.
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
    // With no store the header is removed, or a client used before would go on naming its last
    // store.
    if (store)
        client.setHeader("x-store-id", store->toUtf8());
    else
        client.removeHeader("x-store-id");
    // Replaces the source installed before, so after several calls the repositories follow the
    // latest one, whichever client it was for.
    FixedStoreSource::install(store);
}

void joinWithCode(platform::backend::BackendClient &client, const QString &store, const QString &userId) {
    auto &be = TestBackend::instance();
    // Read by SQL, so the caller needs only the store's id and not its code.
    const QString code = be.scalar(QStringLiteral("SELECT store_code FROM public.stores WHERE id = $1"), {store});
    auto call = client.rpc(QStringLiteral("join_store_by_code"), Json{{"p_code", code.toStdString()}});
    const Json joined = runSync(call.execute());
    // An EXPECT lets the test run on after a failure. The row is checked as well, so an answer of
    // "joined" without a stored membership fails too.
    EXPECT_EQ(joined.value("result", Json()), "joined") << joined.dump();
    EXPECT_EQ(be.scalar(QStringLiteral("SELECT role FROM public.store_members WHERE store_id = $1 AND user_id = $2"),
                        {store, userId}),
              QStringLiteral("waiter"));
}

namespace {
// The account is not a member yet, though its client already names the store; the callers add the
// membership. The phone is "+84" and a random number from 100000000 to 999999998, always nine
// digits, so accounts with the same name still get different phones in all likelihood.
JoinedMember newAccount(const QString &store, const QString &name) {
    auto &be = TestBackend::instance();
    JoinedMember m;
    m.id = newUuid();
    be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1,"
                            " '+84' || (100000000 + floor(random() * 899999999))::bigint, $2) RETURNING id"),
             {m.id, name});
    m.token = be.mintUserToken(m.id);
    // The client gets a token of its own for the same user; `m.token` is for callers that sign in
    // another client, as with actAs().
    m.client = memberClient(m.id, store);
    return m;
}
} // namespace

JoinedMember joinedByCode(const QString &store, const QString &name) {
    JoinedMember m = newAccount(store, name);
    joinWithCode(*m.client, store, m.id);
    return m;
}

JoinedMember memberWithRole(const QString &store, const QString &name, const QString &role) {
    JoinedMember m = newAccount(store, name);
    // `is_owner` stays false whatever the role, even for "owner"; newStoreOf() is the helper that
    // sets it.
    TestBackend::instance().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner)"
                                                 " VALUES ($1, $2, $3, false) RETURNING id"),
                                  {m.id, store, role});
    return m;
}

QString newStoreOf(const QString &owner, const QString &cashier, const QString &name) {
    auto &be = TestBackend::instance();
    const QString id = newUuid();
    // The store goes in before the memberships that name its id. Its code comes from that id: one
    // starting with 3fa9c1 gives "VL-3FA9C1".
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, $2, $3, $4) RETURNING id"),
             {id, name, QStringLiteral("VL-") + id.left(6).toUpper(), owner});
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $3, 'owner', true), ($2, $3, 'cashier', false) RETURNING id"),
             {owner, cashier, id});
    return id;
}

} // namespace testsupport
