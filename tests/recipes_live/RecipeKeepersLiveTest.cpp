// Who writes recipes, production orders and a dish's options. A member with the store's default role (joined by
// its code) and a cashier, each with their own token and hand-made requests, are refused every write of the
// recipes hub and of the options sheet with a Vietnamese 403 and change nothing. The hub's members still save
// recipes and run production, the stock keeper still keeps the options, and a cashier's sale of a recipe dish
// still takes its ingredients.
#include "stock_live/StockWorld.h"

#include "modules/kho_chuyen_nghiep/repository/KhoProRepository.h"
#include "modules/pos/data/PosRepository.h"
#include "platform/backend/BackendError.h"
#include "support/MemberClient.h"
#include "support/StoreDigest.h"

#include <functional>

using namespace app;
using namespace stocklive;
using platform::backend::BackendClient;
using testsupport::runSync;

namespace {

// The exact texts the server must answer with. The first four name what was refused; kNoGrant is
// the general one, expected when an order's status is patched directly instead of through its
// function.
const QString kNotRecipes = QString::fromUtf8("Bạn không có quyền sửa công thức của quán này");
const QString kNotProduction = QString::fromUtf8("Bạn không có quyền quản lý lệnh sản xuất của quán này");
const QString kNotDeduction = QString::fromUtf8("Bạn không có quyền trừ nguyên liệu kho của quán này");
const QString kNotOptions = QString::fromUtf8("Bạn không có quyền sửa tùy chọn món của quán này");
const QString kNoGrant = QString::fromUtf8("Bạn không có quyền thực hiện thao tác này.");

// Status 0 with an empty message means the request was not refused.
struct HubRefusal {
    int status = 0;
    QString message;
};

// Waits for the request and turns a BackendError into values that can be compared. A request that
// goes through returns status 0, so the check for 403 fails on it; other exceptions pass on to the
// test.
HubRefusal hubRefusalOf(QCoro::Task<Json> task) {
    try {
        runSync(std::move(task));
    } catch (const platform::backend::BackendError &e) {
        return {e.status(), e.message()};
    }
    return {};
}

// Takes the builder by value on purpose: the coroutine keeps its own copy while it is suspended,
// when the local builder of the lambda that made the request is already gone. A reference would
// dangle.
QCoro::Task<Json> executed(platform::backend::QueryBuilder q) {
    Json answer = co_await q.execute();
    co_return answer;
}

// Adds two people to the stock store: one who joined by code and has the default role, and a
// cashier. Each has a client of their own, so their requests do not depend on who is signed in on
// the shared one.
class RecipeKeepers : public StockLive {
protected:
    void SetUp() override {
        StockLive::SetUp();
        auto joined = testsupport::joinedByCode(store, QString::fromUtf8("Dũng"));
        waiter = std::move(joined.client);
        auto cashierMember = testsupport::memberWithRole(store, QString::fromUtf8("Hạnh"), QStringLiteral("cashier"));
        // The token is kept beside the client because the sale below signs the shared client in as
        // the cashier.
        cashierToken = cashierMember.token;
        cashier = std::move(cashierMember.client);
    }

    // Everything recipes, production and the options keep for the store, with the stock they move, as one digest.
    QString hubDigest() {
        QList<testsupport::DigestPart> parts =
            testsupport::storeTables({"public.recipes", "public.production_orders", "public.production_logs",
                                      "private.recipe_deductions", "public.stock_movements", "public.products"});
        // These rows are selected through their parent, the recipe here and the product for the
        // options, instead of by a store id of their own. Leaving them out would let a changed
        // recipe line or option go unnoticed.
        parts.append(testsupport::DigestPart{.table = "public.recipe_ingredients",
                      .where = "x.recipe_id IN (SELECT id FROM public.recipes WHERE store_id = $1)"});
        parts.append(testsupport::DigestPart{.table = "public.product_modifiers",
                      .where = "x.product_id IN (SELECT id FROM public.products WHERE store_id = $1)"});
        return testsupport::storeDigest(store, parts);
    }

    // A recipe of `soldId` (none: not sold) taking `grams` of `ingredientId` per serving, stored by superuser SQL.
    QString seededRecipe(const QString &soldId, const QString &ingredientId, double grams, bool hidden = false) {
        const QString id = testsupport::newUuid();
        // One flag fills two columns: hidden stores is_deleted true and is_active false, the same
        // pair that the hide and show requests send. Writing by SQL lets the recipe exist whatever
        // the roles under test may do.
        be->query(QStringLiteral("INSERT INTO public.recipes (id, store_id, name, pos_product_id, is_deleted, is_active)"
                                 " VALUES ($1, $2, 'CT', $3, $4::boolean, NOT $4::boolean) RETURNING id"),
                  {id, store, soldId.isEmpty() ? QString() : soldId, hidden ? QStringLiteral("true") : QStringLiteral("false")});
        be->query(QStringLiteral("INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, quantity, unit)"
                                 " VALUES ($1, $2, $3::numeric, 'gram') RETURNING id"),
                  {id, ingredientId, QString::number(grams)});
        return id;
    }

    QByteArray cashierToken;
    std::unique_ptr<BackendClient> waiter, cashier;
};

} // namespace

// Seeds one target for each kind of write, takes a single digest, then sends every request as both
// members and compares the digest after each one.
TEST_F(RecipeKeepers, MembersWithoutTheHubOrTheStockScreensAreRefusedEveryWriteAndChangeNothing) {
    const QString milk = product(store, {"Sữa", "gram", 1000, 0, 30});
    const QString coffee = product(store, {"Cà phê sữa", "ly", 0, 0, 0});
    // The first recipe is visible and sold as the coffee, the second is hidden. Both are needed:
    // hiding and showing must each aim at a row they would really change, or an accepted request
    // could leave the digest as it was.
    const QString recipe = seededRecipe(coffee, milk, 40);
    const QString hidden = seededRecipe(QString(), milk, 10, true);
    const QString order = be->scalar(
        QStringLiteral("INSERT INTO public.production_orders (store_id, recipe_id, recipe_name, quantity,"
                       " scheduled_date) VALUES ($1, $2, 'CT', 3, current_date) RETURNING id"),
        {store, recipe});
    const QString option = be->scalar(QStringLiteral("INSERT INTO public.product_modifiers (product_id, group_name,"
                                                     " name) VALUES ($1, 'Đường', 'Ít đường') RETURNING id"),
                                      {coffee});
    // Taken after the last seeded row, since any later insert would make every comparison below
    // fail.
    const QString before = hubDigest();

    const std::string s = store.toStdString();
    // call, patch and post do not send anything. Each returns a function that builds the request
    // for the client it is given, so the same body can be sent by either member. They capture by
    // copy because they outlive the arguments they were made from.
    const auto call = [](const char *function, Json args) {
        return [=](BackendClient *c) { return executed(c->rpc(QString::fromLatin1(function), args)); };
    };
    const auto patch = [](const char *table, const QString &id, Json values) {
        return [=](BackendClient *c) {
            auto q = c->from(QString::fromLatin1(table));
            // update and eq change q itself; their return value is not needed.
            q.update(values).eq(QStringLiteral("id"), id.toStdString());
            return executed(q);
        };
    };
    const auto post = [](const char *table, Json values) {
        return [=](BackendClient *c) {
            auto q = c->from(QString::fromLatin1(table));
            q.insert(values);
            return executed(q);
        };
    };
    // 500 gram instead of the seeded 40, so a save that got through would show in the digest.
    const Json milkLine = Json::array({{{"ingredient_id", milk.toStdString()}, {"quantity", 500}, {"unit", "gram"}}});
    // Each call makes a new deduction id, so the two reasons are separate deductions, while both
    // members send the same id for a given reason. If accepted, 10 servings × 40 gram would take
    // 400 of the 1000 in stock.
    const auto deduction = [&](const char *reason) {
        return call("deduct_recipe_ingredients", {{"p_deduction_id", testsupport::newUuid().toStdString()},
                                                  {"p_store_id", s},
                                                  {"p_recipe_id", recipe.toStdString()},
                                                  {"p_servings", 10},
                                                  {"p_reason", reason},
                                                  {"p_note", "tay"}});
    };
    const auto status = [&](const char *to) {
        return call("set_production_status",
                    {{"p_order_id", order.toStdString()}, {"p_store_id", s}, {"p_status", to}});
    };
    // `what` labels the failure, `request` builds the call for a client, and `message` is the
    // refusal expected for it. Order statuses appear both through the function and as a direct
    // patch, because the two paths answer with different texts.
    const struct {
        const char *what;
        std::function<QCoro::Task<Json>(BackendClient *)> request;
        QString message;
    } writes[] = {
        {"a new recipe",
         call("save_recipe", {{"p_id", testsupport::newUuid().toStdString()},
                              {"p_store_id", s},
                              {"p_recipe", {{"name", "Lạ"}}},
                              {"p_lines", milkLine}}),
         kNotRecipes},
        {"an existing recipe's lines",
         call("save_recipe",
              {{"p_id", recipe.toStdString()}, {"p_store_id", s}, {"p_recipe", {{"name", "CT"}}}, {"p_lines", milkLine}}),
         kNotRecipes},
        {"hiding a recipe", patch("recipes", recipe, {{"is_deleted", true}, {"is_active", false}}), kNotRecipes},
        {"showing a hidden recipe", patch("recipes", hidden, {{"is_deleted", false}, {"is_active", true}}),
         kNotRecipes},
        {"a deduction by hand", deduction("production"), kNotDeduction},
        {"a deduction as a sale", deduction("sale"), kNotDeduction},
        {"a production order",
         post("production_orders", {{"id", testsupport::newUuid().toStdString()},
                                    {"store_id", s},
                                    {"recipe_id", recipe.toStdString()},
                                    {"recipe_name", "CT"},
                                    {"quantity", 2},
                                    {"status", "pending"},
                                    {"scheduled_date", "2025-03-05"}}),
         kNotProduction},
        {"starting an order", status("in_progress"), kNotProduction},
        {"marking an order done", status("done"), kNotProduction},
        {"cancelling an order", status("cancelled"), kNotProduction},
        {"completing an order",
         call("complete_production_order", {{"p_order_id", order.toStdString()}, {"p_store_id", s}}), kNotProduction},
        {"an order's status over REST", patch("production_orders", order, {{"status", "done"}}), kNoGrant},
        {"an option",
         post("product_modifiers",
              {{"product_id", coffee.toStdString()}, {"group_name", "Size"}, {"name", "L"}, {"price_adjust", 5000}}),
         kNotOptions},
        {"an option's price", patch("product_modifiers", option, {{"price_adjust", -20000}}), kNotOptions},
        {"switching an option off", patch("product_modifiers", option, {{"is_active", false}}), kNotOptions},
        {"deleting an option",
         [&](BackendClient *c) {
             // Written out because patch only builds updates. The lambda captures by reference,
             // which holds as long as it runs inside this test.
             auto q = c->from(QStringLiteral("product_modifiers"));
             q.delete_().eq(QStringLiteral("id"), option.toStdString());
             return executed(q);
         },
         kNotOptions},
    };
    for (const auto &w : writes) {
        for (const bool byCashier : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (byCashier ? " by the cashier" : " by the default role"));
            // The request is built afresh for each member, as a task can be run only once.
            const HubRefusal r = hubRefusalOf(w.request(byCashier ? cashier.get() : waiter.get()));
            EXPECT_EQ(r.status, 403) << r.message.toStdString();
            EXPECT_EQ(r.message, w.message);
            // Read again after every request rather than once at the end, so a change is reported
            // against the write that made it.
            EXPECT_EQ(hubDigest(), before) << "nothing changed";
        }
    }

    // Both still read what their screens show: the recipes behind the menu, the dish's options.
    auto options = cashier->from(QStringLiteral("product_modifiers"));
    // Refusing writes must not take reading away: the one seeded option is still there for the
    // cashier.
    options.select().eq(QStringLiteral("product_id"), coffee.toStdString());
    EXPECT_EQ(runSync(executed(options)).size(), 1u);
    auto recipes = waiter->from(QStringLiteral("recipes"));
    recipes.select(QStringLiteral("id")).eq(QStringLiteral("store_id"), s);
    // Two, because the hidden recipe is returned as well as the visible one.
    EXPECT_EQ(runSync(executed(recipes)).size(), 2u);
}

// The other half of the rule: the people who should write still can. The shared client is signed
// in as one person after another, and the milk is followed through the steps, from 1000 to 800
// after production and 720 after the sale.
TEST_F(RecipeKeepers, TheHubsMembersFlowsAndTheCountersSaleStillWork) {
    const QString milk = product(store, {"Sữa", "gram", 1000, 0, 30});
    const QString coffee = product(store, {"Cà phê sữa", "ly", 0, 0, 0});
    // The price has to agree with the sale below, where 2 × 25000 makes the expected total of
    // 50000.
    be->query("UPDATE public.products SET sell_price = 25000 WHERE id = $1 RETURNING id", {coffee});
    actAs(people->carolToken, store); // role "stock": the stock screens, not yet the hub
    // Built once and used across the sign-ins; what it may do depends on who is signed in and on
    // their role at that moment.
    KhoProRepository pro{products};

    // The stock keeper keeps a dish's options (the sheet of the stock screens) but has no recipes hub yet.
    auto option = env.client()->from(QStringLiteral("product_modifiers"));
    option.insert(Json{{"product_id", coffee.toStdString()}, {"group_name", "Size"}, {"name", "L"}});
    runSync(executed(option));
    EXPECT_EQ(count("SELECT count(*) FROM public.product_modifiers WHERE product_id = $1", {coffee}), 1);
    RecipeDraft d;
    // The id is chosen here, so the refused attempt and the later successful one send the same
    // draft.
    d.id = testsupport::newUuid();
    d.name = QString::fromUtf8("Cà phê sữa");
    d.posProductId = coffee;
    RecipeIngredientModel l;
    l.ingredientId = milk;
    l.quantity = 40;
    l.unit = QStringLiteral("gram");
    d.ingredients = {l};
    EXPECT_EQ(errorOf([&] { runSync(pro.createRecipe(d)); }), kNotRecipes);
    // A refused save must not leave a recipe behind without its lines.
    EXPECT_EQ(count("SELECT count(*) FROM public.recipes WHERE store_id = $1", {store}), 0);

    // Her role is given the hub: she saves the recipe and runs an order from start to end.
    storeRole(QStringLiteral("stock"), QStringLiteral("[\"kho\",\"kho_pro\"]"));
    // No new sign-in happens between the refusal and this save: only the role's screens have
    // changed, so the server must judge by the current role.
    EXPECT_EQ(runSync(pro.createRecipe(d)), d.id);
    const std::optional<RecipeModel> r = runSync(pro.fetchRecipeById(d.id));
    ASSERT_TRUE(r);
    // Uses the stored order directly, so creating it has to have reached the database.
    const ProductionOrderModel o =
        *runSync(pro.createProductionOrder(d.id, d.name, 5, QDateTime::currentDateTime(), std::nullopt)).stored;
    runSync(pro.updateProductionStatus(o.id, QStringLiteral("in_progress")));
    EXPECT_TRUE(runSync(pro.completeProductionOrder(o, *r)));
    // 1000 - 5 servings × 40 gram = 800.
    EXPECT_DOUBLE_EQ(stockOf(milk), 800);
    EXPECT_EQ(be->scalar("SELECT status FROM public.production_orders WHERE id = $1", {o.id}), QStringLiteral("done"));
    // Exactly one log entry: completing the order must record it once.
    EXPECT_EQ(count("SELECT count(*) FROM public.production_logs WHERE production_order_id = $1", {o.id}), 1);

    // The cashier's sale of the dish takes the recipe's milk inside the sale.
    actAs(cashierToken, store);
    CounterSale sale;
    sale.orderId = testsupport::newUuid();
    // Two cups at 25000 each, with no mention of milk: the ingredient has to be found through the
    // recipe linked to the coffee.
    sale.lines << CartLine{testsupport::newUuid(), coffee, QString::fromUtf8("Cà phê sữa"), 2, 25000, 0, {}, {}};
    sale.expectedTotal = 50000;
    sale.soldAt = QDateTime::currentDateTimeUtc();
    PosRepository pos;
    runSync(pos.completeSale(sale));
    // 800 - 2 × 40 = 720, so the recipe is applied once per cup sold.
    EXPECT_DOUBLE_EQ(stockOf(milk), 720);
    // The newest movement of the milk is the sale's, since the sale is the last step that touched
    // the stock.
    EXPECT_EQ(be->scalar("SELECT reason FROM public.stock_movements WHERE product_id = $1 ORDER BY created_at DESC"
                         " LIMIT 1",
                         {milk}),
              QStringLiteral("sale"));

    // And the hub's member hides the recipe.
    actAs(people->carolToken, store);
    runSync(pro.deleteRecipe(d.id));
    // The list leaves hidden recipes out, and this store has no other.
    EXPECT_TRUE(runSync(pro.fetchRecipes()).isEmpty());
}
