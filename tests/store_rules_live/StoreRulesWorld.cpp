/*
 * Builds one store with its members in the test database, once per program, and gives tests the
 * means to probe what each member may do there. World::get() creates the accounts, the store and
 * its roles on first use. resetStoreRows() then puts the rows under test back to known values. A
 * test sends a request through clientOf() and send(), reads a refusal with refusalOf(), and
 * compares storeRowsSnapshot() before and after to see whether anything changed.
 */
#include "StoreRulesWorld.h"

#include "platform/backend/BackendError.h"
#include "support/Async.h"
#include "support/MemberClient.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>

namespace storerules {

testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }

namespace {

// `n` completes the phone number, so 3 gives +84931000003; each account needs its own digit. The
// token is minted after the insert, once the user's row exists.
Person account(const QString &name, int n) {
    Person p{testsupport::newUuid(), name, {}, {}};
    db().query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES ($1, $2, $3)"
                              " RETURNING id"),
               {p.id, QStringLiteral("+8493100000%1").arg(n), name});
    p.token = db().mintUserToken(p.id);
    return p;
}

// Writes the new row's id into `p`, so callers must pass the Person held in the World and not a
// copy. `role` is either a built-in name or the exact name of a store_roles row.
void addMember(const QString &store, Person &p, const QString &role, bool owner = false) {
    p.memberId = db().scalar(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner)"
                                            " VALUES ($1, $2, $3, $4) RETURNING id"),
                             {p.id, store, role, owner ? QStringLiteral("true") : QStringLiteral("false")});
}

} // namespace

const World &World::get() {
    static World *w = nullptr;
    if (w) return *w;
    // The pointer is set before the object is filled because clientOf() below calls World::get()
    // again. That inner call returns this half-built world, which by then must already hold
    // `store`. The object is never deleted.
    w = new World();
    w->owner = account(QStringLiteral("Chủ Quán"), 1);
    w->newcomer = account(QStringLiteral("Nhân Viên Mới"), 2);
    w->cashier = account(QStringLiteral("Thu Ngân"), 3);
    w->manager = account(QStringLiteral("Quản Lý"), 4);
    w->cashBook = account(QStringLiteral("Kế Toán"), 5);
    w->printing = account(QStringLiteral("Người In"), 6);
    w->reports = account(QStringLiteral("Người Xem Báo Cáo"), 7);
    w->store = testsupport::newUuid();
    db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id)"
                              " VALUES ($1, 'Quán Luật', 'SR-RULE1', $2) RETURNING id"),
               {w->store, w->owner.id});
    // These three names are repeated letter for letter in the addMember calls below; that text
    // ties a member to the modules of the role.
    db().query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES"
                              " ($1, 'Kế toán quỹ', '[\"finance\"]'), ($1, 'In ấn', '[\"bill_printer\"]'),"
                              " ($1, 'Xem báo cáo', '[\"report\"]') RETURNING id"),
               {w->store});
    addMember(w->store, w->owner, QStringLiteral("owner"), true);
    addMember(w->store, w->cashier, QStringLiteral("cashier"));
    addMember(w->store, w->manager, QStringLiteral("manager"));
    addMember(w->store, w->cashBook, QStringLiteral("Kế toán quỹ"));
    addMember(w->store, w->printing, QStringLiteral("In ấn"));
    addMember(w->store, w->reports, QStringLiteral("Xem báo cáo"));

    // The newcomer joins with the code, as the join sheet does.
    const auto client = clientOf(w->newcomer);
    testsupport::joinWithCode(*client, w->store, w->newcomer.id);
    // The join request created this membership, so its id has to be read back.
    w->newcomer.memberId = db().scalar(
        QStringLiteral("SELECT id FROM public.store_members WHERE store_id = $1 AND user_id = $2"),
        {w->store, w->newcomer.id});
    return *w;
}

QString resetStoreRows() {
    const World &w = World::get();
    // Deletes by store id, so rows of other stores stay. Memberships and roles are not touched,
    // and a test that changes them leaves them changed for the next one.
    db().exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = '%1';"
                             "DELETE FROM public.finance_categories WHERE store_id = '%1';"
                             "DELETE FROM public.staff_members WHERE store_id = '%1'")
                  .arg(w.store));
    db().query(QStringLiteral(
                   "INSERT INTO public.app_settings (store_id, key, value) VALUES"
                   " ($1, 'vl_bill_template_cashier',"
                   "  '{\"paper\":\"80mm\",\"blocks\":[{\"type\":\"qr\",\"config\":{\"accountNumber\":\"0123456789\"}}]}'),"
                   " ($1, 'vl_kitchen_ticket_template_bepNong', '{\"headerText\":\"BẾP NÓNG\"}'),"
                   " ($1, 'vl_station_printers_global', '{\"autoPrintCheckout\":true}'),"
                   " ($1, 'loyalty_rate', '10000'), ($1, 'loyalty_redeem_rate', '1000'),"
                   " ($1, 'drive_folder_id', 'folder-of-the-store'),"
                   " ($1, 'module_config_v2', '[\"pos\",\"kitchen\",\"chamcong\",\"tinhluong\",\"log_viewer\"]')"
                   " RETURNING id"),
               {w.store});
    // The staff row takes the owner's membership id as its own id.
    db().query(QStringLiteral("INSERT INTO public.staff_members (id, store_id, name, role) VALUES ($1, $2,"
                              " 'Chủ Quán', 'owner') RETURNING id"),
               {w.owner.memberId, w.store});
    // The category is inserted anew on each call without an id of its own, so tests must use the
    // id returned here and not one kept from an earlier reset.
    return db().scalar(QStringLiteral("INSERT INTO public.finance_categories (store_id, name, type, icon) VALUES"
                                      " ($1, 'Marketing', 'expense', '📣') RETURNING id"),
                       {w.store});
}

QString storeRowsSnapshot() {
    // Each list is sorted, as rows without ORDER BY may come back in another order and make equal
    // contents look different. A table with no rows for the store contributes null. Staff rows
    // include updated_at, so a write that alters nothing else but that time still shows.
    return db().scalar(
        QStringLiteral(
            "SELECT json_build_array("
            " (SELECT json_agg(json_build_array(id, key, value) ORDER BY key) FROM public.app_settings"
            "  WHERE store_id = $1),"
            " (SELECT json_agg(json_build_array(id, name, type) ORDER BY id) FROM public.finance_categories"
            "  WHERE store_id = $1),"
            " (SELECT json_agg(json_build_array(id, name, role, updated_at) ORDER BY id) FROM public.staff_members"
            "  WHERE store_id = $1))::text"),
        {World::get().store});
}

std::unique_ptr<platform::backend::BackendClient> clientOf(const Person &p) {
    auto client = std::make_unique<platform::backend::BackendClient>(QUrl(db().baseUrl()),
                                                                    QString::fromUtf8(db().anonKey()));
    client->setAccessToken(QString::fromUtf8(p.token));
    client->setHeader("x-store-id", World::get().store.toUtf8());
    return client;
}

// Taking the builder by value keeps it in the coroutine's frame while the request is awaited; a
// reference to a caller's temporary could dangle.
QCoro::Task<Json> send(platform::backend::QueryBuilder query) {
    Json answer = co_await query.execute();
    co_return answer;
}

// Runs the task to its end and drops its answer. Status 0 means success; other exceptions, such as
// the time-out of runSync, pass through and fail the test instead of looking like a refusal.
Refusal refusalOf(QCoro::Task<Json> task) {
    try {
        testsupport::runSync(std::move(task));
    } catch (const platform::backend::BackendError &e) {
        return {e.status(), e.code(), e.message()};
    }
    return {};
}

} // namespace storerules
