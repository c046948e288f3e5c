// Loyalty records against a real back end: the live lists and figures, rewards, hiding, a sale's points row,
// the top-up packages and their seeding, and the cells across a store switch.
#include "LoyaltyLiveFixture.h"

#include "core/providers/SessionProvider.h"
#include "core/repositories/CoreCustomerRepository.h"
#include "modules/loyalty/providers/LoyaltyProviders.h"

using namespace app;
using namespace loyaltylive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Exercises the loyalty repository, the database functions behind it and the providers on top,
// then checks results through the repository or by SQL. firstValue turns a live stream into one
// value: it waits for the first event, ignores later ones, and after a timeout records a failure
// and returns an empty T. Tests that must see a later change hold their own subscription instead.
// Rows are seeded before the reads, and a case without a current store first clears it with actAs
// or passes no store.
template <typename T>
T firstValue(platform::Stream<T> stream) {
    std::optional<T> got;
    platform::Subscription sub = stream.listen([&](T v) {
        if (!got) got = std::move(v);
    });
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
    return got.value_or(T{});
}

// Keeps the order of the list, so comparing names also checks the sorting.
template <typename M>
QStringList namesOf(const QList<M> &list) {
    QStringList out;
    for (const M &m : list) out << m.name;
    return out;
}

} // namespace

TEST_F(LoyaltyLive, ListsAndFiguresFollowTheirRules) {
    // A null QString is stored as SQL NULL, which is neither true nor false; the lists and the
    // figures below treat it differently.
    customer(store, {.name = "Null", .points = 10, .spent = 50, .isDeleted = QString()});
    customer(store, {.name = "Hidden", .points = 1000, .spent = 9000, .isDeleted = "true"});
    // Names are padded to two digits and points equal the number: P01 has 1 point, P31 has 31.
    for (int i = 1; i <= 31; ++i)
        customer(
            store,
            {.name = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), .points = double(i), .spent = 100.0 + i});
    customer(store, {.name = "Zero", .spent = 1});
    // Adds one transaction for each of the 34 customers of this store, the hidden one included,
    // each earning 3 points and using 1.
    be->query(QStringLiteral("INSERT INTO public.loyalty_transactions (id, store_id, customer_id, order_id, pts_earned,"
                             " pts_used) SELECT gen_random_uuid(), $1, c.id, gen_random_uuid(), 3, 1"
                             " FROM public.customers c WHERE c.store_id = $1 RETURNING id"),
              {store});
    // With 5000 points this customer would lead the lists if another store's rows got in.
    customer(people->minhStore, {.name = "Minh's", .points = 5000});

    const QList<LoyaltyCustomerModel> all = firstValue(repo->watchCustomers(store));
    // 31 numbered customers plus Null and Zero.
    EXPECT_EQ(all.size(), 33); // the null is listed, the hidden one not
    EXPECT_EQ(all.first().name, QStringLiteral("P31"));
    EXPECT_TRUE(namesOf(all).contains(QStringLiteral("Null")));
    const QList<LoyaltyCustomerModel> top = firstValue(repo->watchTopCustomers(store));
    ASSERT_EQ(top.size(), 30);
    EXPECT_EQ(top.first().name, QStringLiteral("P31"));
    // P31 to P11 fill 21 places, P10 and Null share 10 points and make 23, and P09 to P03 fill the
    // last seven.
    EXPECT_EQ(top.last().name, QStringLiteral("P03")); // P02 and P01 are past 30 with "Null" (10 points)

    const LoyaltyStats s = runSync(repo->getStats(store));
    // The 31 numbered customers and Zero. Zero has no points, so the next figure is one lower.
    EXPECT_EQ(s.customerCount, 32); // the null one is not counted
    EXPECT_EQ(s.customersWithPoints, 31);
    // The sum of 1 to 31, which is 496; the 10 points of Null and the 1000 of Hidden are left out.
    EXPECT_EQ(s.activePoints, 31 * 32 / 2);
    EXPECT_EQ(s.pointsEarned, 34 * 3); // every transaction, the hidden customer's too
    EXPECT_EQ(s.pointsRedeemed, 34);
    // Without a store the answer is empty figures and an empty list, not a failure.
    EXPECT_EQ(runSync(repo->getStats(std::nullopt)), LoyaltyStats{});
    EXPECT_TRUE(firstValue(repo->watchCustomers(std::nullopt)).isEmpty());
}

TEST_F(LoyaltyLive, RewardsListOnlyActiveOnesAndNewOnesArrive) {
    be->query(QStringLiteral("INSERT INTO public.loyalty_rewards (id, store_id, name, pts_required, is_active) VALUES"
                             " (gen_random_uuid(), $1, 'Tắt', 5, false), (gen_random_uuid(), $1, 'Rỗng', 6, null),"
                             " (gen_random_uuid(), $1, 'Bánh', 150, true) RETURNING id"),
              {store});
    std::optional<QList<LoyaltyRewardModel>> latest;
    // This subscription stays open, so the reward created below has to arrive by itself, without a
    // new read.
    platform::Subscription sub = repo->watchRewards(store).listen([&](QList<LoyaltyRewardModel> l) { latest = l; });
    ASSERT_TRUE(waitUntil([&] { return latest.has_value(); }));
    // A null is_active counts as not active here, whereas a null is_deleted still leaves a
    // customer listed.
    EXPECT_EQ(namesOf(*latest), QStringList{QString::fromUtf8("Bánh")});

    runSync(repo->createReward(QString::fromUtf8("☕ Cà phê miễn phí"), 12.5));
    ASSERT_TRUE(waitUntil([&] { return latest->size() == 2; }));
    // The new reward comes ahead of the one for 150 points, and its half point is kept.
    EXPECT_EQ(latest->first().ptsRequired, 12.5);
    EXPECT_EQ(latest->first().discountAmount, std::nullopt);

    actAs(people->lanToken, std::nullopt);
    // Creating takes the store from the current one, so with none chosen it fails with a message.
    EXPECT_EQ(failureText(repo->createReward("X", 10)), QString::fromUtf8("Chưa chọn quán"));
}

TEST_F(LoyaltyLive, HistoryIsNewestFirstAndASaleCountsOncePerOrder) {
    const QString c = customer(store);
    // record_loyalty_sale as the checkouts call it (the service key stands in for them; members cannot).
    auto server = device(be->serviceKey(), store);
    const auto credit = [&](const QString &id, const QString &order, double amount, double earned, double used,
                            const char *note, const QString &at) {
        const Json args{{"p_id", id.toStdString()},
                        {"p_customer_id", c.toStdString()},
                        {"p_order_id", order.toStdString()},
                        {"p_amount", amount},
                        {"p_pts_earned", earned},
                        {"p_pts_used", used},
                        {"p_note", note},
                        {"p_created_at", at.isEmpty() ? Json() : Json(at.toStdString())}};
        // The function answers true only when it has credited the sale; a repeat gives false, not
        // an error.
        return runSync(server->rpc(QStringLiteral("record_loyalty_sale"), args).execute()) == Json(true);
    };
    const QString id = testsupport::newUuid(), order = testsupport::newUuid();
    // Dated a minute back so that the second sale, sent without a time, is clearly the newer one.
    const QString minuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs);
    EXPECT_TRUE(credit(id, order, 120000, 12, 2, "Mua hàng #VL-1", minuteAgo));
    EXPECT_FALSE(credit(id, order, 120000, 12, 2, "Mua hàng #VL-1", minuteAgo));                     // the retry
    // A fresh row id does not help: the order alone marks the sale as already counted.
    EXPECT_FALSE(credit(testsupport::newUuid(), order, 120000, 12, 2, "Mua hàng #VL-1", minuteAgo)); // same order
    // 12 earned less 2 used is 10 points. Had a repeat counted, the amount and the visits would
    // have grown as well.
    EXPECT_EQ(column(c, "loyalty_pts::text || '/' || total_spent::text || '/' || visit_count::text"),
              QStringLiteral("10/120000/1"));

    EXPECT_TRUE(credit(testsupport::newUuid(), testsupport::newUuid(), 1000, 1, 0, "Mua hàng #VL-2", {}));
    const QList<LoyaltyTransactionModel> history = firstValue(repo->watchTransactions(store, c));
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].note, QStringLiteral("Mua hàng #VL-2"));
    EXPECT_EQ(history[1].ptsUsed, 2);
}

TEST_F(LoyaltyLive, HidingAndEditingCustomers) {
    const QString c = customer(store, {.points = 40});
    CoreCustomerRepository customers;
    // Points cannot be written through the ordinary customer update: it must fail and leave the 40
    // in place.
    EXPECT_FALSE(failureText(customers.update(c, Json{{"loyalty_pts", 9999}})).isEmpty());
    EXPECT_EQ(column(c, "loyalty_pts::text"), QStringLiteral("40"));
    runSync(repo->hideCustomer(c));
    EXPECT_EQ(column(c, "is_deleted::text"), QStringLiteral("true"));
    // A customer of another store is reported as not found, the same as one that does not exist
    // would be.
    EXPECT_EQ(failureText(repo->hideCustomer(customer(people->minhStore))),
              QString::fromUtf8("Không tìm thấy khách hàng"));
}

TEST_F(LoyaltyLive, TwoDevicesSeedingANewStoreGetFiveDefaults) {
    auto lanDevice = device(people->lanToken, store);
    auto hoaDevice = device(people->hoaToken, store);
    Json args = Json::object({{"p_store_id", store.toStdString()}, {"p_button", false}});
    // Both calls are made before either is waited for, so the two devices can overlap.
    auto a = lanDevice->rpc(QStringLiteral("seed_topup_packages"), args).execute();
    auto b = hoaDevice->rpc(QStringLiteral("seed_topup_packages"), args).execute();
    // Only the sum is fixed, as either device may be the one that adds the rows; 10 would mean
    // both did.
    const int added = runSync(std::move(a)).get<int>() + runSync(std::move(b)).get<int>();
    EXPECT_EQ(added, 5);
    const QList<TopupPackageModel> packages = runSync(repo->getPackages(store));
    EXPECT_EQ(namesOf(packages),
              QStringList({QString::fromUtf8("Gói Đồng"), QString::fromUtf8("Gói Bạc"), QString::fromUtf8("Gói Vàng"),
                           QString::fromUtf8("Gói Bạch Kim"), QString::fromUtf8("Gói Kim Cương")}));
    for (int i = 0; i < packages.size(); ++i) EXPECT_EQ(packages[i].sortOrder, i);
    EXPECT_EQ(packages[2].minAmount, 500000);
    EXPECT_EQ(packages[2].bonusPct, 15);
    // The store has packages now, so another seeding adds nothing.
    EXPECT_EQ(runSync(repo->seedDefaultPackagesIfEmpty()), 0);
    // Not a member of Minh's store.
    EXPECT_FALSE(
        failureText(lanDevice
                        ->rpc(QStringLiteral("seed_topup_packages"),
                              Json::object({{"p_store_id", people->minhStore.toStdString()}, {"p_button", true}}))
                        .execute())
            .isEmpty());
}

TEST_F(LoyaltyLive, PackagesEditKeepsIdAndOrderDeleteHidesAndTheButtonReseeds) {
    ASSERT_EQ(runSync(repo->seedDefaultPackagesIfEmpty()), 5);
    // Index 2 is the third package by sort order, and the same index is read again after the edit
    // to show that it has not moved.
    TopupPackageModel gold = runSync(repo->getPackages(store))[2];
    gold.name = QStringLiteral("Vàng+");
    gold.bonusPct = 12.5;
    runSync(repo->upsertPackage(gold));
    const TopupPackageModel edited = runSync(repo->getPackages(store))[2];
    EXPECT_EQ(edited.id, gold.id);
    EXPECT_EQ(edited.sortOrder, 2);
    EXPECT_EQ(edited.bonusPct, 12.5);
    // Read by SQL because the repository no longer returns the package once it is deleted.
    auto updatedAt = [&] {
        return be->scalar(QStringLiteral("SELECT updated_at::text FROM public.topup_packages WHERE id = $1"),
                          {gold.id});
    };
    const QString edit = updatedAt();

    // The list is fetched once before the loop, so deleting does not disturb the iteration.
    for (const TopupPackageModel &p : runSync(repo->getPackages(store))) runSync(repo->deletePackage(p.id));
    EXPECT_TRUE(runSync(repo->getPackages(store)).isEmpty());
    // Deleting only clears is_active; all five rows remain.
    EXPECT_EQ(count("topup_packages", "store_id = $1 AND NOT is_active", {store}), 5);
    EXPECT_EQ(updatedAt(), edit);                              // the delete keeps the time of the last write
    // The hidden rows still count for the automatic seeding, so packages somebody deleted do not
    // come back at the next start. The button looks at active packages only and adds five again.
    EXPECT_EQ(runSync(repo->seedDefaultPackagesIfEmpty()), 0); // a new start seeds none
    EXPECT_EQ(runSync(repo->loadDefaultPackages()), 5);        // the button: no active package
    EXPECT_EQ(runSync(repo->getPackages(store)).size(), 5);

    actAs(people->lanToken, std::nullopt);
    EXPECT_EQ(failureText(repo->upsertPackage(gold)), QString::fromUtf8("Chưa chọn quán"));
    // Without a store an edit fails with a message, while the automatic seeding quietly adds
    // nothing.
    EXPECT_EQ(runSync(repo->seedDefaultPackagesIfEmpty()), 0);
    EXPECT_TRUE(runSync(repo->getPackages(std::nullopt)).isEmpty());
}

TEST_F(LoyaltyLive, CellsShowTheNewStoresListsAndFiguresAfterASwitch) {
    const QString other = newStore();
    customer(store, {.name = "Ở quán một", .points = 5});
    customer(other, {.name = "Ở quán hai", .points = 7});
    customer(other, {.name = "Cũng quán hai"});
    auto &c = env.container();
    auto &session = c.notifier(sessionProvider);
    session.setSession(SessionData{people->lan, "+84944000001", "Lan", store, "Quán Lan", "X", "owner", true});
    // The callbacks do nothing; listening keeps both providers in use across the switch, as an
    // open screen would.
    platform::Subscription customers = c.listen(_allCustomersProvider, [](const auto &) {});
    platform::Subscription figures = c.listen(_loyaltyStatsProvider, [](const auto &) {});
    auto names = [&] {
        const auto v = c.read(_allCustomersProvider);
        // While there is no value yet this gives an empty list, so the waits below simply try
        // again.
        return v.hasValue() ? namesOf(v.value()) : QStringList();
    };
    ASSERT_TRUE(waitUntil([&] { return names() == QStringList{QString::fromUtf8("Ở quán một")}; }));
    ASSERT_TRUE(waitUntil([&] { return env.loaded(_loyaltyStatsProvider); }));
    EXPECT_EQ(c.read(_loyaltyStatsProvider).value().customerCount, 1);

    // The client's header and the store source change before the session does, so whatever the
    // session change reloads already asks for the new store.
    actAs(people->lanToken, other);
    session.setSession(SessionData{people->lan, "+84944000001", "Lan", other, "Quán Lan 2", "Y", "owner", true});
    ASSERT_TRUE(waitUntil([&] { return names().size() == 2; }));
    EXPECT_FALSE(names().contains(QString::fromUtf8("Ở quán một")));
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c.read(_loyaltyStatsProvider);
        // A value can be present while a reload is running, so the wait also demands that loading
        // is over and the count is that of the new store.
        return v.hasValue() && !v.isLoading() && v.value().customerCount == 2;
    }));
    // 7 from one customer and 0 from the other; points carried over from the first store would
    // make it 12.
    EXPECT_EQ(c.read(_loyaltyStatsProvider).value().activePoints, 7);
}
