#pragma once
// The figures of one serving as the recipe screens show them: the margin (P − C) / P, the card scale (the list's
// badge), the detail scale (the profit card), the food-cost bars, the servings the stock allows and the detail's
// quantities. Thresholds include their bound (a margin of exactly 0.6 is the top band of both scales). Every
// rounded number is written by roundedDecimalText (halves away from zero).
#include <QRgb>
#include <QString>
#include <optional>

namespace app::khopro {

struct MarginBadge {
    QString text;
    QRgb color = 0;

    bool operator==(const MarginBadge &) const = default;
};

// (P − C) / P, none unless the price is above 0.
std::optional<double> marginOf(double cost, double price);

// Card scale: "Chưa gắn giá" grey without a price; else the margin as a whole percent + "% lãi", green from 0.6,
// amber from 0.3, red below (negative margins too).
MarginBadge cardBadge(double cost, double price);
// The card's food cost: C / P × 100 whole + "%" (empty without a price), and its bar's share clamped to 0…1.
QString cardFoodCostText(double cost, double price);
double cardFoodCostShare(double cost, double price);

// Detail scale (none without a price): "✦ Xuất sắc" green from 0.6, "✓ Tốt" green from 0.4, "⚠ Trung bình" amber
// from 0.3, "✗ Cần xem lại" red below.
std::optional<MarginBadge> detailBand(double cost, double price);
// A share as a percent with one decimal ("40.0%").
QString percentOneDecimal(double share);

// The profit card's bar: cost part and margin part, each the percent rounded to a whole number and clamped to
// 1…99 (neither vanishes: C = 0 gives 1 : 99, C > P gives 99 : 1).
struct BarSplit {
    int cost = 1;
    int margin = 99;

    bool operator==(const BarSplit &) const = default;
};
BarSplit profitBarSplit(double cost, double price);

// Servings the stock allows: rounded down (a serving the stock cannot make is never promised), then a space and
// the serving unit; green when the exact value is above 5, else amber.
MarginBadge servingsBadge(double servings, const QString &servingUnit);

// A quantity of the detail's table: whole numbers without decimals, others with one (0.25 → "0.3").
QString detailQuantityText(double quantity);

} // namespace app::khopro
