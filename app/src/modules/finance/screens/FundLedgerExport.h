#pragma once
// The cash book's export: the records on screen become the fund ledger (export/FundLedger.h), written to the
// temporary folder and handed to the share sheet as "text/csv".
#include "modules/finance/models/DateRange.h"
#include "modules/finance/models/FinanceRecordModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace app {

struct FundLedgerRequest {
    QList<FinanceRecordModel> records; // every record of the period and fund (the list before the type chip)
    std::optional<QString> typeFilter; // the type chip
    DateRange period;
    QString fund;                 // "all", "cash" or "bank"
    std::optional<QString> store; // the store the records are of
};

class FundLedgerExport {
public:
    // What the screen shows now, read from the cells. None, with the red message "Không có dữ liệu để xuất file!",
    // while the records load or failed, or when the listed records are empty.
    static std::optional<FundLedgerRequest> capture(QWidget *context);
    // Reads the opening balance, writes the file and shares it; a failure shows "Lỗi xuất file: " and its text over
    // `context`. Answers the file's path (empty after a failure). Never throws.
    static QCoro::Task<QString> run(QPointer<QWidget> context, FundLedgerRequest request);
};

} // namespace app
