/*
 * Sends a table's sale to the back end and turns JSON answers into plain structs. checkout() packs
 * the request into named arguments and hands the answer to TableSale::fromAnswer(), where a
 * missing or mistyped text or number becomes empty text or 0. The two reads stand apart from the
 * sale: each waits for the current store first, limits its query to that store and gives none when
 * no row comes back.
 */
#include "modules/ban/checkout/TableCheckoutRepository.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/ban/repository/BanBackend.h"
#include "platform/backend/BackendClient.h"

#include <cmath>

namespace app::ban {

using rows::text;

namespace {

// Repeating the call cannot add a second sale: the arguments are built once, so each try carries
// the same order id.
constexpr int kRetries = 2;

double numberOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<double>() : 0;
}

QString textOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

// An answer that is not an object leaves the texts, figures and items at their empty defaults,
// with created false.
TableSale TableSale::fromAnswer(const Json &answer) {
    const Json order = answer.is_object() ? answer.value("order", Json::object()) : Json::object();
    TableSale s;
    s.created = answer.is_object() && answer.value("created", false);
    s.orderId = textOf(order, "id");
    s.orderNumber = textOf(order, "order_number");
    s.paymentMethod = textOf(order, "payment_method");
    s.subtotal = numberOf(order, "subtotal");
    s.discount = numberOf(order, "discount");
    s.total = numberOf(order, "total");
    s.pointsEarned = numberOf(order, "loyalty_pts_earned");
    s.pointsUsed = numberOf(order, "loyalty_pts_used");
    s.outcome = rows::answerOutcome(answer);
    const Json items = answer.is_object() ? answer.value("items", Json::array()) : Json::array();
    if (items.is_array())
        for (const Json &item : items) {
            // Entries that are not objects are skipped, so one odd entry does not cost the other
            // lines.
            if (!item.is_object()) continue;
            s.items << TableSaleItem{textOf(item, "product_id"), textOf(item, "name"), numberOf(item, "quantity"),
                                     numberOf(item, "unit_price")};
        }
    return s;
}

QCoro::Task<TableSale> TableCheckoutRepository::checkout(TableCheckoutRequest r) const {
    const Json args = {{"p_order_id", text(r.orderId)},
                       {"p_session_id", text(r.sessionId)},
                       {"p_payment_method", text(r.paymentMethod)},
                       {"p_customer_id", rows::textOrNull(r.customerId)},
                       {"p_points_used", r.pointsUsed},
                       {"p_coupon_code", rows::textOrNull(r.couponCode)},
                       {"p_surcharge", rows::number(r.surcharge)},
                       {"p_expected_total", rows::number(r.itemsTotal)},
                       {"p_local_date", text(r.localDate.toString(Qt::ISODate))}};
    const Json answer = co_await detail::callFunction(m_client, QStringLiteral("checkout_table_session"), args, kRetries);
    co_return TableSale::fromAnswer(answer);
}

// The phone is taken by value because the coroutine still needs it after its first wait, when the
// caller's string may be gone.
QCoro::Task<std::optional<CheckoutCustomer>> TableCheckoutRepository::findCustomer(QString phone) const {
    const QString store = co_await detail::requireStore();
    platform::backend::QueryBuilder query = detail::clientOf(m_client).from(QStringLiteral("customers"));
    query.select(QStringLiteral("id,name,loyalty_pts"))
        .eq(QStringLiteral("store_id"), text(store))
        .eq(QStringLiteral("phone"), text(phone))
        .eq(QStringLiteral("is_deleted"), Json(false))
        .limit(1);
    const Json found = co_await query.execute();
    if (!found.is_array() || found.empty()) co_return std::nullopt;
    const RowReader row(found[0], "customers");
    CheckoutCustomer c;
    c.id = row.requiredText("id");
    const QString name = row.text("name", QString());
    // A customer stored without a name is shown by the phone that found them.
    c.name = name.isEmpty() ? phone : name;
    const double points = row.number("loyalty_pts", 0);
    // Checked before the cast, since converting an out-of-range double to int is undefined: 12.7
    // gives 12, -5 gives 0, and 3000000000 is held at 2000000000, which still fits an int.
    c.points = std::isfinite(points) && points > 0 ? int(std::min(std::trunc(points), 2.0e9)) : 0;
    co_return c;
}

QCoro::Task<std::optional<qint64>> TableCheckoutRepository::storedRedeemRate() const {
    const QString store = co_await detail::requireStore();
    platform::backend::QueryBuilder query = detail::clientOf(m_client).from(QStringLiteral("app_settings"));
    query.select(QStringLiteral("value"))
        .eq(QStringLiteral("store_id"), text(store))
        .eq(QStringLiteral("key"), text(QStringLiteral("loyalty_redeem_rate")))
        .limit(1);
    const Json found = co_await query.execute();
    if (!found.is_array() || found.empty()) co_return std::nullopt;
    // The setting is read as text, so "100" gives 100, while "12.5", blank text or a JSON number
    // gives none. A negative number still parses and is returned as it is.
    const QString value = textOf(found[0], "value").trimmed();
    bool ok = false;
    const qint64 rate = value.toLongLong(&ok);
    co_return ok ? std::optional<qint64>(rate) : std::nullopt;
}

} // namespace app::ban
