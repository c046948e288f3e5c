// BanRepository: zones, dining tables, the takeaway table, and the options and toppings of a product.
#include "modules/ban/repository/BanRepository.h"

#include "core/repositories/PollingStream.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/ban/models/NaturalOrder.h"
#include "modules/ban/repository/BanBackend.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QUuid>
#include <algorithm>

namespace app::ban {

using platform::backend::BackendClient;
using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using rows::text;

namespace {

using Zones = QList<BanZoneModel>;
using Tables = QList<BanTableModel>;

// Builds a name-based (version 5) UUID from ns as namespace and the store id as name, so the same
// store gives the same id on each call and device without a lookup. The ns string must parse as a
// UUID. The result is written without braces, the form the id filters below compare with.
QString v5Of(const QString &ns, const QString &storeId) {
    return QUuid::createUuidV5(QUuid::fromString(ns), storeId).toString(QUuid::WithoutBraces);
}

// The returned handler holds its own copy of the operation name, because it runs long after this
// call has returned. It only logs; it does not rethrow.
std::function<void(std::exception_ptr)> printer(QString operation) {
    return [operation](std::exception_ptr e) {
        qInfo().noquote() << "[BanRepository] " + operation + " error: " + platform::errorText(e);
    };
}

// Reads the active zones of one store, highest sort_order first and rows without one last. The
// parameters are taken by value because a coroutine outlives the call that started it, and a
// reference could dangle after the first co_await.
QCoro::Task<Zones> readZones(BackendClient *client, std::optional<QString> store) {
    // Having no store is a normal state here: it gives an empty list and sends no request.
    if (!store) co_return Zones{};
    // Two takeaway zones are kept out of the list: the one with the fixed id and the one whose id
    // is derived from this store. Dropping either would let that zone show up among the ordinary
    // ones.
    Json hidden = Json::array({text(kTakeawayZoneId), text(takeawayZoneIdOf(*store))});
    QueryBuilder query = detail::clientOf(client).from(QStringLiteral("ban_zones"));
    query.select()
        .eq(QStringLiteral("store_id"), text(*store))
        .eq(QStringLiteral("is_active"), true)
        .not_(QStringLiteral("id"), QStringLiteral("in"), hidden)
        .header("x-store-id", store->toUtf8())
        .order(QStringLiteral("sort_order"), OrderOptions{.ascending = false, .nullsFirst = false});
    const QList<Json> rowsRead = co_await rows::readAll(query);
    Zones zones;
    for (const Json &row : rowsRead) zones << BanZoneModel::fromMap(row);
    co_return zones;
}

// Works like readZones but sets no order and leaves nothing out for takeaway, so a takeaway table
// that is active in this store is returned too. tablesCycle does the sorting afterwards.
QCoro::Task<Tables> readTables(BackendClient *client, std::optional<QString> store) {
    if (!store) co_return Tables{};
    QueryBuilder query = detail::clientOf(client).from(QStringLiteral("ban_dining_tables"));
    query.select()
        .eq(QStringLiteral("store_id"), text(*store))
        .eq(QStringLiteral("is_active"), true)
        .header("x-store-id", store->toUtf8());
    const QList<Json> rowsRead = co_await rows::readAll(query);
    Tables tables;
    for (const Json &row : rowsRead) tables << BanTableModel::fromMap(row);
    co_return tables;
}

// Takes the list by value and sorts that copy. The sort is stable, so tables whose names compare
// equal keep the order in which they were read.
Tables inNaturalOrder(Tables tables) {
    std::stable_sort(tables.begin(), tables.end(),
                     [](const BanTableModel &a, const BanTableModel &b) { return compareNatural(a.name, b.name) < 0; });
    return tables;
}

// A list of the given store, or of the current store read anew for each cycle.
QCoro::Task<Zones> zonesCycle(BackendClient *client, std::optional<QString> store, bool current) {
    // The flag is needed because an empty store alone is ambiguous: with current set it is
    // replaced here, so a change of store is picked up by the next cycle; without it, it means no
    // store and yields an empty list.
    if (current) store = co_await detail::currentStore();
    co_return co_await readZones(client, store);
}

QCoro::Task<Tables> tablesCycle(BackendClient *client, std::optional<QString> store, bool current) {
    if (current) store = co_await detail::currentStore();
    Tables tables = co_await readTables(client, store);
    co_return inNaturalOrder(std::move(tables));
}

QCoro::Task<Zones> getZonesOfCurrent(BackendClient *client) {
    const std::optional<QString> store = co_await detail::currentStore();
    co_return co_await readZones(client, store);
}

// One-shot read for getAllTables. The rows stay in the order they were read; the natural name
// order is applied only on the polling path through tablesCycle.
QCoro::Task<Tables> getTablesOfCurrent(BackendClient *client) {
    const std::optional<QString> store = co_await detail::currentStore();
    co_return co_await readTables(client, store);
}

// Insert or replace in one request: the row must carry its key, as the back end decides by it
// whether the row is new.
QCoro::Task<> writeRow(BackendClient *client, QString table, Json row) {
    QueryBuilder query = detail::clientOf(client).from(table);
    query.upsert(std::move(row));
    co_await query.execute();
}

// Only the columns present in values are written; the others of that row keep what they have. The
// id filter is what limits the update to a single row, so it must stay on the query.
QCoro::Task<> updateById(BackendClient *client, QString table, QString id, Json values) {
    QueryBuilder query = detail::clientOf(client).from(table);
    query.update(std::move(values)).eq(QStringLiteral("id"), text(id));
    co_await query.execute();
}

// A key that is absent from the answer gives an empty id rather than an error, so an empty string
// means the back end did not name that zone or table.
TakeawayTable takeawayOf(const Json &answer) {
    return TakeawayTable{QString::fromStdString(answer.value("zone_id", std::string())),
                         QString::fromStdString(answer.value("table_id", std::string()))};
}

// The linked topping ids, in link order.
QStringList toppingIdsOf(const Json &links) {
    QStringList ids;
    for (const Json &l : links)
        if (l.contains("topping_id") && l["topping_id"].is_string())
            ids << QString::fromStdString(l["topping_id"].get<std::string>());
    return ids;
}

// Sorts by position in the link list. With order [b, a] and toppings read as a, b, the positions
// are 1 and 0, so the result is b, a. An id missing from order would get -1 and come first, but
// readToppings only asks for ids that are in it.
void sortByLinkOrder(QList<Json> &toppings, const QStringList &order) {
    std::stable_sort(toppings.begin(), toppings.end(), [&order](const Json &a, const Json &b) {
        return order.indexOf(QString::fromStdString(a.value("id", std::string()))) <
               order.indexOf(QString::fromStdString(b.value("id", std::string())));
    });
}

// The ids come from the back end's answer and are not computed with takeawayZoneIdOf here. A store
// is required, unlike in the reads above, which accept having none.
QCoro::Task<TakeawayTable> ensureTakeaway(BackendClient *client, int retries) {
    const QString store = co_await detail::requireStore();
    Json args = Json::object();
    args["p_store_id"] = text(store);
    const Json answer = co_await detail::callFunction(client, QStringLiteral("ensure_takeaway_table"), args, retries);
    co_return takeawayOf(answer);
}

// Sorts by group name first, so the options of one group come out next to each other, then by
// sort_order within the group. Both run descending with nulls last.
QCoro::Task<QList<Json>> readModifiers(BackendClient *client, QString productId) {
    QueryBuilder query = detail::clientOf(client).from(QStringLiteral("product_modifiers"));
    query.select()
        .eq(QStringLiteral("product_id"), text(productId))
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("group_name"), OrderOptions{.ascending = false, .nullsFirst = false})
        .order(QStringLiteral("sort_order"), OrderOptions{.ascending = false, .nullsFirst = false});
    co_return co_await rows::readAll(query);
}

// Two requests: the links give the ids and their order, the products give the details. The second
// answer has no order of its own, hence the sort at the end.
QCoro::Task<QList<Json>> readToppings(BackendClient *client, QString productId) {
    QueryBuilder links = detail::clientOf(client).from(QStringLiteral("product_topping_links"));
    links.select(QStringLiteral("topping_id")).eq(QStringLiteral("product_id"), text(productId));
    const Json linkRows = co_await links.execute(); // in the order the back end keeps them
    const QStringList order = toppingIdsOf(linkRows);
    // Without links there is nothing to look up, so the second request and its empty id list are
    // avoided.
    if (order.isEmpty()) co_return QList<Json>{};
    Json ids = Json::array();
    for (const QString &id : order) ids.push_back(text(id));
    QueryBuilder products = detail::clientOf(client).from(QStringLiteral("products"));
    // Deleted products are filtered out here although their links may remain, so fewer toppings
    // than links can come back.
    products.select(QStringLiteral("id,name,sell_price,unit,stock_qty"))
        .in(QStringLiteral("id"), ids)
        .eq(QStringLiteral("is_deleted"), false);
    QList<Json> toppings = co_await rows::readAll(products);
    sortByLinkOrder(toppings, order);
    co_return toppings;
}

} // namespace

QString takeawayZoneIdOf(const QString &storeId) { return v5Of(kTakeawayZoneId, storeId); }

QString takeawayTableIdOf(const QString &storeId) { return v5Of(kTakeawayTableId, storeId); }

// One element of the p_items list that addItems sends. The keys are in camel case, unlike the p_
// arguments around them, and must match what add_session_items reads. The keys for note and
// modifiers are written even when there is no value.
Json SessionItemToAdd::toMap() const {
    Json m = Json::object();
    m["productId"] = text(productId);
    m["productName"] = text(productName);
    m["price"] = rows::number(price);
    m["quantity"] = rows::number(quantity);
    m["note"] = rows::textOrNull(note);
    m["modifiersJson"] = rows::textOrNull(modifiersJson);
    return m;
}

BanRepository::BanRepository(BackendClient *client, Intervals intervals) : m_client(client), m_intervals(intervals) {}

// One set for the whole process, shared by all BanRepository objects, so two repositories writing
// to the same session still wait for each other. It has no lock of its own and must be used from
// one thread.
QSet<QString> &BanRepository::_activeSessionWrites() {
    static QSet<QString> writes;
    return writes;
}

QCoro::Task<Zones> BanRepository::getZones() const { return getZonesOfCurrent(m_client); }

platform::Stream<Zones> BanRepository::watchZones() const {
    // The client pointer is copied so that the lambda does not capture this: the stream then does
    // not depend on the life of the repository, only on that of the client.
    BackendClient *client = m_client;
    return pollingStream<Zones>([client] { return zonesCycle(client, std::nullopt, true); }, m_intervals.zonesMs,
                                printer(QStringLiteral("watchZones")));
}

platform::Stream<Zones> BanRepository::watchZonesOf(std::optional<QString> storeId) const {
    BackendClient *client = m_client;
    // The store is settled once, when the stream is made, and stays the same for its whole life,
    // in contrast to watchZones.
    const std::optional<QString> store = rows::usableStore(storeId);
    return pollingStream<Zones>([client, store] { return zonesCycle(client, store, false); }, m_intervals.zonesMs,
                                printer(QStringLiteral("watchZones")));
}

QCoro::Task<> BanRepository::upsertZone(BanZoneModel zone) const {
    return writeRow(m_client, QStringLiteral("ban_zones"), zone.toMap());
}

QCoro::Task<> BanRepository::updateZoneName(QString zoneId, QString name) const {
    Json values = Json::object();
    values["name"] = text(name);
    return updateById(m_client, QStringLiteral("ban_zones"), std::move(zoneId), std::move(values));
}

// The row is kept and only marked inactive; readZones filters on is_active, so the zone is gone
// from the next read. Tables in the zone are not touched by this call.
QCoro::Task<> BanRepository::deactivateZone(QString zoneId) const {
    Json values = Json::object();
    values["is_active"] = false;
    return updateById(m_client, QStringLiteral("ban_zones"), std::move(zoneId), std::move(values));
}

QCoro::Task<Tables> BanRepository::getAllTables() const { return getTablesOfCurrent(m_client); }

platform::Stream<Tables> BanRepository::watchAllTables() const {
    BackendClient *client = m_client;
    return pollingStream<Tables>([client] { return tablesCycle(client, std::nullopt, true); }, m_intervals.tablesMs,
                                 printer(QStringLiteral("watchAllTables")));
}

platform::Stream<Tables> BanRepository::watchAllTablesOf(std::optional<QString> storeId) const {
    BackendClient *client = m_client;
    const std::optional<QString> store = rows::usableStore(storeId);
    return pollingStream<Tables>([client, store] { return tablesCycle(client, store, false); }, m_intervals.tablesMs,
                                 printer(QStringLiteral("watchAllTables")));
}

QCoro::Task<> BanRepository::upsertTable(BanTableModel table) const {
    return writeRow(m_client, QStringLiteral("ban_dining_tables"), table.toMap());
}

// Marks the row inactive instead of deleting it, so sessions that refer to the table still find
// it.
QCoro::Task<> BanRepository::deactivateTable(QString tableId) const {
    Json values = Json::object();
    values["is_active"] = false;
    return updateById(m_client, QStringLiteral("ban_dining_tables"), std::move(tableId), std::move(values));
}

QCoro::Task<TakeawayTable> BanRepository::ensureTakeawayTable() const {
    return ensureTakeaway(m_client, m_intervals.retries);
}

platform::Stream<QList<Json>> BanRepository::watchProductModifiers(QString productId) const {
    BackendClient *client = m_client;
    return pollingStream<QList<Json>>([client, productId] { return readModifiers(client, productId); },
                                      m_intervals.modifiersMs, printer(QStringLiteral("watchProductModifiers")));
}

// A single read, not a stream: stock_qty in the rows is the value at the time of the call.
QCoro::Task<QList<Json>> BanRepository::getProductToppings(QString productId) const {
    return readToppings(m_client, std::move(productId));
}

} // namespace app::ban
