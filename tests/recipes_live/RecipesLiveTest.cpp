// Recipes, deductions and production against the real back end (the stock tests' people and stores).
#include "stock/UnitConversionCases.h"
#include "stock_live/StockWorld.h"

#include "modules/kho_chuyen_nghiep/providers/KhoProProviders.h"
#include "modules/kho_chuyen_nghiep/repository/KhoProRepository.h"
#include "support/LogCapture.h"
#include "support/RelayedClient.h"

using namespace app;
using namespace stocklive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Drives the recipe repository against a live back end. The tests mostly seed products through the
// stock fixture, save a recipe by way of `pro`, read it back as a model, and hand that model to
// deductions, stock checks or orders. Outcomes are then checked with repository fetches and with
// SQL that goes straight to the tables, so a wrong answer and a wrong row both show. `pro` acts as
// whoever is signed in at that moment, while a second device gets its own repository over the same
// products. Recipes must be saved before they are deducted, and orders created before they are
// completed.
class Recipes : public StockLive {
protected:
    void SetUp() override {
        StockLive::SetUp();
        // Carol's second device saves, deducts and completes too: her role opens the recipes hub.
        storeRole(QStringLiteral("stock"), QStringLiteral("[\"kho\",\"kho_pro\"]"));
    }
    // A line without a product id is allowed: it stays in the recipe but touches no stock. The
    // yield divides the quantity, so 100 gram at 0.8 takes 125 gram per serving, and the default
    // of 1 takes the quantity as written.
    RecipeIngredientModel ingredientLine(const std::optional<QString> &productId, double qty, QString unit,
                                         double yield = 1) {
        RecipeIngredientModel l;
        l.ingredientId = productId;
        l.quantity = qty;
        l.unit = unit;
        l.yieldFactor = yield;
        return l;
    }
    // The id is made here and not by the back end, so sending the same draft twice addresses the
    // same recipe. The retry tests depend on that.
    RecipeDraft draft(QString name, QList<RecipeIngredientModel> lines) {
        RecipeDraft d;
        d.id = testsupport::newUuid();
        d.name = name;
        d.ingredients = std::move(lines);
        return d;
    }
    // Tests deduct with the model read back rather than with the draft, because the stored form
    // carries the ingredient names and unit costs that ingredientLine leaves unset. A missing
    // recipe throws, which ends the test there.
    RecipeModel recipe(const QString &id) {
        const std::optional<RecipeModel> r = runSync(pro.fetchRecipeById(id));
        if (!r) throw std::runtime_error("recipe not found");
        return *r;
    }
    // Plans the order for the present moment and returns the stored id, which orderModel can then
    // look up.
    QString order(const QString &recipeId, const QString &name, double qty) {
        return runSync(pro.createProductionOrder(recipeId, name, qty, QDateTime::currentDateTime(), std::nullopt)).stored->id;
    }
    // Gives a snapshot: its status is the one at the time of the call and does not follow later
    // changes. The completion test uses this to hand two devices the same pending order.
    ProductionOrderModel orderModel(const QString &id) {
        for (const ProductionOrderModel &o : runSync(pro.fetchProductionOrders()))
            if (o.id == id) return o;
        throw std::runtime_error("order not found");
    }

    // Built without a client of its own, so it follows actAs; the second-device repositories pass
    // their own client instead.
    KhoProRepository pro{products};
};

} // namespace

// The cases come from a shared table, so a unit added there is also demanded of the SQL function.
TEST_F(Recipes, TheBackEndConvertsUnitsByTheAppsTable) {
    for (const auto &c : stockcases::unitConversionCases()) {
        // Seventeen significant digits are enough to carry a double through text unchanged, so a
        // difference in the result comes from the conversion and not from the parameter.
        const QString got =
            be->scalar(QStringLiteral("SELECT private.convert_unit($1, $2, $3::numeric)"),
                       {QString::fromUtf8(c.from), QString::fromUtf8(c.to), QString::number(c.quantity, 'g', 17)});
        // A case without an expected value is a pair that cannot be converted. The back end must
        // answer NULL for it, not 0, since 0 would read as a real quantity.
        if (!c.expected) {
            EXPECT_TRUE(got.isNull() || got.isEmpty()) << c.from << " → " << c.to << ": " << got.toStdString();
            continue;
        }
        EXPECT_NEAR(got.toDouble(), *c.expected, 1e-9) << c.from << " → " << c.to;
    }
}

// Follows one recipe through create, repeated create, update, two updates at once and hiding. The
// later steps build on the rows the earlier ones left, so their order matters.
TEST_F(Recipes, ASavedRecipeReadsBackInOrderWithNamesAndCostsAndARetryWritesOne) {
    const QString beef = product(store, {"Thịt bò", "kg", 1, 150000, 0});
    const QString noodles = product(store, {"Bánh phở", "gram", 5000, 20, 0});
    const QString dish = product(store, {"Phở bò", "phần", 0, 0, 0});
    RecipeDraft d =
        draft(QString::fromUtf8("Phở bò"), {ingredientLine(beef, 0.2, "kg", 0.8), ingredientLine(noodles, 200, "gram"),
                                            ingredientLine(std::nullopt, 1, QString::fromUtf8("chén"))});
    d.description = QStringLiteral("Nước dùng 12 tiếng");
    d.posProductId = dish;
    EXPECT_EQ(runSync(pro.createRecipe(d)), d.id);
    EXPECT_EQ(runSync(pro.createRecipe(d)), d.id); // a retry after a lost answer
    EXPECT_EQ(count("SELECT count(*) FROM public.recipes WHERE store_id = $1", {store}), 1);
    // Three lines and not six: the repeated save replaces the lines instead of adding to them.
    EXPECT_EQ(count("SELECT count(*) FROM public.recipe_ingredients WHERE recipe_id = $1", {d.id}), 3);

    RecipeModel r = recipe(d.id);
    EXPECT_EQ(r.posProductId, dish);
    ASSERT_EQ(r.ingredients.size(), 3);
    EXPECT_EQ(r.ingredients[0].ingredientName, QString::fromUtf8("Thịt bò"));
    // The product costs 150000 per kg, but the unit cost is given per gram: 150000 / 1000 = 150.
    EXPECT_DOUBLE_EQ(r.ingredients[0].unitCost, 150);
    EXPECT_DOUBLE_EQ(r.ingredients[0].yieldFactor, 0.8);
    EXPECT_EQ(r.ingredients[2].ingredientId, std::nullopt);
    // Beef: 0.2 kg / 0.8 = 250 gram, times 150 is 37500. Noodles: 200 gram times 20 is 4000. The
    // line without a product adds nothing.
    EXPECT_NEAR(r.costPerServing(), 37500 + 4000, 1e-6);

    // An update without a description keeps it; lines are replaced whole, in the order given.
    RecipeDraft edit = d;
    edit.description = std::nullopt;
    // Unlike the description, an empty product link is taken as a change and clears the stored
    // link.
    edit.posProductId = std::nullopt;
    // The two lines are swapped and the third is dropped, so the checks below can tell replacing
    // from merging.
    edit.ingredients = {r.ingredients[1], r.ingredients[0]};
    runSync(pro.updateRecipe(d.id, edit));
    r = recipe(d.id);
    EXPECT_EQ(r.description, QStringLiteral("Nước dùng 12 tiếng"));
    EXPECT_EQ(r.posProductId, std::nullopt);
    ASSERT_EQ(r.ingredients.size(), 2);
    EXPECT_EQ(r.ingredients[0].ingredientId, noodles);
    EXPECT_EQ(r.ingredients[1].sortOrder, 1);

    // Two saves of one recipe at once leave one set of lines.
    auto carol = device(people->carol, store);
    const KhoProRepository carols{products, carol.get()};
    auto tally = std::make_shared<Tally>();
    // The two versions differ in length, 2 lines against 3, so a mixture of both would be visible
    // in the count. The second also lists beef twice, which a recipe may do.
    RecipeDraft a = edit, b = edit;
    a.ingredients = {ingredientLine(beef, 0.1, "kg"), ingredientLine(noodles, 100, "gram")};
    b.ingredients = {ingredientLine(noodles, 300, "gram"), ingredientLine(beef, 0.3, "kg"),
                     ingredientLine(beef, 0.05, "kg")};
    // Both updates are started before either is awaited, so they can overlap at the back end.
    track(pro.updateRecipe(d.id, a), tally);
    track(carols.updateRecipe(d.id, b), tally);
    ASSERT_TRUE(waitUntil([&] { return tally->done == 2; }));
    EXPECT_EQ(tally->errors, QStringList{});
    const int lines = count("SELECT count(*) FROM public.recipe_ingredients WHERE recipe_id = $1", {d.id});
    // Either save may win, so both lengths are accepted; 5 would mean that neither removed the
    // other's lines.
    EXPECT_TRUE(lines == 2 || lines == 3) << lines;
    // Each set numbers its lines from 0, so lines left over from the other save would repeat a
    // sort order.
    EXPECT_EQ(count("SELECT count(DISTINCT sort_order) FROM public.recipe_ingredients WHERE recipe_id = $1", {d.id}),
              lines);

    // Another store's product is no ingredient here; hiding keeps the lines.
    const QString foreign = product(people->s2, {"Bò của Bob", "kg", 1, 1, 0});
    EXPECT_EQ(errorOf([&] { runSync(pro.createRecipe(draft("X", {ingredientLine(foreign, 1, "kg")}))); }),
              QString::fromUtf8("Sản phẩm \"%1\" không có trong quán này").arg(foreign));
    runSync(pro.deleteRecipe(d.id));
    EXPECT_TRUE(runSync(pro.fetchRecipes()).isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM public.recipe_ingredients WHERE recipe_id = $1", {d.id}), lines);
    // Hiding an unknown recipe is reported as an error and does not pass as a silent success.
    EXPECT_EQ(errorOf([&] { runSync(pro.deleteRecipe(testsupport::newUuid())); }),
              QString::fromUtf8("Không tìm thấy công thức"));
}

// Covers a save that reached the database although the caller saw it fail, followed by an edit and
// a second save from the same form.
TEST_F(Recipes, ARetryAfterALostAnswerStoresWhatTheFormNowHolds) {
    const QString beef = product(store, {"Thịt bò", "kg", 1, 150000, 0});
    RecipeDraft d = draft(QString::fromUtf8("Bò kho"), {ingredientLine(beef, 0.2, "kg")});
    {
        // Within this block the calls of `pro` pass through the relay, which lets the save through
        // and drops its answer. The block ends before the second save, so that one gets its
        // answer.
        testsupport::RelayedClient relayed(people->aliceToken, store);
        relayed.proxy.loseAnswersTo("/rpc/save_recipe");
        EXPECT_FALSE(errorOf([&] { runSync(pro.createRecipe(d)); }).isEmpty());
        // A lower bound, because the request may be sent more than once before the error surfaces.
        EXPECT_GE(relayed.proxy.lostAnswers(), 1);
    }
    EXPECT_EQ(count("SELECT count(*) FROM public.recipes WHERE id = $1", {d.id}), 1) << "the first save landed";
    // The same id with an edited quantity: the save is an upsert of the whole form.
    d.ingredients = {ingredientLine(beef, 0.3, "kg")};
    d.name = QString::fromUtf8("Bò kho đặc biệt");
    EXPECT_EQ(runSync(pro.createRecipe(d)), d.id);
    const RecipeModel r = recipe(d.id);
    EXPECT_EQ(r.name, QString::fromUtf8("Bò kho đặc biệt"));
    ASSERT_EQ(r.ingredients.size(), 1);
    EXPECT_DOUBLE_EQ(r.ingredients[0].quantity, 0.3);
    // Counts the whole store, so a second copy saved under another id would be caught too.
    EXPECT_EQ(count("SELECT count(*) FROM public.recipes WHERE store_id = $1", {store}), 1);
}

TEST_F(Recipes, ADeductionTakesConvertedQuantitiesAnswersTheCostAndNamesWhatItSkips) {
    const QString beef = product(store, {"Thịt bò", "kg", 2, 150000, 0});
    const QString cups = product(store, {"Ly", "cái", 10, 0, 2000});
    const QString bare = product(store, {"Hành", "", 1000, 0, 0});
    const QString gone = product(store, {"Ớt", "gram", 50, 0, 0});
    // One line for each outcome: a convertible unit, a unit of another kind, a product without a
    // unit, a product that is deleted below, and no product at all. The last is neither deducted
    // nor reported as skipped.
    RecipeDraft d =
        draft(QString::fromUtf8("Bò xào"),
              {ingredientLine(beef, 100, "gram", 0.8), ingredientLine(cups, 1, "kg"), ingredientLine(bare, 0.2, "kg"),
               ingredientLine(gone, 5, "gram"), ingredientLine(std::nullopt, 1, "chén")});
    runSync(pro.createRecipe(d));
    const RecipeModel r = recipe(d.id);
    // Deleted only after the recipe was read, so the model still lists this line while its product
    // no longer exists.
    be->exec(QStringLiteral("DELETE FROM public.products WHERE id = '%1'").arg(gone));

    testsupport::LogCapture log;
    const QString order = testsupport::newUuid();
    // The id passed at the end marks this deduction. Sending the same id again is recognised as a
    // repeat and answers applied = false.
    const DeductionResult result =
        runSync(pro.deductIngredients(QStringLiteral("Bán VL-1"), QStringLiteral("sale"), r, 2, order, order));
    EXPECT_TRUE(result.applied);
    // Beef and onions; the lines that were skipped do not count and do not stop the others from
    // being taken.
    EXPECT_EQ(result.deducted, 2);
    EXPECT_DOUBLE_EQ(stockOf(beef), 1.75);  // 100 gram at 80 % yield × 2 = 0.25 kg
    EXPECT_DOUBLE_EQ(stockOf(bare), 999.6); // no unit of its own: counted in the line's ("kg")
    EXPECT_DOUBLE_EQ(stockOf(cups), 10);    // "kg" of a "cái" product: not taken
    ASSERT_EQ(result.skipped.size(), 2);
    // The flag tells the two reasons apart: true for a unit that cannot be converted, false for a
    // product that is gone.
    EXPECT_TRUE(result.skipped[0].otherUnitKind);
    EXPECT_EQ(result.skipped[0].name, QStringLiteral("Ly"));
    EXPECT_FALSE(result.skipped[1].otherUnitKind);
    EXPECT_EQ(result.skipped[1].name, QString::fromUtf8("Ớt"));
    EXPECT_EQ(log.count(QStringLiteral("[KhoCN] ⚠️ Không trừ Ly")), 1);
    const Json moves = be->query(QStringLiteral("SELECT delta, reason, note FROM public.stock_movements WHERE"
                                                " product_id = $1"),
                                 {beef});
    ASSERT_EQ(moves.size(), 1u);
    // The movement is written in the product's own unit, kg, although the recipe line is in gram.
    EXPECT_EQ(moves[0]["delta"], -0.25);
    EXPECT_EQ(moves[0]["reason"], "sale");
    EXPECT_EQ(moves[0]["note"], "Bán VL-1");
    // The cost is answered, not booked: the ingredients left the cash book when they were received.
    EXPECT_DOUBLE_EQ(result.cost, 37500);
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE store_id = $1", {store}), 0);

    // The same deduction again (a retry): nothing more.
    EXPECT_FALSE(
        runSync(pro.deductIngredients(QStringLiteral("Bán VL-1"), QStringLiteral("sale"), r, 2, order, order)).applied);
    EXPECT_DOUBLE_EQ(stockOf(beef), 1.75);
    // Waste books nothing in the cash book either.
    EXPECT_DOUBLE_EQ(runSync(pro.deductIngredients(QStringLiteral("Huỷ món"), QStringLiteral("loss"), r, 1.5)).cost,
                     28125);
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE store_id = $1", {store}), 0);
    // Zero servings is refused with a message instead of being recorded as an empty deduction.
    EXPECT_EQ(errorOf([&] { runSync(pro.deductIngredients("x", "sale", r, 0)); }),
              QString::fromUtf8("Số phần phải lớn hơn 0"));

    // Checks and servings with the same unit rule, against the stock now.
    const QList<StockWarning> warnings = runSync(pro.checkStock(r, 3));
    // Three servings need 0.375 kg of beef, and 2 - 0.25 - 0.1875 = 1.5625 kg is left, so beef
    // raises no warning.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0].name, QStringLiteral("Ly"));
    EXPECT_TRUE(warnings[0].otherUnitKind);
    EXPECT_EQ(warnings[1].name, QString::fromUtf8("Ớt")); // gone: 0 in stock
    // The deleted product counts as 0 in stock, so not one serving can be made however much beef
    // remains.
    EXPECT_DOUBLE_EQ(runSync(pro.getMaxServings(r)), 0);
}

// One serving takes 0.04 litre, which is 40 ml in the product's unit. Twenty servings take 800 of
// the 10000 ml.
TEST_F(Recipes, DeductionsFromTwoDevicesAtOnceAddUpAndAnotherStoreDeductsNothing) {
    const QString milk = product(store, {"Sữa", "ml", 10000, 0, 30});
    RecipeDraft d = draft(QStringLiteral("Cà phê sữa"), {ingredientLine(milk, 0.04, QString::fromUtf8("lít"))});
    runSync(pro.createRecipe(d));
    const RecipeModel r = recipe(d.id);
    auto carol = device(people->carol, store);
    const KhoProRepository carols{products, carol.get()};
    auto tally = std::make_shared<Tally>();
    for (int i = 0; i < 20; ++i) {
        // The coroutine gets its values as parameters, which are kept in its own frame. Captures
        // would live in the lambda object, and that is destroyed at the end of each pass while the
        // coroutine is still suspended.
        const auto deduct = [](const KhoProRepository *p, RecipeModel rec) -> QCoro::Task<> {
            co_await p->deductIngredients(QStringLiteral("Bán"), QStringLiteral("sale"), rec, 1);
        };
        // Odd passes use Carol's device and even ones the first device, ten each.
        track(deduct(i % 2 ? &carols : &pro, r), tally);
    }
    ASSERT_TRUE(waitUntil([&] { return tally->done == 20; }, 60000));
    EXPECT_EQ(tally->errors, QStringList{});
    // An exact match is needed: if one device overwrote the stock another had just changed, at
    // least 40 ml too much would remain.
    EXPECT_DOUBLE_EQ(stockOf(milk), 10000 - 20 * 40);
    // No id is passed with these deductions, so none is taken for a repeat and each leaves its own
    // movement.
    EXPECT_EQ(count("SELECT count(*) FROM public.stock_movements WHERE product_id = $1", {milk}), 20);
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE store_id = $1", {store}), 0);

    actAs(people->bobToken, store);
    // A deduction by a non-member is an error, whereas listing the recipes simply comes back
    // empty.
    EXPECT_EQ(errorOf([&] { runSync(pro.deductIngredients("x", "sale", r, 1)); }),
              QString::fromUtf8("Bạn không phải thành viên của quán này"));
    EXPECT_TRUE(runSync(pro.fetchRecipes()).isEmpty());
    // In his own store Bob is a member, so the membership check passes and the refusal now comes
    // from the recipe belonging to a different store.
    actAs(people->bobToken, people->s2);
    EXPECT_EQ(errorOf([&] { runSync(pro.deductIngredients("x", "sale", r, 1)); }),
              QString::fromUtf8("Không tìm thấy công thức"));
    EXPECT_DOUBLE_EQ(stockOf(milk), 10000 - 20 * 40);
}

// Five portions at 50 gram are 250 gram, so beef falls from 2 kg to 1.75 kg. That figure must
// still hold at the end, after the repeated, cancelled and storeless attempts.
TEST_F(Recipes, CompletingAnOrderDeductsLogsAndMarksItDoneOnce) {
    const QString beef = product(store, {"Thịt bò", "kg", 2, 0, 120000});
    const QString cups = product(store, {"Ly", "cái", 10, 0, 2000});
    RecipeDraft d =
        draft(QString::fromUtf8("Bò kho"), {ingredientLine(beef, 50, "gram"), ingredientLine(cups, 1, "kg")});
    runSync(pro.createRecipe(d));
    const RecipeModel r = recipe(d.id);
    const QString id = order(d.id, d.name, 5);

    auto carol = device(people->carol, store);
    const KhoProRepository carols{products, carol.get()};
    auto tally = std::make_shared<Tally>();
    int completed = 0;
    // Read once and given to both devices, so each believes the order is still pending and the
    // back end has to decide between them.
    const ProductionOrderModel o = orderModel(id);
    const auto complete = [](const KhoProRepository *p, ProductionOrderModel ord, RecipeModel rec,
                             int *n) -> QCoro::Task<> {
        // The answer is true only for the call that completed the order. The call that comes
        // second gets false and no error.
        const bool done = co_await p->completeProductionOrder(ord, rec);
        if (done) ++*n;
    };
    track(complete(&pro, o, r, &completed), tally);
    track(complete(&carols, o, r, &completed), tally);
    ASSERT_TRUE(waitUntil([&] { return tally->done == 2; }));
    EXPECT_EQ(tally->errors, QStringList{});
    EXPECT_EQ(completed, 1);
    EXPECT_DOUBLE_EQ(stockOf(beef), 1.75);
    EXPECT_DOUBLE_EQ(stockOf(cups), 10); // production adds no stock and takes none of another unit kind
    // The note is built from the order's name and quantity, and 5 is written as 5.0.
    EXPECT_EQ(be->scalar("SELECT note FROM public.stock_movements WHERE product_id = $1", {beef}),
              QString::fromUtf8("Lệnh SX: Bò kho × 5.0 phần"));
    const Json logs = be->query(QStringLiteral("SELECT ingredient_name, qty_used, unit, cost_at_time, total_cost FROM"
                                               " public.production_logs WHERE production_order_id = $1"
                                               " ORDER BY ingredient_name DESC"),
                                {id});
    // The cups get a log row even though none were taken.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0]["ingredient_name"], "Thịt bò");
    // The log keeps the recipe's unit while the movement uses the product's. At 120000 per kg a
    // gram costs 120, and 250 times 120 is 30000.
    EXPECT_EQ(logs[0]["qty_used"], 250);
    EXPECT_EQ(logs[0]["unit"], "gram");
    EXPECT_EQ(logs[0]["cost_at_time"], 120);
    EXPECT_EQ(logs[0]["total_cost"], 30000);
    EXPECT_EQ(logs[1]["total_cost"], 0); // another unit kind costs nothing
    const Json row =
        be->query("SELECT status, completed_at IS NOT NULL AS at FROM public.production_orders WHERE id = $1", {id});
    EXPECT_EQ(row[0]["status"], "done");
    EXPECT_EQ(row[0]["at"], true);
    // Production books nothing in the cash book (no second expense, no row without a fund).
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE store_id = $1", {store}), 0);

    // Cost per local day and consumption by unit kind.
    const QDateTime now = QDateTime::currentDateTime();
    // The range reaches a day to either side of now, yet one entry is expected, because days
    // without a finished order are not listed.
    const QList<FoodCostDay> days = runSync(pro.getFoodCostByDate(now.addDays(-1), now.addDays(1)));
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].day, now.date().toString(Qt::ISODate));
    EXPECT_DOUBLE_EQ(days[0].totalCost, 30000);
    const QList<IngredientConsumption> used = runSync(pro.getIngredientConsumption(now.addDays(-1), now.addDays(1)));
    ASSERT_EQ(used.size(), 2);
    EXPECT_EQ(used[0].ingredientName, QString::fromUtf8("Thịt bò"));

    // A cancelled order is refused; without a store nothing is marked.
    const QString cancelled = order(d.id, d.name, 1);
    runSync(pro.cancelProductionOrder(cancelled));
    // The order is read after it was cancelled, so an up-to-date model is refused just as a stale
    // one would be.
    EXPECT_EQ(errorOf([&] { runSync(pro.completeProductionOrder(orderModel(cancelled), r)); }),
              QString::fromUtf8("Lệnh sản xuất đã được cập nhật trên thiết bị khác"));
    const QString pending = order(d.id, d.name, 1);
    // Fetched while a store is still selected; after the switch below there is no store to look
    // the order up in.
    const ProductionOrderModel p = orderModel(pending);
    actAs(people->aliceToken, std::nullopt);
    EXPECT_EQ(errorOf([&] { runSync(pro.completeProductionOrder(p, r)); }), QString::fromUtf8("Chưa chọn quán"));
    // Read by SQL, which does not depend on the selected store.
    EXPECT_EQ(be->scalar("SELECT status FROM public.production_orders WHERE id = $1", {pending}),
              QStringLiteral("pending"));
    EXPECT_DOUBLE_EQ(stockOf(beef), 1.75);
}

// The two orders differ in quantity, 2 for tomorrow and 3 for today, so the quantity shows which
// one a provider returned.
TEST_F(Recipes, TheCellsReadTheStoreAndTheSelectedDay) {
    const QString dish = product(store, {"Phở", "phần", 0, 0, 0});
    be->exec(QStringLiteral("UPDATE public.products SET sell_price = 65000 WHERE id = '%1'").arg(dish));
    // A recipe without any lines can be saved; here only its link to the sold product matters.
    RecipeDraft d = draft(QStringLiteral("Phở"), {});
    d.posProductId = dish;
    runSync(pro.createRecipe(d));
    const QDate tomorrow = QDate::currentDate().addDays(1);
    runSync(pro.createProductionOrder(d.id, d.name, 2, QDateTime(tomorrow, QTime(9, 0)), std::nullopt));
    runSync(pro.createProductionOrder(d.id, d.name, 3, QDateTime::currentDateTime(), QStringLiteral("Sáng")));

    auto &c = env.container();
    EXPECT_EQ(runSync(c.future(recipesProvider)).size(), 1);
    const QHash<QString, double> prices = runSync(c.future(sellPriceMapProvider));
    EXPECT_DOUBLE_EQ(prices.value(dish), 65000);
    EXPECT_EQ(runSync(c.future(todayProductionOrdersProvider)).size(), 1);
    EXPECT_EQ(runSync(c.future(productionOrdersProvider)).size(), 2);
    // No date has been chosen yet, so the provider uses today. value(0) gives a default order on
    // an empty list instead of failing on the index.
    EXPECT_DOUBLE_EQ(runSync(c.future(productionOrdersByDateProvider)).value(0).quantity, 3);
    // Changing the date makes the dependent provider fetch again, and tomorrow's order replaces
    // today's.
    c.set(productionSelectedDateProvider, QDateTime(tomorrow, QTime(0, 0)));
    EXPECT_DOUBLE_EQ(runSync(c.future(productionOrdersByDateProvider)).value(0).quantity, 2);
    const QDate later = tomorrow.addDays(1);
    // The end is the midnight after tomorrow, which leaves tomorrow's 09:00 order inside the
    // range.
    EXPECT_EQ(runSync(pro.fetchProductionOrders(std::nullopt, QDateTime(QDate::currentDate(), QTime(0, 0)),
                                                QDateTime(later, QTime(0, 0))))
                  .size(),
              2);
    // Asking for no products gives an empty map, not the prices of the whole store.
    EXPECT_TRUE(runSync(pro.fetchSellPriceMap({})).isEmpty());
}
