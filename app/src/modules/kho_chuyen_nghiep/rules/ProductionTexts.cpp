/*
 * Turns order, stock, recipe and cost values into the Vietnamese texts and small structs that the
 * tabs show, and picks and sorts the restock list. Nothing is kept between calls. Status codes are
 * matched exactly, with a fallback for any other word. The shortage lines read a StockWarning,
 * whose needed amount is in the line's unit when otherUnitKind is set and in the stock unit
 * otherwise.
 */
#include "modules/kho_chuyen_nghiep/rules/ProductionTexts.h"

#include "core/utils/CompactMoney.h"
#include "core/utils/DecimalText.h"
#include "core/utils/TypedNumber.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"

#include <algorithm>

namespace app::khopro {

QString dayText(const QDate &day) {
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString headerDayText(const QDate &day, const QDate &today) {
    return day == today ? QStringLiteral("Hôm nay, ") + dayText(day) : dayText(day);
}

QString emptyOrdersText(const std::optional<QString> &filter, const QDate &day) {
    if (!filter) return QStringLiteral("Không có lệnh SX ngày ") + dayText(day);
    // The label for any code without a branch below, so a new status would read as cancelled here
    // until it gets one.
    QString label = QStringLiteral("Đã hủy");
    if (*filter == QLatin1String("pending")) label = QStringLiteral("Chờ");
    else if (*filter == QLatin1String("done")) label = QStringLiteral("Hoàn thành");
    else if (*filter == QLatin1String("in_progress")) label = QStringLiteral("Đang làm");
    return QStringLiteral("Không có lệnh \"%1\" hôm nay").arg(label);
}

StatusLook statusLook(const QString &status) {
    if (status == QLatin1String("in_progress")) return {QStringLiteral("⚡ Đang làm"), palette::purple, false, true};
    if (status == QLatin1String("done")) return {QStringLiteral("✓ Hoàn thành"), palette::green, false, false};
    if (status == QLatin1String("cancelled")) return {QStringLiteral("✕ Đã hủy"), palette::grey, false, false};
    // An unknown status lands here too: it looks pending and has the actions, but canStart is true
    // only for exactly "pending".
    return {QStringLiteral("⏳ Chờ"), palette::amber, status == QLatin1String("pending"), true};
}

QString wholeText(double value) { return roundedDecimalText(value, 0); }

QString shortageNeedLine(const StockWarning &w) {
    return QStringLiteral("• %1: cần %2 %3, có %4")
        .arg(w.name, quantityText(w.needed), w.otherUnitKind ? w.lineUnit : w.unit,
             quantityText(w.available));
}

QString shortageGapLine(const StockWarning &w) {
    // Needed and available are in units that do not convert into each other, so no gap can be
    // subtracted; the line names both units instead.
    if (w.otherUnitKind)
        return QStringLiteral("• %1: cần %2 %3, kho tính theo %4")
            .arg(w.name, quantityText(w.needed), w.lineUnit, w.unit);
    return QStringLiteral("• %1: thiếu %2 %3").arg(w.name, quantityText(w.needed - w.available), w.unit);
}

Portions readPortions(const QString &text) {
    const std::optional<double> v = parseTypedQuantity(text.trimmed(), true);
    if (!v) return {std::nullopt, QStringLiteral("Nhập số phần hợp lệ")};
    if (*v <= 0) return {std::nullopt, QStringLiteral("Số phần phải lớn hơn 0")};
    return {v, QString()};
}

QList<StockItem> restockList(const QList<StockItem> &items) {
    QList<StockItem> out;
    for (const StockItem &s : items)
        if ((s.productType == QLatin1String("ingredient") || s.productType == QLatin1String("semi_finished")) &&
            s.isLowStock())
            out << s;
    // Among the items at or below 0 the ratio decides too: -2 of 4 (-0.5) comes before 0 of 4.
    // Above 0, 1 of 10 (0.1) comes before 3 of 5 (0.6), though 3 of 5 lacks fewer units. Equal
    // ratios keep the incoming order.
    std::stable_sort(out.begin(), out.end(), [](const StockItem &a, const StockItem &b) {
        const bool aOut = a.stockQty <= 0, bOut = b.stockQty <= 0;
        if (aOut != bOut) return aOut;
        return a.stockQty / a.minStock < b.stockQty / b.minStock;
    });
    return out;
}

int ingredientCount(const QList<StockItem> &items) {
    return int(std::count_if(items.begin(), items.end(),
                             [](const StockItem &s) { return s.productType == QLatin1String("ingredient"); }));
}

QString recipeTileLine(const RecipeModel &recipe) {
    return QStringLiteral("%1 NL  ·  %2 %3")
        .arg(recipe.ingredients.size())
        .arg(wholeText(recipe.servingSize), recipe.servingUnit);
}

ReportBounds reportBounds(const QDateTime &from, const QDateTime &to) {
    // Exactly 24 hours on, keeping the time of day, while the order bounds are cut to midnight: a
    // `to` of 5/3 15:30 gives logs up to 6/3 15:30 and orders up to 6/3 00:00.
    const QDateTime end = to.addSecs(24 * 3600);
    return {from, end, QDateTime(from.date(), QTime(0, 0)), QDateTime(to.date().addDays(1), QTime(0, 0))};
}

QString dateChipText(const QString &label, const QDateTime &date) {
    return QStringLiteral("%1 %2/%3")
        .arg(label, QString::number(date.date().day()), QString::number(date.date().month()));
}

FoodCostSummary foodCostSummary(QList<FoodCostDay> days) {
    // Text order is date order here only because the day is written "yyyy-MM-dd" with leading
    // zeros.
    std::stable_sort(days.begin(), days.end(), [](const FoodCostDay &a, const FoodCostDay &b) { return a.day < b.day; });
    double sum = 0;
    for (const FoodCostDay &d : days) sum += d.totalCost;
    // The average divides by the days in the list, not by the length of the period: 100 and 50 on
    // two days give 75, however long the period is. The empty case must stay apart, as it would
    // divide 0 by 0.
    return {_fmt(sum), days.isEmpty() ? QStringLiteral("—") : _fmt(sum / days.size()), days};
}

} // namespace app::khopro
