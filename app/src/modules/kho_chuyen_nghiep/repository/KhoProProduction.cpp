// Production orders, ingredient deduction, stock checks and reports of KhoProRepository.
#include "core/repositories/InsertOnce.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "modules/kho_chuyen_nghiep/repository/KhoProReads.h"
#include "modules/kho_chuyen_nghiep/repository/KhoProRepository.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeStock.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <cmath>

namespace app {

using platform::backend::BackendError;
using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;

namespace {

const QString kOrders = QStringLiteral("production_orders");
const QString kLogs = QStringLiteral("production_logs");

void say(const QString &line) { qInfo().noquote() << line; }

// Converts to local time before taking the date: 18:00 UTC is already the next day at UTC+7, and
// scheduled_date holds local days as "yyyy-MM-dd".
QString localDay(const QDateTime &t) { return t.toLocalTime().date().toString(Qt::ISODate); }

// ---- production orders

QCoro::Task<QList<ProductionOrderModel>> readOrders(std::optional<QDateTime> date, std::optional<QDateTime> from,
                                                    std::optional<QDateTime> to) {
    QList<ProductionOrderModel> orders;
    const std::optional<QString> store = co_await rows::currentStore();
    // No current store gives an empty list, not an error; the writes below call requireStore
    // instead.
    if (!store) co_return orders;
    QueryBuilder query = sb().from(kOrders);
    query.select().eq(QStringLiteral("store_id"), rows::text(*store));
    // The three date filters are independent and combine when several are given; with none, the
    // store's orders of every day are read.
    if (date) query.eq(QStringLiteral("scheduled_date"), rows::text(localDay(*date)));
    if (from) query.gte(QStringLiteral("scheduled_date"), rows::text(localDay(*from)));
    // The upper bound is exclusive while the lower one is inclusive, so from one Monday to the
    // next covers exactly seven days.
    if (to) query.lt(QStringLiteral("scheduled_date"), rows::text(localDay(*to)));
    query.order(QStringLiteral("created_at"), OrderOptions{.ascending = false, .nullsFirst = false});
    const QList<Json> found = co_await rows::readAll(query);
    for (const Json &row : found) orders.append(ProductionOrderModel::fromMap(row));
    co_return orders;
}

// Builds the complete row here and leaves the writing to insertOnce. A caller that may repeat a
// save should pass the same id each time; with an empty id every call makes a new one.
QCoro::Task<rows::SaveResult<ProductionOrderModel>> insertOrder(QString recipeId, QString recipeName, double quantity,
                                                                 QDateTime scheduledDate, std::optional<QString> note,
                                                                 QString id) {
    const QString store = co_await rows::requireStore();
    // The isfinite test is needed besides the comparison: NaN <= 0 is false, so NaN would pass the
    // second test alone.
    if (!std::isfinite(quantity) || quantity <= 0) throw platform::AppError(QStringLiteral("Số phần phải lớn hơn 0"));
    const QString orderId = id.isEmpty() ? rows::newId() : id;
    Json row = Json::object();
    row["id"] = rows::text(orderId);
    row["store_id"] = rows::text(store);
    row["recipe_id"] = rows::text(recipeId);
    row["recipe_name"] = rows::text(recipeName);
    row["quantity"] = rows::number(quantity);
    row["status"] = "pending";
    row["scheduled_date"] = rows::text(localDay(scheduledDate));
    row["note"] = rows::textOrNull(note);
    // A UTC instant, unlike scheduled_date, which is a local calendar day without a time.
    row["created_at"] = rows::text(rows::isoUtc(QDateTime::currentDateTimeUtc()));
    // created_at is taken anew at each call, so it must stay out of this list: a repeated save of
    // the same order would differ in it.
    const QList<const char *> compared = {"recipe_id", "quantity", "scheduled_date", "note"};
    const rows::InsertedRow inserted = co_await rows::insertOnce(kOrders, row, store, compared,
                                                                 QStringLiteral("Không đọc được lệnh sản xuất đã lưu"));
    // The model is read from the row insertOnce hands back, not from the one built above, so the
    // caller sees what that row holds.
    co_return rows::SaveResult<ProductionOrderModel>{inserted.outcome, ProductionOrderModel::fromMap(inserted.row)};
}

// set_production_status: only an order still "pending" or "in_progress" changes; one done or cancelled
// elsewhere is refused ("Lệnh sản xuất đã được cập nhật trên thiết bị khác").
QCoro::Task<> writeStatus(QString orderId, QString status) {
    const QString store = co_await rows::requireStore();
    // A malformed id stops here with a message for the user, before any request is sent.
    if (!rows::isRowId(orderId)) throw platform::AppError(QStringLiteral("Không tìm thấy lệnh sản xuất"));
    Json args = Json::object();
    args["p_order_id"] = rows::text(orderId);
    args["p_store_id"] = rows::text(store);
    args["p_status"] = rows::text(status);
    // The answer is not looked at, so a refusal can reach the caller only as an exception.
    co_await rows::callFunction(QStringLiteral("set_production_status"), std::move(args));
}

// ---- stock

SkippedIngredient skippedOf(const Json &entry, const RecipeModel &recipe) {
    // Members missing from the entry become empty strings, so an incomplete entry still yields a
    // usable record.
    SkippedIngredient s;
    s.ingredientId = rows::textMember(entry, "ingredient_id").value_or(QString());
    s.unit = rows::textMember(entry, "unit").value_or(QString());
    s.productUnit = rows::textMember(entry, "product_unit").value_or(QString());
    // Just the reason "unit" sets the flag. Any other reason, or none, is reported as an
    // ingredient no longer in stock.
    s.otherUnitKind = rows::textMember(entry, "why") == QStringLiteral("unit");
    s.name = rows::textMember(entry, "name").value_or(QString());
    // The name is sought in three steps: the entry itself, then the recipe line with the same
    // ingredient, then the bare id, so that the log line has something to show.
    if (s.name.isEmpty())
        for (const RecipeIngredientModel &line : recipe.ingredients)
            if (line.ingredientId == s.ingredientId && line.ingredientName) s.name = *line.ingredientName;
    if (s.name.isEmpty()) s.name = s.ingredientId;
    return s;
}

// Skipped ingredients are only logged here; they do not make the deduction or the completion fail.
void reportSkipped(const QList<SkippedIngredient> &skipped) {
    for (const SkippedIngredient &s : skipped) {
        if (s.otherUnitKind)
            say(QStringLiteral("[KhoCN] ⚠️ Không trừ %1: đơn vị %2 khác loại với đơn vị kho %3")
                    .arg(s.name, s.unit, s.productUnit));
        else
            say(QStringLiteral("[KhoCN] ⚠️ Không trừ %1: nguyên liệu không còn trong kho").arg(s.name));
    }
}

QList<SkippedIngredient> skippedList(const Json &answer, const RecipeModel &recipe) {
    QList<SkippedIngredient> skipped;
    // The answers of both deduct and complete pass through here. One that is not an object, or has
    // no "skipped" array, counts as nothing skipped.
    if (!answer.is_object()) return skipped;
    const auto it = answer.find("skipped");
    if (it == answer.end() || !it->is_array()) return skipped;
    for (const Json &entry : *it) skipped.append(skippedOf(entry, recipe));
    return skipped;
}

QCoro::Task<DeductionResult> deduct(QString note, QString reason, RecipeModel recipe, double servings,
                                    std::optional<QString> referenceId, QString deductionId,
                                    platform::backend::BackendClient *client) {
    DeductionResult result;
    const std::optional<QString> store = co_await rows::currentStore();
    // Without a store the default result goes back and the function is not called, so the caller
    // must look at the result to learn whether anything was deducted.
    if (!store) co_return result;
    Json args = Json::object();
    // Two calls without a deductionId reach the function under different ids. A caller repeating
    // the same deduction has to pass the id it used before.
    args["p_deduction_id"] = deductionId.isEmpty() ? rows::text(rows::newId()) : rows::text(deductionId);
    args["p_store_id"] = rows::text(*store);
    args["p_recipe_id"] = rows::text(recipe.id);
    // JSON has no NaN or infinity, so such a number of servings is sent as null and left to the
    // function to judge.
    args["p_servings"] = std::isfinite(servings) ? rows::number(servings) : Json(nullptr);
    args["p_reason"] = rows::text(reason);
    args["p_note"] = rows::text(note);
    args["p_reference_id"] = rows::textOrNull(referenceId);
    const Json answer =
        co_await rows::callFunction(QStringLiteral("deduct_recipe_ingredients"), std::move(args), client);
    // An answer that is not an object leaves applied false and both deducted and cost at 0.
    result.applied = answer.is_object() && answer.value("applied", false);
    result.deducted = answer.is_object() ? answer.value("deducted", 0) : 0;
    // The type is tested before reading, so a null or text cost counts as 0 instead of failing
    // after the deduction has been made.
    result.cost =
        answer.is_object() && answer.contains("cost") && answer["cost"].is_number() ? answer["cost"].get<double>() : 0;
    result.skipped = skippedList(answer, recipe);
    reportSkipped(result.skipped);
    co_return result;
}

// Lists each ingredient id once, in order of first appearance. Lines without a product are left
// out, so a recipe made up of those alone gives an empty list and the stock reads below send no
// request.
QStringList ingredientIds(const RecipeModel &recipe) {
    QStringList ids;
    for (const RecipeIngredientModel &line : recipe.ingredients)
        if (line.ingredientId && !line.ingredientId->isEmpty() && !ids.contains(*line.ingredientId))
            ids << *line.ingredientId;
    return ids;
}

QCoro::Task<QList<StockWarning>> readWarnings(RecipeModel recipe, double servings) {
    const std::optional<QString> store = co_await rows::currentStore();
    const QStringList ids = ingredientIds(recipe);
    // An empty list can therefore mean that nothing was compared, not just that the stock
    // suffices.
    if (!store || ids.isEmpty()) co_return QList<StockWarning>{};
    // Product rows are read at the time of the check, so the comparison rests on current stock and
    // not on what was known when the recipe was loaded.
    const QHash<QString, IngredientProduct> products = co_await khopro::readIngredientProducts(*store, ids);
    co_return stockWarnings(recipe, servings, products);
}

QCoro::Task<double> readMaxServings(RecipeModel recipe) {
    const std::optional<QString> store = co_await rows::currentStore();
    const QStringList ids = ingredientIds(recipe);
    // With no store or no product to count, the answer is 0 servings, not an unlimited number.
    if (!store || ids.isEmpty()) co_return 0.0;
    const QHash<QString, IngredientProduct> products = co_await khopro::readIngredientProducts(*store, ids);
    co_return maxServings(recipe, products);
}

// Completes the order in a single function call that receives the order and store ids. Neither the
// servings nor the recipe lines are sent; the recipe serves here to find names for skipped
// ingredients.
QCoro::Task<bool> complete(ProductionOrderModel order, RecipeModel recipe, platform::backend::BackendClient *client) {
    const QString store = co_await rows::requireStore();
    if (!rows::isRowId(order.id)) throw platform::AppError(QStringLiteral("Không tìm thấy lệnh sản xuất"));
    Json args = Json::object();
    args["p_order_id"] = rows::text(order.id);
    args["p_store_id"] = rows::text(store);
    const Json answer =
        co_await rows::callFunction(QStringLiteral("complete_production_order"), std::move(args), client);
    // False is an ordinary outcome, not an error: it is logged and returned, so the caller can
    // tell an order completed by this call from one that was not.
    const bool completed = answer.is_object() && answer.value("completed", false);
    if (!completed) say(QStringLiteral("[KhoCN] completeProductionOrder: order %1 đã done, bỏ qua").arg(order.id));
    reportSkipped(skippedList(answer, recipe));
    co_return completed;
}

// ---- reads

QCoro::Task<QHash<QString, double>> readSellPrices(QStringList productIds) {
    // Prices are optional to the caller: a failure is logged and gives an empty map instead of an
    // exception, so the recipes can still be shown without them.
    QHash<QString, double> prices;
    if (productIds.isEmpty()) co_return prices;
    try {
        const std::optional<QString> store = co_await rows::currentStore();
        if (!store) co_return prices;
        const QString table = QStringLiteral("products");
        const QString columns = QStringLiteral("id,sell_price");
        const QString byId = QStringLiteral("id");
        const QString noOrder;
        const QList<Json> found = co_await khopro::readByIds(table, columns, byId, productIds, store, noOrder);
        for (const Json &row : found) {
            const std::optional<QString> id = rows::textMember(row, "id");
            const auto price = row.find("sell_price");
            // A found product whose price is missing or not a number is stored as 0. A product
            // that was not found has no key at all, so callers can tell the two apart with
            // contains().
            if (id) prices.insert(*id, price != row.end() && price->is_number() ? price->get<double>() : 0.0);
        }
    } catch (...) {
        say(QStringLiteral("[KhoPro] fetchSellPriceMap error: ") + platform::errorText(std::current_exception()));
        // Drops whatever was filled in before the failure, so the caller gets either the full
        // result or an empty map.
        prices.clear();
    }
    co_return prices;
}

QCoro::Task<QList<Json>> readLogs(QString columns, QDateTime from, QDateTime to) {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return QList<Json>{};
    // Both reports share this read. The range takes in from and leaves out to, so a log written
    // exactly at the boundary of two adjoining ranges is counted in one of them. Unlike the order
    // filters, the bounds are instants in UTC, not local days.
    QueryBuilder query = sb().from(kLogs);
    query.select(columns)
        .eq(QStringLiteral("store_id"), rows::text(*store))
        .gte(QStringLiteral("created_at"), rows::text(rows::isoUtc(from)))
        .lt(QStringLiteral("created_at"), rows::text(rows::isoUtc(to)))
        .order(QStringLiteral("created_at"), OrderOptions{.ascending = true, .nullsFirst = false});
    const QList<Json> found = co_await rows::readAll(query);
    co_return found;
}

QCoro::Task<QList<FoodCostDay>> readFoodCost(QDateTime from, QDateTime to) {
    const QString columns = QStringLiteral("id,total_cost,created_at");
    const QList<Json> logs = co_await readLogs(columns, from, to);
    // The grouping by day is done here on the rows read, not by the query.
    co_return foodCostByDay(logs);
}

QCoro::Task<QList<IngredientConsumption>> readConsumption(QDateTime from, QDateTime to) {
    const QString columns = QStringLiteral("id,ingredient_id,ingredient_name,qty_used,unit,total_cost,created_at");
    const QList<Json> logs = co_await readLogs(columns, from, to);
    co_return ingredientConsumption(logs);
}

} // namespace

// The public methods are not coroutines themselves: they move their arguments into the free
// functions above, whose frames own them. Those functions do not touch the repository object; the
// ones that need its client receive the pointer, which must stay valid until the task has
// finished.
QCoro::Task<QList<ProductionOrderModel>> KhoProRepository::fetchProductionOrders(std::optional<QDateTime> date,
                                                                                 std::optional<QDateTime> from,
                                                                                 std::optional<QDateTime> to) const {
    return readOrders(std::move(date), std::move(from), std::move(to));
}

QCoro::Task<rows::SaveResult<ProductionOrderModel>> KhoProRepository::createProductionOrder(QString recipeId, QString recipeName, double quantity,
                                                             QDateTime scheduledDate, std::optional<QString> note,
                                                             QString id) const {
    return insertOrder(std::move(recipeId), std::move(recipeName), quantity, std::move(scheduledDate), std::move(note),
                       std::move(id));
}

QCoro::Task<> KhoProRepository::updateProductionStatus(QString orderId, QString status) const {
    return writeStatus(std::move(orderId), std::move(status));
}

// Cancelling is a plain status change, so it is subject to the same checks and the same refusal as
// updateProductionStatus.
QCoro::Task<> KhoProRepository::cancelProductionOrder(QString orderId) const {
    return writeStatus(std::move(orderId), QStringLiteral("cancelled"));
}

// note and reason are both QString and stand side by side, so swapping them compiles and would
// store each in the other's place.
QCoro::Task<DeductionResult> KhoProRepository::deductIngredients(QString note, QString reason, RecipeModel recipe,
                                                                 double servings, std::optional<QString> referenceId,
                                                                 QString deductionId) const {
    return deduct(std::move(note), std::move(reason), std::move(recipe), servings, std::move(referenceId),
                  std::move(deductionId), m_client);
}

QCoro::Task<QList<StockWarning>> KhoProRepository::checkStock(RecipeModel recipe, double servings) const {
    return readWarnings(std::move(recipe), servings);
}

QCoro::Task<double> KhoProRepository::getMaxServings(RecipeModel recipe) const {
    return readMaxServings(std::move(recipe));
}

// Goes through its own function instead of updateProductionStatus, because completing also reports
// the ingredients that were skipped.
QCoro::Task<bool> KhoProRepository::completeProductionOrder(ProductionOrderModel order, RecipeModel recipe) const {
    return complete(std::move(order), std::move(recipe), m_client);
}

QCoro::Task<QHash<QString, double>> KhoProRepository::fetchSellPriceMap(QStringList productIds) const {
    return readSellPrices(std::move(productIds));
}

QCoro::Task<QList<FoodCostDay>> KhoProRepository::getFoodCostByDate(QDateTime from, QDateTime to) const {
    return readFoodCost(std::move(from), std::move(to));
}

QCoro::Task<QList<IngredientConsumption>> KhoProRepository::getIngredientConsumption(QDateTime from,
                                                                                     QDateTime to) const {
    return readConsumption(std::move(from), std::move(to));
}

} // namespace app
