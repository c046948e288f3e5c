/*
 * Sums order rows held as JSON into the dashboard's figures, in one pass per call and with no
 * state kept between calls. Small readers turn a field into a number or a text and give a neutral
 * value for an absent one, so the sums need no checks of their own. One sum groups the rows by
 * payment method, cashier and waiter, the other drops each row into the interval its time falls
 * in.
 */
#include "support/SalesRows.h"

#include <QSet>
#include <algorithm>

namespace testsupport {

namespace {

// An amount may arrive as a JSON number or as text: "12.5" gives 12.5, while a missing, null or
// unparsable value counts as 0.
double amountOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>()).toDouble();
    return 0;
}

QString textOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// All ids missing from `names` share one label, so their figures merge into a single entry, as do
// those of members with an empty name.
QString labelOf(const QString &id, const QHash<QString, QString> &names) {
    const auto it = names.find(id);
    if (it == names.end()) return QStringLiteral("Nhân viên ẩn");
    return it->isEmpty() ? QStringLiteral("Chưa rõ") : *it;
}

// Finds or appends, so the list keeps the order of first appearance; a new entry starts at V{},
// which is zero for numbers. The reference points into the list and must not be kept across a
// later append to it.
template <typename V>
V &entry(QList<QPair<QString, V>> &list, const QString &key) {
    for (auto &p : list)
        if (p.first == key) return p.second;
    list.append({key, V{}});
    return list.last().second;
}

} // namespace

app::DashboardStats statsFromRows(const Json &rows, const QHash<QString, QString> &names) {
    app::DashboardStats s;
    QSet<QString> customers;
    for (const Json &row : rows) {
        const double amount = amountOf(row, "total_amount");
        const QString method = textOf(row, "payment_method");
        // An order without a payment method counts as cash, and an unknown method falls through to
        // transfer, so the four sums together make up the revenue.
        const bool cash = method.isEmpty() || method == QStringLiteral("cash");
        const bool card = method == QStringLiteral("card");
        const bool wallet = method == QStringLiteral("wallet");
        s.revenue += amount;
        ++s.orderCount;
        (cash ? s.cash : card ? s.card : wallet ? s.wallet : s.transfer) += amount;
        const QString customer = textOf(row, "customer_id");
        if (!customer.isEmpty()) customers.insert(customer);

        const QString staff = textOf(row, "staff_id");
        const QString cashier = staff.isEmpty() ? QStringLiteral("Không rõ thu ngân") : labelOf(staff, names);
        entry(s.revenueByCashier, cashier) += amount;
        app::CashierDetail &d = entry(s.cashierDetails, cashier);
        (cash ? d.cash : card ? d.card : wallet ? d.wallet : d.transfer) += amount;
        d.total += amount;

        const QString waiter = textOf(row, "waiter_id");
        if (!waiter.isEmpty()) ++entry(s.ordersByWaiter, labelOf(waiter, names));
    }
    s.uniqueCustomers = int(customers.size());
    s.avgPerOrder = s.orderCount > 0 ? s.revenue / s.orderCount : 0;
    return s;
}

QList<app::DailyRevenue> bucketsFromRows(const Json &rows, const QList<QDateTime> &bounds) {
    QList<app::DailyRevenue> buckets;
    for (int i = 0; i + 1 < bounds.size(); ++i) buckets.append(app::DailyRevenue{bounds[i]});
    for (const Json &row : rows) {
        const QDateTime at = QDateTime::fromString(textOf(row, "created_at"), Qt::ISODateWithMs);
        if (!at.isValid()) continue;
        // `bounds` must be ascending. The bound before the first later one opens the interval:
        // with bounds 0, 10, 20 a time of 10 gives i = 1, the interval [10, 20). A time of 20
        // gives i = 2, which opens no interval, and one before 0 gives -1; both are skipped.
        const auto next = std::upper_bound(bounds.begin(), bounds.end(), at);
        const qsizetype i = (next - bounds.begin()) - 1;
        if (i < 0 || i + 1 >= bounds.size()) continue;
        app::DailyRevenue &b = buckets[i];
        const double amount = amountOf(row, "total_amount");
        const QString method = textOf(row, "payment_method");
        b.revenue += amount;
        ++b.orderCount;
        const bool cash = method.isEmpty() || method == QStringLiteral("cash");
        (cash ? b.cash : method == QStringLiteral("wallet") ? b.wallet : b.nonCash) += amount;
        b.discount += amountOf(row, "discount");
    }
    return buckets;
}

} // namespace testsupport
