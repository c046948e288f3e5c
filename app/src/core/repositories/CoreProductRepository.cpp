/*
 * Reads and writes the products table for one store, and turns a repeated read into a live list.
 * The class's methods are thin: each passes m_client and its arguments by value to a free
 * coroutine, so a running request never touches the repository object. The raw client pointer is
 * carried along, so a client given to the constructor must outlive the calls and lists started
 * with it. A new row, an edit and a hide write to the table directly, while a stock change goes
 * through a back-end function as a difference.
 */
#include "core/repositories/CoreProductRepository.h"

#include "core/repositories/PollingStream.h"
#include "core/repositories/InsertOnce.h"
#include "core/repositories/KeptSave.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/utils/DecimalText.h"
#include "platform/async/Completer.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QDateTime>
#include <QDebug>
#include <cmath>
#include <memory>

namespace app {

using platform::StreamSink;
using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::BackendClient;
using platform::backend::sb;

namespace {

using Products = QList<ProductModel>;
using rows::text;
using rows::textOrNull;
using rows::usableStore;

// A price as whole đồng, halves away from zero, written as an integer.
Json wholeDong(double value) {
    // The finite check has to stand on its own, because NaN compares false with any limit. Up to
    // 9e15 a double still holds each whole number exactly and the cast to long long cannot
    // overflow.
    if (!std::isfinite(value) || std::fabs(value) > 9e15)
        throw platform::AppError(QStringLiteral("Giá trị số không hợp lệ"));
    // For example 12500.5 becomes 12501 and -0.5 becomes -1.
    return Json(static_cast<long long>(roundHalfAway(value, 0)));
}

// A threshold in stock units: up to three decimals like the stock, halves away from zero, within the stock's bound.
Json stockQuantity(double value) {
    // The bound is tested before rounding, so 9999999.0004 is refused although it would round down
    // to the limit.
    if (!std::isfinite(value) || std::fabs(value) > CoreProductRepository::kStockLimit)
        throw platform::AppError(QStringLiteral("Giá trị số không hợp lệ"));
    // For example 0.0625 becomes 0.063.
    return rows::number(roundHalfAway(value, 3));
}

// `client` in these: the device's client (nullptr: the shared one, looked up when the request is made).
QCoro::Task<Products> readProducts(BackendClient *client, QString store) {
    QueryBuilder query = (client ? *client : sb()).from(QStringLiteral("products"));
    query.select()
        .eq(QStringLiteral("store_id"), text(store))
        .eq(QStringLiteral("is_deleted"), Json(false))
        .order(QStringLiteral("name"), OrderOptions{.ascending = false, .nullsFirst = false});
    // Names can repeat, so the id is passed as the tiebreak that gives products of the same name a
    // settled order.
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> rows = co_await query.executeAll(tiebreak);
    Products products;
    products.reserve(rows.size());
    // There is no catch per row: an exception from fromMap fails the whole read, and the caller
    // decides what the listener sees.
    for (const Json &row : rows) products.append(ProductModel::fromMap(row));
    co_return products;
}

// The loop behind watchAll. It reads the store once, so a listener stays with the store that was
// current when it began. The sink is asked again after each wait, because the listener can leave
// while a request is under way and must then get neither a list nor an error.
QCoro::Task<> runWatchAll(StreamSink<Products> sink, int intervalMs, BackendClient *client) {
    std::optional<QString> store;
    try {
        const std::optional<QString> stored = co_await platform::backend::storeId();
        store = usableStore(stored);
    } catch (...) {
        // Without a known store there is nothing to poll, so this error ends the stream, unlike a
        // failed product read further down.
        sink.addError(std::current_exception());
        sink.close();
        co_return;
    }
    if (sink.isCancelled()) co_return;
    if (!store) {
        sink.add(Products{});
        sink.close();
        co_return;
    }

    // Shared between this coroutine and the cancel callback: completing it is the signal that
    // reaches a pause in progress, so leaving need not wait out the interval.
    auto current = std::make_shared<platform::Completer<bool>>();
    sink.onCancel([current] { current->complete(false); });

    // A failed first read is reported as an error (never as an empty catalogue); the loop goes on.
    bool delivered = false;
    // The two flags differ: `delivered` stays true once a list was shown, `failed` only chooses
    // the length of the next pause.
    bool failed = false;
    try {
        Products products = co_await readProducts(client, *store);
        if (sink.isCancelled()) co_return;
        sink.add(std::move(products));
        delivered = true;
    } catch (...) {
        if (sink.isCancelled()) co_return;
        const std::exception_ptr error = std::current_exception();
        qInfo().noquote() << "[CoreProductRepo] watchAll initial fetch error: " + platform::errorText(error);
        sink.addError(error);
        failed = true;
    }

    while (!sink.isCancelled()) {
        // The pause stands at the head of the loop because C++ forbids co_await inside a catch
        // block; the handlers only set the flag read here. If reads one and two fail, both leave
        // `failed` true; once read three succeeds, a failing read four leaves it false and the
        // normal interval stays.
        co_await detail::pollPause(current, detail::nextPollPause(intervalMs, failed));
        if (sink.isCancelled()) co_return;
        try {
            Products products = co_await readProducts(client, *store);
            if (sink.isCancelled()) co_return;
            sink.add(std::move(products));
            delivered = true;
            failed = false;
        } catch (...) {
            // Skipped once a list was shown (the listener keeps it); until then the next read comes sooner.
            failed = !delivered;
        }
    }
}

QCoro::Task<QString> createProduct(BackendClient *client, QString name, std::optional<QString> category, QString unit,
                                   double sellPrice, double costPrice, ProductCreateOptions options) {
    const std::optional<QString> stored = co_await platform::backend::storeId();
    const std::optional<QString> store = usableStore(stored);
    if (!store) throw platform::AppError(QStringLiteral("Chưa chọn quán"));

    // A kept id is used only when it has the form of a row id; otherwise a new one is made and the
    // save is an ordinary first try.
    const QString id = options.id && rows::isRowId(*options.id) ? *options.id : rows::newId();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Json row = Json::object();
    row["id"] = text(id);
    row["store_id"] = text(*store);
    row["name"] = text(name);
    row["sku"] = nullptr;
    row["category"] = textOrNull(category);
    row["unit"] = text(unit);
    row["product_type"] = text(options.productType);
    // A new product starts empty; its stock is then moved by adjustStock.
    row["stock_qty"] = 0;
    // The number checks throw while the row is being built, so a refused price or threshold sends
    // no request.
    row["min_stock"] = stockQuantity(options.minStock);
    row["sell_price"] = wholeDong(sellPrice);
    row["cost_price"] = wholeDong(costPrice);
    row["image_url"] = textOrNull(options.imageUrl);
    row["station_code"] = text(options.stationCode.value_or(QStringLiteral("nong")));
    row["is_available"] = true;
    row["is_active"] = true;
    row["is_deleted"] = false;
    row["is_topping"] = options.isTopping;
    if (options.isTopping && options.toppingUnit) row["topping_unit"] = text(*options.toppingUnit);
    row["created_at"] = text(rows::isoUtc(now));
    // The same instant as created_at, but this column takes epoch milliseconds where created_at
    // takes ISO text.
    row["updated_at"] = now.toMSecsSinceEpoch();

    // A kept id that was stored before: the same product answers as written, another one is shown (never saved
    // over without the user seeing it).
    const QList<const char *> compared{"name",       "category",   "unit",         "product_type",
                                       "min_stock",  "sell_price", "cost_price",   "image_url",
                                       "station_code", "is_topping", "topping_unit"};
    // Stock, flags and timestamps are left out of the comparison, since they may differ between a
    // first try and its retry without the product being another one.
    co_await rows::insertOnce(QStringLiteral("products"), std::move(row), compared, QStringLiteral("Sản phẩm"), client);
    co_return id;
}

// An id that is not a row id ends quietly with no request. softDelete comes through here too.
QCoro::Task<> updateProduct(BackendClient *client, QString id, Json fields) {
    if (!rows::isRowId(id)) co_return;
    Json values = fields.is_object() ? std::move(fields) : Json::object();
    // Set after the caller's fields, so an updated_at among them is replaced. Fields that are not
    // an object count as empty, and then only this column is written.
    values["updated_at"] = QDateTime::currentMSecsSinceEpoch();
    QueryBuilder query = (client ? *client : sb()).from(QStringLiteral("products"));
    query.update(std::move(values)).eq(QStringLiteral("id"), text(id));
    co_await query.execute();
}

QCoro::Task<std::optional<ProductModel>> readProduct(BackendClient *client, QString id) {
    if (!rows::isRowId(id)) co_return std::nullopt;
    QueryBuilder query = (client ? *client : sb()).from(QStringLiteral("products"));
    // is_deleted is not filtered here, so a hidden product can still be read by its id though it
    // has left the live list.
    query.select().eq(QStringLiteral("id"), text(id)).maybeSingle();
    const Json row = co_await query.execute();
    if (row.is_null()) co_return std::nullopt;
    co_return ProductModel::fromMap(row);
}

QCoro::Task<> adjustStock(BackendClient *client, QString productId, double delta) {
    // Tested before the id, so a non-finite delta throws even where a malformed id alone would
    // return quietly.
    if (!std::isfinite(delta)) throw platform::AppError(QStringLiteral("Số lượng không hợp lệ"));
    if (!rows::isRowId(productId)) co_return;
    Json args = Json::object();
    args["p_product_id"] = text(productId);
    args["p_delta"] = rows::number(delta);
    // The client is taken now, before the first wait.
    QueryBuilder call = (client ? *client : sb()).rpc(QStringLiteral("adjust_product_stock"), std::move(args));
    co_await call.execute();
}

} // namespace

platform::Stream<QList<ProductModel>> CoreProductRepository::watchAll() const {
    // Copied when the stream is made: a later setRefreshIntervalMs affects new streams, not this
    // one.
    const int intervalMs = m_refreshIntervalMs;
    return platform::Stream<Products>([intervalMs, client = m_client](StreamSink<Products> sink) {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle, ending by the sink's state.
        runWatchAll(sink, intervalMs, client);
    });
}

QCoro::Task<QString> CoreProductRepository::create(QString name, std::optional<QString> category, QString unit,
                                                   double sellPrice, double costPrice,
                                                   ProductCreateOptions options) const {
    return createProduct(m_client, std::move(name), std::move(category), std::move(unit), sellPrice, costPrice,
                         std::move(options));
}

QCoro::Task<> CoreProductRepository::update(QString id, Json fields) const {
    return updateProduct(m_client, std::move(id), std::move(fields));
}

QCoro::Task<> CoreProductRepository::softDelete(QString id) const {
    Json fields = Json::object();
    fields["is_deleted"] = true;
    fields["is_active"] = false;
    return updateProduct(m_client, std::move(id), std::move(fields));
}

QCoro::Task<std::optional<ProductModel>> CoreProductRepository::getById(QString id) const {
    return readProduct(m_client, std::move(id));
}

QCoro::Task<> CoreProductRepository::updateStockQty(QString productId, double delta) const {
    return adjustStock(m_client, std::move(productId), delta);
}

} // namespace app
