#pragma once
// The fund ledger the cash book exports for the accountant: a CSV text (UTF-8 with a byte-order mark, LF line
// ends, "," between fields) with a title, the period, the export time, the opening balance and one line per record
// with its voucher number and the balance after it. Only a description can need quotes; every other field is
// written bare.
#include "modules/finance/models/FinanceRecordModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace app {

struct FundLedgerInput {
    QList<FinanceRecordModel> records; // every record of the period and fund, any order
    std::optional<QString> typeFilter; // lines only for this type; the balance still counts every record
    double openingBalance = 0;         // income minus expense before the period
    QString fund;                      // "all", "cash" or "bank"
    QString periodLabel;               // "Hôm nay", "Tuần này" or "Tháng này"
    QDateTime exportedAt;              // local time
};

// "TIỀN MẶT", "TIỀN GỬI NGÂN HÀNG" or, for every fund, "TẤT CẢ QUỸ".
QString fundTitle(const QString &fund);
// "So_Chi_Tiet_Quy_<fund>_<yyyyMMdd_HHmm>.csv"
QString fundLedgerFileName(const QString &fund, const QDateTime &exportedAt);
// A description as one field: every "," and line feed becomes a space and nothing else changes; a description
// that still holds a double quote or a carriage return is quoted as the data export quotes (csvQuoted), so it
// reads back as written.
QString ledgerText(const QString &description);
QByteArray buildFundLedger(const FundLedgerInput &input);

} // namespace app
