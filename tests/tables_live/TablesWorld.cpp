/*
 * Seeds a shared two-store world once per process and gives tests the means to act in it. Rows go
 * in by direct SQL through db(), while the calls under test travel through clients that carry one
 * user's token and one store id. World::get() has to run before anything needs a user or store id.
 * The fixture then points the process-wide client and store source at alice and S1 for the length
 * of one test, and refusalOf turns a failed task into plain values to compare.
 */
#include "TablesWorld.h"

#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QUuid>

namespace tableslive {

testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The token settles who is calling and the header which store is meant, so one user can have a
// client for each store. The caller owns the result.
std::unique_ptr<BackendClient> clientOf(const QByteArray &token, const QString &store) {
    auto client = std::make_unique<BackendClient>(QUrl(db().baseUrl()), QString::fromUtf8(db().anonKey()));
    client->setAccessToken(QString::fromUtf8(token));
    client->setHeader("x-store-id", store.toUtf8());
    return client;
}

World &World::get() {
    static World *w = nullptr;
    if (w) return *w;
    w = new World();
    // Fills only the inherited part. It must come before the clients, which are built from its
    // tokens and store ids.
    static_cast<testsupport::TwoStores &>(*w) = testsupport::TwoStores::seed(QStringLiteral("TB"), '4');
    w->aliceClient = clientOf(w->aliceToken, w->s1);
    w->carolClient = clientOf(w->carolToken, w->s1);
    w->bobClient = clientOf(w->bobToken, w->s2);
    return *w;
}

QString newStoreOfAlice() {
    const World &w = World::get();
    const QString id = newId();
    // The id is made here rather than by the database because the membership row needs it too. The
    // code is "TB-" plus six hex digits of the id's md5.
    db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                              " ($1::uuid, 'Quán riêng', 'TB-' || upper(left(md5($1::text), 6)), $2) RETURNING id"),
               {id, w.alice});
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner)"
                              " VALUES ($1, $2, 'owner', true) RETURNING id"),
               {w.alice, id});
    return id;
}

QString seedZone(const QString &store, const QString &name, std::optional<int> sortOrder, bool active) {
    // Parameters travel as text and are cast in the SQL. No sort order goes as a null QString,
    // distinct from 0, which goes as "0".
    return db().scalar(QStringLiteral("INSERT INTO public.ban_zones (store_id, name, sort_order, is_active)"
                                      " VALUES ($1, $2, $3::integer, $4::boolean) RETURNING id"),
                       {store, name, sortOrder ? QString::number(*sortOrder) : QString(),
                        active ? QStringLiteral("true") : QStringLiteral("false")});
}

QString seedTable(const QString &store, const QString &zone, const QString &name, bool active) {
    return db().scalar(QStringLiteral("INSERT INTO public.ban_dining_tables (store_id, zone_id, name, is_active)"
                                      " VALUES ($1, $2, $3, $4::boolean) RETURNING id"),
                       {store, zone, name, active ? QStringLiteral("true") : QStringLiteral("false")});
}

QString seedProduct(const QString &store, const QString &name, std::optional<QString> stationCode) {
    return db().scalar(QStringLiteral("INSERT INTO public.products (store_id, name, station_code) VALUES ($1, $2, $3)"
                                      " RETURNING id"),
                       {store, name, stationCode.value_or(QString())});
}

QString seedPricedProduct(const QString &store, const QString &name, double sellPrice) {
    // Fixed notation with three decimals: 1250000 goes as "1250000.000", where QString's default
    // format would give "1.25e+06".
    return db().scalar(QStringLiteral("INSERT INTO public.products (store_id, name, sell_price) VALUES ($1, $2,"
                                      " $3::numeric) RETURNING id"),
                       {store, name, QString::number(sellPrice, 'f', 3)});
}

QString seedFloorTable(const QString &store, const QString &tableName) {
    // Each call adds its own zone, so two calls give two zones of the same name.
    return seedTable(store, seedZone(store, QStringLiteral("Tầng 1")), tableName);
}

QString seedLine(const QString &store, const QString &session, const QString &product, const QString &name,
                 const LineSeed &line) {
    // clock_timestamp() moves on even inside a transaction, unlike now(), so lines seeded one
    // after another can be ordered by added_at.
    return db().scalar(
        QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_id, product_name,"
                       " unit_price, quantity, note, modifiers_json, kitchen_status, added_at)"
                       " VALUES ($1, $2, $3, $4, 10000, $5::numeric, $6, $7, $8, clock_timestamp())"
                       " RETURNING id"),
        {store, session, product, name, line.quantity, line.note, line.modifiersJson, line.status});
}

namespace {
template <typename T>
Refusal refusal(QCoro::Task<T> task) {
    try {
        testsupport::runSync(std::move(task));
    } catch (const platform::backend::BackendError &e) {
        return {e.status(), e.code(), e.message()};
    } catch (const platform::AppError &e) {
        // Status 0 is shared with success, so tell the two apart by the code: "app" here, empty
        // when nothing was thrown. Other exceptions pass through to the test.
        return {0, QStringLiteral("app"), e.message()};
    }
    return {};
}
} // namespace

Refusal refusalOf(QCoro::Task<> task) { return refusal(std::move(task)); }

Refusal refusalOf(QCoro::Task<Json> task) { return refusal(std::move(task)); }

// The function name and arguments are taken by value so that the coroutine keeps its own copies
// while suspended. The client is only pointed to and must outlive the task.
QCoro::Task<Json> callAs(BackendClient *client, QString function, Json args) {
    platform::backend::QueryBuilder call = client->rpc(function, std::move(args));
    Json answer = co_await call.execute();
    co_return answer;
}

void TablesLive::SetUp() {
    BackendClient::setInstanceForTests(w.aliceClient.get());
    testsupport::FixedStoreSource::install(w.s1);
}

void TablesLive::TearDown() {
    // Both settings are global and would otherwise carry over into the next test.
    platform::backend::setStoreIdSource(nullptr);
    BackendClient::setInstanceForTests(nullptr);
}

} // namespace tableslive
