#pragma once
// A café as a busy day leaves it, on the test back end: long names, amounts up to 1,234,567,890 đ, notes, three
// zones with open tables and kitchen tickets, products with stock, a goods-received note, customers with wallets,
// staff with long names and their shifts, cash-book rows, a payroll period, checklist tasks, recipes, vouchers.
#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

namespace pagefit {

struct Cafe {
    QString store, owner, cashier;
    QByteArray ownerToken, cashierToken;
    QString ownerName, cashierName, storeName;
    QString period, record, purchaseOrder;
    QDate day;                  // the local day it was seeded on: its sales' day
    QMap<QString, QString> ids; // every row id of the scripts by its key ("P1", "SE1", "CU1" …)

    QString id(const QString &key) const { return ids.value(key); }

    // Seeded once per test program.
    static const Cafe &seeded();
};

// The café's texts written as cafés write them ("&", "%1 %2", tags, quotes, a backslash, emoji: names, categories,
// options, notes), which every view must show as written, in its texts and tool tips.
QStringList writtenAsIs();

} // namespace pagefit
