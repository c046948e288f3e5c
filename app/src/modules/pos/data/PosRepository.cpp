/*
 * Reads and writes vouchers, customers and orders in the back end and turns JSON rows into models.
 * A sale goes out as one remote call: saleArguments builds the request, completeSale sends it and
 * sorts the failures, and saleFromAnswer reads the reply. These conversions are static and take
 * plain values, apart from the clock that saleArguments falls back on. That clock is shared by the
 * whole process and also decides which day the stream of today's orders covers.
 */
#include "modules/pos/data/PosRepository.h"

#include "core/repositories/CouponReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "core/models/RowReader.h"
#include "modules/pos/data/PosRows.h"
#include "platform/backend/BackendError.h"

#include <QDebug>
#include <QTimeZone>
#include <algorithm>

namespace app {

using platform::backend::OrderOptions;
using platform::backend::RowFilter;

namespace {

// A static inside the function is created at first use, so it does not depend on the start-up
// order of other files. It stays empty until a clock is set.
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> c;
    return c;
}

QString couponsTable() { return QStringLiteral("coupons"); }
QString ordersTable() { return QStringLiteral("orders"); }

} // namespace

QDateTime PosRepository::now() { return clock() ? clock()() : QDateTime::currentDateTimeUtc(); }

void PosRepository::setClockForTests(std::function<QDateTime()> c) { clock() = std::move(c); }

// ---- vouchers

QCoro::Task<QList<CouponModel>> PosRepository::getCoupons() const {
    try {
        QList<CouponModel> coupons = co_await readStoreCoupons();
        co_return coupons;
    } catch (const std::exception &e) {
        // A failed read is logged and answered with an empty list, so the caller cannot tell it
        // from a store without vouchers. The two writes below pass their errors on instead.
        qInfo().noquote() << QStringLiteral("[PosRepository] getCoupons error: ") + platform::errorText(e);
    }
    co_return QList<CouponModel>{};
}

platform::Stream<QList<CouponModel>> PosRepository::watchCoupons(std::optional<QString> store) const {
    using L = QList<CouponModel>;
    // Without a store there is nothing to filter by, so the stream gives one empty list and no
    // table is watched.
    if (!store || store->isEmpty()) return platform::Stream<L>::single(L{});
    return robustStream<L>(couponsTable(), *store, &couponsFromRows);
}

QCoro::Task<> PosRepository::upsertCoupon(CouponModel coupon) const {
    try {
        auto query = sb().from(couponsTable());
        query.upsert(coupon.toMap());
        co_await query.execute();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[PosRepository] upsertCoupon error: ") + platform::errorText(e);
        // Thrown on after logging, or the caller would take the voucher as saved.
        throw;
    }
}

QCoro::Task<> PosRepository::deleteCoupon(QString couponId) const {
    try {
        auto query = sb().from(couponsTable());
        query.delete_().eq(QStringLiteral("id"), rows::text(couponId));
        co_await query.execute();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[PosRepository] deleteCoupon error: ") + platform::errorText(e);
        throw;
    }
}

// ---- customers

QCoro::Task<std::optional<LoyaltyCustomerModel>> PosRepository::findCustomerByPhone(QString store,
                                                                                    QString phone) const {
    auto query = sb().from(QStringLiteral("customers"));
    // Two rows are enough to tell a single match from a shared number, so no more are asked for.
    query.select(QStringLiteral("id,name,loyalty_pts,real_balance,bonus_balance,bonus_cap_pct,bonus_expires_at"))
        .header("x-store-id", store.toUtf8())
        .eq(QStringLiteral("store_id"), rows::text(store))
        .eq(QStringLiteral("phone"), rows::text(phone))
        .eq(QStringLiteral("is_deleted"), false)
        .limit(2);
    const Json found = co_await query.execute();
    if (!found.is_array() || found.empty()) co_return std::nullopt;
    // Picking one of them could credit the sale to the wrong customer.
    if (found.size() > 1) throw platform::AppError(QStringLiteral("Có nhiều khách hàng cùng số điện thoại này"));
    co_return LoyaltyCustomerModel::fromMap(found[0]);
}

// ---- the sale

Json PosRepository::saleArguments(const CounterSale &sale, const QString &store) {
    Json lines = Json::array();
    for (const CartLine &l : sale.lines) {
        Json line = Json::object();
        // The cart's line id goes along as the item's id; afterSale later matches sold items to
        // cart lines by it.
        line["id"] = rows::text(l.lineId);
        line["productId"] = rows::text(l.productId);
        line["productName"] = rows::text(l.productName);
        line["quantity"] = rows::number(l.quantity);
        line["unitPrice"] = rows::number(l.unitPrice);
        line["costPrice"] = rows::number(l.costPrice);
        lines.push_back(std::move(line));
    }
    // Day and instant below both come from this one value, so they cannot disagree. At UTC+7 a
    // sale at 18:30 UTC belongs to the next local day, 01:30.
    const QDateTime at = sale.soldAt.isValid() ? sale.soldAt : now();
    Json args = Json::object();
    args["p_order_id"] = rows::text(sale.orderId);
    args["p_store_id"] = rows::text(store);
    args["p_lines"] = std::move(lines);
    args["p_customer_id"] = rows::textOrNull(sale.customerId);
    args["p_coupon_id"] = rows::textOrNull(sale.couponId);
    args["p_points_used"] = rows::number(sale.pointsUsed);
    args["p_payment_method"] = rows::text(sale.paymentMethod);
    args["p_note"] = rows::textOrNull(sale.note);
    args["p_expected_total"] = rows::number(sale.expectedTotal);
    args["p_local_date"] = rows::text(at.toLocalTime().date().toString(Qt::ISODate));
    args["p_sold_at"] = rows::text(rows::isoUtc(at));
    return args;
}

CompletedSale PosRepository::saleFromAnswer(const Json &answer) {
    if (!answer.is_object()) throw RowFormatError(QStringLiteral("Máy chủ trả lời đơn hàng không đọc được"));
    CompletedSale done;
    const auto created = answer.find("created");
    // Only an explicit false says that the order already existed; a missing or non-boolean field
    // counts as created.
    done.created = created == answer.end() || !created->is_boolean() || created->get<bool>();
    done.outcome = rows::answerOutcome(answer);
    done.order = OrderModel::fromMap(answer.value("order", Json()));
    const auto items = answer.find("items");
    // Without an item array the list stays empty, and afterSale then takes nothing off the cart.
    if (items != answer.end() && items->is_array()) {
        for (const Json &item : *items) {
            const RowReader r(item, "order_items");
            SoldLine line{r.requiredText("id"), r.number("quantity")};
            line.productId = r.text("product_id", QString());
            line.productName = r.text("name", QString());
            line.unitPrice = r.number("unit_price", 0);
            line.subtotal = r.number("subtotal", 0);
            done.items << line;
        }
    }
    // A reply without a wallet object leaves the wallet usage unset, which differs from a usage of
    // 0.
    const auto wallet = answer.find("wallet");
    if (wallet != answer.end() && wallet->is_object()) {
        const RowReader r(*wallet, "wallet");
        WalletUsage used;
        used.realUsed = r.number("realUsed");
        used.bonusUsed = r.number("bonusUsed");
        used.paid = used.realUsed + used.bonusUsed;
        done.wallet = used;
    }
    return done;
}

QHash<QString, double> PosRepository::changedPrices(const Json &hint) {
    QHash<QString, double> prices;
    // The hint may be an object or a text holding JSON. With exceptions turned off, unreadable
    // text gives a discarded value, which the object test below turns into an empty result.
    const Json parsed = hint.is_string() ? Json::parse(hint.get<std::string>(), nullptr, false) : hint;
    if (!parsed.is_object()) return prices;
    const auto list = parsed.find("prices");
    if (list == parsed.end() || !list->is_array()) return prices;
    for (const Json &p : *list) {
        if (!p.is_object()) continue;
        const auto line = p.find("line_id");
        const auto price = p.find("unit_price");
        // A malformed entry is skipped alone and the others still count. If a line id comes twice,
        // the later price wins.
        if (line == p.end() || !line->is_string() || price == p.end() || !price->is_number()) continue;
        prices.insert(QString::fromStdString(line->get<std::string>()), price->get<double>());
    }
    return prices;
}

// Sends the order id chosen by the cart, so that a repeated attempt names the same order. Errors
// other than a worded refusal pass through unchanged, because runCheckout judges from the
// exception whether the outcome is unknown.
QCoro::Task<CompletedSale> PosRepository::completeSale(CounterSale sale) const {
    // Looked up before the request is built, so a failure here means nothing was sent.
    const QString store = co_await rows::requireStore();
    const Json args = saleArguments(sale, store);
    auto call = sb().rpc(QStringLiteral("complete_counter_sale"), args);
    call.header("x-store-id", store.toUtf8());
    Json answer;
    try {
        answer = co_await call.execute();
    } catch (const platform::backend::BackendError &e) {
        // A refusal in the server's words; changed prices go with it to the cart.
        if (!e.isRefusal() || e.message().isEmpty()) throw;
        QHash<QString, double> prices = changedPrices(e.hint());
        // The separate type carries the prices by line id to the cart, where changedPricesOf picks
        // them out.
        if (!prices.isEmpty()) throw SalePricesChanged(e.message(), std::move(prices));
        throw platform::AppError(e.message());
    }
    co_return saleFromAnswer(answer);
}

// ---- reading orders

QCoro::Task<std::optional<OrderModel>> PosRepository::getOrderById(QString orderId) const {
    // A text that cannot be a row id is answered as not found, without a request.
    if (!rows::isRowId(orderId)) co_return std::nullopt;
    auto query = sb().from(ordersTable());
    query.select().eq(QStringLiteral("id"), rows::text(orderId)).maybeSingle();
    const Json row = co_await query.execute();
    // No match is a normal answer here: anything but an object means there is no such order.
    if (!row.is_object()) co_return std::nullopt;
    co_return OrderModel::fromMap(row);
}

QCoro::Task<QList<OrderItemModel>> PosRepository::getOrderItems(QString orderId) const {
    if (!rows::isRowId(orderId)) co_return QList<OrderItemModel>{};
    auto query = sb().from(QStringLiteral("order_items"));
    query.select().eq(QStringLiteral("order_id"), rows::text(orderId));
    const Json found = co_await query.execute();
    QList<OrderItemModel> items;
    // A reply that is not an array gives an empty list.
    if (found.is_array())
        for (const Json &row : found) items << OrderItemModel::fromMap(row);
    co_return items;
}

// Joins store and day into one value, so a single equality filter selects both. Month and day are
// padded to two digits, which the stored key must match exactly.
QString PosRepository::storeDayKey(const QString &store, const QDate &day) {
    return store + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QList<OrderModel> PosRepository::todayOrders(const QList<Json> &found, const QDateTime &from, const QDateTime &to) {
    QList<Json> kept;
    for (const Json &row : found) {
        if (!row.is_object()) continue;
        const auto status = row.find("status");
        // Tested on the raw row, so orders in another state are dropped before models are made
        // from them.
        if (status == row.end() || !status->is_string() || status->get<std::string>() != "completed") continue;
        kept << row;
    }
    QList<OrderModel> orders;
    for (const OrderModel &o : posrows::readable<OrderModel>(kept, "orders")) {
        const QDateTime at = o.createdInstant();
        // The end is excluded: an order at exactly midnight belongs to the day that starts there,
        // not to both.
        if (at.isValid() && at >= from && at < to) orders << o;
    }
    // Newest first. The stable sort keeps orders of the same instant in the order they arrived, so
    // they do not swap places between updates.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const OrderModel &a, const OrderModel &b) { return a.createdInstant() > b.createdInstant(); });
    return orders;
}

platform::Stream<QList<OrderModel>> PosRepository::watchTodayOrders() const {
    // Fixed when the stream is made: after midnight it still covers this day, and the new day
    // needs a new stream.
    const QDate day = now().toLocalTime().date();
    const QDateTime from = day.startOfDay().toUTC();
    // Takes the next day's own start rather than adding 24 hours, since a day with a clock change
    // is shorter or longer.
    const QDateTime to = day.addDays(1).startOfDay().toUTC();
    using L = QList<OrderModel>;
    return storeRowStream<L>(
        ordersTable(),
        [day](const QString &store) {
            return RowFilter{QStringLiteral("store_day"), storeDayKey(store, day)};
        },
        [from, to](const QList<Json> &found) { return todayOrders(found, from, to); });
}

} // namespace app
