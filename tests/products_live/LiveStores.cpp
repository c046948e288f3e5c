/*
 * Sets up, once per process, the users, stores, memberships and clients that the live product
 * tests share, and points the application's shared client at one of those members before each
 * test. Rows go in as users, then stores, then memberships, since each later insert uses ids from
 * the earlier ones; the clients come last. Tests that must see a whole store get a fresh one, and
 * the seeding helpers write rows directly and hand back the id the database returned.
 */
#include "LiveStores.h"

#include "support/MemberClient.h"

#include <QUuid>

namespace live {

using platform::backend::BackendClient;

testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

using testsupport::memberClient;

// The object is built on the first call and never deleted, so its clients outlive each test that
// borrows them.
Stores &Stores::get() {
    static Stores *w = nullptr;
    if (w) return *w;
    auto &be = db();
    w = new Stores();
    w->alice = newId();
    w->carol = newId();
    w->bob = newId();
    w->s1 = newId();
    w->s2 = newId();
    be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                            " ($1, '+84911000001', 'Alice'), ($2, '+84911000002', 'Carol'), ($3, '+84911000003', 'Bob')"
                            " RETURNING id"),
             {w->alice, w->carol, w->bob});
    be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                            " ($1, 'Quán Một', 'VL-PRD1', $3), ($2, 'Quán Hai', 'VL-PRD2', $4) RETURNING id"),
             {w->s1, w->s2, w->alice, w->bob});
    be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                            " ($1, $4, 'owner', true), ($2, $4, 'cashier', false), ($3, $5, 'owner', true)"
                            " RETURNING id"),
             {w->alice, w->carol, w->bob, w->s1, w->s2});

    w->aliceClient = memberClient(w->alice, w->s1);
    w->carolClient = memberClient(w->carol, w->s1);
    w->bobClient = memberClient(w->bob, w->s2);
    w->anonClient = std::make_unique<BackendClient>(QUrl(be.baseUrl()), QString::fromUtf8(be.anonKey()));
    return *w;
}

OwnStore newStoreOfAlice() {
    const Stores &w = Stores::get();
    OwnStore own;
    own.id = newId();
    // The code is taken from the id to keep stores apart: a hash starting "3fa9c1" gives
    // "VL-3FA9C1". The casts let one parameter serve as uuid and as text.
    db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                              " ($1::uuid, 'Quán riêng', 'VL-' || upper(left(md5($1::text), 6)), $2) RETURNING id"),
               {own.id, w.alice});
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner)"
                              " VALUES ($1, $2, 'owner', true) RETURNING id"),
               {w.alice, own.id});
    own.client = memberClient(w.alice, own.id);
    return own;
}

// The quantity travels as text and becomes numeric in the database, so decimals do not pass
// through a double.
QString seedProduct(const QString &store, const QString &name, const QString &stockQty) {
    return db().scalar(QStringLiteral("INSERT INTO public.products (store_id, name, stock_qty) VALUES ($1, $2, $3::numeric)"
                                      " RETURNING id"),
                       {store, name, stockQty});
}

QString seedCustomer(const QString &store, const QString &name, const QString &points) {
    return db().scalar(QStringLiteral("INSERT INTO public.customers (store_id, name, loyalty_pts) VALUES ($1, $2, $3::numeric)"
                                      " RETURNING id"),
                       {store, name, points});
}

void LiveTest::SetUp() { actAs(*w.aliceClient, w.s1); }

void LiveTest::TearDown() { platform::backend::setStoreIdSource(nullptr); }

// Client and store are set separately, so a test can pair a member with a store he does not work
// in.
void LiveTest::actAs(BackendClient &client, const std::optional<QString> &store) {
    BackendClient::setInstanceForTests(&client);
    testsupport::FixedStoreSource::install(store);
}

// A failed task also counts as done, and failed goes up first, so whoever waits for done to reach
// the number of tasks then reads a final failed. The counter is held by shared_ptr in the
// coroutine, so it lives as long as the task.
QCoro::Task<> tally(QCoro::Task<> task, std::shared_ptr<Tally> t) {
    try {
        co_await task;
    } catch (...) {
        ++t->failed;
    }
    ++t->done;
}

} // namespace live
