// The customer repository against a real back end: create, update, read one; purchases credited atomically by the
// checkouts' own function, and by no member.
#include "LiveStores.h"
#include "support/Async.h"
#include "support/QtPrinters.h"

#include "core/repositories/CoreCustomerRepository.h"
#include "platform/backend/BackendError.h"

#include <QDateTime>

using app::CoreCustomerRepository;
using app::CustomerModel;
using live::db;
using live::seedCustomer;
using testsupport::runSync;

namespace {

// Exercises the customer repository and the record_customer_purchase function on a live database,
// reading the results back mostly by SQL so that the code under test does not vouch for itself.
// customerColumn splices its expression into the query and binds only the id, which lets a test
// compare several columns as one text. Purchases go through clients made by server(), while the
// members' clients are used to show what they are refused.
QString customerColumn(const QString &id, const QString &expr) {
    return db().scalar(QStringLiteral("SELECT %1 FROM public.customers WHERE id = $1").arg(expr), {id});
}

// Seconds between the column's instant and now.
double ageSeconds(const QString &id, const char *col) {
    // Measured by the database's clock, so a different clock on the test machine does not matter.
    // abs makes an instant in the future count as off too.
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
    // In SQL, joining a null with || makes the whole text null, so this also proves that none of
    // the three columns is null.
    EXPECT_EQ(customerColumn(id, "loyalty_pts || ' ' || total_spent || ' ' || visit_count"), "0 0 0");
    // Equal only if both columns got the very same instant; two separate readings of the clock
    // would differ. Postgres gives the boolean as "t".
    EXPECT_EQ(customerColumn(id, "created_at = updated_at"), "t");
    EXPECT_LT(ageSeconds(id, "created_at"), 60);

    const QString withContacts = runSync(repo.create("Anh Minh", QString("0912 345 678"), QString("m@x.vn"), QString("VIP")));
    EXPECT_EQ(customerColumn(withContacts, "phone || '|' || email || '|' || note"), "0912 345 678|m@x.vn|VIP");

    const std::optional<CustomerModel> c = runSync(repo.getById(id));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Chị Lan");
    EXPECT_EQ(c->visitCount, 0);
    // An id that does not exist gives an empty result, not an error.
    EXPECT_FALSE(runSync(repo.getById(live::newId())));
}

TEST_F(Customers, UpdateReplacesUpdatedAtWithNow) {
    const QString id = seedCustomer(w.s1, "Cô Hoa");
    // Moved far into the past, so a recent value afterwards can only come from the update.
    db().query(QStringLiteral("UPDATE public.customers SET updated_at = '2001-01-01Z' WHERE id = $1 RETURNING id"), {id});
    // The caller's own updated_at is overruled: had 1999 been stored, the age below would be
    // decades.
    runSync(repo.update(id, Json{{"note", "Khách quen"}, {"updated_at", "1999-01-01T00:00:00Z"}}));
    EXPECT_EQ(customerColumn(id, "note"), "Khách quen");
    EXPECT_LT(ageSeconds(id, "updated_at"), 60);
}

// A sale's purchase as the checkouts credit it: record_customer_purchase runs inside their functions (the service
// key stands in for them); no signed-in user calls it.
Json purchase(const QString &id, double amount, double earned, double used) {
    return Json{{"p_customer_id", id.toStdString()},
                {"p_amount", amount},
                {"p_points_earned", earned},
                {"p_points_used", used}};
}

std::unique_ptr<platform::backend::BackendClient> server() {
    auto c =
        std::make_unique<platform::backend::BackendClient>(QUrl(db().baseUrl()), QString::fromLatin1(db().anonKey()));
    // The service key is sent as the access token while the anon key stays the API key. Each call
    // builds a separate client, so two of them can act as two devices.
    c->setAccessToken(QString::fromLatin1(db().serviceKey()));
    return c;
}

// The function answers true when a customer was credited and false when the id is unknown.
Json credit(platform::backend::BackendClient &client, const QString &id, double amount, double earned, double used) {
    return runSync(
        client.rpc(QStringLiteral("record_customer_purchase"), purchase(id, amount, earned, used)).execute());
}

TEST_F(Customers, APurchaseCreditsSpendVisitsAndPointsNeverBelowZero) {
    const QString id = seedCustomer(w.s1, "Bác Tư", "30");
    db().query(QStringLiteral("UPDATE public.customers SET total_spent = 500000, visit_count = 4,"
                              " updated_at = '2001-01-01Z' WHERE id = $1 RETURNING id"),
               {id});
    const auto checkout = server();
    // Points would be 30 + 12 − 50 = −8 and are held at 0. Spend becomes 500000 + 120000 = 620000,
    // and visits go from 4 to 5.
    EXPECT_EQ(credit(*checkout, id, 120000, 12, 50), Json(true));
    EXPECT_EQ(customerColumn(id, "loyalty_pts || ' ' || total_spent || ' ' || visit_count"), "0 620000 5");
    EXPECT_LT(ageSeconds(id, "updated_at"), 60);

    // Starts from the 0 points left above, not from −8, so 4.5 earned gives 4.5. Spend keeps its
    // fraction: 620000 + 45000.5.
    credit(*checkout, id, 45000.5, 4.5, 0);
    const std::optional<CustomerModel> c = runSync(repo.getById(id));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->loyaltyPts, 4.5);
    EXPECT_EQ(c->totalSpent, 665000.5);
    EXPECT_EQ(c->visitCount, 6);

    // An unknown customer is skipped without an error.
    EXPECT_EQ(credit(*checkout, live::newId(), 1000, 1, 0), Json(false));
}

TEST_F(Customers, ConcurrentPurchasesFromTwoDevicesAllCount) {
    const QString id = seedCustomer(w.s1, "Anh Ba", "100");
    const auto first = server(), second = server();
    // Declared after the two clients, so the tasks are destroyed before the clients they use.
    std::vector<QCoro::Task<Json>> calls;
    for (int i = 0; i < 40; ++i) {
        const bool one = i % 2 == 0;
        Json args = one ? purchase(id, 10000, 1, 0) : purchase(id, 5000, 2, 1);
        // The calls are started here without waiting for each other, so the 40 updates of one row
        // overlap. A function that read the totals and wrote them back separately could lose some
        // of them.
        calls.push_back(
            (one ? *first : *second).rpc(QStringLiteral("record_customer_purchase"), std::move(args)).execute());
    }
    for (auto &call : calls) runSync(std::move(call), 60000);
    // 100 + 20 × 1 + 20 × (2 − 1) points, 20 × 10 000 + 20 × 5 000 đ, 40 visits.
    EXPECT_EQ(customerColumn(id, "loyalty_pts || ' ' || total_spent || ' ' || visit_count"), "140 300000 40");
}

TEST_F(Customers, NoMemberCreditsAPurchaseOrWritesPointsAndAnotherStoresMemberReadsNothing) {
    const QString id = seedCustomer(w.s1, "Chú Sáu", "10");
    for (platform::backend::BackendClient *member : {w.aliceClient.get(), w.bobClient.get()}) {
        try {
            runSync(member->rpc(QStringLiteral("record_customer_purchase"), purchase(id, 1000000, 1000, 0)).execute());
            ADD_FAILURE() << "a member credited a purchase";
        } catch (const platform::backend::BackendError &e) {
            // The refusal must be about permission; another error status would not prove that
            // members are kept out.
            EXPECT_EQ(e.status(), 403);
        }
    }
    // The owner's own REST write of points, and a new customer holding points.
    platform::backend::QueryBuilder points = w.aliceClient->from(QStringLiteral("customers"));
    // Alice belongs to the customer's store, yet points are closed to her through the table as
    // well as through the function.
    points.update(Json{{"loyalty_pts", 500000}}).eq(QStringLiteral("id"), id.toStdString());
    EXPECT_THROW(runSync(points.execute()), platform::backend::BackendError);
    platform::backend::QueryBuilder rich = w.aliceClient->from(QStringLiteral("customers"));
    rich.insert(Json{{"store_id", w.s1.toStdString()}, {"name", "Giàu điểm"}, {"loyalty_pts", 500000}});
    EXPECT_THROW(runSync(rich.execute()), platform::backend::BackendError);

    // The repository now acts as Bob in the second store, so the same repo object should no longer
    // see the customer.
    actAs(*w.bobClient, w.s2);
    EXPECT_FALSE(runSync(repo.getById(id)));
    // This must not throw: the update of another store's customer finds no row it may change, and
    // the SQL below confirms that the seeded values are intact.
    runSync(repo.update(id, Json{{"name", "Đổi tên"}}));
    EXPECT_EQ(customerColumn(id, "name || ' ' || loyalty_pts || ' ' || total_spent || ' ' || visit_count"),
              "Chú Sáu 10 0 0");
    // Counted in all stores, so the refused insert left no row anywhere.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM public.customers WHERE name = 'Giàu điểm'")), "0");
}

} // namespace
