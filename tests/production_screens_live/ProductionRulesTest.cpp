// The texts and lists of the production, overview and report tabs.
#include "modules/kho_chuyen_nghiep/rules/ProductionTexts.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::khopro;

namespace {

// The unit is kg for every item, so the tests vary just stock, minimum and type.
StockItem stockItem(const QString &name, double stock, double min, const QString &type = QStringLiteral("ingredient")) {
    StockItem s;
    s.name = name;
    s.unit = QStringLiteral("kg");
    s.stockQty = stock;
    s.minStock = min;
    s.productType = type;
    return s;
}

} // namespace

// The second argument is the current day: equal dates add the "Hôm nay" prefix, while a day's
// difference leaves the plain date. Day and month carry no leading zero.
TEST(ProductionTexts, DayAndEmptyTextsOnTheFifthOfMarch) {
    const QDate day(2025, 3, 5);
    EXPECT_EQ(headerDayText(day, day), QString::fromUtf8("Hôm nay, 5/3/2025"));
    EXPECT_EQ(headerDayText(day, day.addDays(1)), QStringLiteral("5/3/2025"));
    // Without a filter the text names the date; with one it names the status label and says today,
    // leaving the date out.
    const struct {
        std::optional<QString> filter;
        const char *text;
    } cases[] = {{std::nullopt, "Không có lệnh SX ngày 5/3/2025"},
                 {QStringLiteral("pending"), "Không có lệnh \"Chờ\" hôm nay"},
                 {QStringLiteral("in_progress"), "Không có lệnh \"Đang làm\" hôm nay"},
                 {QStringLiteral("done"), "Không có lệnh \"Hoàn thành\" hôm nay"},
                 {QStringLiteral("cancelled"), "Không có lệnh \"Đã hủy\" hôm nay"}};
    for (const auto &c : cases) EXPECT_EQ(emptyOrdersText(c.filter, day), QString::fromUtf8(c.text));
}

TEST(ProductionTexts, StatusesQuantitiesShortagesAndPortions) {
    EXPECT_TRUE(statusLook("pending").canStart);
    EXPECT_FALSE(statusLook("in_progress").canStart);
    EXPECT_TRUE(statusLook("in_progress").hasActions);
    EXPECT_FALSE(statusLook("done").hasActions);
    EXPECT_FALSE(statusLook("cancelled").hasActions);
    // An unknown status borrows the waiting badge and keeps its actions but cannot be started,
    // unlike a real "pending".
    EXPECT_EQ(statusLook("weird").badge, QString::fromUtf8("⏳ Chờ"));
    EXPECT_TRUE(statusLook("weird").hasActions);
    EXPECT_FALSE(statusLook("weird").canStart);
    // A half is rounded up; printf-style formatting with no decimals would turn 2.5 into 2.
    EXPECT_EQ(wholeText(2.5), QStringLiteral("3"));

    // 0.5 kg in stock, 600 gram needed.
    const StockWarning flour{QString::fromUtf8("Bột"), 0.6, 0.5, QStringLiteral("kg")};
    EXPECT_EQ(shortageNeedLine(flour), QString::fromUtf8("• Bột: cần 0.6 kg, có 0.5"));
    // In binary 0.6 - 0.5 comes out slightly under 0.1, so the gap has to be rounded before it is
    // shown.
    EXPECT_EQ(shortageGapLine(flour), QString::fromUtf8("• Bột: thiếu 0.1 kg"));

    // A comma is accepted as the decimal sign, and the next case shows that surrounding spaces are
    // ignored.
    EXPECT_DOUBLE_EQ(*readPortions("1,5").value, 1.5);
    EXPECT_DOUBLE_EQ(*readPortions(" 2 ").value, 2);
    // Empty text, non-numbers, zero and negatives all give no value, so callers must check value
    // before dereferencing it.
    for (const char *bad : {"", "abc", "0", "-2"}) EXPECT_FALSE(readPortions(bad).value) << bad;
    EXPECT_EQ(readPortions("-2").error, QString::fromUtf8("Số phần phải lớn hơn 0"));
}

TEST(ProductionTexts, RestockOrderAndCounts) {
    const QList<StockItem> items{stockItem("half", 1, 2),
                                 stockItem("at min", 2, 2),
                                 stockItem("negative", -1, 2),
                                 stockItem("no min", 0, 0),
                                 stockItem("fine", 5, 2),
                                 stockItem("semi", 1, 1, "semi_finished"),
                                 stockItem("finished low", 0, 3, "finished"),
                                 stockItem("quarter", 1, 4)};
    QStringList names;
    for (const StockItem &s : restockList(items)) names << s.name;
    // An item is listed when its minimum is above zero and its stock is at or below it, and
    // "finished" goods are left out. The order is by stock over minimum: -0.5, 0.25, 0.5, then 1
    // twice, where "at min" stays ahead of "semi" as in the input.
    EXPECT_EQ(names, (QStringList{"negative", "quarter", "half", "at min", "semi"}));
    // Counts by type alone, whatever the stock: eight items less the semi-finished and the
    // finished one.
    EXPECT_EQ(ingredientCount(items), 6);
    RecipeModel r;
    // Four blank ingredients are enough, since the line uses just their number; the one portion is
    // the model's default.
    r.ingredients = QList<RecipeIngredientModel>(4);
    EXPECT_EQ(recipeTileLine(r), QString::fromUtf8("4 NL  ·  1 phần"));
}

TEST(ProductionTexts, ReportBoundsAndFoodCost) {
    const QDateTime day(QDate(2025, 3, 14), QTime(0, 0));
    // The same day at both ends: that whole day.
    ReportBounds same = reportBounds(day, day);
    EXPECT_EQ(same.logsFrom, day);
    // The log end lies 24 hours past the chosen end, so picking one day at both ends still spans
    // that day instead of nothing.
    EXPECT_EQ(same.logsTo, day.addSecs(24 * 3600));
    EXPECT_EQ(same.ordersFrom.date(), day.date());
    EXPECT_EQ(same.ordersTo.date(), QDate(2025, 3, 15));
    // A 7-day range from 15:20: logs at the same time of day, orders from the start of the first day.
    const QDateTime now(QDate(2025, 3, 14), QTime(15, 20));
    const ReportBounds week = reportBounds(now.addSecs(-7 * 24 * 3600), now);
    EXPECT_EQ(week.logsFrom, QDateTime(QDate(2025, 3, 7), QTime(15, 20)));
    // The same 24 hours are added here, from 15:20 on the 14th to 15:20 on the 15th, while the
    // order bounds drop the time of day.
    EXPECT_EQ(week.logsTo, QDateTime(QDate(2025, 3, 15), QTime(15, 20)));
    EXPECT_EQ(week.ordersFrom, QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
    EXPECT_EQ(week.ordersTo, QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
    EXPECT_EQ(dateChipText(QString::fromUtf8("Từ"), QDateTime(QDate(2024, 12, 6), QTime(8, 0))),
              QString::fromUtf8("Từ 6/12"));
    // A label containing %1 must come through unchanged, so the date is appended and not filled
    // into the label as a pattern.
    EXPECT_EQ(dateChipText(QStringLiteral("Từ %1"), QDateTime(QDate(2024, 12, 6), QTime(8, 0))),
              QStringLiteral("Từ %1 6/12"));

    // Given newest first on purpose: the summary has to sort the days itself, so the 13th comes
    // out first.
    const FoodCostSummary two = foodCostSummary({{"2025-03-14", 50000}, {"2025-03-13", 100000}});
    EXPECT_EQ(two.total, QString::fromUtf8("150 K Đ"));
    EXPECT_EQ(two.perDay, QString::fromUtf8("75 K Đ"));
    EXPECT_EQ(two.days.first().day, QStringLiteral("2025-03-13"));
    const FoodCostSummary none = foodCostSummary({});
    EXPECT_EQ(none.total, QString::fromUtf8("0 Đ"));
    // No days means no average, and the dash stands in for a division by zero.
    EXPECT_EQ(none.perDay, QString::fromUtf8("—"));
}
