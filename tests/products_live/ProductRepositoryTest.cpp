// The product repository against a real back end: create, the live list, update, hide, read one, stock
// changes (clamped, rounded, atomic under concurrent devices) and the reach of another store's member.
#include "LiveStores.h"
#include "support/MemberClient.h"
#include "support/Async.h"
#include "support/QtPrinters.h"
#include "support/LogCapture.h"

#include "core/repositories/CoreProductRepository.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QDateTime>
#include <cmath>

using app::CoreProductRepository;
using app::ProductCreateOptions;
using app::ProductModel;
using live::db;
using live::seedProduct;
using live::Tally;
using live::tally;
using testsupport::runSync;
using testsupport::settle;
using testsupport::waitUntil;

namespace {

// The expression is pasted into the SQL text, so it may be any SQL over the row, while the id is
// bound as a parameter. Results come back as text: a bare boolean reads "t", one cast to text
// reads "true".
QString productColumn(const QString &id, const QString &expr) {
    return db().scalar(QStringLiteral("SELECT %1 FROM public.products WHERE id = $1").arg(expr), {id});
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The repository is constructed before SetUp() installs alice's client, and some tests switch
// client halfway. They rely on it using whichever client and store are current at the time of each
// call.
class Products : public live::LiveTest {
protected:
    CoreProductRepository repo;
};

// Halves go away from zero: 12500.5 becomes 12501 and -12.5 becomes -13. 0.49999999999999994 is
// the largest double below one half; adding 0.5 and taking the floor would give 1, so this case
// catches that shortcut. A price of -0.4 must end as plain 0, without a sign.
TEST_F(Products, CreateRoundsPricesToWholeDongAndKeepsTheMinimumStocksDecimals) {
    const struct {
        double sell, cost, minStock;
        const char *sellText, *costText, *minText;
    } cases[] = {
        {12500.5, 7999.4, 2.5, "12501", "7999", "2.5"},
        {-12.5, 0.5, -0.5, "-13", "1", "-0.5"},
        {0.49999999999999994, 1000000.5, 2.0005, "0", "1000001", "2.001"}, // three decimals, like the stock
        {-0.4, 2.675, 1e-9, "0", "3", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sellText);
        const QString id =
            runSync(repo.create("Bánh", std::nullopt, "cái", c.sell, c.cost, {.minStock = c.minStock}));
        // The columns are compared as text, so a stray fraction, a trailing zero or a minus sign
        // before zero fails the test, which a numeric comparison would let through.
        EXPECT_EQ(productColumn(id, "sell_price::text"), c.sellText);
        EXPECT_EQ(productColumn(id, "cost_price::text"), c.costText);
        EXPECT_EQ(productColumn(id, "min_stock::text"), c.minText);
    }
}

TEST_F(Products, CreateWritesTheNewRowAndReadsItBack) {
    const qint64 before = nowMs();
    // The first product passes a topping unit although it is not a topping, the second passes one
    // and is a topping; the two together show when the unit is stored.
    const QString plain = runSync(repo.create("Cà phê sữa", QString("Đồ uống"), "ly", 25000, 9000,
                                              {.isTopping = false, .toppingUnit = QString("viên")}));
    const QString topping = runSync(repo.create("Trân châu", std::nullopt, "phần", 5000, 1000,
                                                {.imageUrl = QString("http://127.0.0.1/tc.png"), .isTopping = true,
                                                 .productType = "ingredient", .stationCode = QString("bep_bar"),
                                                 .toppingUnit = QString("viên")}));

    // The raw row is read first, with SQL, because the model fills in values of its own and would
    // hide what was really stored.
    const Json row = db().query(QStringLiteral("SELECT * FROM public.products WHERE id = $1"), {plain}).at(0);
    EXPECT_EQ(row["store_id"], w.s1.toStdString());
    EXPECT_TRUE(row["sku"].is_null());
    EXPECT_EQ(row["category"], "Đồ uống");
    EXPECT_EQ(row["product_type"], "finished");
    EXPECT_EQ(row["stock_qty"], 0);
    EXPECT_EQ(row["station_code"], "nong");
    EXPECT_EQ(row["is_available"], true);
    EXPECT_EQ(row["is_active"], true);
    EXPECT_EQ(row["is_deleted"], false);
    EXPECT_EQ(row["is_topping"], false);
    EXPECT_TRUE(row["topping_unit"].is_null()) << "a topping unit is written only for toppings";
    EXPECT_TRUE(row["cost_price_latest"].is_null());
    ASSERT_TRUE(row["updated_at"].is_number_integer());
    // A second of slack on each side allows for the clock that stamps the row differing a little
    // from the one read here.
    EXPECT_GE(row["updated_at"].get<qint64>(), before - 1000);
    EXPECT_LE(row["updated_at"].get<qint64>(), nowMs() + 1000);
    // created_at is a timestamp and updated_at a count of milliseconds; converted to the same unit
    // they must be equal, so both have to come from one instant.
    EXPECT_EQ(productColumn(plain, "(extract(epoch FROM created_at) * 1000)::bigint = updated_at"), "t");

    const std::optional<ProductModel> p = runSync(repo.getById(plain));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Cà phê sữa");
    EXPECT_EQ(p->sellPrice, 25000);
    // The stored unit is null, as checked above, so "phần" is the fallback supplied when the row
    // is turned into a model.
    EXPECT_EQ(p->toppingUnit, "phần");
    EXPECT_EQ(p->stationCode, "nong");

    const std::optional<ProductModel> t = runSync(repo.getById(topping));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isTopping);
    EXPECT_EQ(t->toppingUnit, "viên");
    EXPECT_EQ(t->stationCode, "bep_bar");
    EXPECT_EQ(t->productType, "ingredient");
    EXPECT_EQ(t->imageUrl, QString("http://127.0.0.1/tc.png"));
    EXPECT_FALSE(t->category);
}

// The first id is well formed but belongs to no row, the second is not a uuid at all. Both must
// give an empty result and not an exception, so callers need only one check.
TEST_F(Products, GetByIdOfAnUnknownOrMalformedIdIsNone) {
    EXPECT_FALSE(runSync(repo.getById(live::newId())));
    EXPECT_FALSE(runSync(repo.getById("khong-phai-uuid")));
}

TEST_F(Products, WatchAllListsTheStoresProductsByNameDescendingAndFollowsChanges) {
    // The expected lists are compared as a whole, and S1 collects products from the other tests,
    // so this test needs a store nobody else writes to.
    const live::OwnStore own = live::newStoreOfAlice();
    const QString store = own.id;
    actAs(*own.client, store);

    seedProduct(store, "Banh mi");
    const QString tra = seedProduct(store, "Tra da");
    const QString ca = seedProduct(store, "Ca phe");
    // This name and the next would sort to the top of the descending list, so either one slipping
    // past the filter changes the very first entry.
    seedProduct(w.s1, "Z of another store");
    // In SQL a null flag is neither true nor false. The list below expects such a row to be left
    // out, just like a deleted one.
    db().query(QStringLiteral("UPDATE public.products SET is_deleted = NULL WHERE id = $1 RETURNING id"),
               {seedProduct(store, "Y with unknown deletion")});

    // A short interval lets the changes made below show up quickly through the periodic read.
    repo.setRefreshIntervalMs(40);
    QList<QStringList> lists;
    auto sub = repo.watchAll().listen([&](QList<ProductModel> products) {
        QStringList names;
        for (const auto &p : products) names << p.name;
        lists << names;
    });
    ASSERT_TRUE(waitUntil([&] { return !lists.isEmpty(); }));
    // The first list delivered must already be complete and sorted; a partial or empty one ahead
    // of it would fail here.
    EXPECT_EQ(lists.first(), (QStringList{"Tra da", "Ca phe", "Banh mi"}));

    runSync(repo.softDelete(ca));
    runSync(repo.update(tra, Json{{"name", "Tra chanh"}}));
    // Only the latest list is compared, because a refresh may fall between the two writes and
    // deliver a list with just one of them applied.
    ASSERT_TRUE(waitUntil([&] { return lists.last() == QStringList{"Tra chanh", "Banh mi"}; }));

    // Hidden, but still readable by id.
    const std::optional<ProductModel> hidden = runSync(repo.getById(ca));
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isActive);
    EXPECT_EQ(productColumn(ca, "is_deleted::text"), "true");

    // Once cancelled, no list arrives any more.
    sub.cancel();
    // The wait spans about five refresh intervals of 40 ms, enough for a subscription that is
    // still running to deliver another list.
    const auto seen = lists.size();
    settle(200);
    EXPECT_EQ(lists.size(), seen);
}

TEST_F(Products, AFailedFirstReadIsReportedNotShownAsAnEmptyCatalogue) {
    // A store id that is not a uuid makes the read itself fail, which is different from a valid
    // store that has no products.
    actAs(*w.aliceClient, QString("not-a-store-id"));
    repo.setRefreshIntervalMs(30);
    // The capture has to exist before listening starts, or the message of the first failed read
    // could be missed.
    testsupport::LogCapture log;
    int lists = 0, errors = 0;
    auto sub = repo.watchAll().listen([&](QList<ProductModel>) { ++lists; }, [&](std::exception_ptr) { ++errors; });
    ASSERT_TRUE(waitUntil([&] { return errors == 1; }));
    // At 30 ms per refresh, 200 ms leaves room for about six more failing reads, none of which may
    // add an error or a log line.
    settle(200); // later failed reads stay silent
    EXPECT_EQ(lists, 0);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(log.count("[CoreProductRepo] watchAll initial fetch error: "), 1);
}

TEST_F(Products, UpdateAlwaysStampsUpdatedAtInMilliseconds) {
    const QString id = seedProduct(w.s1, "Sinh tố");
    const qint64 before = nowMs();
    // The caller passes its own updated_at, as text and with an old date. It must be replaced,
    // since the column holds milliseconds.
    runSync(repo.update(id, Json{{"sell_price", 30000}, {"updated_at", "2020-01-01T00:00:00Z"}}));
    EXPECT_EQ(productColumn(id, "sell_price::text"), "30000");
    // toLongLong() gives 0 for text that is not a whole number, so a value in the wrong format
    // also fails the lower bound.
    const qint64 stamped = productColumn(id, "updated_at").toLongLong();
    EXPECT_GE(stamped, before - 1000);
    EXPECT_LE(stamped, nowMs() + 1000);
}

// The sum is rounded to three decimals, halves away from zero, and kept within ±9999999. So
// 9999990 + 20 = 10000010 is cut to 9999999, 2 - 0.3333333 = 1.6666667 becomes 1.667, and -1 -
// 0.0005 becomes -1.001. Stock may be negative: -3 + 1.5 stays -1.5 and is not raised to zero.
TEST_F(Products, StockChangesAreClampedAndRoundedToThreeDecimals) {
    const struct {
        const char *start;
        double delta;
        const char *expected;
    } cases[] = {
        {"9999990", 20, "9999999"},      {"-9999990", -50, "-9999999"}, {"1.25", 2e7, "9999999"},
        {"2", -0.3333333, "1.667"},      {"1", 0.0005, "1.001"},        {"-1", -0.0005, "-1.001"},
        {"9999999", -0.0004, "9999999"}, {"0", 1e-7, "0"},              {"5", -5, "0"},
        {"-3", 1.5, "-1.5"},
    };
    for (const auto &c : cases) {
        // to_string() prints six decimals, so the 1e-7 case appears in the trace as "0 +
        // 0.000000".
        SCOPED_TRACE(std::string(c.start) + " + " + std::to_string(c.delta));
        const QString id = seedProduct(w.s1, "Đường", c.start);
        const qint64 before = nowMs();
        runSync(repo.updateStockQty(id, c.delta));
        EXPECT_EQ(productColumn(id, "stock_qty::text"), c.expected);
        EXPECT_GE(productColumn(id, "updated_at").toLongLong(), before - 1000);
    }
}

TEST_F(Products, StockChangeOfAMissingProductWritesNothingAndRaisesNothing) {
    // This product is a bystander: its stock shows that a change aimed at a missing id did not
    // land on some other row.
    const QString other = seedProduct(w.s1, "Muối", "4");
    EXPECT_NO_THROW(runSync(repo.updateStockQty(live::newId(), 5)));
    EXPECT_NO_THROW(runSync(repo.updateStockQty("khong-phai-uuid", 5)));
    EXPECT_EQ(productColumn(other, "stock_qty::text"), "4");
    // A delta that is not a number never reaches the row.
    EXPECT_THROW(runSync(repo.updateStockQty(other, std::nan(""))), platform::AppError);
    // Read again after the refused NaN, since an exception alone does not prove that the row was
    // left untouched.
    EXPECT_EQ(productColumn(other, "stock_qty::text"), "4");
}

TEST_F(Products, ConcurrentStockChangesFromTwoDevicesAllCount) {
    const QString id = seedProduct(w.s1, "Sữa tươi", "10");
    // A second client for the same user stands for another device, so the calls do not all go
    // through one client object.
    const auto tablet = testsupport::memberClient(w.alice, w.s1); // stock changes are the stock keepers'
    const app::CoreProductRepository onTablet(tablet.get());
    auto t = std::make_shared<Tally>();
    for (int i = 0; i < 50; ++i) {
        // Even calls go out from this device, odd ones from the tablet on its own client.
        const bool first = i % 2 == 0;
        // QCoro tasks start at once and keep running when the returned Task is dropped, so this
        // loop launches fifty overlapping calls. If a change read the stock and then wrote back a
        // sum, overlapping calls would overwrite each other and the total would come out wrong.
        tally(first ? repo.updateStockQty(id, 1.5) : onTablet.updateStockQty(id, -0.25), t);
    }
    // Waiting for the last call also keeps the tablet's repository and client in scope while the
    // calls use them. The longer limit allows for fifty round trips.
    ASSERT_TRUE(waitUntil([&] { return t->done == 50; }, 60000));
    EXPECT_EQ(t->failed, 0);
    EXPECT_EQ(productColumn(id, "stock_qty::text"), "41.25"); // 10 + 25 × 1.5 − 25 × 0.25
}

TEST_F(Products, AnotherStoresMemberCannotReadOrChangeAProductById) {
    const QString id = seedProduct(w.s1, "Bạc xỉu", "7");
    // Setting updated_at to 1 makes a write visible even if it leaves the other columns alone,
    // because an update through the repository stamps the current time.
    db().query(QStringLiteral("UPDATE public.products SET sell_price = 29000, updated_at = 1 WHERE id = $1 RETURNING id"),
               {id});
    actAs(*w.bobClient, w.s2);

    EXPECT_FALSE(runSync(repo.getById(id)));
    // These three calls are expected not to throw: the row is out of bob's reach, so they change
    // nothing. The comparison afterwards is therefore the real check.
    runSync(repo.updateStockQty(id, 100));
    runSync(repo.update(id, Json{{"sell_price", 1}}));
    runSync(repo.softDelete(id));
    // Joining the columns into one string checks all four in a single read, made with SQL that is
    // not limited to bob's view.
    EXPECT_EQ(productColumn(id, "stock_qty::text || ' ' || sell_price || ' ' || is_deleted || ' ' || updated_at"),
              "7 29000 false 1");

    // Nor create products in a store he does not work in.
    actAs(*w.bobClient, w.s1);
    EXPECT_THROW(runSync(repo.create("Lậu", std::nullopt, "ly", 1, 1)), platform::backend::BackendError);
    // Counting with the same unrestricted SQL proves the row was never written, and not merely
    // hidden from bob.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM public.products WHERE name = 'Lậu'")), "0");

    // Without a signed-in user the stock function is not even callable.
    Json args{{"p_product_id", id.toStdString()}, {"p_delta", 1}};
    EXPECT_THROW(runSync(w.anonClient->rpc("adjust_product_stock", args).execute()), platform::backend::BackendError);
    EXPECT_EQ(productColumn(id, "stock_qty::text"), "7");
}

TEST_F(Products, ToppingLinksStayInsideTheStore) {
    const QString main = seedProduct(w.s1, "Trà sữa");
    const QString pearl = seedProduct(w.s1, "Trân châu");
    const QString foreign = seedProduct(w.s2, "Thạch");
    // Each call sends an upsert keyed on the pair, so a repeated link meets the existing row and
    // does not fail as a duplicate.
    auto link = [&](platform::backend::BackendClient &client, const QString &topping) {
        Json row{{"product_id", main.toStdString()}, {"topping_id", topping.toStdString()}};
        auto q = client.from("product_topping_links");
        q.upsert(row, {.onConflict = "product_id,topping_id"});
        return runSync(q.execute());
    };
    link(*w.aliceClient, pearl);
    link(*w.aliceClient, pearl); // the same pair again stays one link
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM public.product_topping_links WHERE product_id = $1"), {main}),
              "1");
    // Alice owns the main product's store, but the topping belongs to S2. Bob is the reverse case,
    // with the topping in his store and the main product outside it. Both must be refused, so
    // access to one end of the link is not enough.
    EXPECT_THROW(link(*w.aliceClient, foreign), platform::backend::BackendError);
    EXPECT_THROW(link(*w.bobClient, foreign), platform::backend::BackendError);

    auto read = w.bobClient->from("product_topping_links");
    read.select("topping_id").eq("product_id", main.toStdString());
    // Reading differs from writing here: a link bob may not see gives an empty array, not an
    // error.
    EXPECT_EQ(runSync(read.execute()), Json::array());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM public.product_topping_links WHERE product_id = $1"), {main}),
              "1");
}

} // namespace
