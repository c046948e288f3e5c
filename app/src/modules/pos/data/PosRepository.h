#pragma once
// The counter's repository: the store's vouchers, the sale, one order and its items, and today's orders.
//
// Every call reads the current store from the preferences. The sale is one back-end function
// (complete_counter_sale): the order, its items, stock or recipe ingredients, the cash-book income, the
// customer's points and loyalty row and the wallet payment are written together or not at all, and an order id
// already written answers that order without writing anything (a retry after a lost answer), with whether it
// holds what was sent now (`CompletedSale::outcome`) and its stored lines.
//
//   CounterSale sale{.orderId = id, .lines = cart.lines, .paymentMethod = "cash", .expectedTotal = cart.total(), …};
//   CompletedSale done = co_await repo->completeSale(sale);   // refusals: AppError with the server's words
#include "core/repositories/KeptSave.h"
#include "modules/loyalty/models/LoyaltyCustomerModel.h"
#include "modules/loyalty/wallet/WalletUsage.h"
#include "modules/pos/cart/CartState.h"
#include "core/models/CouponModel.h"
#include "modules/pos/models/OrderModel.h"
#include "platform/async/Stream.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

// One counter sale as the cart confirms it.
struct CounterSale {
    QString orderId; // made once per sale, sent again by a retry
    QList<CartLine> lines;
    std::optional<QString> customerId;
    std::optional<QString> couponId;
    double pointsUsed = 0;
    QString paymentMethod = QStringLiteral("cash");
    std::optional<QString> note; // the order note (the voucher tag is added by the back end)
    double expectedTotal = 0;    // the total the cashier confirmed
    QDateTime soldAt;            // the sale instant; its local date picks the day's order number
};

// What a line sold, as the back end stored it: its id (the cart line's), product, name, quantity and price.
struct SoldLine {
    QString lineId;
    double quantity = 0;
    QString productId;
    QString productName;
    double unitPrice = 0;
    double subtotal = 0;
    bool operator==(const SoldLine &) const = default;
};

// A sale refused because products' prices changed since their lines were made: the server's words and, by cart
// line id, each changed line's price now (whole đồng).
class SalePricesChanged : public platform::AppError {
public:
    SalePricesChanged(const QString &message, QHash<QString, double> prices)
        : platform::AppError(message), m_prices(std::move(prices)) {}
    const QHash<QString, double> &prices() const { return m_prices; }

private:
    QHash<QString, double> m_prices;
};

// The written sale.
struct CompletedSale {
    bool created = true; // false: an earlier attempt with this id had written it
    // Written; StoredSame (an earlier attempt wrote what was sent now); StoredDifferent (it wrote another cart:
    // `order` and `items` are that stored sale, never what was sent now).
    rows::SaveOutcome outcome = rows::SaveOutcome::Written;
    OrderModel order;
    QList<SoldLine> items;
    std::optional<WalletUsage> wallet; // the wallet's split (realUsed, bonusUsed) of a wallet sale
};

class PosRepository : protected platform::backend::RepositoryBase {
public:
    // ---- vouchers

    // The store's vouchers, newest first. No store, a failed read: an empty list (the error is printed); a row
    // that cannot be read is skipped with a line.
    QCoro::Task<QList<CouponModel>> getCoupons() const;
    // The same list of `store` after every change of its vouchers on any device. No store: one empty list. A
    // failed read emits nothing (printed; the feed reads again).
    platform::Stream<QList<CouponModel>> watchCoupons(std::optional<QString> store) const;
    // Writes the voucher's columns (a new id inserts, a known one replaces them). Errors are printed and passed on.
    QCoro::Task<> upsertCoupon(CouponModel coupon) const;
    QCoro::Task<> deleteCoupon(QString couponId) const;

    // ---- customers

    // The store's customer (not hidden) whose phone is exactly `phone`, or none; more than one is an error.
    QCoro::Task<std::optional<LoyaltyCustomerModel>> findCustomerByPhone(QString store, QString phone) const;

    // ---- orders

    // Writes the sale in one transaction; fails with "Chưa chọn quán" without a store and with the back end's
    // refusal otherwise (nothing written): SalePricesChanged when a line's price is no longer the product's.
    QCoro::Task<CompletedSale> completeSale(CounterSale sale) const;
    // The order with that id, or none.
    QCoro::Task<std::optional<OrderModel>> getOrderById(QString orderId) const;
    QCoro::Task<QList<OrderItemModel>> getOrderItems(QString orderId) const;
    // The store's completed orders of today (local midnight to the next, fixed when the stream starts), newest
    // first, after every change. Never fails: no store gives one empty list; failures are printed and retried.
    platform::Stream<QList<OrderModel>> watchTodayOrders() const;

    // ---- pure parts (tests)

    // Today's orders out of the rows of a day: status "completed", created within [from, to) as instants;
    // newest first; an unreadable row is skipped with a line.
    static QList<OrderModel> todayOrders(const QList<Json> &rows, const QDateTime &from, const QDateTime &to);
    // The value of orders.store_day for a store's local day: "<store id>/<yyyy-MM-dd>".
    static QString storeDayKey(const QString &store, const QDate &day);
    // The sale function's arguments.
    static Json saleArguments(const CounterSale &sale, const QString &store);
    static CompletedSale saleFromAnswer(const Json &answer);
    // The changed prices a refusal's hint carries ({"prices": [{line_id, unit_price}]}, as text or JSON), by line
    // id; none when the hint is not that.
    static QHash<QString, double> changedPrices(const Json &hint);

    // The clock of sales and of "today" (tests move it).
    static QDateTime now();
    static void setClockForTests(std::function<QDateTime()> clock);
};

} // namespace app
