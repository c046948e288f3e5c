/*
 * Gives the stock tests their world on a real back end. The people are seeded once and shared by
 * the whole program, while a store is made afresh before each test, so tests stay apart by store
 * id and not by clearing tables. Calls under test go through the shared client as whoever actAs
 * last signed in; seeding and checking go straight to the database through `be`. Calls that must
 * overlap run on clients from device() and report into a shared Tally. SetUp has to make the store
 * before it signs anyone in, because the sign-in names that store.
 */
#include "StockWorld.h"

#include "support/MemberClient.h"

namespace stocklive {

using platform::backend::BackendClient;

testsupport::TwoStores &people() {
    // Seeded on the first call and kept until the program ends: the pointer is never deleted, so
    // no destructor runs at exit.
    static testsupport::TwoStores *w = nullptr;
    if (!w) w = new testsupport::TwoStores(testsupport::TwoStores::seed(QStringLiteral("VK")));
    return *w;
}

StockLive::StockLive()
    : env([] {
          testsupport::AppOptions o;
          o.backend = testsupport::Backend::live();
          return o;
      }()) {}

void StockLive::SetUp() {
    // The order matters: actAs takes the id that newStore returns.
    store = newStore();
    actAs(people->aliceToken, store);
}

void StockLive::TearDown() {
    platform::backend::setStoreIdSource(nullptr);
    BackendClient::setInstanceForTests(env.client());
}

QString StockLive::newStore() {
    const QString id = testsupport::newStoreOf(people->alice, people->carol, QStringLiteral("Quán Alice"));
    // An UPDATE changes only rows that exist, so newStoreOf must already have made Carol a member.
    be->query(QStringLiteral("UPDATE public.store_members SET role = 'stock' WHERE store_id = $1 AND user_id = $2"
                             " RETURNING id"),
              {id, people->carol});
    return id;
}

void StockLive::storeRole(const QString &name, const QString &modulesJson) {
    be->query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ($1, $2, $3) RETURNING id"),
              {store, name, modulesJson});
}

void StockLive::actAs(const QByteArray &token, const std::optional<QString> &current) {
    testsupport::actAs(*env.client(), token, current);
}

std::unique_ptr<BackendClient> StockLive::device(const QString &userId, const QString &current) {
    return testsupport::memberClient(userId, current);
}

namespace {
// The task and the tally are taken by value so that the coroutine owns them after track() has
// returned. `done` rises last: whoever sees it reach the number of calls can already read `ok` and
// `errors`. Three calls of which one throws end as done 3, ok 2 and one error text.
QCoro::Task<> counted(QCoro::Task<> task, std::shared_ptr<Tally> tally) {
    try {
        co_await task;
        ++tally->ok;
    } catch (...) {
        tally->errors << platform::errorText(std::current_exception());
    }
    ++tally->done;
}
} // namespace

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void StockLive::track(QCoro::Task<> call, std::shared_ptr<Tally> tally) { counted(std::move(call), std::move(tally)); }

QString StockLive::product(const QString &inStore, const ProductSeed &p) {
    // Numbers travel as text and are cast in SQL; 17 significant digits are enough to carry a
    // double without loss.
    return be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, unit, stock_qty, cost_price,"
                                     " cost_price_latest, min_stock) VALUES ($1, $2, $3, $4::numeric, $5::numeric,"
                                     " $6::numeric, $7::numeric) RETURNING id"),
                      {inStore, p.name, p.unit, QString::number(p.stock, 'g', 17), QString::number(p.average, 'g', 17),
                       QString::number(p.latest, 'g', 17), QString::number(p.min, 'g', 17)});
}

// Text that is no number reads as 0, here and in count().
double StockLive::number(const QString &sql, const QStringList &params) { return be->scalar(sql, params).toDouble(); }

int StockLive::count(const QString &sql, const QStringList &params) { return be->scalar(sql, params).toInt(); }

double StockLive::stockOf(const QString &productId) {
    return number(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {productId});
}

QString StockLive::errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const std::exception &e) {
        return platform::errorText(e);
    }
    return {};
}

Json StockLive::valueInsideFunction(const QString &userId, const QString &expression) {
    // The claims last only for the transaction, so the statements go out as one string. A DO block
    // returns no rows, hence the temporary table, which the next query must reach over the same
    // connection. DELETE with RETURNING reads the answer and empties the table for the next call.
    // `expression` is pasted in as it is and must not contain $$.
    be->exec(QStringLiteral("SELECT set_config('request.jwt.claims', json_build_object('sub', '%1')::text, true);"
                            " CREATE TEMP TABLE IF NOT EXISTS inside_answer (a json);"
                            " DO $$ BEGIN INSERT INTO inside_answer SELECT %2; END $$")
                 .arg(userId, expression));
    return be->query(QStringLiteral("DELETE FROM inside_answer RETURNING a"))[0]["a"];
}

} // namespace stocklive
