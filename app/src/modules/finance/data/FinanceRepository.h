#pragma once
// The cash book's access to `finance_records` and `finance_categories`.
//
// Reads that the cash-book cells make take the store as an argument (the cells follow the session's current
// store, so a store switch never reads with the previous store) and send it as the request's "x-store-id".
// Writes, and the API other modules call (see FinanceApi.h), use the current store of the preferences.
// Reads are never cut at the server's 1000 rows (page by page).
#include "core/repositories/KeptSave.h"
#include "modules/finance/models/DateRange.h"
#include "modules/finance/models/FinanceCategoryModel.h"
#include "modules/finance/models/FinanceRecordModel.h"
#include "modules/finance/models/FinanceStats.h"
#include "platform/async/Stream.h"
#include "platform/backend/RepositoryBase.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

// A manual entry of the entry sheet (addRecord's named arguments).
struct ManualFinanceRecord {
    QString type; // "income" or "expense"
    double amount = 0;
    std::optional<QString> categoryId;
    std::optional<QString> description;
    QString fundType; // "cash" or "bank"
    QString id;       // empty: a new id; a retried save passes the id of its first attempt
};

class FinanceRepository : protected platform::backend::RepositoryBase {
public:
    // `client`: the device whose manual records addRecord writes (nullptr: the shared client).
    explicit FinanceRepository(platform::backend::BackendClient *client = nullptr) : m_client(client) {}

    // The store's records with recorded_at in [from, to) (and the fund when given), newest first: one list
    // after a first read, then a fresh read of the period each time the store's rows change (followed through
    // the robust row stream on "finance_records"). A read that finishes after a newer one is dropped. A failed
    // read ends the stream with its error. No store: one empty list and the end.
    platform::Stream<QList<FinanceRecordModel>> watchRecords(std::optional<QString> store, QDateTime from,
                                                             std::optional<QString> fundType, QDateTime to) const;

    // Income, expense, expense by category name ("Khác" without a known category), the previous period's
    // income (the same length before `from`) and the count. No store: all zero. Failures reach the caller.
    QCoro::Task<FinanceStats> getStats(std::optional<QString> store, DateRange range,
                                       std::optional<QString> fundType) const;

    // The store's categories ("income", "expense" or both), by name Z→A. No store: none.
    QCoro::Task<QList<FinanceCategoryModel>> getCategories(std::optional<QString> store,
                                                           std::optional<QString> type = std::nullopt) const;

    // Income minus expense of the store's records before `before` (the fund's when given). Fails with
    // "Không tìm thấy thông tin cửa hàng" without a store.
    QCoro::Task<double> openingBalance(std::optional<QString> store, QDateTime before,
                                       std::optional<QString> fundType) const;

    // Inserts a manual record at the current instant; then the audit line (tag "checkout"). Answers the outcome
    // and, in `stored`, the record under the id (with the id made when none was given). A duplicate of the id
    // means an earlier attempt landed: the stored row is read back and compared (type, amount, category, note,
    // fund): StoredSame or StoredDifferent, the audit line only for StoredSame; a row that cannot be read back
    // is OutcomeUnknown. Fails with "Chưa chọn quán" without a store, and refuses an amount that is not above 0
    // or a fund other than "cash" and "bank".
    QCoro::Task<rows::SaveResult<ManualFinanceRecord>> addRecord(ManualFinanceRecord record) const;

    // Deletes a manual record of the current store, then writes the audit line. A delete that removes nothing
    // (an automatic record, one already gone, or one of another store) fails with "Không thể xoá giao dịch này"
    // and writes no line.
    QCoro::Task<> deleteRecord(QString id) const;

    // ---- the API of other modules (FinanceApi.h)

    // The fund of the current store's automatic row of `referenceId` and `type`, or none when there is none
    // (or no store).
    QCoro::Task<std::optional<QString>> autoRecordFund(QString referenceId, QString type) const;

private:
    platform::backend::BackendClient *m_client = nullptr;
};

} // namespace app
