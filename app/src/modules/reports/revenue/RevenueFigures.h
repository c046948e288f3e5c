#pragma once
// The figures the revenue tab holds for its period, as its summary and its printout show them.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace app::reports {

struct CashierSplit {
    double cash = 0;
    double transfer = 0;
    double card = 0;
    double wallet = 0;
};

struct CashierFigure {
    QString name;
    double revenue = 0;
    std::optional<CashierSplit> split; // none when the stats carry no details for the name
};

struct WaiterFigure {
    QString name;
    int tables = 0;
};

struct DayFigure {
    QDate date;
    int orderCount = 0;
    double revenue = 0;
    double cash = 0;
    double nonCash = 0; // card and transfer
    double discount = 0;
    double wallet = 0;
};

struct RevenueFigures {
    double revenue = 0;
    int orderCount = 0;
    double avgPerOrder = 0;
    int uniqueCustomers = 0;
    double cash = 0;
    double transfer = 0;
    double card = 0;
    double wallet = 0;
    QList<CashierFigure> cashiers; // in the stats' order
    QList<WaiterFigure> waiters;
    QList<DayFigure> days; // a week's or month's days in date order; empty for today
};

} // namespace app::reports
