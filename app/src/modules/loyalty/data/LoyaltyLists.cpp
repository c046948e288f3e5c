/*
 * Turns the raw rows of a store into the model lists the loyalty streams deliver. Each public
 * function passes its rows through readable, which filters on the raw JSON and then parses, and
 * sorts the result. The functions hold no state, so the same rows give the same list each time.
 */
#include "modules/loyalty/data/LoyaltyLists.h"

#include "core/models/RowReader.h"

#include <QDebug>
#include <algorithm>
#include <functional>

namespace app::loyaltylists {

namespace {

// A missing column, null or a value that is not a boolean counts as false. So a customer row
// without is_deleted stays listed, while a reward without is_active is dropped.
bool isTrue(const Json &row, const char *column) {
    const auto it = row.find(column);
    return it != row.end() && it->is_boolean() && it->get<bool>();
}

template <typename M>
QList<M> readable(const QList<Json> &rows, const char *table, const std::function<bool(const Json &)> &keep) {
    QList<M> out;
    out.reserve(rows.size());
    for (const Json &row : rows) {
        // The filter runs before parsing, so a row that is filtered out is not logged even if it
        // is malformed. The object test comes first because the filters look up columns.
        if (!row.is_object() || !keep(row)) continue;
        try {
            out.append(M::fromMap(row));
        } catch (const RowFormatError &e) {
            // Only a format error is absorbed, at the cost of one row; other exceptions still
            // reach the caller.
            qInfo().noquote() << "[LoyaltyRepo] skipped a row of" << table << ":" << e.message();
        }
    }
    return out;
}

QList<LoyaltyCustomerModel> listed(const QList<Json> &rows) {
    return readable<LoyaltyCustomerModel>(rows, "customers",
                                          [](const Json &row) { return !isTrue(row, "is_deleted"); });
}

// Ties keep a fixed order: by name, then id.
bool byName(const LoyaltyCustomerModel &a, const LoyaltyCustomerModel &b) {
    // The id decides between customers of the same name, so equal totals or points do not swap
    // places between two updates.
    return a.name != b.name ? a.name < b.name : a.id < b.id;
}

} // namespace

QList<LoyaltyCustomerModel> customers(const QList<Json> &rows) {
    QList<LoyaltyCustomerModel> list = listed(rows);
    std::sort(list.begin(), list.end(), [](const LoyaltyCustomerModel &a, const LoyaltyCustomerModel &b) {
        return a.totalSpent != b.totalSpent ? a.totalSpent > b.totalSpent : byName(a, b);
    });
    return list;
}

QList<LoyaltyCustomerModel> topCustomers(const QList<Json> &rows) {
    QList<LoyaltyCustomerModel> list = listed(rows);
    // Written as a negated comparison so that a NaN, which would upset the sort below, is removed
    // together with zero and negative points.
    list.removeIf([](const LoyaltyCustomerModel &c) { return !(c.loyaltyPts > 0); });
    std::sort(list.begin(), list.end(), [](const LoyaltyCustomerModel &a, const LoyaltyCustomerModel &b) {
        return a.loyaltyPts != b.loyaltyPts ? a.loyaltyPts > b.loyaltyPts : byName(a, b);
    });
    // The cut must follow the sort; before it, customers with more points could be lost.
    if (list.size() > kTopCustomers) list.resize(kTopCustomers);
    return list;
}

QList<LoyaltyRewardModel> rewards(const QList<Json> &rows) {
    QList<LoyaltyRewardModel> list =
        readable<LoyaltyRewardModel>(rows, "loyalty_rewards", [](const Json &row) { return isTrue(row, "is_active"); });
    std::stable_sort(list.begin(), list.end(), [](const LoyaltyRewardModel &a, const LoyaltyRewardModel &b) {
        return a.ptsRequired != b.ptsRequired ? a.ptsRequired < b.ptsRequired : a.id < b.id;
    });
    return list;
}

QList<LoyaltyTransactionModel> history(const QList<Json> &rows, const QString &customerId) {
    // Converted once for the whole list; the filter may hold it by reference because it is used
    // only during this call.
    const std::string wanted = customerId.toStdString();
    QList<LoyaltyTransactionModel> list =
        readable<LoyaltyTransactionModel>(rows, "loyalty_transactions", [&wanted](const Json &row) {
            const auto it = row.find("customer_id");
            return it != row.end() && it->is_string() && it->get<std::string>() == wanted;
        });
    std::sort(list.begin(), list.end(), [](const LoyaltyTransactionModel &a, const LoyaltyTransactionModel &b) {
        const bool ta = a.createdInstant.isValid(), tb = b.createdInstant.isValid();
        // Settles a pair in which just one time is readable. Two unreadable times skip the next
        // test and are ordered by id, as are two equal instants, which keeps the order consistent
        // for std::sort.
        if (ta != tb) return ta;
        if (ta && a.createdInstant != b.createdInstant) return a.createdInstant > b.createdInstant;
        return a.id > b.id;
    });
    return list;
}

} // namespace app::loyaltylists
