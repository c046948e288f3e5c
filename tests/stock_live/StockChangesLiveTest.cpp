// Quick receipts, adjustments, the summary, the journal lists and another store's member, against the real back end.
#include "StockWorld.h"

#include "platform/backend/BackendError.h"
#include "support/LogCapture.h"
#include "modules/finance/models/DateRange.h"

using namespace app;
using namespace stocklive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Fixture for the stock change tests. It adds a log capture to the shared StockLive world, so a
// test can check a stored row and the audit line printed for it. The capture is a member, so lines
// from earlier steps of the same test stay in it.
class Changes : public StockLive {
protected:
    // The audit lines (tag "kho") printed so far.
    QStringList audit() const { return log.matching(QStringLiteral("[INFO] [kho] ")); }
    testsupport::LogCapture log;
};

} // namespace

// Starts from stock 2, average cost 100000 and latest cost 90000, then receives 2.5 at 120000. The
// later steps repeat that receipt and vary it, so the figures build on each other.
TEST_F(Changes, AQuickReceiptJournalsTheLatestCostAndTheExpenseOnce) {
    const QString beans = product(store, {"Cà phê hạt", "kg", 2, 100000, 90000});
    QuickReceipt r;
    r.movementId = testsupport::newUuid();
    r.productId = beans;
    r.productName = QStringLiteral("Cà phê hạt");
    r.supplierName = QStringLiteral("An Phát");
    r.note = QStringLiteral("Giao sáng");
    r.quantity = 2.5;
    r.unitCost = 120000;
    runSync(repo.receiveStock(r));
    // 2 on hand + 2.5 received = 4.5.
    EXPECT_DOUBLE_EQ(stockOf(beans), 4.5);
    // The receipt replaces the latest cost (90000 becomes 120000) and leaves the average cost
    // alone.
    EXPECT_DOUBLE_EQ(number("SELECT cost_price_latest FROM public.products WHERE id = $1", {beans}), 120000);
    EXPECT_DOUBLE_EQ(number("SELECT cost_price FROM public.products WHERE id = $1", {beans}), 100000); // untouched
    // The caller's movement id is the key of the stored row, so the row can be looked up without
    // searching by product or time.
    const Json m = be->query(QStringLiteral("SELECT delta, reason, note FROM public.stock_movements WHERE id = $1"),
                             {r.movementId});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["reason"], "purchase");
    // Supplier and note share one column, joined by a dash when both are given.
    EXPECT_EQ(m[0]["note"], "An Phát — Giao sáng");
    // The expense points back to the movement through reference_id. Its amount is quantity times
    // unit cost: 2.5 * 120000 = 300000.
    const Json e = be->query(QStringLiteral("SELECT amount, description, fund_type FROM public.finance_records WHERE"
                                            " reference_id = $1"),
                             {r.movementId});
    ASSERT_EQ(e.size(), 1u);
    EXPECT_DOUBLE_EQ(e[0]["amount"].get<double>(), 300000);
    EXPECT_EQ(e[0]["description"], "Nhập hàng: Cà phê hạt");
    EXPECT_EQ(e[0]["fund_type"], "cash");
    // The line may arrive after the call has returned. The wait also has to pass before last() is
    // used, because last() needs a non-empty list.
    ASSERT_TRUE(waitUntil([&] { return !audit().isEmpty(); }));
    EXPECT_TRUE(
        audit().last().endsWith(QString::fromUtf8("[kho] Nhap kho nhanh san pham Cà phê hạt - So luong: 2.5.")));

    // The same movement again (a lost answer): nothing more.
    runSync(repo.receiveStock(r));
    // A second application would have given 7 instead of 4.5.
    EXPECT_DOUBLE_EQ(stockOf(beans), 4.5);
    // Counted over the whole store rather than by reference, so a duplicate expense under another
    // id would show too.
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE store_id = $1", {store}), 1);

    // Movement notes: supplier only, note only, neither; an empty cost keeps the latest cost and books 0.
    struct Case {
        std::optional<QString> supplier, note;
        const char *expected; // nullptr: null
    } cases[] = {{QStringLiteral("An Phát"), std::nullopt, "An Phát"},
                 {std::nullopt, QStringLiteral("Giao chiều"), "Giao chiều"},
                 {std::nullopt, std::nullopt, nullptr}};
    for (const Case &c : cases) {
        // Copies the first receipt but takes a fresh movement id. With the old id the call would
        // count as a repeat and write nothing.
        QuickReceipt q = r;
        q.movementId = testsupport::newUuid();
        q.supplierName = c.supplier;
        q.note = c.note;
        q.quantity = 1;
        q.unitCost = 0;
        runSync(repo.receiveStock(q));
        const Json row = be->query("SELECT note FROM public.stock_movements WHERE id = $1", {q.movementId});
        // A null char pointer cannot become a JSON string, so the SQL null case is built
        // explicitly.
        EXPECT_EQ(row[0]["note"], c.expected ? Json(c.expected) : Json(nullptr));
        EXPECT_EQ(be->scalar("SELECT amount FROM public.finance_records WHERE reference_id = $1", {q.movementId}),
                  QStringLiteral("0"));
    }
    // Three receipts at cost 0 have passed since, and the 120000 of the first one still stands.
    EXPECT_DOUBLE_EQ(number("SELECT cost_price_latest FROM public.products WHERE id = $1", {beans}), 120000);
    // 4.5 + 3 receipts of 1 = 7.5.
    EXPECT_DOUBLE_EQ(stockOf(beans), 7.5);
}

// Follows one product through a loss, a retried correction and a sale (10, 7, 8.25, 8), then
// checks that the refused changes leave both stock and journal as they were.
TEST_F(Changes, AnAdjustmentIsOneMovementAndItsAuditLine) {
    const QString milk = product(store, {"Sữa", "hộp", 10, 0, 0});
    runSync(repo.adjustStock(milk, QStringLiteral("waste"), -3));
    EXPECT_DOUBLE_EQ(stockOf(milk), 7);
    const Json m = be->query("SELECT delta, reason, note FROM public.stock_movements WHERE product_id = $1", {milk});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["delta"], -3);
    EXPECT_EQ(m[0]["reason"], "waste");
    EXPECT_EQ(m[0]["note"], nullptr);
    ASSERT_TRUE(waitUntil([&] { return !audit().isEmpty(); }));
    // The audit line carries the reason code as stored and the change with one decimal, so -3
    // prints as -3.0.
    EXPECT_TRUE(
        audit().last().endsWith(QString::fromUtf8("Dieu chinh ton kho san pham Sữa. Ly do: waste. Thay doi: -3.0.")));

    // One adjustment id kept across retries changes the stock once.
    const QString id = testsupport::newUuid();
    runSync(repo.adjustStock(milk, QStringLiteral("adjustment"), 1.25, id));
    runSync(repo.adjustStock(milk, QStringLiteral("adjustment"), 1.25, id));
    // 7 + 1.25 = 8.25. Applying the retry as well would have given 9.5.
    EXPECT_DOUBLE_EQ(stockOf(milk), 8.25);

    // The function the checkouts call inside their own (here a block of Alice's transaction) answers the stock
    // now; with "missing ok" a product that is not the store's writes nothing and is no error.
    const QString foreign = product(people->s2, {"Bánh của Bob", "cái", 7, 0, 0});
    // The store is Alice's in both calls and just the product varies. gen_random_uuid() makes
    // every call a new movement, so neither is taken for a repeat of the other.
    const auto saleInside = [&](const QString &productId) {
        return valueInsideFunction(people->alice,
                                   QStringLiteral("public.apply_stock_change(gen_random_uuid(), '%1', '%2', -0.25, 'sale',"
                                                  " 'Bán VL-1', 'order-1', true)")
                                       .arg(store, productId));
    };
    Json answer = saleInside(milk);
    EXPECT_EQ(answer["applied"], true);
    // The answer holds the stock after the change: 8.25 - 0.25 = 8.
    EXPECT_EQ(answer["stock_qty"], 8);
    answer = saleInside(foreign);
    EXPECT_EQ(answer["applied"], false);
    EXPECT_EQ(answer["missing"], true);
    // Both calls carried the reference order-1, so a single row shows that the foreign product
    // left none.
    EXPECT_EQ(count("SELECT count(*) FROM public.stock_movements WHERE reference_id = 'order-1'"), 1);

    // Sales and losses are the checkouts' own rows: a request of the owner's with them is refused.
    Json args = Json::object();
    args["p_movement_id"] = testsupport::newUuid().toStdString();
    args["p_store_id"] = store.toStdString();
    args["p_product_id"] = milk.toStdString();
    args["p_delta"] = -1;
    args["p_reason"] = "sale";
    try {
        runSync(env.client()->rpc(QStringLiteral("apply_stock_change"), args).execute());
        // Reached only when the request was accepted, since a refusal throws on the line before.
        ADD_FAILURE() << "a sale row from a request";
    } catch (const platform::backend::BackendError &e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.message(), QString::fromUtf8("Lý do thay đổi tồn kho không hợp lệ"));
    }
    EXPECT_DOUBLE_EQ(stockOf(milk), 8);

    EXPECT_EQ(errorOf([&] { runSync(repo.adjustStock(foreign, QStringLiteral("waste"), -1)); }),
              QString::fromUtf8("Sản phẩm \"%1\" không có trong quán này").arg(foreign));
    // A purchase is not an adjustment reason either, and it gets the same message as the sale
    // above.
    EXPECT_EQ(errorOf([&] { runSync(repo.adjustStock(milk, QStringLiteral("purchase"), 5)); }),
              QString::fromUtf8("Lý do thay đổi tồn kho không hợp lệ"));
    EXPECT_DOUBLE_EQ(stockOf(foreign), 7);
    // Without a current store the adjustment fails before it changes anything. This state lasts to
    // the end of the test, so repository calls that need a store belong above it.
    actAs(people->aliceToken, std::nullopt);
    EXPECT_EQ(errorOf([&] { runSync(repo.adjustStock(milk, QStringLiteral("waste"), -1)); }),
              QString::fromUtf8("Chưa chọn quán"));
    // The three rows are the waste of -3, the adjustment of 1.25 stored once, and the sale of
    // -0.25.
    EXPECT_EQ(count("SELECT count(*) FROM public.stock_movements WHERE product_id = $1", {milk}), 3);
}

// Overlapping changes from two sessions must add up without a lost update. The total is checked
// both in the product's stock and in the journal.
TEST_F(Changes, TwentyAdjustmentsFromTwoDevicesAtOnceAddUpExactly) {
    const QString milk = product(store, {"Sữa", "hộp", 100, 0, 0});
    auto carol = device(people->carol, store);
    // Shares the product repository but sends through Carol's own client, so her changes come from
    // a second session.
    const KhoRepository carols{products, carol.get()};
    auto tally = std::make_shared<Tally>();
    double sum = 100;
    for (int i = 0; i < 20; ++i) {
        // Seven of the twenty steps add 2.125 and thirteen take 1.5: 14.875 - 19.5 = -4.625, so
        // 100 ends at 95.375. These fractions are exact in binary, so the running sum has no
        // rounding error.
        const double delta = i % 3 == 0 ? 2.125 : -1.5;
        sum += delta;
        // The coroutine captures nothing and takes its values as parameters. A captured value
        // would live in the lambda object, which is gone after each loop pass while the task may
        // still be suspended.
        const auto adjust = [](const KhoRepository *r, QString id, double d) -> QCoro::Task<> {
            co_await r->adjustStock(id, QStringLiteral("adjustment"), d);
        };
        // Odd steps go to Carol and even ones to Alice. None is awaited here, so the calls
        // overlap.
        track(adjust(i % 2 ? &carols : &repo, milk, delta), tally);
    }
    ASSERT_TRUE(waitUntil([&] { return tally->done == 20; }, 60000));
    EXPECT_EQ(tally->errors, QStringList{});
    // If two calls had read the same old stock and written back their own results, one delta would
    // be missing here.
    EXPECT_DOUBLE_EQ(stockOf(milk), sum);
    EXPECT_EQ(count("SELECT count(*) FROM public.stock_movements WHERE product_id = $1", {milk}), 20);
    EXPECT_DOUBLE_EQ(number("SELECT sum(delta) FROM public.stock_movements WHERE product_id = $1", {milk}), sum - 100);
}

// Each seeded product and movement sits on one side of a rule of the summary, so a broken rule
// changes a figure.
TEST_F(Changes, TodaysFiguresRunBetweenLocalMidnightsAndKeepCancelledReceipts) {
    const QString a = product(store, {"A", "kg", 0, 12000, 0, 5});     // latest 0: the average
    const QString b = product(store, {"B", "kg", 10, 9000, 15000, 2}); // the latest
    product(store, {"C", "kg", -2, 1000, 0, 0});
    // C is hidden after it is created. Were it still counted, its stock of -2 would disturb the
    // product count and the stock value.
    be->exec(
        QStringLiteral("UPDATE public.products SET is_deleted = true WHERE store_id = '%1' AND name = 'C'").arg(store));
    product(store, {"D", "kg", 3, 100, 0, 0});
    const DateRange today = DateRange::today(QDateTime::currentDateTime());
    // Inserts journal rows directly because the test must choose created_at itself. The time is
    // sent in UTC, so the local day limits do not depend on the database session's time zone.
    const auto seed = [&](const QString &productId, const char *reason, double delta, const QDateTime &at) {
        be->query(QStringLiteral("INSERT INTO public.stock_movements (store_id, product_id, delta, reason, created_at)"
                                 " VALUES ($1, $2, $3::numeric, $4, $5::timestamptz) RETURNING id"),
                  {store, productId, QString::number(delta), QString::fromUtf8(reason),
                   at.toUTC().toString(Qt::ISODateWithMs)});
    };
    seed(a, "purchase", 7, today.from.addSecs(-60)); // 23:59 yesterday: not today
    seed(a, "purchase", 2, today.from);              // 00:00 today
    seed(b, "purchase", 1.5, today.to.addSecs(-1));
    seed(b, "cancel_purchase", -1.5, today.from.addSecs(3600)); // a cancelled receipt still counts
    seed(b, "adjustment", 4, today.from.addSecs(3600));
    const KhoStats s = runSync(repo.getStats());
    // A, B and D; the deleted C is left out.
    EXPECT_EQ(s.totalProducts, 3);
    // A has stock 0 and minimum 5, so it counts as low and as out of stock. B (10 against 2) and D
    // (3 against 0) are neither.
    EXPECT_EQ(s.lowStockItems, 1);
    EXPECT_EQ(s.outOfStockItems, 1);
    // B counts at its latest cost and D, whose latest cost is 0, at its average: 150000 + 300 =
    // 150300. A adds nothing at stock 0.
    EXPECT_DOUBLE_EQ(s.stockValue, 10 * 15000 + 3 * 100);
    // 2 + 1.5 = 3.5. Yesterday's 7 would make it 10.5, and subtracting the cancellation would make
    // it 2.
    EXPECT_DOUBLE_EQ(s.todayPurchaseQty, 3.5);
    EXPECT_DOUBLE_EQ(s.todayPurchaseValue, 2 * 12000 + 1.5 * 15000);

    actAs(people->aliceToken, std::nullopt);
    // Without a store the summary is the empty default and not an error, unlike an adjustment.
    EXPECT_EQ(runSync(repo.getStats()), KhoStats{});
}

TEST_F(Changes, JournalListsAreNewestFirstAndTheLatestKeepFifty) {
    const QString milk = product(store, {"Sữa", "hộp", 0, 0, 0});
    const QString tea = product(store, {"Trà", "kg", 0, 0, 0});
    // One row per minute with delta equal to its number, so a delta tells a row's place in time.
    // Even numbers go to milk and odd ones to tea, 60 each.
    be->exec(QStringLiteral("INSERT INTO public.stock_movements (store_id, product_id, delta, reason, created_at)"
                            " SELECT '%1', CASE WHEN g % 2 = 0 THEN '%2'::uuid ELSE '%3'::uuid END, g, 'adjustment',"
                            " timestamptz '2025-03-05 00:00:00+00' + g * interval '1 minute'"
                            " FROM generate_series(1, 120) g")
                 .arg(store, milk, tea));
    QList<StockMovementModel> latest, history;
    // The subscriptions are declared after the lists their callbacks write to, so they are
    // destroyed before those lists.
    platform::Subscription a = repo.watchRecentMovements().listen([&](QList<StockMovementModel> l) { latest = l; });
    platform::Subscription b = repo.watchMovements(milk).listen([&](QList<StockMovementModel> l) { history = l; });
    ASSERT_TRUE(waitUntil([&] { return latest.size() == 50 && history.size() == 60; }));
    EXPECT_DOUBLE_EQ(latest.first().delta, 120);
    // The fifty newest of both products run from 120 down to 71. The history of one product is not
    // cut at fifty: it holds all 60 even rows, from 120 down to 2.
    EXPECT_DOUBLE_EQ(latest.last().delta, 71);
    EXPECT_DOUBLE_EQ(history.first().delta, 120);
    EXPECT_DOUBLE_EQ(history.last().delta, 2);

    // A new movement from another device reaches both.
    auto carol = device(people->carol, store);
    const KhoRepository carols{products, carol.get()};
    runSync(carols.adjustStock(milk, QStringLiteral("damaged"), -1));
    // The latest list is already at its limit of 50, so its size cannot show the arrival; its
    // first row does.
    ASSERT_TRUE(waitUntil([&] { return history.size() == 61 && latest.first().reason == QLatin1String("damaged"); }));
    EXPECT_EQ(history.first().reason, QStringLiteral("damaged"));

    // Starts with one element, so it becomes empty only if the listener is really called with an
    // empty list.
    QList<StockMovementModel> none{StockMovementModel{}};
    platform::Subscription c =
        repo.watchMovements(testsupport::newUuid()).listen([&](QList<StockMovementModel> l) { none = l; });
    ASSERT_TRUE(waitUntil([&] { return none.isEmpty(); }));
}

// Bob belongs to another store. His reads come back empty, his writes fail with a message, and the
// closing checks confirm that Alice's rows are unchanged.
TEST_F(Changes, AnotherStoresMemberReadsCancelsEditsUploadsAndChangesNothingHere) {
    const QString milk = product(store, {"Sữa", "hộp", 5, 0, 0});
    NewPurchaseOrder order;
    order.id = testsupport::newUuid();
    order.date = QDateTime::currentDateTime();
    order.lines = {PurchaseOrderLine{milk, QStringLiteral("Sữa"), QStringLiteral("hộp"), 1, 1000}};
    // Receiving this order brings the milk from 5 to 6, the figure expected at the end.
    runSync(repo.createPurchaseOrder(order));

    actAs(people->bobToken, store); // Bob names Alice's store as his current one
    EXPECT_EQ(runSync(repo.fetchPurchaseOrderById(order.id)), std::nullopt);
    EXPECT_TRUE(runSync(repo.getPurchaseItems(order.id)).isEmpty());
    EXPECT_EQ(runSync(repo.getStats()).totalProducts, 0);
    EXPECT_TRUE(runSync(repo.fetchSuppliers()).isEmpty());
    const QString notMember = QString::fromUtf8("Bạn không phải thành viên của quán này");
    EXPECT_EQ(errorOf([&] { runSync(repo.cancelPurchaseOrder(order.id, std::nullopt)); }), notMember);
    EXPECT_EQ(errorOf([&] { runSync(repo.adjustStock(milk, QStringLiteral("waste"), -5)); }), notMember);
    QuickReceipt r{testsupport::newUuid(), milk, QStringLiteral("Sữa"), std::nullopt, std::nullopt, 1, 1};
    EXPECT_EQ(errorOf([&] { runSync(repo.receiveStock(r)); }), notMember);
    // A fresh id makes this a new order and not a repeat of the one already received.
    order.id = testsupport::newUuid();
    EXPECT_EQ(errorOf([&] { runSync(repo.createPurchaseOrder(order)); }), notMember);
    EXPECT_EQ(errorOf([&] {
                  runSync(repo.updatePurchaseOrderInfo(order.id, std::nullopt, std::nullopt, QStringLiteral("x"),
                                                       std::nullopt));
              }),
              QString::fromUtf8("Phiếu nhập không tồn tại"));
    const QString upload = errorOf([&] {
        runSync(env.client()
                    ->storage()
                    .from(QStringLiteral("invoices"))
                    .upload(QStringLiteral("purchase-invoices/%1/x.jpeg").arg(store), "x"));
    });
    // Just the fact of a refusal is checked here, not the wording storage uses for it.
    EXPECT_FALSE(upload.isEmpty());
    EXPECT_DOUBLE_EQ(stockOf(milk), 6);
    // Still received, so Bob's attempt to cancel left the order as it was.
    EXPECT_EQ(be->scalar("SELECT status FROM public.purchase_orders WHERE store_id = $1", {store}),
              QStringLiteral("received"));
    EXPECT_EQ(count("SELECT count(*) FROM public.purchase_orders WHERE store_id = $1", {store}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM storage.objects WHERE name LIKE $1", {"purchase-invoices/" + store + "/%"}),
              0);
}
