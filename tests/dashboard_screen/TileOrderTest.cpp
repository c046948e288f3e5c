// The tile order kept across builds.
#include "modules/dashboard/rules/DashboardRules.h"

#include <gtest/gtest.h>

using app::dashboard::TileOrder;

TEST(DashboardTileOrder, MergesKeepsAndRefills) {
    TileOrder order;
    const std::optional<QString> waiter = QStringLiteral("waiter");
    order.merge({"pos", "table", "kho"}, waiter, {});
    EXPECT_EQ(order.keys, QStringList({"pos", "table", "kho"}));

    // A picked module went to the end; the catalogue lists it earlier: it stays where it is.
    order.keys = {"pos", "table", "kho", "finance"};
    order.merge({"pos", "finance", "table", "kho"}, waiter, {});
    EXPECT_EQ(order.keys, QStringList({"pos", "table", "kho", "finance"}));

    // Gone from the catalogue: dropped; removed during the edit: not merged back; new ones: appended.
    order.merge({"pos", "table", "kho", "report"}, waiter, {"kho"});
    EXPECT_EQ(order.keys, QStringList({"pos", "table", "kho", "report"}));
    order.keys.removeAll("kho");
    order.merge({"pos", "table", "kho", "report"}, waiter, {"kho"});
    EXPECT_EQ(order.keys, QStringList({"pos", "table", "report"}));

    // The last tile removed: the next build refills from the catalogue.
    order.keys.clear();
    order.merge({"pos"}, waiter, {"pos"});
    EXPECT_EQ(order.keys, QStringList({"pos"}));

    // Another role: the catalogue's order again.
    order.keys = {"table", "pos"};
    order.merge({"pos", "table"}, QStringLiteral("cashier"), {});
    EXPECT_EQ(order.keys, QStringList({"pos", "table"}));
}
