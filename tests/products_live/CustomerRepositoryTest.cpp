// The customer repository against a real back end: create, update, read one, and purchases credited atomically.
#include "LiveStores.h"
#include "support/Async.h"
#include "support/QtPrinters.h"

#include "core/repositories/CoreCustomerRepository.h"

#include <QDateTime>

using app::CoreCustomerRepository;
using app::CustomerModel;
using live::db;
using live::seedCustomer;
using live::Tally;
using live::tally;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

QString customerColumn(const QString &id, const QString &expr) {
    return db().scalar(QStringLiteral("SELECT %1 FROM public.customers WHERE id = $1").arg(expr), {id});
}

// Seconds between the column's instant and now.
double ageSeconds(const QString &id, const char *col) {
    return customerColumn(id, QStringLiteral("abs(extract(epoch FROM clock_timestamp() - %1))").arg(QLatin1String(col))).toDouble();
}

class Customers : public live::LiveTest {
protected:
    CoreCustomerRepository repo;
};

TEST_F(Customers, CreateStartsAtZeroWithNullsForMissingContactsAndOneInstant) {
    const QString id = runSync(repo.create("Chị Lan", std::nullopt, std::nullopt, std::nullopt));
    const Json row = db().query(QStringLiteral("SELECT * FROM public.customers WHERE id = $1"), {id}).at(0);
    EXPECT_EQ(row["store_id"], w.s1.toStdString());
    EXPECT_EQ(row["name"], "Chị Lan");
    EXPECT_TRUE(row["phone"].is_null());
    EXPECT_TRUE(row["email"].is_null());
    EXPECT_TRUE(row["note"].is_null());
    EXPECT_EQ(row["is_deleted"], false);
    EXPECT_EQ(customerColumn(id, "loyalty_pts || ' ' || total_spent || ' ' || visit_count"), "0 0 0");
    EXPECT_EQ(customerColumn(id, "created_at = updated_at"), "t");
    EXPECT_LT(ageSeconds(id, "created_at"), 60);

    const QString withContacts = runSync(repo.create("Anh Minh", QString("0912 345 678"), QString("m@x.vn"), QString("VIP")));
    EXPECT_EQ(customerColumn(withContacts, "phone || '|' || email || '|' || note"), "0912 345 678|m@x.vn|VIP");

    const std::optional<CustomerModel> c = runSync(repo.getById(id));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Chị Lan");
    EXPECT_EQ(c->visitCount, 0);
    EXPECT_FALSE(runSync(repo.getById(live::newId())));
}

TEST_F(Customers, UpdateReplacesUpdatedAtWithNow) {
    const QString id = seedCustomer(w.s1, "Cô Hoa");
    db().query(QStringLiteral("UPDATE public.customers SET updated_at = '2001-01-01Z' WHERE id = $1 RETURNING id"), {id});
    runSync(repo.update(id, Json{{"note", "Khách quen"}, {"updated_at", "1999-01-01T00:00:00Z"}}));
    EXPECT_EQ(customerColumn(id, "note"), "Khách quen");
    EXPECT_LT(ageSeconds(id, "updated_at"), 60);
}

TEST_F(Customers, APurchaseCreditsSpendVisitsAndPointsNeverBelowZero) {
    const QString id = seedCustomer(w.s1, "Bác Tư", "30");
    db().query(QStringLiteral("UPDATE public.customers SET total_spent = 500000, visit_count = 4,"
                              " updated_at = '2001-01-01Z' WHERE id = $1 RETURNING id"),
               {id});
    runSync(repo.recordPurchase(id, 120000, 12, 50));
    EXPECT_EQ(customerColumn(id, "loyalty_pts || ' ' || total_spent || ' ' || visit_count"), "0 620000 5");
    EXPECT_LT(ageSeconds(id, "updated_at"), 60);

    runSync(repo.recordPurchase(id, 45000.5, 4.5, 0));
    const std::optional<CustomerModel> c = runSync(repo.getById(id));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->loyaltyPts, 4.5);
    EXPECT_EQ(c->totalSpent, 665000.5);
    EXPECT_EQ(c->visitCount, 6);

    // An unknown customer is skipped without an error.
    EXPECT_NO_THROW(runSync(repo.recordPurchase(live::newId(), 1000, 1, 0)));
    EXPECT_NO_THROW(runSync(repo.recordPurchase("khong-phai-uuid", 1000, 1, 0)));
}

TEST_F(Customers, ConcurrentPurchasesFromTwoDevicesAllCount) {
    const QString id = seedCustomer(w.s1, "Anh Ba", "100");
    auto t = std::make_shared<Tally>();
    for (int i = 0; i < 40; ++i) {
        const bool alice = i % 2 == 0;
        actAs(alice ? *w.aliceClient : *w.carolClient, w.s1);
        if (alice)
            tally(repo.recordPurchase(id, 10000, 1, 0), t);
        else
            tally(repo.recordPurchase(id, 5000, 2, 1), t);
    }
    ASSERT_TRUE(waitUntil([&] { return t->done == 40; }, 60000));
    EXPECT_EQ(t->failed, 0);
    // 100 + 20 × 1 + 20 × (2 − 1) points, 20 × 10 000 + 20 × 5 000 đ, 40 visits.
    EXPECT_EQ(customerColumn(id, "loyalty_pts || ' ' || total_spent || ' ' || visit_count"), "140 300000 40");
}

TEST_F(Customers, AnotherStoresMemberCannotReadOrCreditACustomer) {
    const QString id = seedCustomer(w.s1, "Chú Sáu", "10");
    actAs(*w.bobClient, w.s2);
    EXPECT_FALSE(runSync(repo.getById(id)));
    runSync(repo.recordPurchase(id, 1000000, 1000, 0));
    runSync(repo.update(id, Json{{"name", "Đổi tên"}}));
    EXPECT_EQ(customerColumn(id, "name || ' ' || loyalty_pts || ' ' || total_spent || ' ' || visit_count"), "Chú Sáu 10 0 0");
}

} // namespace
