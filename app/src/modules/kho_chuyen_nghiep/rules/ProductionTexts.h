#pragma once
// Texts and lists of the production, overview and report tabs, apart from their widgets.
#include "modules/kho/models/StockItem.h"
#include "modules/kho_chuyen_nghiep/models/RecipeModel.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionReports.h"

#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

namespace app::khopro {

// "5/3/2025"; "Hôm nay, 5/3/2025" when `day` is `today`.
QString dayText(const QDate &day);
QString headerDayText(const QDate &day, const QDate &today);
// The order list's empty text for a status filter (none: all).
QString emptyOrdersText(const std::optional<QString> &filter, const QDate &day);

// How an order status is shown on the production card.
struct StatusLook {
    QString badge;
    QRgb color = 0;
    bool canStart = false;    // "Bắt đầu"
    bool hasActions = false;  // "Hoàn thành" and "Hủy lệnh"
};
StatusLook statusLook(const QString &status);

// A quantity as a whole number, halves away from zero (2.5 → "3").
QString wholeText(double value);
// One line of the completion's shortage dialog: "• Bột: cần 0.6 kg, có 0.5" (up to 3 decimals).
QString shortageNeedLine(const StockWarning &w);
// One line of the new-order sheet's shortage box: "• Bột: thiếu 0.1 kg".
QString shortageGapLine(const StockWarning &w);
// The sheet's portions: a number above 0 through the shared parser ("1,5" = 1.5), else the message to show.
struct Portions {
    std::optional<double> value;
    QString error;
};
Portions readPortions(const QString &text);

// The restock list: ingredients and semi-finished products watched and at or below their minimum; at or below
// 0 first, then by stock ÷ minimum.
QList<StockItem> restockList(const QList<StockItem> &items);
// Stock items of type exactly "ingredient".
int ingredientCount(const QList<StockItem> &items);
// "4 NL  ·  1 phần".
QString recipeTileLine(const RecipeModel &recipe);

// The report period. Logs: [from, to + 24 h) as instants; orders: scheduled on [date(from), date(to + 1 day)).
struct ReportBounds {
    QDateTime logsFrom;
    QDateTime logsTo;
    QDateTime ordersFrom;
    QDateTime ordersTo;
};
ReportBounds reportBounds(const QDateTime &from, const QDateTime &to);
// "Từ 6/12".
QString dateChipText(const QString &label, const QDateTime &date);
// "Tổng giá vốn" and "TB/ngày" ("—" without a day); days oldest first.
struct FoodCostSummary {
    QString total;
    QString perDay;
    QList<FoodCostDay> days;
};
FoodCostSummary foodCostSummary(QList<FoodCostDay> days);

} // namespace app::khopro
