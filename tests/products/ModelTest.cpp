// Reading product and customer rows: defaults for missing columns, and rows that cannot be read.
#include "core/models/CustomerModel.h"
#include "core/models/ProductModel.h"
#include "core/models/RowReader.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using app::CustomerModel;
using app::ProductModel;
using app::RowFormatError;

namespace {

// Feeds small JSON rows to ProductModel::fromMap and CustomerModel::fromMap and checks the three
// possible outcomes: a default, the value as given, or a RowFormatError. Most checks start from
// the smallest readable row, an id and a name, and add or spoil columns from there. The row is
// built afresh for each case, so one bad value cannot affect the next, and SCOPED_TRACE names the
// case that failed.
Json minimalProduct() { return Json{{"id", "p1"}, {"name", "Cà phê"}}; }

TEST(ProductModel, MissingAndNullColumnsTakeTheirDefaults) {
    // Each column once missing and once null: both must give the default.
    for (const bool withNulls : {false, true}) {
        Json row = minimalProduct();
        // store_id and is_deleted are nulled too although no default of theirs is checked below: a
        // null there must simply not make the row unreadable.
        if (withNulls)
            for (const char *c : {"sku", "category", "unit", "product_type", "stock_qty", "min_stock", "sell_price",
                                  "cost_price", "cost_price_latest", "image_url", "station_code", "is_available",
                                  "is_active", "is_topping", "topping_unit", "store_id", "is_deleted"})
                row[c] = nullptr;
        SCOPED_TRACE(withNulls ? "null columns" : "missing columns");
        const ProductModel p = ProductModel::fromMap(row);
        EXPECT_EQ(p.id, "p1");
        EXPECT_EQ(p.name, "Cà phê");
        EXPECT_FALSE(p.sku);
        EXPECT_FALSE(p.category);
        EXPECT_EQ(p.unit, "phần");
        EXPECT_EQ(p.productType, "finished");
        EXPECT_EQ(p.stockQty, 0);
        EXPECT_EQ(p.minStock, 0);
        EXPECT_EQ(p.sellPrice, 0);
        EXPECT_EQ(p.costPrice, 0);
        EXPECT_EQ(p.costPriceLatest, 0);
        EXPECT_FALSE(p.imageUrl);
        EXPECT_EQ(p.stationCode, "nong");
        // The two availability flags default to true, so a row without them is a usable product,
        // whereas is_topping defaults to false.
        EXPECT_TRUE(p.isAvailable);
        EXPECT_TRUE(p.isActive);
        EXPECT_FALSE(p.isTopping);
        EXPECT_EQ(p.toppingUnit, "phần");
    }
}

TEST(ProductModel, ReadsEveryColumnAndKeepsEmptyTexts) {
    const Json row = Json::parse(R"({"id":"p2","store_id":"s1","name":"Trân châu","sku":"","category":"",
        "unit":"","product_type":"ingredient","stock_qty":-2.5,"min_stock":3,"sell_price":5000,"cost_price":1200.5,
        "cost_price_latest":1300,"image_url":"http://127.0.0.1/x.png","station_code":"","is_available":false,
        "is_active":false,"is_deleted":true,"is_topping":true,"topping_unit":"viên","updated_at":1700000000000})");
    const ProductModel p = ProductModel::fromMap(row);
    // An optional without a value does not equal any QString, so this passes only when the empty
    // text was kept as a value.
    EXPECT_EQ(p.sku, QString());
    EXPECT_EQ(p.category, QString());
    // Defaults replace missing or null columns only; an empty unit is not turned into "phần".
    EXPECT_EQ(p.unit, "");
    EXPECT_EQ(p.stationCode, "");
    EXPECT_EQ(p.productType, "ingredient");
    // Negative stock is read as it stands, with no clamping to zero.
    EXPECT_EQ(p.stockQty, -2.5);
    EXPECT_EQ(p.minStock, 3);
    EXPECT_EQ(p.sellPrice, 5000);
    EXPECT_EQ(p.costPrice, 1200.5);
    EXPECT_EQ(p.costPriceLatest, 1300);
    EXPECT_EQ(p.imageUrl, QString("http://127.0.0.1/x.png"));
    EXPECT_FALSE(p.isAvailable);
    EXPECT_FALSE(p.isActive);
    EXPECT_TRUE(p.isTopping);
    EXPECT_EQ(p.toppingUnit, "viên");
}

TEST(ProductModel, RowsWithWrongKindsOfValuesCannotBeRead) {
    // Nothing is converted between kinds: the text "12" is no number and the number 1 is no flag.
    // Null is an error only for id and name; other columns fall back to defaults.
    const struct {
        const char *column;
        Json value;
    } cases[] = {
        {"id", 12},           {"id", nullptr},        {"name", nullptr},    {"name", true},
        {"sell_price", "12"}, {"stock_qty", true},    {"unit", 1},          {"sku", 5},
        {"is_topping", "true"}, {"is_active", 1},     {"store_id", 7},      {"is_deleted", "no"},
        {"topping_unit", Json::array()},
    };
    for (const auto &c : cases) {
        Json row = minimalProduct();
        // Overwrites id or name where the minimal row already has them and adds the column
        // otherwise.
        row[c.column] = c.value;
        SCOPED_TRACE(std::string(c.column) + " = " + c.value.dump());
        EXPECT_THROW(ProductModel::fromMap(row), RowFormatError);
    }
    // A row has to be a JSON object; an array is refused as a whole.
    EXPECT_THROW(ProductModel::fromMap(Json::array()), RowFormatError);
    Json noName = minimalProduct();
    // A missing name is a separate case from the null one in the table, and both are refused.
    noName.erase("name");
    EXPECT_THROW(ProductModel::fromMap(noName), RowFormatError);
}

TEST(CustomerModel, NumbersDefaultToZeroAndVisitsAreTruncated) {
    const CustomerModel bare = CustomerModel::fromMap(Json{{"id", "c1"}, {"name", "Lan"}});
    EXPECT_EQ(bare.loyaltyPts, 0);
    EXPECT_EQ(bare.totalSpent, 0);
    EXPECT_EQ(bare.visitCount, 0);

    // real_balance is not checked below: a column of that kind must not stop the row from being
    // read. visit_count arrives as the floating number 3.0.
    const CustomerModel c = CustomerModel::fromMap(Json::parse(
        R"({"id":"c1","store_id":"s1","name":"Lan","phone":null,"email":"a@b.c","note":"","loyalty_pts":12.5,
            "total_spent":120000,"visit_count":3.0,"is_deleted":false,"real_balance":5})"));
    EXPECT_EQ(c.loyaltyPts, 12.5);
    EXPECT_EQ(c.totalSpent, 120000);
    EXPECT_EQ(c.visitCount, 3);
    // The fraction is cut off towards zero: 3.9 gives 3, not 4, and −2.7 gives −2, where rounding
    // down would give −3.
    EXPECT_EQ(CustomerModel::fromMap(Json{{"id", "c1"}, {"name", "Lan"}, {"visit_count", 3.9}}).visitCount, 3);
    EXPECT_EQ(CustomerModel::fromMap(Json{{"id", "c1"}, {"name", "Lan"}, {"visit_count", -2.7}}).visitCount, -2);
}

TEST(CustomerModel, RowsWithWrongKindsOfValuesCannotBeRead) {
    // A phone number sent as a JSON number is refused rather than turned into text, and is_deleted
    // must be a real boolean, so 0 does not pass for false.
    const struct {
        const char *column;
        Json value;
    } cases[] = {
        {"id", 1},          {"name", nullptr}, {"loyalty_pts", "5"}, {"total_spent", false},
        {"visit_count", "3"}, {"phone", 912345678}, {"email", true}, {"note", 1},
        {"store_id", 2},    {"is_deleted", 0},
    };
    for (const auto &c : cases) {
        Json row{{"id", "c1"}, {"name", "Lan"}};
        row[c.column] = c.value;
        SCOPED_TRACE(std::string(c.column) + " = " + c.value.dump());
        EXPECT_THROW(CustomerModel::fromMap(row), RowFormatError);
    }
}

} // namespace
