/*
 * Reads the products and link rows behind the topping screens and writes or deletes single links,
 * all through the shared query builder. The public methods are thin wrappers over the coroutines
 * in the unnamed namespace. Both product lists first wait for the current store and then narrow
 * one common query, while the link calls filter by product and topping ids alone and name no
 * store. Nothing is cached between calls, so a screen sees a change only after reading again.
 */
#include "modules/kho/repository/ToppingLinkRepository.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "core/utils/DecimalText.h"
#include "core/utils/NameText.h"
#include "platform/backend/RepositoryBase.h"

namespace app {

using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;

namespace {

const QString kLinks = QStringLiteral("product_topping_links");
const QString kIngredients = QStringLiteral("Nguyên liệu");

// Lets shownUnit treat a stored empty text like a missing one, so it can fall through to the next
// candidate.
std::optional<QString> nonEmpty(const std::optional<QString> &s) {
    if (s && !s->isEmpty()) return s;
    return std::nullopt;
}

// The base of both product lists: store, topping flag and not deleted. Callers add their own
// filters and order before executing, so a condition added here changes both lists.
QueryBuilder storeProducts(const QString &store, const QString &columns, bool toppings) {
    QueryBuilder q = sb().from(QStringLiteral("products"));
    q.select(columns)
        .eq(QStringLiteral("store_id"), rows::text(store))
        .eq(QStringLiteral("is_topping"), Json(toppings))
        .eq(QStringLiteral("is_deleted"), Json(false));
    return q;
}

QCoro::Task<QList<ToppingOption>> readToppings() {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return QList<ToppingOption>{};
    QueryBuilder q = storeProducts(*store, QStringLiteral("id,name,sell_price,topping_unit,unit"), true);
    q.order(QStringLiteral("name"), OrderOptions{.ascending = false, .nullsFirst = false});
    const Json rowsRead = co_await q.execute();
    QList<ToppingOption> out;
    for (const Json &row : rowsRead) {
        const RowReader r(row, "products");
        // The braces fill ToppingOption by position, unit before topping_unit. Both are optional
        // texts, so swapping them would still compile and shownUnit would prefer the wrong one.
        out.append({r.requiredText("id"), r.text("name", QString()), r.number("sell_price"), r.optionalText("unit"),
                    r.optionalText("topping_unit")});
    }
    co_return out;
}

QCoro::Task<QList<MainProductOption>> readMainProducts() {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return QList<MainProductOption>{};
    QueryBuilder q = storeProducts(*store, QStringLiteral("id,name,category"), false);
    q.neq(QStringLiteral("category"), rows::text(kIngredients))
        .order(QStringLiteral("name"), OrderOptions{.ascending = false, .nullsFirst = false});
    const Json rowsRead = co_await q.execute();
    QList<MainProductOption> out;
    for (const Json &row : rowsRead) {
        const RowReader r(row, "products");
        const std::optional<QString> category = r.optionalText("category");
        // The filter above compares bytes: an ingredient whose category was typed with combining marks stays out too.
        if (category && sameName(*category, kIngredients)) continue;
        out.append({r.requiredText("id"), r.text("name", QString()), category});
    }
    co_return out;
}

// Serves both directions of the link table: column is the side filtered by id, other the side
// collected. The texts are taken by value because the coroutine still uses them after it suspends.
// An id that is not a row id gives an empty set without a request.
QCoro::Task<QSet<QString>> readLinks(QString column, QString id, QString other) {
    QSet<QString> out;
    if (!rows::isRowId(id)) co_return out;
    QueryBuilder q = sb().from(kLinks);
    q.select(other).eq(column, rows::text(id));
    const Json rowsRead = co_await q.execute();
    // Kept in a named variable so that the pointer from constData stays valid for the whole loop.
    const QByteArray key = other.toLatin1();
    for (const Json &row : rowsRead) out.insert(RowReader(row, "product_topping_links").requiredText(key.constData()));
    co_return out;
}

QCoro::Task<> writeLink(QString productId, QString toppingId) {
    Json row = Json::object();
    row["product_id"] = rows::text(productId);
    row["topping_id"] = rows::text(toppingId);
    QueryBuilder q = sb().from(kLinks);
    // Both columns form the conflict target, since a product may have several toppings and a
    // topping several products; one column alone would not identify the link.
    q.upsert(std::move(row), {.onConflict = QStringLiteral("product_id,topping_id")});
    co_await q.execute();
}

QCoro::Task<> removeLink(QString productId, QString toppingId) {
    // A malformed id ends the call quietly, with no request and no error.
    if (!rows::isRowId(productId) || !rows::isRowId(toppingId)) co_return;
    QueryBuilder q = sb().from(kLinks);
    // Both filters are needed: with the product alone, the delete would remove its links to every
    // topping.
    q.delete_()
        .eq(QStringLiteral("product_id"), rows::text(productId))
        .eq(QStringLiteral("topping_id"), rows::text(toppingId));
    co_await q.execute();
}

} // namespace

QString ToppingOption::shownUnit() const {
    // With topping unit "" and unit "viên" the first test fails and the second returns "viên".
    if (const auto u = nonEmpty(toppingUnit)) return *u;
    if (const auto u = nonEmpty(unit)) return *u;
    return QStringLiteral("phần");
}

QString ToppingOption::priceLine() const {
    // A zero or negative price takes the free wording; the rounding to no decimals affects just
    // the shown text.
    if (sellPrice > 0)
        return QLatin1Char('+') + roundedDecimalText(sellPrice, 0) + QStringLiteral("đ / ") + shownUnit();
    return QStringLiteral("Miễn phí / ") + shownUnit();
}

QCoro::Task<QList<ToppingOption>> ToppingLinkRepository::toppings() const { return readToppings(); }

QCoro::Task<QList<MainProductOption>> ToppingLinkRepository::mainProducts() const { return readMainProducts(); }

QCoro::Task<QSet<QString>> ToppingLinkRepository::toppingIdsOf(QString productId) const {
    return readLinks(QStringLiteral("product_id"), std::move(productId), QStringLiteral("topping_id"));
}

QCoro::Task<QSet<QString>> ToppingLinkRepository::productIdsOf(QString toppingId) const {
    return readLinks(QStringLiteral("topping_id"), std::move(toppingId), QStringLiteral("product_id"));
}

QCoro::Task<> ToppingLinkRepository::link(QString productId, QString toppingId) const {
    return writeLink(std::move(productId), std::move(toppingId));
}

QCoro::Task<> ToppingLinkRepository::unlink(QString productId, QString toppingId) const {
    return removeLink(std::move(productId), std::move(toppingId));
}

} // namespace app
