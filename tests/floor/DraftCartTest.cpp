// The add-items draft by itself: quantities, options, toppings, money, what a removal forgets, the items sent,
// and the product list's chips, filter and stock rule.
#include "modules/ban/rules/DraftCart.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

using namespace app::ban;
using app::ProductModel;

namespace {

// Leaves the stock fields at the model's defaults, and leaves the category unset unless one is
// given. The name is built from the id alone ("Món a"), so no category word can end up in it; the
// name-only search check further down relies on that.
ProductModel sellable(const QString &id, double price, std::optional<QString> category = {}) {
    ProductModel p;
    p.id = id;
    p.name = QStringLiteral("Món ") + id;
    p.sellPrice = price;
    p.category = std::move(category);
    return p;
}

// Without a price the price_adjust key is left out altogether, not written as 0 or null. The group
// name is the same for every row, so choosing two rows means choosing twice within one group.
Json optionRow(const char *id, const char *name, std::optional<double> price) {
    Json r = Json::object();
    r["id"] = id;
    r["name"] = name;
    if (price) r["price_adjust"] = *price;
    r["group_name"] = "Đá";
    return r;
}

Json toppingOf(const char *id, double price) {
    Json r = Json::object();
    r["id"] = id;
    r["name"] = "Trân châu";
    r["sell_price"] = price;
    return r;
}

} // namespace

// The option is charged per unit and the topping once for the line: 2 × (30000 + 5000) + 10000 =
// 80000. The item sent carries a unit price, so the topping is spread over the quantity: 80000 / 2
// = 40000.
TEST(DraftCartMoney, TheEightyThousandLine) {
    DraftCart cart;
    const QList<ProductModel> products{sellable("p", 30000)};
    cart.add("p");
    cart.add("p");
    cart.setOptionRows("p", {optionRow("o1", "Ít đá", 5000), optionRow("o2", "Không đường", std::nullopt)});
    cart.toggleOption("p", "o1");
    cart.stepTopping("p", toppingOf("t", 10000), 1);
    EXPECT_DOUBLE_EQ(cart.total(products), 80000);
    const QList<SessionItemToAdd> items = cart.buildItems(products);
    ASSERT_EQ(items.size(), 1);
    EXPECT_DOUBLE_EQ(items[0].price, 40000);
    EXPECT_DOUBLE_EQ(items[0].quantity, 2.0);
    // The optional must hold a value here, since the line has a chosen option and a topping. The
    // second option row was offered but not toggled, so two entries are expected and not three.
    const Json entries = Json::parse(items[0].modifiersJson->toStdString());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], optionRow("o1", "Ít đá", 5000)) << "an option row goes as the cell gave it";
    // Compares the text and not the parsed value, which also fixes the key order, the price
    // written as a floating number and the qty as an integer.
    EXPECT_EQ(entries[1].dump(),
              R"({"type":"topping","id":"t","name":"Trân châu","price":10000.0,"qty":1,"unit":"phần"})");
    EXPECT_EQ(items[0].toMap().dump().substr(0, 30), R"({"productId":"p","productName")") << "keys in order";
}

TEST(DraftCartMoney, ToppingsOncePerLineAndOptionReads) {
    DraftCart cart;
    const QList<ProductModel> products{sellable("p", 20000)};
    for (int i = 0; i < 4; ++i) cart.add("p");
    cart.stepTopping("p", toppingOf("t", 10000), 1);
    cart.stepTopping("p", toppingOf("t", 10000), 1);
    // Two toppings of 10000 add 20000 to the whole line of four, not to each unit: 80000 + 20000 =
    // 100000, which gives 100000 / 4 = 25000 as the unit price below.
    EXPECT_DOUBLE_EQ(cart.total(products), 4 * 20000 + 20000);
    EXPECT_DOUBLE_EQ(cart.buildItems(products)[0].price, 25000) << "5.000 đ more on the unit price";

    cart.setOptionRows("p", {optionRow("o1", "A", 3000), optionRow("o2", "B", 2000)});
    cart.toggleOption("p", "o1");
    cart.toggleOption("p", "o2");
    EXPECT_DOUBLE_EQ(cart.optionSum("p"), 5000) << "two options of one group add up";
    // The third argument tells whether the read succeeded. An empty list means "no options" after
    // a successful read, but says nothing after a failed one, so the two must be kept apart or a
    // failed read would change the price.
    cart.setOptionRows("p", {}, false);
    EXPECT_DOUBLE_EQ(cart.optionSum("p"), 5000) << "a failed read keeps the previous rows";
    cart.setOptionRows("p", {}, true);
    EXPECT_DOUBLE_EQ(cart.optionSum("p"), 0) << "a successful empty read stops charging them";
}

// Stepping a line down to zero and removing it in one go forget different things, so one cart goes
// through both in turn. The later steps build on what the earlier ones left behind.
TEST(DraftCartLines, WhatRemovalsForgetAndWithdrawnProducts) {
    DraftCart cart;
    cart.add("a");
    cart.add("a");
    cart.add("a");
    EXPECT_EQ(cart.lines(), QStringList{"a"});
    EXPECT_EQ(cart.quantity("a"), 3) << "one line, not three";
    cart.setOptionRows("a", {optionRow("o", "X", 1000)});
    cart.toggleOption("a", "o");
    cart.stepTopping("a", toppingOf("t", 5000), 1);
    cart.setNote("a", QStringLiteral("Ít cay"));
    // Three calls, because each takes one unit off the quantity of 3. The line leaves the cart
    // with the last one, while its note and toppings stay stored under the product id.
    cart.remove("a");
    cart.remove("a");
    cart.remove("a");
    EXPECT_TRUE(cart.isEmpty());
    cart.add("a");
    EXPECT_EQ(cart.note("a"), QStringLiteral("Ít cay")) << "note and toppings come back";
    EXPECT_EQ(cart.toppingCount("a", "t"), 1);
    EXPECT_FALSE(cart.isOptionChosen("a", "o")) << "options do not";
    // Drops the note and toppings as well, so the same add that brought them back above now starts
    // a blank line.
    cart.removeLine("a");
    cart.add("a");
    EXPECT_TRUE(cart.note("a").isEmpty());
    EXPECT_EQ(cart.toppingCount("a", "t"), 0);

    cart.stepTopping("a", toppingOf("t", 5000), 1);
    cart.stepTopping("a", toppingOf("t", 5000), -1);
    EXPECT_TRUE(cart.toppings("a").isEmpty()) << "lowering from 1 removes it";

    // This id is missing from the product list below, which is what makes a line withdrawn. The
    // total skips such a line, but building the items throws, so an order can't go out with a dish
    // silently left off.
    cart.add("gone");
    const QList<ProductModel> products{sellable("a", 10000)};
    EXPECT_EQ(cart.withdrawnLines(products), QStringList{"gone"});
    EXPECT_DOUBLE_EQ(cart.total(products), 10000) << "a withdrawn line stays out of the total";
    EXPECT_THROW(cart.buildItems(products), platform::AppError);
}

TEST(ProductList, ChipsFilterAndStock) {
    const QList<ProductModel> one{sellable("a", 1, QString("Đồ uống")), sellable("b", 1, QString("Đồ uống"))};
    EXPECT_TRUE(categoryChips(one).isEmpty());
    // The third product has no category and falls under "Khác". "Tất cả" comes first, and the rest
    // sort by character code: B (U+0042), K (U+004B), Ă (U+0102), Đ (U+0110). A Vietnamese
    // collation would put Ă before B.
    const QList<ProductModel> several{sellable("a", 1, QString("Đồ uống")), sellable("b", 1, QString("Bánh")),
                                      sellable("c", 1), sellable("d", 1, QString("Ăn vặt"))};
    EXPECT_EQ(categoryChips(several), (QStringList{QString::fromUtf8("Tất cả"), QString::fromUtf8("Bánh"),
                                                   QString::fromUtf8("Khác"), QString::fromUtf8("Ăn vặt"),
                                                   QString::fromUtf8("Đồ uống")}))
        << "code-unit order";
    EXPECT_EQ(filterProducts(several, QString::fromUtf8("Khác"), "").size(), 1);
    EXPECT_EQ(filterProducts(several, QString::fromUtf8("Tất cả"), "   ").size(), 4) << "blanks filter nothing";
    EXPECT_TRUE(filterProducts(several, QString::fromUtf8("Tất cả"), QString::fromUtf8("Bánh")).isEmpty())
        << "the name only, never the category";

    struct Case {
        double stock, min;
        bool out;
    };
    // A product counts as out when its stock is zero or below and it has a minimum above zero.
    // With a minimum of 0 an empty stock still sells, and 3 left against a minimum of 5 is low but
    // not out.
    for (const Case &c : {Case{0, 5, true}, Case{0, 0, false}, Case{-1, 1, true}, Case{3, 5, false}}) {
        ProductModel p = sellable("x", 1);
        p.stockQty = c.stock;
        p.minStock = c.min;
        EXPECT_EQ(isOutOfStock(p), c.out) << c.stock << "/" << c.min;
    }
}
