// What the recipe screens compute and write: margin scales, bars, line costs and texts, typed numbers, the
// ingredient status and the searches.
#include "core/theme/AppColors.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/rules/IngLine.h"
#include "modules/kho_chuyen_nghiep/rules/MarginRules.h"
#include "modules/kho_chuyen_nghiep/rules/RecipeLists.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::khopro;

// Margin is (price - cost) / price, and the two scales colour it differently: 40% is amber on the
// card but a green "Tốt" on the detail screen. The bounds 60, 40 and 30 belong to the better band,
// which is why 70 of 100 is still amber and 71 of 100 is red.
TEST(RecipeMargins, BothScalesIncludeTheirBounds) {
    struct Case {
        double cost, price;
        QString card;
        QRgb cardColor;
        std::optional<QString> detail;
        QRgb detailColor;
    };
    // The last row has no price, so no margin can be computed: the card shows a grey notice
    // instead of a percentage, and the detail band is absent. Its detailColor of 0 is a filler
    // that the loop does not compare. A cost of 125 against 100 keeps its sign and reads -25%.
    const QList<Case> cases{
        {40, 100, "60% lãi", palette::green, QString::fromUtf8("✦ Xuất sắc"), palette::green},
        {60, 100, "40% lãi", palette::amber, QString::fromUtf8("✓ Tốt"), palette::green},
        {70, 100, "30% lãi", palette::amber, QString::fromUtf8("⚠ Trung bình"), palette::amber},
        {71, 100, "29% lãi", palette::red, QString::fromUtf8("✗ Cần xem lại"), palette::red},
        {125, 100, "-25% lãi", palette::red, QString::fromUtf8("✗ Cần xem lại"), palette::red},
        {0, 100, "100% lãi", palette::green, QString::fromUtf8("✦ Xuất sắc"), palette::green},
        {30, 0, QString::fromUtf8("Chưa gắn giá"), palette::grey, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card.toStdString());
        EXPECT_EQ(cardBadge(c.cost, c.price), (MarginBadge{c.card, c.cardColor}));
        const std::optional<MarginBadge> band = detailBand(c.cost, c.price);
        // This has to be an ASSERT: it ends the test on a mismatch, so the dereference of c.detail
        // below only happens when both sides hold a value.
        ASSERT_EQ(band.has_value(), c.detail.has_value());
        if (band) {
            EXPECT_EQ(*band, (MarginBadge{*c.detail, c.detailColor}));
        }
    }
}

// Takes cost first and price second, like the badges. The bar and the share are limited to what
// can be drawn, while the text keeps the real figure.
TEST(RecipeMargins, BarsAndRatios) {
    // Both parts stay between 1 and 99 and add up to 100, so neither side of the bar disappears: a
    // cost of 0 still gets 1, and 60000 of 50000, which is 120%, is held at 99.
    EXPECT_EQ(profitBarSplit(0, 50000), (BarSplit{1, 99}));
    EXPECT_EQ(profitBarSplit(60000, 50000), (BarSplit{99, 1}));
    EXPECT_EQ(profitBarSplit(35000, 100000), (BarSplit{35, 65}));
    // The argument is a fraction, not a percentage, so 1.0 reads "100.0%".
    EXPECT_EQ(percentOneDecimal(0.0), "0.0%");
    EXPECT_EQ(percentOneDecimal(1.0), "100.0%");
    EXPECT_EQ(percentOneDecimal(0.33333), "33.3%");
    EXPECT_EQ(cardFoodCostText(125, 100), "125%");
    // The same 125 of 100 that reads "125%" as text is cut to 1.0 here, because the share has to
    // stay within 0 to 1. A negative cost gives 0, and a price of 0 gives 0 instead of a division.
    EXPECT_EQ(cardFoodCostShare(125, 100), 1.0);
    EXPECT_EQ(cardFoodCostShare(-5, 100), 0.0);
    EXPECT_EQ(cardFoodCostShare(30, 0), 0.0);
}

// The number is floored but the colour comes from the unrounded value: 5.4 and 5.0 both read "5
// phần", yet only 5.4 is above 5 and green. Colouring by the shown number would make the two
// alike. For -1.5 the floor is -2, where cutting off the decimals would give -1.
TEST(RecipeMargins, ServingsRoundDownWithTheColourOfTheExactValue) {
    const struct {
        double servings;
        const char *text;
        QRgb color;
    } cases[] = {{4.6, "4 phần", palette::amber}, {5.4, "5 phần", palette::green}, {6.67, "6 phần", palette::green},
                 {5.0, "5 phần", palette::amber}, {0, "0 phần", palette::amber},   {-1.5, "-2 phần", palette::amber}};
    for (const auto &c : cases)
        EXPECT_EQ(servingsBadge(c.servings, QString::fromUtf8("phần")), (MarginBadge{QString::fromUtf8(c.text), c.color}))
            << c.servings;
}

TEST(RecipeTexts, QuantitiesAndStock) {
    // Editing keeps two decimals and the detail screen one, both without trailing zeros. 0.125 and
    // 0.25 are exact in binary, so they are true ties and must round up to 0.13 and 0.3; rounding
    // half to even would give 0.12 and 0.2.
    EXPECT_EQ(IngLine::quantityTextFor(0.125), "0.13");
    EXPECT_EQ(IngLine::quantityTextFor(1), "1");
    EXPECT_EQ(IngLine::quantityTextFor(250), "250");
    EXPECT_EQ(detailQuantityText(200), "200");
    EXPECT_EQ(detailQuantityText(0.5), "0.5");
    EXPECT_EQ(detailQuantityText(0.25), "0.3");
    EXPECT_EQ(stockText(0.4, "kg"), QString::fromUtf8("Tồn: 0.4 kg"));
    EXPECT_EQ(stockText(2.75, "kg"), QString::fromUtf8("Tồn: 2.75 kg"));
}

TEST(RecipeLines, CostsFollowTheUnitRule) {
    // 100 000 đ per kg is 100 per gram; 0.2 kg or 200 gram at 20 % waste takes 250 gram.
    IngLine kg;
    kg.ingredientId = QStringLiteral("p1");
    kg.productUnit = QStringLiteral("kg");
    // Held per gram even though the product is kept in kg, so a kg quantity is multiplied by 1000
    // before it is costed: 0.2 × 1000 / 0.8 × 100 = 25000.
    kg.costLatest = 100;
    kg.unit = QStringLiteral("kg");
    kg.setQuantityText(QStringLiteral("0,2"));
    kg.setWasteText(QStringLiteral("20"));
    EXPECT_NEAR(kg.lineCostDisplay(), 25000, 1e-6);
    IngLine gram = kg;
    gram.setUnit(QStringLiteral("gram"));
    gram.setQuantityText(QStringLiteral("200"));
    EXPECT_NEAR(gram.lineCostDisplay(), 25000, 1e-6);
    // Gross is the net amount divided by the yield: 200 / (1 - 0.20) = 250.
    EXPECT_NEAR(gram.grossQuantity(), 250, 1e-9);
    IngLine other = kg;
    // A piece unit cannot be converted to the product's kg, so the line is flagged and costs 0
    // rather than a made-up amount.
    other.setUnit(QString::fromUtf8("cái"));
    EXPECT_TRUE(other.otherUnitKind());
    EXPECT_EQ(other.lineCostDisplay(), 0);

    // Picking re-costs at the average, per gram for a kg product; quantity and waste stay.
    StockItem beef;
    beef.id = QStringLiteral("b");
    beef.name = QString::fromUtf8("Thịt bò");
    beef.unit = QStringLiteral("kg");
    // The two prices differ so that the test can tell which one is taken: 80000 / 1000 gives 80
    // per gram, while the latest price would give 90. The result still lands in the field
    // costLatest.
    beef.costPrice = 80000;
    beef.costPriceLatest = 90000;
    IngLine picked;
    picked.setQuantityText(QStringLiteral("0.5"));
    picked.pick(beef.id, &beef);
    EXPECT_EQ(picked.unit, "kg");
    EXPECT_DOUBLE_EQ(picked.costLatest, 80);
    EXPECT_NEAR(picked.lineCostDisplay(), 40000, 1e-6);
    // Changing the unit leaves the typed 0.5 alone, so the cost drops from 0.5 × 1000 × 80 = 40000
    // to 0.5 × 80 = 40.
    picked.setUnit(QStringLiteral("gram"));
    EXPECT_NEAR(picked.lineCostDisplay(), 40, 1e-9);
    IngLine gone;
    // A null product is accepted, as when the chosen id has no stock item: the line ends up in
    // gram at no cost.
    gone.pick(QStringLiteral("x"), nullptr);
    EXPECT_EQ(gone.unit, "gram");
    EXPECT_EQ(gone.costLatest, 0);
}

TEST(RecipeLines, TypedNumbersAreReadTheVietnameseWayOrRefused) {
    const struct {
        const char *text;
        std::optional<double> quantity; // none: refused
    } quantities[] = {{"0,5", 0.5}, {"12.5", 12.5}, {"2", 2}, {"abc", {}}, {"-1", {}}, {"", {}}};
    // Comma and point both work as the decimal mark. Refused text must leave a non-empty message
    // as well as an invalid line, and a quantity typed as empty counts as refused.
    for (const auto &c : quantities) {
        IngLine line;
        line.setQuantityText(QString::fromUtf8(c.text));
        EXPECT_EQ(line.isValid(), c.quantity.has_value()) << c.text;
        if (c.quantity) {
            EXPECT_DOUBLE_EQ(line.quantity, *c.quantity) << c.text;
        } else {
            EXPECT_TRUE(line.quantityError && !line.quantityError->isEmpty()) << c.text;
        }
    }
    IngLine waste;
    waste.setWasteText(QStringLiteral("150"));
    // Waste is capped at 99 so the yield never falls to 0: the gross quantity divides by it. Here
    // 1 - 99 / 100 = 0.01.
    EXPECT_EQ(waste.wastePct, 99);
    EXPECT_NEAR(waste.yieldFactor(), 0.01, 1e-12);
    waste.setWasteText(QString());
    EXPECT_EQ(waste.wastePct, 0);
    // An empty waste means 0 and is valid. The line also passes although no quantity was ever
    // typed: the error comes from text that was refused, not from a field left untouched.
    EXPECT_TRUE(waste.isValid());
    waste.setWasteText(QStringLiteral("x"));
    EXPECT_FALSE(waste.isValid());

    // An empty serving size falls back to 1 without an error, unlike an empty quantity, which is
    // refused.
    EXPECT_EQ(parseServingSize(QString()).value, 1);
    EXPECT_FALSE(parseServingSize(QString()).error);
    EXPECT_EQ(parseServingSize(QStringLiteral("1,5")).value, 1.5);
    EXPECT_TRUE(parseServingSize(QStringLiteral("abc")).error);
    EXPECT_TRUE(parseServingSize(QStringLiteral("-2")).error);
}

// Opening a stored line and saving it unedited must return the same numbers, even where the
// displayed text is rounded.
TEST(RecipeLines, WasteAndYieldRoundTripWithoutDrift) {
    IngLine typed;
    typed.setWasteText(QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(typed.toModel().yieldFactor, 0.875);
    RecipeIngredientModel stored = typed.toModel();
    // 0.8751 means 12.49% waste, and 0.125 displays as "0.13". Rebuilding the model from the
    // displayed text would save 0.13, so the loaded line has to keep the exact values beside its
    // texts.
    stored.yieldFactor = 0.8751; // an exact stored value
    stored.quantity = 0.125;
    const IngLine loaded = IngLine::fromModel(stored);
    EXPECT_EQ(loaded.quantityText, "0.13");
    EXPECT_DOUBLE_EQ(loaded.toModel().yieldFactor, 0.8751);
    EXPECT_DOUBLE_EQ(loaded.toModel().quantity, 0.125);
    EXPECT_TRUE(loaded.wastePct > 0);
}

// Out is tested before low: stock 0 with minimum 2 meets both and must be out. The border follows
// another rule, stock at or under a minimum above 0, so -3 with no minimum is out yet has no
// border.
TEST(RecipeLists, IngredientStatusInOrder) {
    const struct {
        double stock, min;
        IngredientStatus status;
        bool border;
    } cases[] = {{0.4, 0, IngredientStatus::inStock, false}, {-3, 0, IngredientStatus::out, false},
                 {0, 2, IngredientStatus::out, true},         {2, 2, IngredientStatus::low, true},
                 {3, 2, IngredientStatus::inStock, false},    {5, 0, IngredientStatus::inStock, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(ingredientStatus(c.stock, c.min), c.status) << c.stock << "/" << c.min;
        EXPECT_EQ(borderMarked(c.stock, c.min), c.border) << c.stock << "/" << c.min;
    }
    EXPECT_EQ(statusText(IngredientStatus::low), QString::fromUtf8("Sắp hết"));
    EXPECT_EQ(statusColor(IngredientStatus::out), palette::red);
}

TEST(RecipeLists, SearchesIgnoreAccentsAndCategoriesMatchExactly) {
    StockItem bo;
    bo.name = QString::fromUtf8("Bò viên");
    bo.productType = QStringLiteral("ingredient");
    // Shares the name of the ingredient, so only its type "finished" can keep it out of the
    // results. With an empty search the two remaining items are the ingredient and the
    // semi-finished one.
    StockItem dish = bo;
    dish.productType = QStringLiteral("finished");
    StockItem semi = bo;
    semi.name = QString::fromUtf8("Nước dùng");
    semi.productType = QStringLiteral("semi_finished");
    const QList<StockItem> items{bo, dish, semi};
    EXPECT_EQ(listedIngredients(items, QString::fromUtf8("bò")).size(), 1);
    EXPECT_EQ(listedIngredients(items, QStringLiteral("bo")).size(), 1);
    EXPECT_EQ(listedIngredients(items, QStringLiteral("nuoc")).size(), 1);
    EXPECT_EQ(listedIngredients(items, QStringLiteral("xyz")).size(), 0);
    EXPECT_EQ(listedIngredients(items, QString()).size(), 2);

    RecipeModel pho;
    pho.name = QString::fromUtf8("Phở Bò");
    pho.category = QString::fromUtf8("Món chính");
    RecipeModel tea;
    tea.name = QString::fromUtf8("Trà sữa");
    tea.category = QString::fromUtf8("🧋 Topping");
    RecipeModel plain;
    plain.name = QString::fromUtf8("Gỏi cuốn");
    const QList<RecipeModel> recipes{pho, tea, plain};
    // Compares names in list order, so a failed check prints which recipes came back rather than
    // only how many.
    const auto names = [](const QList<RecipeModel> &list) {
        QStringList out;
        for (const RecipeModel &r : list) out << r.name;
        return out;
    };
    EXPECT_EQ(names(filteredRecipes(recipes, QString::fromUtf8("bò"), std::nullopt)), QStringList{pho.name});
    EXPECT_EQ(names(filteredRecipes(recipes, QStringLiteral("bo"), std::nullopt)), QStringList{pho.name});
    EXPECT_EQ(names(filteredRecipes(recipes, QStringLiteral("pho"), std::nullopt)), QStringList{pho.name});
    EXPECT_TRUE(filteredRecipes(recipes, QStringLiteral("xyz"), std::nullopt).isEmpty());
    EXPECT_EQ(names(filteredRecipes(recipes, QString::fromUtf8("PHỞ"), std::nullopt)), QStringList{pho.name});
    // Picks the chip by position, so this line depends on the order of categoryChips(); the chip
    // there has to equal the category of tea, emoji included.
    EXPECT_EQ(names(filteredRecipes(recipes, QString(), categoryChips()[6])), QStringList{tea.name});
    // Without the emoji the text is only part of the stored category, and a part does not match.
    EXPECT_TRUE(filteredRecipes(recipes, QString(), QStringLiteral("Topping")).isEmpty());
    EXPECT_EQ(choicesWith(servingUnits(), QStringLiteral("bát")).last(), QString::fromUtf8("bát"));
    EXPECT_EQ(choicesWith(servingUnits(), QStringLiteral("tô")).size(), 6);
}
