/*
 * Reads the received-goods answer into a short ranked list and derives each bar's length and
 * opacity from a group's place in it. The bar length relies on the first group having the highest
 * cost, which the sort during reading ensures.
 */
#include "modules/reports/rules/StockReport.h"

#include "core/models/RowReader.h"

#include <algorithm>

namespace app {

StockReport StockReport::fromJson(const Json &answer) {
    const RowReader r(answer, "report_stock_received");
    StockReport report;
    report.total = r.number("total");
    report.count = r.wholeNumber("count");
    // A missing or non-array list leaves the top empty, while the total and count are still read.
    if (answer.contains("top") && answer["top"].is_array()) {
        for (const Json &g : answer["top"]) {
            const RowReader gr(g, "report_stock_received.top");
            const QString name = gr.text("name", QString()).trimmed();
            report.top << StockGroup{name.isEmpty() ? QStringLiteral("?") : name, gr.number("quantity"),
                                     gr.number("cost")};
        }
    }
    // The server sends them largest first; keep that promise whatever it sends.
    std::stable_sort(report.top.begin(), report.top.end(),
                     [](const StockGroup &a, const StockGroup &b) { return a.cost > b.cost; });
    // Cutting only after the sort keeps the five highest costs.
    if (report.top.size() > 5) report.top = report.top.mid(0, 5);
    return report;
}

double stockBarFraction(const StockReport &report, int index) {
    if (index < 0 || index >= report.top.size()) return 0;
    // The floor of 1 avoids dividing by zero when all costs are 0. With a first cost of 200, a
    // group costing 50 gets 0.25.
    const double max = std::max(1.0, report.top.first().cost);
    return std::clamp(report.top[index].cost / max, 0.0, 1.0);
}

double stockBarOpacity(int index, int count) {
    if (count <= 0) return 0.8;
    // Fades down the list: with five groups, index 0 gives 0.8 and index 4 gives 0.4.
    return (1.0 - double(index) / count) * 0.5 + 0.3;
}

} // namespace app
