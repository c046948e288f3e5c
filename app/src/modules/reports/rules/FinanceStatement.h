#pragma once
// The finance tab's profit card and statement rows from the cash book's figures.
#include "modules/finance/models/FinanceStats.h"

#include <QList>
#include <QString>
#include <optional>

namespace app {

struct StatementRow {
    enum class Style { bold, indented, expense, profit };
    QString item;  // written exactly, the two leading blanks of sub-rows included
    QString value; // reportMoney
    QString share;
    Style style = Style::indented;
};

// Rows of "Kết quả kinh doanh" in order.
QList<StatementRow> statementRows(const FinanceStats &stats);

// "+ 1.5 Tr Đ" / "- 350 K Đ"; positive when the profit is 0 or more.
bool profitIsPositive(const FinanceStats &stats);
QString profitCardAmount(const FinanceStats &stats);
// "75.0%", or "0%" without income.
QString profitMargin(const FinanceStats &stats);

// The growth notice's figure: none when the previous income is not above 0 or the growth is 0.
std::optional<double> noticeGrowth(const FinanceStats &stats);
// "Thu nhập tăng 12.5% so với kỳ trước" / "Thu nhập giảm 12.5% so với kỳ trước".
QString growthNotice(double growth);

} // namespace app
