// The sale and kitchen functions keyed by a client-made id: a repeated id writes nothing and answers whether the
// stored request equals the one sent now, with what was stored; and the one recipe both checkouts count a dish by.
#include <gtest/gtest.h>

#include "World.h"

#include <functional>

using namespace world;

namespace {

testsupport::TestBackend &saleDb() { return testsupport::TestBackend::instance(); }

// The price of 20000 matches the unit price that the sale requests below send. Stock goes over as
// text and is cast to numeric in SQL; QString::number keeps six significant digits, enough for the
// 100 and 10000 used here.
QString saleProduct(const QString &store, const QString &name, double stock = 100, const QString &unit = "ly") {
    return saleDb().scalar(QStringLiteral("INSERT INTO public.products (store_id, name, unit, sell_price, stock_qty)"
                                      " VALUES ($1, $2, $3, 20000, $4::numeric) RETURNING id"),
                       {store, name, unit, QString::number(stock)});
}
double saleStock(const QString &id) {
    return saleDb().scalar(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {id}).toDouble();
}
// A recipe of `sold`, `age` ago, taking 100 gram of `ingredient` per serving (none: no ingredient lines).
void saleRecipe(const QString &store, const QString &sold, const QString &ingredient, const QString &age) {
    // The id is made here and not by the database, because the ingredient line below has to refer
    // to it.
    const QString id = uuid();
    saleDb().exec(QStringLiteral("INSERT INTO public.recipes (id, store_id, name, pos_product_id, created_at)"
                             " VALUES ('%1', '%2', 'CT', '%3', now() - interval '%4')")
                  .arg(id, store, sold, age));
    // An empty ingredient leaves a recipe row with no lines, the case the last test of this file
    // needs.
    if (!ingredient.isEmpty())
        saleDb().exec(QStringLiteral("INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, quantity, unit)"
                                 " VALUES ('%1', '%2', 100, 'gram')")
                      .arg(id, ingredient));
}

// Calls the function over REST as alice. A wrong status is reported with the body but does not
// stop the test. Anything but 200 gives back a null Json, so the content is of use only after a
// 200.
Json callSale(const char *function, const Json &args, int expected = 200) {
    const HttpResult r = alice().post(QByteArray("/rpc/") + function, QByteArray::fromStdString(args.dump()));
    EXPECT_EQ(r.status, expected) << function << " " << r.body.constData();
    return r.status == 200 ? r.json() : Json();
}

Json counterSaleArgs(const QString &order, const QString &store, const QString &line, const QString &product,
                 double quantity) {
    // A valid cash sale of one line, with no customer, coupon, points or note. The expected total
    // is 20000 times the quantity, so a caller that adds a coupon must lower it as well. Fixed
    // dates keep two requests equal unless a test edits them.
    return {{"p_order_id", order.toStdString()},
            {"p_store_id", store.toStdString()},
            {"p_lines", Json::array({{{"id", line.toStdString()},
                                      {"productId", product.toStdString()},
                                      {"productName", "Trà đào"},
                                      {"quantity", quantity},
                                      {"unitPrice", 20000}}})},
            {"p_customer_id", nullptr},
            {"p_coupon_id", nullptr},
            {"p_points_used", 0},
            {"p_payment_method", "cash"},
            {"p_note", nullptr},
            {"p_expected_total", 20000 * quantity},
            {"p_local_date", "2026-12-15"},
            {"p_sold_at", "2026-12-15T08:00:00Z"}};
}

// A table with one open session holding `quantity` of `product` at 20,000 đ.
QString tableSessionOf(const QString &store, const QString &product, double quantity) {
    // Zone, table, session and item are inserted in this order because each row needs the id of
    // the one before.
    const QString zone =
        saleDb().scalar(QStringLiteral("INSERT INTO public.ban_zones (store_id, name) VALUES ($1, 'Z') RETURNING id"), {store});
    const QString table = saleDb().scalar(
        QStringLiteral("INSERT INTO public.ban_dining_tables (store_id, zone_id, name) VALUES ($1, $2, 'Bàn') RETURNING id"),
        {store, zone});
    const QString session = saleDb().scalar(
        QStringLiteral("INSERT INTO public.ban_sessions (store_id, table_id) VALUES ($1, $2) RETURNING id"), {store, table});
    saleDb().query(QStringLiteral("INSERT INTO public.ban_session_items (store_id, session_id, product_id, product_name,"
                              " unit_price, quantity, kitchen_status) VALUES ($1, $2, $3, 'Trà đào', 20000,"
                              " $4::numeric, 'da_gui') RETURNING id"),
               {store, session, product, QString::number(quantity)});
    // The caller checks out by this id; the item is reached through the session and never named in
    // the request.
    return session;
}

// itemsTotal has to be the sum of what the session holds: two items from tableSessionOf at 20000
// make 40000.
Json tableCheckoutArgs(const QString &order, const QString &session, double itemsTotal) {
    return {{"p_order_id", order.toStdString()}, {"p_session_id", session.toStdString()},
            {"p_payment_method", "cash"},        {"p_customer_id", nullptr},
            {"p_points_used", 0},                {"p_coupon_code", nullptr},
            {"p_surcharge", 0},                  {"p_expected_total", itemsTotal},
            {"p_local_date", "2026-12-15"}};
}

// Counts the rows tied to one request by its id. A count of 1 after a repeat shows that the second
// call added nothing, and also that the first one did write.
int saleRows(const QString &table, const QString &column, const QString &id) {
    return countRows(table, column + QStringLiteral(" = '") + id + QStringLiteral("'"));
}

// One way in which a second request may differ from the first. The edit gets a copy of the first
// request, or changes the database and leaves the request alone; same is the verdict expected from
// the function.
struct RepeatChange {
    const char *what;
    std::function<void(Json &)> edit;
    bool same;
};

} // namespace

TEST(RepeatedSaleId, ACounterSaleAnswersWhatItsOrderIdStoredAndWritesOnce) {
    const World &w = World::get();
    // All rounds sell from this one product, two at a time. Nine rounds take 18 of the 100, so
    // stock never runs short; the checks compare before and after a repeat and no absolute figure.
    const QString p = saleProduct(w.s1, QStringLiteral("Trà repeat"));
    const QString coupon = uuid();
    // The code takes six characters from the new coupon's id, so runs on the same database do not
    // share one fixed code.
    saleDb().exec(QStringLiteral("INSERT INTO public.coupons (id, store_id, code, discount_type, value) VALUES"
                             " ('%1', '%2', 'REP%3', 'fixed', 5000)")
                  .arg(coupon, w.s1, coupon.left(6).toUpper()));
    // Sale time and day may differ and the request is still the same; lines, prices, method, note
    // and expected total may not. The larger quantity comes with a matching total, 3 x 20000 -
    // 5000 = 55000, so that request is consistent in itself and differs only from what was stored.
    const RepeatChange changes[] = {
        {"the same request", [](Json &) {}, true},
        {"another sale instant and day", [](Json &a) { a["p_sold_at"] = "2026-12-16T09:00:00Z";
                                                       a["p_local_date"] = "2026-12-16"; }, true},
        {"a voucher switched off since", [&](Json &) {
             // Here the request stays as it was and the database changes. A repeat is answered
             // from the stored sale, so a coupon that has stopped being valid must not turn it
             // into an error or a difference.
             saleDb().exec(QStringLiteral("UPDATE public.coupons SET is_active = false WHERE id = '%1'").arg(coupon)); },
         true},
        {"more of the line", [](Json &a) { a["p_lines"][0]["quantity"] = 3; a["p_expected_total"] = 55000; }, false},
        {"another price", [](Json &a) { a["p_lines"][0]["unitPrice"] = 25000; }, false},
        {"a line added", [&](Json &a) {
             // The added line has an id of its own, while the expected total stays at 35000.
             a["p_lines"].push_back({{"id", uuid().toStdString()}, {"productId", p.toStdString()},
                                     {"productName", "Trà đào"}, {"quantity", 1}, {"unitPrice", 20000}}); },
         false},
        {"another method", [](Json &a) { a["p_payment_method"] = "transfer"; }, false},
        {"a note", [](Json &a) { a["p_note"] = "Mang đi"; }, false},
        {"another expected total", [](Json &a) { a["p_expected_total"] = 1; }, false},
    };
    for (const RepeatChange &c : changes) {
        // The voucher round leaves the coupon switched off; without this reset the first sale of
        // the next round could not use it.
        saleDb().exec(QStringLiteral("UPDATE public.coupons SET is_active = true WHERE id = '%1'").arg(coupon));
        // A new order id for each round, or the first call would itself be a repeat of the round
        // before.
        const QString order = uuid();
        const QString line = uuid();
        Json first = counterSaleArgs(order, w.s1, line, p, 2);
        first["p_coupon_id"] = coupon.toStdString();
        // Two at 20000 less the fixed 5000 of the coupon.
        first["p_expected_total"] = 35000;
        const Json written = callSale("complete_counter_sale", first);
        // The first call must really create the order, otherwise the rest of the round would
        // compare two repeats.
        EXPECT_EQ(written["created"], true) << c.what;
        ASSERT_EQ(written["items"].size(), 1u) << c.what;
        EXPECT_EQ(written["items"][0]["name"], "Trà đào");
        // The line subtotal is 2 x 20000, before the coupon; the discount shows only in the order
        // total.
        EXPECT_EQ(written["items"][0]["subtotal"], 40000);
        // Read after the first sale and before the repeat, so any further change comes from the
        // repeat.
        const double stock = saleStock(p);

        Json again = first;
        c.edit(again);
        // Even a request that differs gets a 200: the conflict is told by same, not by an error
        // status.
        const Json answer = callSale("complete_counter_sale", again);
        EXPECT_EQ(answer["created"], false) << c.what;
        EXPECT_EQ(answer["same"], c.same) << c.what;
        EXPECT_EQ(answer["order"]["id"], order.toStdString()) << c.what;
        // Stays at 35000 in each round, also where the repeat asked for a larger quantity or sent
        // another total.
        EXPECT_EQ(answer["order"]["total"], 35000) << c.what;
        EXPECT_EQ(answer["order"]["payment_method"], "cash") << c.what;
        // The stored request comes back too, so a caller can see what it differs from: 2 is what
        // was sold, even when 3 is sent now.
        EXPECT_EQ(answer["stored"]["lines"][0]["quantity"], 2) << c.what;
        // The stored order's own lines, not the ones sent now.
        ASSERT_EQ(answer["items"].size(), 1u) << c.what;
        EXPECT_EQ(answer["items"][0]["id"], line.toStdString()) << c.what;
        EXPECT_EQ(answer["items"][0]["quantity"], 2) << c.what;
        EXPECT_EQ(answer["items"][0]["unit_price"], 20000) << c.what;
        EXPECT_EQ(saleStock(p), stock) << c.what;
        EXPECT_EQ(saleRows("orders", "id", order), 1) << c.what;
        EXPECT_EQ(saleRows("order_items", "order_id", order), 1) << c.what;
        // Stock movements and finance records point to the order through reference_id, so a second
        // booking under this order id would show up as 2.
        EXPECT_EQ(saleRows("stock_movements", "reference_id", order), 1) << c.what;
        EXPECT_EQ(saleRows("finance_records", "reference_id", order), 1) << c.what;
    }
    // A request that is not well formed is refused before anything is looked up.
    Json empty = counterSaleArgs(uuid(), w.s1, uuid(), p, 1);
    // With no lines the request is malformed, and callSale expects 400 in place of its usual 200.
    empty["p_lines"] = Json::array();
    callSale("complete_counter_sale", empty, 400);
}

TEST(RepeatedSaleId, ATableCheckoutAnswersWhatItsOrderIdStoredAndWritesOnce) {
    const World &w = World::get();
    const QString p = saleProduct(w.s1, QStringLiteral("Trà bàn"));
    // As at the counter, the day does not count as a difference. Method, surcharge and expected
    // total do.
    const RepeatChange changes[] = {
        {"the same request", [](Json &) {}, true},
        {"another day", [](Json &a) { a["p_local_date"] = "2026-12-16"; }, true},
        {"another method", [](Json &a) { a["p_payment_method"] = "transfer"; }, false},
        {"a surcharge", [](Json &a) { a["p_surcharge"] = 5000; }, false},
        {"another items total", [](Json &a) { a["p_expected_total"] = 60000; }, false},
    };
    for (const RepeatChange &c : changes) {
        // Each round opens a session of its own, since its first call checks that session out. The
        // repeat then names a session already paid for and must still get the stored order, not a
        // refusal.
        const QString session = tableSessionOf(w.s1, p, 2);
        const QString order = uuid();
        const Json first = tableCheckoutArgs(order, session, 40000);
        EXPECT_EQ(callSale("checkout_table_session", first)["created"], true) << c.what;
        const double stock = saleStock(p);

        Json again = first;
        c.edit(again);
        // The order id is the same in each repeat, and it alone decides that this is one; the
        // edited fields only affect same.
        const Json answer = callSale("checkout_table_session", again);
        EXPECT_EQ(answer["created"], false) << c.what;
        EXPECT_EQ(answer["same"], c.same) << c.what;
        EXPECT_EQ(answer["stored"]["payment_method"], "cash") << c.what;
        // Stays 0 in the surcharge round as well, where the repeat sends 5000: the answer shows
        // the stored value and does not take over the new one.
        EXPECT_EQ(answer["stored"]["surcharge"], 0) << c.what;
        // The stored total is two items at 20000 with no surcharge, whatever total the repeat
        // expects.
        EXPECT_EQ(answer["order"]["total"], 40000) << c.what;
        ASSERT_EQ(answer["items"].size(), 1u) << c.what;
        EXPECT_EQ(answer["items"][0]["name"], "Trà đào") << c.what;
        EXPECT_EQ(answer["items"][0]["quantity"], 2) << c.what;
        EXPECT_EQ(saleStock(p), stock) << c.what;
        EXPECT_EQ(saleRows("orders", "id", order), 1) << c.what;
        EXPECT_EQ(saleRows("finance_records", "reference_id", order), 1) << c.what;
    }
}

TEST(RepeatedSaleId, ATakeawaySendAnswersTheLinesItsTicketStoredAndWritesOnce) {
    const World &w = World::get();
    // Line a is in each first request; b is used only by the round that adds a line.
    const std::string a = uuid().toStdString(), b = uuid().toStdString();
    // The spaces around the note are on purpose: it is stored without them, and a repeat has to
    // match with or without them.
    const Json lineA = {{"line_id", a}, {"product_name", "Phở"}, {"quantity", 2}, {"unit_price", 50000},
                        {"note", " ít hành "}};
    // The comparison covers the lines with their quantities and notes, and the note of the whole
    // order. Spaces at the ends of a line note make no difference.
    const RepeatChange changes[] = {
        {"the same lines", [](Json &) {}, true},
        {"the same note without its spaces", [](Json &s) { s["p_lines"][0]["note"] = "ít hành"; }, true},
        {"a line added", [&](Json &s) {
             s["p_lines"].push_back({{"line_id", b}, {"product_name", "Bún"}, {"quantity", 1}, {"unit_price", 40000}}); },
         false},
        {"more of the line", [](Json &s) { s["p_lines"][0]["quantity"] = 3; }, false},
        {"another line note", [](Json &s) { s["p_lines"][0]["note"] = "nhiều hành"; }, false},
        {"an order note", [](Json &s) { s["p_order_note"] = "Giao nhanh"; }, false},
    };
    for (const RepeatChange &c : changes) {
        const QString ticket = uuid();
        // The session id is new and the test inserts no session for it beforehand; the ticket id
        // is what ties the repeat to the first call.
        const Json first = {{"p_store_id", w.s1.toStdString()}, {"p_session_id", uuid().toStdString()},
                            {"p_ticket_id", ticket.toStdString()}, {"p_lines", Json::array({lineA})},
                            {"p_order_note", nullptr}};
        EXPECT_EQ(callSale("send_takeaway_to_kitchen", first)["created"], true) << c.what;
        Json again = first;
        c.edit(again);
        const Json answer = callSale("send_takeaway_to_kitchen", again);
        // This function marks a repeat with a field of its own, besides created being false.
        EXPECT_EQ(answer["repeated"], true) << c.what;
        EXPECT_EQ(answer["created"], false) << c.what;
        EXPECT_EQ(answer["same"], c.same) << c.what;
        // One line even in the round that sent two, so the added line was neither stored nor
        // echoed.
        ASSERT_EQ(answer["stored"]["lines"].size(), 1u) << c.what;
        EXPECT_EQ(answer["stored"]["lines"][0]["line_id"], a) << c.what;
        // The trimmed note of the first call, also where the repeat sent another one.
        EXPECT_EQ(answer["stored"]["lines"][0]["note"], "ít hành") << c.what;
        EXPECT_EQ(saleRows("kitchen_tickets", "id", ticket), 1) << c.what;
        // One ticket with one item after two calls, so the kitchen does not get the dish twice.
        EXPECT_EQ(saleRows("kitchen_ticket_items", "ticket_id", ticket), 1) << c.what;
    }
}

TEST(RepeatedSaleId, BothCheckoutsCountADishByItsOldestRecipeWithIngredients) {
    const World &w = World::get();
    // One product with its recipes, and the stock expected after both checkouts have sold it once.
    struct Dish {
        const char *what;
        QString product, ingredient;
        // A negative ingredientLeft means the ingredient must not change at all; it is then
        // compared with its stock from before the sales.
        double productLeft, ingredientLeft; // after one sold at the counter and one at a table
    };
    // Ingredients are kept in gram, the unit of the recipe lines, and there is plenty for servings
    // of 100.
    const QString milk = saleProduct(w.s1, QStringLiteral("Sữa"), 10000, QStringLiteral("gram"));
    const QString sugar = saleProduct(w.s1, QStringLiteral("Đường"), 10000, QStringLiteral("gram"));
    QList<Dish> dishes;
    {
        // The oldest recipe has no ingredient lines, a newer one has: the newer counts.
        const QString p = saleProduct(w.s1, QStringLiteral("Latte"));
        // The three ages tell the rules apart: taking the oldest recipe of all would use no
        // ingredient, and taking the newest would use sugar. Only the oldest one that has
        // ingredient lines uses milk.
        saleRecipe(w.s1, p, {}, QStringLiteral("3 days"));
        saleRecipe(w.s1, p, milk, QStringLiteral("2 days"));
        saleRecipe(w.s1, p, sugar, QStringLiteral("1 day"));
        // Two servings of 100 gram take the milk from 10000 to 9800. The dish's own stock stays at
        // 100, because its ingredients are counted instead.
        dishes << Dish{"an empty oldest recipe", p, milk, 100, 9800};
    }
    {
        // Only an empty recipe: the dish's own stock.
        const QString p = saleProduct(w.s1, QStringLiteral("Bánh"));
        saleRecipe(w.s1, p, {}, QStringLiteral("1 day"));
        // With nothing to take from a recipe, the two sales come off the dish itself, 100 - 2 =
        // 98. Sugar is not tied to this dish and only serves to show that no ingredient moved.
        dishes << Dish{"only an empty recipe", p, sugar, 98, -1};
    }
    for (const Dish &d : dishes) {
        // Taken anew for each dish, because the dishes before it may have used the same
        // ingredient.
        const double ingredientBefore = saleStock(d.ingredient);
        // Both checkouts sell one serving before anything is checked, so the figures come out
        // right only if the counter and the table follow the same recipe rule.
        callSale("complete_counter_sale", counterSaleArgs(uuid(), w.s1, uuid(), d.product, 1));
        // The table session is opened with one item first, so the expected total is 20000.
        callSale("checkout_table_session", tableCheckoutArgs(uuid(), tableSessionOf(w.s1, d.product, 1), 20000));
        // Exact comparison is fine here, as the expected stocks are whole numbers that a double
        // holds exactly.
        EXPECT_EQ(saleStock(d.product), d.productLeft) << d.what;
        if (d.ingredientLeft >= 0)
            EXPECT_EQ(saleStock(d.ingredient), d.ingredientLeft) << d.what;
        else
            EXPECT_EQ(saleStock(d.ingredient), ingredientBefore) << d.what;
    }
}
