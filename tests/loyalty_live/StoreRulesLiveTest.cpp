// What the back end holds for loyalty and the wallet, whatever a device sends: points, spend, visits and stamps
// change only inside sales, the point history is written by the checkouts alone, and top-ups, rewards and packages
// belong to members who may open the loyalty module. The app's own flows still work for those who have them.
#include "LoyaltyLiveFixture.h"

#include "core/repositories/CoreCustomerRepository.h"
#include "modules/ban/checkout/TableCheckoutRepository.h"
#include "modules/loyalty/screens/TopUpSheet.h"
#include "modules/loyalty/widgets/SheetFlow.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "platform/backend/BackendError.h"
#include "platform/ui/Snack.h"
#include "support/MemberClient.h"
#include "support/NavigatorWindow.h"
#include "support/StoreDigest.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace app;
using namespace loyaltylive;
using platform::backend::BackendClient;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The defaults stand for success: 200 with no message means that no BackendError was thrown, not
// that a status was read from the answer.
struct Outcome {
    int status = 200;
    QString message;
};

// Runs the task to its end and drops the JSON it returns. A BackendError becomes data to compare;
// any other exception passes through and fails the test, so a broken connection of another kind
// can't pass for a refusal.
Outcome outcomeOf(QCoro::Task<Json> task) {
    try {
        runSync(std::move(task));
    } catch (const platform::backend::BackendError &e) {
        return {e.status(), e.message()};
    }
    return {};
}

// A hand-made REST write: "POST" (values), "PATCH" (values, by id) or "DELETE" (by id).
Outcome restWrite(BackendClient &client, const char *method, const char *table, const QString &id, Json values) {
    // POST ignores the id and DELETE ignores the values, so callers pass {} or nullptr there. Any
    // method text other than POST or PATCH ends in the delete branch, so a misspelt one would
    // delete the row with that id. The eq filter on id keeps an update or delete to one row.
    platform::backend::QueryBuilder q = client.from(QString::fromLatin1(table));
    const std::string m = method;
    if (m == "POST")
        q.insert(std::move(values));
    else if (m == "PATCH")
        q.update(std::move(values)).eq(QStringLiteral("id"), id.toStdString());
    else
        q.delete_().eq(QStringLiteral("id"), id.toStdString());
    return outcomeOf(q.execute());
}

// Same reduction to status and message as restWrite, for database functions called by name.
// Arguments go out exactly as given, so a test can send values that the app's own screens would
// not.
Outcome rpcCall(BackendClient &client, const char *function, Json args) {
    return outcomeOf(client.rpc(QString::fromLatin1(function), std::move(args)).execute());
}

// Tú, who joins each test's store by its code and so holds the default role.
struct Joiner {
    QString id;
    QByteArray token;
};
// The function-local static creates this user once per test process and keeps the id and token for
// later tests. Membership is not part of it: SetUp joins the user to the current test's store each
// time.
const Joiner &tu() {
    static const Joiner joiner = [] {
        auto &be = testsupport::TestBackend::instance();
        Joiner j{testsupport::newUuid(), {}};
        be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                                " ($1, '+84944000004', 'Tú') RETURNING id"),
                 {j.id});
        j.token = be.mintUserToken(j.id);
        return j;
    }();
    return joiner;
}

// Adds a member with the default role to the live fixture, a way to change Hoa's role, and a
// digest that shows whether any refused write left a trace.
class LoyaltyRules : public LoyaltyLive {
protected:
    // Theme and instant motion are needed by the test that opens the top-up sheet on screen; the
    // REST cases don't depend on them.
    LoyaltyRules() : LoyaltyLive({.theme = true, .instantMotion = true}) {}
    // The base SetUp has to come first, because the join uses the fixture's store. The joining
    // goes through a device holding the joiner's own token, so the role comes from the back end's
    // join and not from a row written by the test.
    void SetUp() override {
        LoyaltyLive::SetUp();
        auto own = device(tu().token, store);
        testsupport::joinWithCode(*own, store, tu().id);
    }
    // Writes the role straight into the database, past the rules under test. It changes Hoa's
    // membership in this store alone, and takes either a built-in role such as cashier or the name
    // of a row in store_roles.
    void hoaIs(const QString &role) {
        be->query(QStringLiteral("UPDATE public.store_members SET role = $1 WHERE store_id = $2 AND user_id = $3"
                                 " RETURNING id"),
                  {role, store, people->hoa});
    }
    // Everything the store keeps for loyalty and the wallet, as one digest.
    QString digest() {
        // private.wallet_operations is included because a refused top-up could leave its operation
        // id behind while balances and movements look untouched. That table is given its own
        // ordering by key, so equal contents produce an equal digest.
        return testsupport::storeDigest(
            store, testsupport::storeTables({"public.customers", "public.loyalty_transactions", "public.loyalty_rewards",
                                             "public.topup_packages", "public.balance_transactions",
                                             "public.finance_records"}) +
                       QList<testsupport::DigestPart>{{.table = "private.wallet_operations", .orderBy = "x.key"}});
    }
};

} // namespace

// Runs one table of writes as waiter and cashier, and as owner where the owner is refused too.
// Status and message are checked per write, and the digest is compared once at the end for all of
// them.
TEST_F(LoyaltyRules, HandMadeWritesOfPointsWalletRewardsPackagesAndHistoryAreRefusedAndChangeNothing) {
    // The packages must exist for the top-up cases to mean anything: 100,000 đ then earns 5 %,
    // which is the 5,000 đ bonus used below, while 1 đ reaches no package.
    defaultPackages(store);
    const QString c = customer(store, {.points = 40});
    // The reward, and the history row after it, are inserted by the backend helper and not by a
    // member, since members' writes to these tables are what the cases try. Their ids then give
    // the PATCH and DELETE cases real rows to aim at.
    const QString reward = be->scalar(QStringLiteral("INSERT INTO public.loyalty_rewards (id, store_id, name,"
                                                     " pts_required) VALUES (gen_random_uuid(), $1, 'Cà phê', 50)"
                                                     " RETURNING id"),
                                      {store});
    const QString history = be->scalar(
        QStringLiteral("INSERT INTO public.loyalty_transactions (id, store_id, customer_id, order_id,"
                       " pts_earned) VALUES (gen_random_uuid(), $1, $2, gen_random_uuid(), 40) RETURNING id"),
        {store, c});
    // The package starting at 100,000 đ is the target of the edit, hide and delete cases. Picking
    // it by its minimum avoids relying on its name or on row order.
    const QString bronze = be->scalar(
        QStringLiteral("SELECT id FROM public.topup_packages WHERE store_id = $1 AND min_amount = 100000"), {store});
    const std::string s = store.toStdString(), k = c.toStdString();
    // Every call makes a new operation id, so the waiter's, cashier's and owner's attempts are
    // separate operations. With a shared id, a later attempt could be answered as a repeat of an
    // earlier one and not be judged by itself.
    const auto topUpArgs = [&](double amount, double bonus) {
        return Json{{"p_op_id", testsupport::newUuid().toStdString()},
                    {"p_customer_id", k},
                    {"p_customer_name", "Lan Anh"},
                    {"p_amount", amount},
                    {"p_bonus", bonus},
                    {"p_months", 12}};
    };
    // These texts are compared in full, so a write that is refused for some other reason with the
    // same 403 still fails its row.
    const char *counts = "Điểm, tổng chi, số lần mua và tem của khách chỉ thay đổi khi bán hàng.";
    const char *noFunction = "Bạn không có quyền thực hiện thao tác này.";
    const char *noTopUp = "Bạn không có quyền nạp ví cho khách của quán này";
    const char *noPackages = "Bạn không có quyền sửa gói nạp của quán này";
    const char *noRewards = "Bạn không có quyền sửa phần thưởng của quán này";
    const char *onlySales = "Lịch sử điểm chỉ được ghi khi bán hàng.";
    // The write is stored as a function of the client, so that one row can be sent from several
    // devices with nothing differing but the sender. An ownerStatus of 0 goes with a null
    // ownerMessage, which the loop must not reach.
    struct Case {
        const char *what;
        std::function<Outcome(BackendClient &)> write;
        int status; // a waiter's and a cashier's
        const char *message;
        int ownerStatus; // 0: the owner may
        const char *ownerMessage;
    };
    // The lambdas capture the ids above by reference, which holds because they run inside this
    // test body. The rows' order has no effect as long as every write is refused; a write that got
    // through could change what later rows meet.
    const Case cases[] = {
        {"a new customer holding 500,000 points",
         [&](BackendClient &m) {
             // The id argument is empty because an insert has no row to address. The store and
             // name are ordinary values, so the points are what the refusal is about, as its
             // message confirms.
             return restWrite(m, "POST", "customers", {},
                              Json{{"store_id", s}, {"name", "Khách giàu"}, {"loyalty_pts", 500000}});
         },
         403, counts, 403, counts},
        {"a new customer with spend, visits and stamps",
         [&](BackendClient &m) {
             // Covers the three counters that the previous row leaves out, so a rule that guarded
             // points alone would be caught here.
             return restWrite(m, "POST", "customers", {},
                              Json{{"store_id", s},
                                   {"name", "Khách quen"},
                                   {"total_spent", 9000000},
                                   {"visit_count", 90},
                                   {"stamp_count", 9}});
         },
         403, counts, 403, counts},
        {"points raised",
         [&](BackendClient &m) {
             return restWrite(m, "PATCH", "customers", c, Json{{"loyalty_pts", 500000}});
         },
         403, counts, 403, counts},
        {"stamps raised",
         [&](BackendClient &m) {
             return restWrite(m, "PATCH", "customers", c, Json{{"stamp_count", 9}});
         },
         403, counts, 403, counts},
        {"spend and visits raised",
         [&](BackendClient &m) {
             // Even a 1 đ change of spend is refused: the rule is about who writes the counters
             // and not about how large the change is.
             return restWrite(m, "PATCH", "customers", c, Json{{"total_spent", 1}, {"visit_count", 7}});
         },
         403, counts, 403, counts},
        {"a customer deleted (and with it the point history)",
         [&](BackendClient &m) { return restWrite(m, "DELETE", "customers", c, nullptr); }, 403,
         "Không xoá được khách hàng; hãy ẩn khách khỏi danh sách.", 403,
         "Không xoá được khách hàng; hãy ẩn khách khỏi danh sách."},
        {"a purchase credited by hand",
         [&](BackendClient &m) {
             // 500,000 points for a purchase of 1 đ. The owner is refused as well, so this
             // function is closed to members as a direct call and not merely limited to certain
             // roles.
             return rpcCall(
                 m, "record_customer_purchase",
                 Json{{"p_customer_id", k}, {"p_amount", 1}, {"p_points_earned", 500000}, {"p_points_used", 0}});
         },
         403, noFunction, 403, noFunction},
        {"a sale's points for any order id",
         [&](BackendClient &m) {
             // The order id is freshly made and belongs to no sale. The refusal is the missing
             // right to call the function, the same for owner and staff, so it doesn't depend on
             // the order being looked up.
             return rpcCall(m, "record_loyalty_sale",
                            Json{{"p_id", testsupport::newUuid().toStdString()},
                                 {"p_customer_id", k},
                                 {"p_order_id", testsupport::newUuid().toStdString()},
                                 {"p_amount", 1},
                                 {"p_pts_earned", 500000},
                                 {"p_pts_used", 0},
                                 {"p_note", "Mua hàng"},
                                 {"p_created_at", nullptr}});
         },
         403, noFunction, 403, noFunction},
        {"1 đ topped up with a 5,000,000 đ bonus",
         [&](BackendClient &m) { return rpcCall(m, "wallet_top_up", topUpArgs(1, 5000000)); }, 403, noTopUp, 409,
         "Gói nạp của quán vừa thay đổi: số tiền này không có thưởng. Vui lòng mở lại để nạp."},
        {"a top-up with the package's own bonus",
         [&](BackendClient &m) { return rpcCall(m, "wallet_top_up", topUpArgs(100000, 5000)); }, 403, noTopUp, 0,
         nullptr},
        {"a new package of 90 %",
         [&](BackendClient &m) {
             // The owner's column is 0 here because an owner may create packages. The loop then
             // skips the owner's call, as a successful insert would change the digest.
             return restWrite(m, "POST", "topup_packages", {},
                              Json{{"id", testsupport::newUuid().toStdString()},
                                   {"store_id", s},
                                   {"name", "Gói khủng"},
                                   {"min_amount", 1000},
                                   {"bonus_pct", 90}});
         },
         403, noPackages, 0, nullptr},
        {"a package's bonus raised",
         [&](BackendClient &m) {
             return restWrite(m, "PATCH", "topup_packages", bronze, Json{{"bonus_pct", 90}});
         },
         403, noPackages, 0, nullptr},
        {"a package's bonus set to 0 %",
         [&](BackendClient &m) {
             // Staff and owner are stopped at different points: staff get 403 for lacking the
             // right, while the owner has the right and gets 400 for the value itself.
             return restWrite(m, "PATCH", "topup_packages", bronze, Json{{"bonus_pct", 0}});
         },
         403, noPackages, 400, "% bonus của gói phải lớn hơn 0"},
        {"a package hidden",
         [&](BackendClient &m) {
             return restWrite(m, "PATCH", "topup_packages", bronze, Json{{"is_active", false}});
         },
         403, noPackages, 0, nullptr},
        {"a package deleted",
         [&](BackendClient &m) { return restWrite(m, "DELETE", "topup_packages", bronze, nullptr); }, 403, noPackages,
         0, nullptr},
        {"the default-package button",
         [&](BackendClient &m) {
             // The refusal concerns this call with p_button set. The next test shows that the same
             // default role can still fill an empty store through the repository's own seeding.
             return rpcCall(m, "seed_topup_packages", Json{{"p_store_id", s}, {"p_button", true}});
         },
         403, noPackages, 0, nullptr},
        {"a reward for 0 points",
         [&](BackendClient &m) {
             // As with the 0 % package, the owner passes the permission check and is stopped by
             // the value, hence 400 in place of 403.
             return restWrite(m, "POST", "loyalty_rewards", {},
                              Json{{"id", testsupport::newUuid().toStdString()},
                                   {"store_id", s},
                                   {"name", "Miễn phí"},
                                   {"pts_required", 0}});
         },
         403, noRewards, 400, "Điểm yêu cầu phải lớn hơn 0"},
        {"a reward made cheaper",
         [&](BackendClient &m) {
             return restWrite(m, "PATCH", "loyalty_rewards", reward, Json{{"pts_required", 1}});
         },
         403, noRewards, 0, nullptr},
        {"a reward deleted",
         [&](BackendClient &m) { return restWrite(m, "DELETE", "loyalty_rewards", reward, nullptr); }, 403, noRewards,
         0, nullptr},
        {"a point history row added",
         [&](BackendClient &m) {
             // The row names a real customer and store but an invented order, and records 999
             // points as used. The owner gets the same refusal, since history rows come from sales
             // alone.
             return restWrite(m, "POST", "loyalty_transactions", {},
                              Json{{"id", testsupport::newUuid().toStdString()},
                                   {"store_id", s},
                                   {"customer_id", k},
                                   {"order_id", testsupport::newUuid().toStdString()},
                                   {"pts_used", 999}});
         },
         403, onlySales, 403, onlySales},
        {"a point history row changed",
         [&](BackendClient &m) {
             return restWrite(m, "PATCH", "loyalty_transactions", history, Json{{"pts_earned", 0}});
         },
         403, onlySales, 403, onlySales},
        {"a point history row deleted",
         [&](BackendClient &m) { return restWrite(m, "DELETE", "loyalty_transactions", history, nullptr); }, 403,
         onlySales, 403, onlySales},
    };

    // Taken after all rows are prepared and before the first attempt, so any later difference
    // comes from the attempts themselves.
    const QString before = digest();
    auto waiter = device(tu().token, store);
    auto cashier = device(people->hoaToken, store);
    auto owner = device(people->lanToken, store);
    // SCOPED_TRACE adds the row's description to each failure; without it, a failing status would
    // not tell which of the writes it belongs to.
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        for (BackendClient *member : {waiter.get(), cashier.get()}) {
            const Outcome o = row.write(*member);
            EXPECT_EQ(o.status, row.status) << (member == waiter.get() ? "waiter" : "cashier");
            EXPECT_EQ(o.message, QString::fromUtf8(row.message));
        }
        // The owner's permitted writes are skipped and not tried, because they would succeed and
        // break the digest comparison after the loop. It also keeps the null ownerMessage out of
        // the comparison below.
        if (row.ownerStatus == 0) continue;
        const Outcome o = row.write(*owner);
        EXPECT_EQ(o.status, row.ownerStatus) << "owner";
        EXPECT_EQ(o.message, QString::fromUtf8(row.ownerMessage));
    }
    EXPECT_EQ(digest(), before) << "nothing changed";

    // A write that row security filters to no row keeps the protocol's empty answer.
    auto stranger = device(people->minhToken, people->minhStore);
    // 200 is the Outcome default, so it shows no more than that no error came back. The digest on
    // the next line is what proves that another store's member changed nothing.
    EXPECT_EQ(restWrite(*stranger, "PATCH", "customers", c, Json{{"loyalty_pts", 1}}).status, 200);
    EXPECT_EQ(digest(), before);
}

// One customer is carried through the whole test, so later numbers build on earlier steps: a
// top-up of 500,000 đ, a counter sale, then a table sale. Reordering the steps changes the
// expected values.
TEST_F(LoyaltyRules, TheAppsFlowsStillWorkForTheMembersWhoHaveThem) {
    // Every device seeds a store without packages when its shell opens, whatever the role.
    actAs(tu().token, store);
    // The joiner with the default role does the seeding, and the returned 5 is the number of
    // packages added. The top-up further down relies on these packages for its bonus.
    EXPECT_EQ(runSync(repo->seedDefaultPackagesIfEmpty()), 5);

    // Hoa's role opens the loyalty module: customers, a top-up with the package's bonus, rewards and packages.
    be->query(QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ($1, 'Chăm sóc khách',"
                             " '[\"loyalty\"]') RETURNING id"),
              {store});
    // The text has to match the role name inserted just above, letter for letter, since the
    // membership refers to the role by name.
    hoaIs(QString::fromUtf8("Chăm sóc khách"));
    actAs(people->hoaToken, store);
    CoreCustomerRepository customers;
    LoyaltyCustomerModel lanAnh;
    lanAnh.name = QStringLiteral("Lan Anh");
    // Created through the app's repository under Hoa's token and not by SQL, so this line also
    // checks that a role with just the loyalty module may add customers.
    lanAnh.id = runSync(customers.create(lanAnh.name, QStringLiteral("0901234567"), std::nullopt, std::nullopt));

    testsupport::NavigatorWindow window;
    window.show();
    // A plain page goes in first, so that the navigator has a current route for the sheet to open
    // on.
    window.nav->push(new QWidget);
    loyalty::openSheet(window.nav->currentRoute(), new loyalty::TopUpSheet(lanAnh, runSync(repo->getPackages(store))));
    loyalty::TopUpSheet *sheet = nullptr;
    // Looks for a visible sheet and not merely an existing one, because a closed sheet may still
    // be a child of the window. The same lambda therefore serves to wait for opening and for
    // closing.
    const auto shown = [&]() -> loyalty::TopUpSheet * {
        for (auto *s : window.findChildren<loyalty::TopUpSheet *>())
            if (s->isVisible()) return s;
        return nullptr;
    };
    // The wait also stores the sheet it found. ASSERT stops the test if none appears, as the next
    // lines dereference the pointer.
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown()) != nullptr; }));
    // The dots are thousands separators as a user types them. 500,000 đ reaches the 15 % package,
    // giving 500,000 × 0.15 = 75,000 đ of bonus, which the stored balances below confirm.
    sheet->amountField()->setText(QStringLiteral("500.000"));
    EXPECT_EQ(sheet->packageLine(), QString::fromUtf8("Áp dụng: Gói Vàng (+15% bonus)"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown() == nullptr; }));
    EXPECT_EQ(platform::ui::Snack::currentText(&window), QString::fromUtf8("✅ Đã nạp 500k cho Lan Anh"));
    EXPECT_EQ(column(lanAnh.id, "real_balance::text || '/' || bonus_balance::text"), QStringLiteral("500000/75000"));

    runSync(repo->createReward(QString::fromUtf8("Cà phê miễn phí"), 50));
    EXPECT_EQ(count("loyalty_rewards", "store_id = $1 AND pts_required = 50", {store}), 1);
    const TopupPackageModel student{testsupport::newUuid(), QString::fromUtf8("Gói Sinh Viên"), 50000, 3, true, 0};
    runSync(repo->upsertPackage(student));
    runSync(repo->deletePackage(student.id));
    // Deleting a package through the repository hides it: the row is still there with its 3 %
    // bonus and is_active false.
    EXPECT_EQ(count("topup_packages", "id = $1 AND NOT is_active AND bonus_pct = 3", {student.id}), 1);

    // As the store's cashier: a counter sale that earns and redeems points, then the table's sale.
    hoaIs(QStringLiteral("cashier"));
    const QString product = be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, unit, sell_price,"
                                                      " stock_qty) VALUES ($1, 'Trà đào', 'ly', 25000, 100)"
                                                      " RETURNING id"),
                                       {store});
    // The points are set directly in the database, since no member's device may write them.
    be->query(QStringLiteral("UPDATE public.customers SET loyalty_pts = 500 WHERE id = $1 RETURNING id"), {lanAnh.id});
    ProductModel tra;
    tra.id = product;
    tra.name = QString::fromUtf8("Trà đào");
    tra.sellPrice = 25000;
    tra.unit = QStringLiteral("ly");
    auto &cart = env.container().notifier(cartProvider);
    cart.addProduct(tra, 2);
    // 500 points, 75,000 đ bonus and 500,000 đ real repeat what the database holds at this moment.
    // The cart is told them by the test, so they must be changed together with the steps above.
    cart.setCustomer(lanAnh.id, lanAnh.name, 15, {}, 500, 75000, 500000);
    cart.setLoyaltyPtsUsed(200);
    cart.setPaymentMethod(QStringLiteral("cash"));
    const CompletedSale sold = runSync(cart.checkout(std::make_shared<PosRepository>()));
    EXPECT_TRUE(sold.created);
    EXPECT_EQ(sold.order.loyaltyPtsEarned, 4); // 49,800 đ at 10,000 đ a point
    // Two drinks at 25,000 đ make 50,000; the 200 points used bring it to 49,800. Whole 10,000s
    // earn a point each, so 4, and 500 − 200 + 4 = 304 points. Spend takes the reduced amount, and
    // the visit is the first.
    EXPECT_EQ(column(lanAnh.id, "loyalty_pts::text || '/' || total_spent::text || '/' || visit_count::text"),
              QStringLiteral("304/49800/1"));

    const QString zone = be->scalar(
        QStringLiteral("INSERT INTO public.ban_zones (store_id, name) VALUES ($1, 'Sân') RETURNING id"), {store});
    const QString table = be->scalar(
        QStringLiteral(
            "INSERT INTO public.ban_dining_tables (store_id, zone_id, name) VALUES ($1, $2, 'Bàn 1') RETURNING id"),
        {store, zone});
    const QString session =
        be->scalar(QStringLiteral("INSERT INTO public.ban_sessions (store_id, table_id) VALUES ($1, $2) RETURNING id"),
                   {store, table});
    // Zone, table, session and item are created in that order because each row needs the id of the
    // one before. The item carries its own price of 45,000, apart from the product's 25,000, and
    // itemsTotal below has to agree with it.
    be->query(QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_id, product_name,"
                             " unit_price, quantity) VALUES ($1, $2, $3, 'Trà đào', 45000, 1) RETURNING id"),
              {store, session, product});
    ban::TableCheckoutRequest pay;
    pay.orderId = testsupport::newUuid();
    pay.sessionId = session;
    pay.customerId = lanAnh.id;
    pay.pointsUsed = 10; // 10,000 đ at the default redeem rate
    pay.itemsTotal = 45000;
    pay.localDate = QDate::currentDate();
    // A new device with Hoa's token, now that her role is cashier again, so the table sale is made
    // by a member without the loyalty role.
    auto cashierDevice = device(people->hoaToken, store);
    runSync(ban::TableCheckoutRepository(cashierDevice.get()).checkout(pay));
    // 45,000 less 10,000 for the points leaves 35,000, which earns 3. From 304 that gives 304 − 10
    // + 3 = 297 points, and the second sale makes the second visit.
    EXPECT_EQ(column(lanAnh.id, "loyalty_pts::text || '/' || visit_count::text || '/' || stamp_count::text"),
              QStringLiteral("297/2/1"));
    // One history row for each of the two sales, which shows that the checkouts can write the
    // history that members are refused above.
    EXPECT_EQ(count("loyalty_transactions", "customer_id = $1", {lanAnh.id}), 2);

    // Adding a customer (no points) stays open to the store's members.
    const QString added =
        runSync(customers.create(QStringLiteral("Khách mới"), std::nullopt, std::nullopt, std::nullopt));
    // The new customer starts with all counters at zero, which is why the insert passes the rule
    // that refuses a customer created with points.
    EXPECT_EQ(column(added, "loyalty_pts::text || '/' || total_spent::text || '/' || visit_count::text"),
              QStringLiteral("0/0/0"));
}
