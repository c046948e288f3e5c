// The stock lists, the summary and the journal lists of KhoRepository.
#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/finance/models/DateRange.h"
#include "core/repositories/StoreCalls.h"
#include "modules/kho/repository/KhoRepository.h"
#include "modules/kho/rules/StockSummary.h"

#include <QSet>

namespace app {

using platform::backend::QueryBuilder;
using platform::backend::RowFilter;
using platform::backend::sb;

namespace {

using Items = QList<StockItem>;
using Movements = QList<StockMovementModel>;

// Turns product rows and stock journal rows into the stock lists, the day's summary and the
// movement lists. The three stock lists are mapped from the product stream, so each new product
// list gives a freshly filtered one. The summary is a one-time read of up to three queries in a
// row: products, today's purchase movements, then the costs of the products those movements name.
// The two journal streams sort their rows here before any cut.
const QString kMovements = QStringLiteral("stock_movements");

// A null `keep` takes all products. As a plain function pointer it accepts only lambdas without
// captures. Input order is kept.
Items toItems(const QList<ProductModel> &products, bool (*keep)(const StockItem &)) {
    Items items;
    items.reserve(products.size());
    for (const ProductModel &p : products) {
        StockItem item = StockItem::fromProduct(p);
        if (!keep || keep(item)) items.append(std::move(item));
    }
    return items;
}

Movements toMovements(const QList<Json> &rows, int limit) {
    Movements movements;
    movements.reserve(rows.size());
    for (const Json &row : rows) movements.append(StockMovementModel::fromMap(row));
    // Sorting has to come before the cut, since cutting first could drop the newest rows. With
    // limit 50, 70 rows become the 50 newest; limit 0 keeps them all.
    kho::sortNewestFirst(movements, [](const StockMovementModel &m) { return m.createdAt; });
    if (limit > 0 && movements.size() > limit) movements.resize(limit);
    return movements;
}

QCoro::Task<KhoStats> readStats() {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return KhoStats{};
    const Json s = rows::text(*store);

    QueryBuilder products = sb().from(QStringLiteral("products"));
    products.select().eq(QStringLiteral("store_id"), s).eq(QStringLiteral("is_deleted"), Json(false));
    const QList<Json> productRows = co_await rows::readAll(products);
    Items items;
    items.reserve(productRows.size());
    for (const Json &row : productRows) items.append(StockItem::fromProduct(ProductModel::fromMap(row)));

    // The range is half open: `from` is included and `to` is not, so a movement at exactly
    // midnight counts in one day only. The local bounds are sent as UTC instants.
    const DateRange today = DateRange::today(QDateTime::currentDateTime());
    QueryBuilder purchases = sb().from(kMovements);
    purchases.select(QStringLiteral("id,product_id,delta"))
        .eq(QStringLiteral("store_id"), s)
        .eq(QStringLiteral("reason"), rows::text(QStringLiteral("purchase")))
        .gte(QStringLiteral("created_at"), rows::text(rows::isoUtc(today.from)))
        .lt(QStringLiteral("created_at"), rows::text(rows::isoUtc(today.to)));
    const QList<Json> purchaseRows = co_await rows::readAll(purchases);
    QList<kho::PurchaseDelta> deltas;
    QSet<QString> ids;
    for (const Json &row : purchaseRows) {
        const RowReader r(row, "stock_movements");
        kho::PurchaseDelta d{r.text("product_id", QString()), r.number("delta")};
        // A movement without a product id still goes into `deltas`; it is only kept out of the
        // cost query. The set asks for a product once, however many purchases it had today.
        if (!d.productId.isEmpty()) ids.insert(d.productId);
        deltas.append(std::move(d));
    }

    QHash<QString, double> unitValues;
    if (!ids.isEmpty()) {
        Json idList = Json::array();
        for (const QString &id : ids) idList.push_back(rows::text(id));
        // Unlike the first product query, this one has no is_deleted filter, so a product deleted
        // after today's purchase still gets its unit value.
        QueryBuilder costs = sb().from(QStringLiteral("products"));
        costs.select(QStringLiteral("id,cost_price_latest,cost_price"))
            .eq(QStringLiteral("store_id"), s)
            .in(QStringLiteral("id"), idList);
        const QList<Json> costRows = co_await rows::readAll(costs);
        for (const Json &row : costRows) {
            const RowReader r(row, "products");
            const double latest = r.number("cost_price_latest");
            // The latest cost wins only when it is above 0. With latest 20000 and cost_price 18000
            // the value is 20000; with latest 0 it is 18000.
            unitValues.insert(r.requiredText("id"), latest > 0 ? latest : r.number("cost_price"));
        }
    }
    co_return kho::summarizeStock(items, deltas, unitValues);
}

} // namespace

KhoRepository::KhoRepository(std::shared_ptr<CoreProductRepository> products, platform::backend::BackendClient *client)
    : m_products(std::move(products)), m_client(client) {}

platform::Stream<QList<StockItem>> KhoRepository::watchAllStock() const {
    return m_products->watchAll().map<Items>([](const QList<ProductModel> &p) { return toItems(p, nullptr); });
}

platform::Stream<QList<StockItem>> KhoRepository::watchLowStock() const {
    return m_products->watchAll().map<Items>(
        [](const QList<ProductModel> &p) { return toItems(p, [](const StockItem &i) { return i.isLowStock(); }); });
}

platform::Stream<QList<StockItem>> KhoRepository::watchOutOfStock() const {
    return m_products->watchAll().map<Items>(
        [](const QList<ProductModel> &p) { return toItems(p, [](const StockItem &i) { return i.isOutOfStock(); }); });
}

QCoro::Task<KhoStats> KhoRepository::getStats() const { return readStats(); }

platform::Stream<QList<StockMovementModel>> KhoRepository::watchMovements(QString productId) const {
    // Only this product's rows are followed (a slice of the journal), not the whole store's. A text that is not
    // a row id names no product.
    if (!rows::isRowId(productId)) return platform::Stream<Movements>::single({});
    return storeRowStream<Movements>(
        kMovements,
        [productId](const QString &) {
            return RowFilter{QStringLiteral("product_id"), productId};
        },
        [](const QList<Json> &rows) { return toMovements(rows, 0); });
}

platform::Stream<QList<StockMovementModel>> KhoRepository::watchRecentMovements() const {
    platform::backend::RobustStreamOptions options = platform::backend::RobustStreamOptions::defaults();
    // Only the row source is replaced when a client was given; the other options keep their
    // defaults.
    if (m_client) options.source = platform::backend::backendRowSource(m_client);
    return platform::backend::storeRowStream<Movements>(
        kMovements, [](const QList<Json> &rows) { return toMovements(rows, 50); }, options);
}

} // namespace app
