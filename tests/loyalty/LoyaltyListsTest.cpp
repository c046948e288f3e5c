// What the loyalty streams make of a store's rows: hidden customers, the top list, active rewards, history order.
#include "modules/loyalty/data/LoyaltyLists.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// isDeleted is a Json rather than a bool so that a test can also store null, which a row may hold
// besides true and false.
Json customerRow(const QString &id, double points, double spent, Json isDeleted = false) {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["name"] = ("Khách " + id).toStdString();
    row["loyalty_pts"] = points;
    row["total_spent"] = spent;
    row["is_deleted"] = isDeleted;
    return row;
}

template <typename M>
QStringList idsOf(const QList<M> &list) {
    QStringList out;
    for (const M &m : list) out << m.id;
    return out;
}

} // namespace

// The rows go in as a, b, c, d. Only c, with is_deleted true, drops out; the null of b counts as
// not hidden. Spending of 300, 200 and 100 then gives b, d, a.
TEST(LoyaltyLists, CustomersKeepNullDeletedAndSortBySpend) {
    QList<Json> rows = {customerRow("a", 0, 100), customerRow("b", 5, 300, nullptr), customerRow("c", 9, 900, true),
                        customerRow("d", 1, 200)};
    rows.append(Json::object({{"id", "broken"}})); // no name: left out
    // rows[3] is d, which sorting by spend moves to index 1 of the result.
    rows[3]["email"] = "d@quan.vn";
    rows[3]["note"] = "Dị ứng tôm";
    const QList<LoyaltyCustomerModel> list = loyaltylists::customers(rows);
    EXPECT_EQ(idsOf(list), QStringList({"b", "d", "a"}));
    // The editor starts from these: the contact's e-mail and note come along.
    EXPECT_EQ(list[1].email, QStringLiteral("d@quan.vn"));
    EXPECT_EQ(list[1].note, QStringLiteral("Dị ứng tôm"));
    EXPECT_EQ(list[0].note, std::nullopt);
}

TEST(LoyaltyLists, TopListHoldsThirtyWithPointsMostFirst) {
    QList<Json> rows;
    // Points equal the number in the id, padded to two digits (c01 to c31). That is one customer
    // more than the list holds, so c01 with its single point falls off the end.
    for (int i = 1; i <= 31; ++i) rows << customerRow(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), i, 0);
    // "hidden" would lead the list with its 99 points if the deleted flag were not looked at.
    rows << customerRow("zero", 0, 0) << customerRow("hidden", 99, 0, true);
    const QList<LoyaltyCustomerModel> top = loyaltylists::topCustomers(rows);
    ASSERT_EQ(top.size(), 30);
    EXPECT_EQ(top.first().id, QStringLiteral("c31"));
    EXPECT_EQ(top.last().id, QStringLiteral("c02"));
}

TEST(LoyaltyLists, OnlyRewardsActiveExactlyTrueFewestPointsFirst) {
    const QList<Json> rows = {
        Json::parse(R"({"id":"r1","name":"A","pts_required":100,"is_active":true})"),
        Json::parse(R"({"id":"r2","name":"B","pts_required":30,"is_active":true,"discount_amount":15000})"),
        Json::parse(R"({"id":"r3","name":"C","pts_required":10,"is_active":null})"),
        Json::parse(R"({"id":"r4","name":"D","pts_required":20,"is_active":false})"),
        Json::parse(R"({"id":"r5","name":"E","pts_required":5})"),
    };
    const QList<LoyaltyRewardModel> list = loyaltylists::rewards(rows);
    // r3 (null) and r5 (no is_active at all) stay out just like r4 (false), although they need
    // fewer points than r2, which comes first with 30.
    EXPECT_EQ(idsOf(list), QStringList({"r2", "r1"}));
    EXPECT_EQ(list.first().discountAmount, 15000);
}

TEST(LoyaltyLists, HistoryIsOneCustomersRowsNewestFirstByInstant) {
    // Text order would put "…T09:00:00+07:00" (02:00 UTC) after "…T03:00:00Z".
    const QList<Json> rows = {
        Json::parse(R"({"id":"t1","customer_id":"c","created_at":"2026-05-01T03:00:00Z","pts_earned":1})"),
        Json::parse(R"({"id":"t2","customer_id":"c","created_at":"2026-05-01T09:00:00+07:00"})"),
        Json::parse(R"({"id":"t3","customer_id":"c"})"),
        Json::parse(R"({"id":"t4","customer_id":"c","created_at":"2026-05-02T00:00:00.123456+00:00"})"),
        Json::parse(R"({"id":"t5","customer_id":"other","created_at":"2026-06-01T00:00:00Z"})"),
    };
    // In UTC, t4 is 2 May 00:00, t1 is 1 May 03:00 and t2 is 1 May 02:00. t3 has no time and goes
    // last; t5 is the newest but belongs to another customer.
    EXPECT_EQ(idsOf(loyaltylists::history(rows, "c")), QStringList({"t4", "t1", "t2", "t3"}));
}
