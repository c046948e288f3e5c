// Vouchers between devices, who may write them, other stores, the stored loyalty rate and today's orders.
#include "PosLiveFixture.h"

#include "core/providers/SessionProvider.h"
#include "modules/pos/screens/DiscountManagementScreen.h"
#include "platform/backend/BackendError.h"
#include "support/NavigatorWindow.h"

#include <QLabel>

using namespace app;
using namespace poslive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The rows of a request by `token` in `store`, or the HTTP status when it was refused.
Json rowsAs(platform::backend::BackendClient &client, const QString &table, const QString &storeId) {
    // The store filter is part of the request, so when row security hides the rows the answer is
    // an empty array, the same as for a store with no rows.
    auto query = client.from(table);
    query.select().eq(QStringLiteral("store_id"), Json(storeId.toStdString()));
    return testsupport::runSync(query.execute());
}

} // namespace

TEST_F(PosLive, AVoucherSwitchedOffOnOneDeviceIsRefusedToTheOther) {
    const ProductModel tra = product({.price = 100000});
    // The voucher takes 10 percent of the 100000 line, which would be 10000, and the extra
    // statement caps the discount at 5000.
    const QString c = coupon(QStringLiteral("TET-2026"), QStringLiteral("percent"), 10, 0,
                             QStringLiteral("UPDATE public.coupons SET max_discount_amount = 5000"));
    cart().addProduct(tra);
    cart().applyCoupon(couponModel(c)); // picked while it was on

    // The manager switches it off from another device (the voucher screen's upsert).
    actAs(people.aliceToken, store);
    // The upsert sends a whole voucher, so it starts from the existing one and only the flag
    // differs.
    CouponModel off = couponModel(c);
    off.isActive = false;
    runSync(repo->upsertCoupon(off));
    // Carol's cart still holds the copy picked while the voucher was on, so the refusal has to
    // come from the stored row and not from the cart's own data.
    actAs(people.carolToken, store);
    EXPECT_EQ(failureText(cart().checkout(repo)), QStringLiteral("Voucher \"TET-2026\" đã bị tắt"));
    // A refused sale must leave nothing behind, not even an order without lines.
    EXPECT_EQ(count("orders", "store_id = $1", {store}), 0);

    // Other reasons a voucher no longer applies.
    const struct {
        // The SET list spliced into the UPDATE below. The cases run in order on the same row, so
        // each one undoes what the step before it left: the first switches the voucher back on
        // before expiring it, and the second clears the past end date before moving the start to
        // tomorrow. Without that, the earlier reason could still apply and its message would come
        // back instead.
        const char *sql;
        QString message;
    } cases[] = {
        {"is_active = true, end_date = now() - interval '1 minute'", QStringLiteral("Voucher \"TET-2026\" đã hết hạn")},
        {"end_date = NULL, start_date = now() + interval '1 day'",
         QStringLiteral("Voucher \"TET-2026\" chưa đến ngày áp dụng")},
    };
    for (const auto &k : cases) {
        be->exec(QStringLiteral("UPDATE public.coupons SET %1 WHERE id = '%2'").arg(QLatin1String(k.sql), c));
        // The same cart is tried again each time, which relies on a failed checkout leaving its
        // line and its voucher in place.
        EXPECT_EQ(failureText(cart().checkout(repo)), k.message);
    }
    // With the row deleted, the back end has no code to quote, so the expected message names none.
    be->exec(QStringLiteral("DELETE FROM public.coupons WHERE id = '%1'").arg(c));
    EXPECT_EQ(failureText(cart().checkout(repo)), QStringLiteral("Voucher không còn tồn tại, vui lòng chọn lại"));
}

// The voucher screen, open on this device, follows what another device of the store adds, switches off and
// removes; a store switch shows the other store's vouchers.
TEST_F(PosLive, TheVoucherScreenFollowsAnotherDevicesVouchers) {
    SessionData session;
    session.userId = people.alice;
    session.userName = QStringLiteral("Alice");
    session.storeId = store;
    session.role = QStringLiteral("owner");
    session.isOwner = true;
    // The session is set before the screen is built, so that its first load is already for this
    // store.
    env.container().notifier(sessionProvider).setSession(session);
    testsupport::NavigatorWindow window({500, 800});
    auto *screen = new pos::DiscountManagementScreen;
    window.nav->push(screen);
    window.show();
    // Reads the screen's list of vouchers, while `cards` below reads the widgets drawn from it.
    // Comparing both shows that the data and the drawing follow the other device.
    const auto shown = [&] {
        QStringList codes;
        for (const CouponModel &c : screen->coupons())
            codes << c.code + (c.isActive ? QString() : QStringLiteral(" (tắt)"));
        return codes;
    };
    const auto cards = [&] {
        QStringList codes;
        // Cards that a redraw has replaced can still be children of the screen until they are
        // deleted, so those marked as discarded are left out of the count.
        for (QWidget *card : screen->findChildren<QWidget *>(QStringLiteral("couponCard")))
            if (!card->property("discarded").toBool()) codes << card->accessibleName();
        return codes;
    };
    // The list is only worth checking once loading has ended, since an empty list before that
    // would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_TRUE(shown().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel *>(QStringLiteral("noCoupons")) != nullptr; }));

    // A separate client does the writing, so this device's repository takes no part and the screen
    // can learn of the changes only through the back end.
    auto other = device(people.aliceToken, store);
    const auto write = [&](const CouponModel &c) {
        auto query = other->from(QStringLiteral("coupons"));
        query.upsert(c.toMap());
        runSync(query.execute());
    };
    CouponModel first;
    first.id = testsupport::newUuid();
    first.storeId = store;
    first.code = QStringLiteral("GIOVANG");
    first.value = 10;
    // The copy carries over the store. It needs an id of its own, or the second upsert would
    // overwrite the first voucher instead of adding one.
    CouponModel second = first;
    second.id = testsupport::newUuid();
    second.code = QStringLiteral("TET");
    second.discountType = QStringLiteral("fixed");
    second.value = 20000;
    // Each write finishes before the next starts, which fixes the order of creation. The list
    // shows the newest first, so TET is expected ahead of GIOVANG.
    write(first);
    write(second);
    ASSERT_TRUE(waitUntil([&] {
        return shown() == QStringList{"TET", "GIOVANG"};
    })) << shown().join(", ").toStdString();
    EXPECT_EQ(cards(), (QStringList{"TET", "GIOVANG"}));

    // The same id makes this upsert an update. GIOVANG stays second although it was written last,
    // so a later change does not move a voucher up the list.
    first.isActive = false;
    write(first);
    ASSERT_TRUE(waitUntil([&] {
        return shown() == QStringList{"TET", "GIOVANG (tắt)"};
    })) << shown().join(", ").toStdString();
    auto removal = other->from(QStringLiteral("coupons"));
    removal.delete_().eq(QStringLiteral("id"), Json(second.id.toStdString()));
    runSync(removal.execute());
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"GIOVANG (tắt)"}; })) << shown().join(", ").toStdString();
    // A voucher that is switched off keeps its card. The card's accessible name is the bare code,
    // so the mark that `shown` adds does not appear here.
    EXPECT_EQ(cards(), QStringList{"GIOVANG"});

    // Another store of the same account: its own (none), never this one's.
    const QString elsewhere = testsupport::newStoreOf(people.alice, people.carol, QStringLiteral("Quán Hai"));
    // The client is moved to the new store before the session changes, so that the reload brought
    // on by the session already goes out for that store.
    actAs(people.aliceToken, elsewhere);
    session.storeId = elsewhere;
    env.container().notifier(sessionProvider).setSession(session);
    // Both conditions are needed: a list that is empty while loading would not show that the other
    // store's own answer was empty.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && shown().isEmpty(); }))
        << shown().join(", ").toStdString();
}

TEST_F(PosLive, TwoSalesWithOneVoucherAtOnceBothSucceed) {
    const ProductModel tra = product({.price = 100000});
    const QString c = coupon(QStringLiteral("SALE20"), QStringLiteral("percent"), 20);
    auto second = device(people.carolToken, store);
    // `done` goes up whether a sale succeeds or not, so the wait below ends on an error too, and
    // `failed` then tells the two outcomes apart.
    int done = 0, failed = 0;
    // The coroutine reaches its captures through this lambda object, so `sell` has to stay alive
    // until both calls have finished.
    const auto sell = [&](platform::backend::BackendClient *client) -> QCoro::Task<> {
        CounterSale s;
        s.orderId = testsupport::newUuid();
        s.lines << CartLine{testsupport::newUuid(), tra.id, tra.name, 1, 100000, 0, {}, {}};
        s.couponId = c;
        // One item at 100000 less 20 percent is 80000, the total the back end is asked to agree
        // with.
        s.expectedTotal = 80000;
        const Json args = PosRepository::saleArguments(s, store);
        try {
            const auto call = client->rpc(QStringLiteral("complete_counter_sale"), args);
            co_await call.execute();
        } catch (...) {
            ++failed;
        }
        ++done;
    };
    auto a = sell(env.client());
    // Started without waiting for the first sale, so both calls are under way together, each on
    // its own client.
    auto b = sell(second.get());
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_EQ(failed, 0);
    // Both orders must carry the voucher's tag and the reduced total, so a sale that went through
    // without its discount would not be counted.
    EXPECT_EQ(count("orders", "store_id = $1 AND note = '[Voucher: SALE20]' AND total = 80000", {store}), 2);
}

TEST_F(PosLive, VouchersAreTheManagersToWriteAndTheCashiersToUse) {
    CouponModel v;
    v.id = testsupport::newUuid();
    v.storeId = store;
    v.code = QStringLiteral("SALE10");
    v.value = 10;
    // No time zone is given, so this is local time. The check further down expects 16:59 UTC,
    // which is 23:59 less seven hours, so the test has to run in a UTC+7 zone.
    v.endDate = QDateTime(QDate(2031, 1, 31), QTime(23, 59));
    runSync(repo->upsertCoupon(v));
    CouponModel w = v;
    w.id = testsupport::newUuid();
    w.code = QStringLiteral("FIX_5K");
    w.discountType = QStringLiteral("fixed");
    w.value = 5000;
    runSync(repo->upsertCoupon(w));
    const QList<CouponModel> listed = runSync(repo->getCoupons());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].code, QStringLiteral("FIX_5K")); // newest first
    // Comparing the dates shows that the moment survives the trip to the back end and back.
    EXPECT_EQ(listed[1].endDate, v.endDate);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT end_date = '2031-01-31T16:59:00Z' FROM public.coupons WHERE id = $1"), {v.id}),
        QStringLiteral("t"));

    // Codes the note tag cannot carry, a percent above 100, a cap of 0: refused by the back end too.
    for (const char *bad : {"code", "percent", "cap"}) {
        // Each case starts from a valid voucher with a new id and spoils one field, so the refusal
        // can only be about that field and not about a clash with a stored row.
        CouponModel x = v;
        x.id = testsupport::newUuid();
        // Orders carry the voucher as `[Voucher: CODE]` in their note, so a bracket inside the
        // code would close the tag early.
        if (QLatin1String(bad) == QLatin1String("code")) x.code = QStringLiteral("SALE]10");
        // The first whole number past the limit of 100.
        if (QLatin1String(bad) == QLatin1String("percent")) x.value = 101;
        if (QLatin1String(bad) == QLatin1String("cap")) x.maxDiscountAmount = 0;
        // An empty text would mean the upsert went through. Only the refusal is checked here, not
        // its wording.
        EXPECT_FALSE(failureText(repo->upsertCoupon(x)).isEmpty()) << bad;
    }

    // Carol (cashier) reads and sells with them but may not write them.
    actAs(people.carolToken, store);
    // Still two, so none of the three bad vouchers was stored.
    EXPECT_EQ(runSync(repo->getCoupons()).size(), 2);
    CouponModel off = v;
    off.isActive = false;
    EXPECT_FALSE(failureText(repo->upsertCoupon(off)).isEmpty());
    // The delete ends without an error although it removes nothing, unlike the refused upsert
    // above, so only the count that follows shows that the voucher is still there.
    runSync(repo->deleteCoupon(v.id)); // row security: nothing to delete
    EXPECT_EQ(count("coupons", "id = $1", {v.id}), 1);
    // Confirms that the refused upsert did not change the flag. `scalar` gives the boolean as the
    // text `t`.
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_active FROM public.coupons WHERE id = $1"), {v.id}),
              QStringLiteral("t"));

    actAs(people.aliceToken, store);
    runSync(repo->deleteCoupon(w.id));
    // Only the percent voucher is left, so the manager's delete did take effect.
    EXPECT_EQ(count("coupons", "store_id = $1", {store}), 1);
}

TEST_F(PosLive, AMemberOfAnotherStoreNeitherSellsIntoItNorReadsIt) {
    const ProductModel tra = product();
    // With a voucher and a finished sale in the store, the empty answers Bob gets below mean that
    // rows are hidden, not that there are none.
    coupon(QStringLiteral("S1ONLY"), QStringLiteral("fixed"), 1000);
    cart().addProduct(tra);
    checkout();

    // Bob (a member of another store only) names this one.
    actAs(people.bobToken, store);
    EXPECT_TRUE(runSync(repo->getCoupons()).isEmpty());
    cart().addProduct(tra);
    // Reading only comes back empty, but selling is refused outright with a message.
    EXPECT_EQ(failureText(cart().checkout(repo)), QStringLiteral("Bạn không phải thành viên của quán này"));
    auto bob = device(people.bobToken, store);
    for (const char *table : {"orders", "order_items", "coupons"})
        EXPECT_EQ(rowsAs(*bob, QString::fromLatin1(table), store), Json::array()) << table;
    // The one order is the sale made before Bob's attempt.
    EXPECT_EQ(count("orders", "store_id = $1", {store}), 1);
}

TEST_F(PosLive, NoClientWritesSalesRowsDirectly) {
    const ProductModel tra = product();
    cart().addProduct(tra);
    const QString id = checkout().order.id;
    auto alice = device(people.aliceToken, store);
    // Turns the outcome into a number: the error's HTTP status when the back end refuses, or 200
    // when nothing is thrown. Exceptions of other types pass through and fail the test.
    const auto status = [](platform::backend::QueryBuilder query) {
        try {
            testsupport::runSync(query.execute());
        } catch (const platform::backend::BackendError &e) {
            return e.status();
        }
        return 200;
    };
    Json order = Json::object();
    order["id"] = testsupport::newUuid().toStdString();
    order["store_id"] = store.toStdString();
    order["order_number"] = "VL-FAKE";
    Json item = Json::object();
    // The item names the real store and the real order, so a refusal cannot be put down to a
    // missing parent row.
    item["store_id"] = store.toStdString();
    item["order_id"] = id.toStdString();
    item["name"] = "x";
    Json total = Json::object();
    total["total"] = 1;
    EXPECT_EQ(status(alice->from(QStringLiteral("orders")).insert(order)), 403);
    EXPECT_EQ(status(alice->from(QStringLiteral("order_items")).insert(item)), 403);
    EXPECT_EQ(
        status(alice->from(QStringLiteral("orders")).update(total).eq(QStringLiteral("id"), Json(id.toStdString()))),
        403);
    // Update and delete are refused as statements. If row security merely hid the rows, they would
    // end without an error, as the cashier's voucher delete does.
    EXPECT_EQ(status(alice->from(QStringLiteral("orders")).delete_().eq(QStringLiteral("id"), Json(id.toStdString()))),
              403);
    // The sale's own total is still stored, not the 1 that the update tried to write.
    EXPECT_EQ(scalar(QStringLiteral("SELECT total FROM public.orders WHERE id = $1"), {id}), QStringLiteral("25000"));
}

TEST_F(PosLive, PointsFollowTheStoredRate) {
    const ProductModel tra = product({.price = 99000});
    const QString k = customer();
    const struct {
        const char *rate; // null: no row
        // Points are the 99000 total divided by the rate, rounded down: 33000 gives 3, and 45000.5
        // gives 2 from about 2.2, with the spaces around it ignored. With no row the expected 9
        // fits a rate of 10000. A rate that is zero, negative or not a number earns nothing and
        // does not fall back to that default.
        double earned;
    } cases[] = {{nullptr, 9}, {"33000", 3}, {"0", 0}, {"-5", 0}, {"mười nghìn", 0}, {" 45000.5 ", 2}};
    for (const auto &c : cases) {
        // Clears the rate left by the case before, so that each case has at most one row and the
        // first has none.
        be->exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = '%1' AND key = 'loyalty_rate'")
                     .arg(store));
        if (c.rate)
            be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1,"
                                     " 'loyalty_rate', $2) RETURNING id"),
                      {store, QString::fromUtf8(c.rate)});
        // The cart is filled again for each case, so every checkout is a single sale of 99000.
        cart().addProduct(tra);
        cart().setCustomer(k, QStringLiteral("Lan Anh"), 15, {}, 0, 0, 0);
        EXPECT_EQ(checkout().order.loyaltyPtsEarned, c.earned) << (c.rate ? c.rate : "none");
    }
}

TEST_F(PosLive, TodaysOrdersFollowTheDayLive) {
    const ProductModel tra = product();
    // Keeps each list the watch delivers, and the last one is the current state. It is declared
    // before the subscription, so it outlives the callback that writes to it.
    QList<QList<OrderModel>> seen;
    auto sub = repo->watchTodayOrders().listen([&](QList<OrderModel> l) { seen << l; });
    // The first list arrives without any sale, so the watch reports an empty day instead of
    // staying silent.
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_TRUE(seen.last().isEmpty());

    cart().addProduct(tra);
    const OrderModel first = checkout().order;
    // Yesterday's sale of the same store is not listed.
    PosRepository::setClockForTests([] { return QDateTime::currentDateTimeUtc().addDays(-1); });
    cart().addProduct(tra);
    checkout();
    // The clock is put back before the next sale, or that one would be dated yesterday too. It is
    // set on the class and not on one repository, so a clock left in place would carry on into
    // later tests.
    PosRepository::setClockForTests(nullptr);
    cart().addProduct(tra);
    cart().setPaymentMethod(QStringLiteral("transfer"));
    const OrderModel second = checkout().order;

    // Three sales were made, but only the two dated today may appear.
    ASSERT_TRUE(waitUntil([&] { return seen.last().size() == 2; }));
    // The newest order comes first.
    EXPECT_EQ(seen.last()[0].id, second.id);
    EXPECT_EQ(seen.last()[1].id, first.id);
    EXPECT_EQ(seen.last()[0].paymentMethod, QStringLiteral("transfer"));

    const QList<OrderItemModel> items = runSync(repo->getOrderItems(first.id));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].name, tra.name);
    EXPECT_EQ(runSync(repo->getOrderById(first.id))->orderNumber, first.orderNumber);
    // An unknown id gives an empty optional, not an error.
    EXPECT_EQ(runSync(repo->getOrderById(testsupport::newUuid())), std::nullopt);
}
