/*
 * Formats the finance figures as display text: statement rows, the profit card and the growth
 * notice. The shares all go through one helper that measures an amount against the income, so the
 * rule for missing income sits in one place. For the notice, noticeGrowth decides whether there is
 * anything to show and growthNotice then words it.
 */
#include "modules/reports/rules/FinanceStatement.h"

#include "core/utils/CompactMoney.h"
#include "modules/finance/FinanceText.h"
#include "modules/reports/rules/ReportMoney.h"

#include <cmath>

namespace app {

namespace {

// Share of the income: one decimal and "%", or `none` when there is no income.
QString shareOf(double amount, double income, const QString &none) {
    // Written as a negation so that a NaN income also takes the fallback; `income <= 0` would let
    // it through.
    if (!(income > 0)) return none;
    return reportPercent(amount / income * 100.0);
}

} // namespace

QList<StatementRow> statementRows(const FinanceStats &s) {
    using Style = StatementRow::Style;
    const QString zero = QStringLiteral("0%");
    QList<StatementRow> rows;
    rows << StatementRow{QStringLiteral("I. Doanh thu từ bán hàng"), reportMoney(s.income), QStringLiteral("100%"),
                         Style::bold};
    rows << StatementRow{QStringLiteral("  1. Tiền hàng"), reportMoney(s.income), QStringLiteral("100%"),
                         Style::indented};
    rows << StatementRow{QStringLiteral("  2. Tiền thuế GTGT"), reportMoney(0), zero, Style::indented};
    rows << StatementRow{QStringLiteral("II. Chi phí"), reportMoney(s.expense), shareOf(s.expense, s.income, zero),
                         Style::expense};
    // Without categories a single zero row keeps the expense block from standing empty.
    if (s.expenseByCategory.isEmpty()) {
        rows << StatementRow{QStringLiteral("  1. Chi phí khác"), reportMoney(0), zero, Style::indented};
    } else {
        int n = 0;
        // Numbers the categories from 1 in the order they are stored.
        for (const auto &[name, amount] : s.expenseByCategory)
            rows << StatementRow{QStringLiteral("  %1. %2").arg(++n).arg(name), reportMoney(amount),
                                 shareOf(amount, s.income, QStringLiteral("0.0%")), Style::indented};
    }
    rows << StatementRow{QStringLiteral("III. Lợi nhuận từ bán hàng (I - II)"), reportMoney(s.profit),
                         shareOf(s.profit, s.income, zero), Style::profit};
    return rows;
}

// NaN counts as not positive, and 0 as positive.
bool profitIsPositive(const FinanceStats &s) { return !std::isnan(s.profit) && s.profit >= 0; }

QString profitCardAmount(const FinanceStats &s) {
    // The sign comes from the prefix, so the number must be absolute or a loss would show two
    // minus signs. NaN shows as "- " and a zero amount.
    const double magnitude = std::isnan(s.profit) ? 0 : std::fabs(s.profit);
    return (profitIsPositive(s) ? QStringLiteral("+ ") : QStringLiteral("- ")) + _fmt(magnitude);
}

QString profitMargin(const FinanceStats &s) { return shareOf(s.profit, s.income, QStringLiteral("0%")); }

std::optional<double> noticeGrowth(const FinanceStats &s) {
    const std::optional<double> growth = incomeGrowth(s);
    if (!growth || *growth == 0 || std::isnan(*growth)) return std::nullopt;
    return growth;
}

// The verb carries the direction and the figure is absolute: -12.5 reads "giảm 12.5%". A growth of
// 0 would also read as a fall, so noticeGrowth filters it out first.
QString growthNotice(double growth) {
    return (growth > 0 ? QStringLiteral("Thu nhập tăng ") : QStringLiteral("Thu nhập giảm ")) +
           reportPercent(std::fabs(growth)) + QStringLiteral(" so với kỳ trước");
}

} // namespace app
