#pragma once
// The figures of one cash-book period.
#include <QList>
#include <QPair>
#include <QString>

namespace app {

struct FinanceStats {
    double income = 0;
    double expense = 0;
    double profit = 0;     // income − expense
    double prevIncome = 0; // income of the period of equal length that ends where this one starts
    // Category name → expense, in the order the names first occur among the period's expense rows; rows without
    // a known category of the store under "Khác".
    QList<QPair<QString, double>> expenseByCategory;
    int recordCount = 0;

    bool operator==(const FinanceStats &) const = default;
};

} // namespace app
