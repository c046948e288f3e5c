#pragma once
// The goods received in a month as the stock tab shows them: the notes' total and count, and the five product
// names with the highest received cost.
#include <velico/Json.h>

#include <QList>
#include <QString>

namespace app {

struct StockGroup {
    QString name; // "?" for lines without a name
    double quantity = 0;
    double cost = 0;
};

struct StockReport {
    double total = 0;
    int count = 0;
    QList<StockGroup> top; // at most five, largest cost first

    // The answer of report_stock_received.
    static StockReport fromJson(const Json &answer);
};

// The bar under group `index`: its cost over the first group's (at least 1), and its navy opacity
// (1 − index / count) × 0.5 + 0.3.
double stockBarFraction(const StockReport &report, int index);
double stockBarOpacity(int index, int count);

} // namespace app
