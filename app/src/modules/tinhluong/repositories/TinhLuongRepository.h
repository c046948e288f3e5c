#pragma once
// Payroll's back-end tables: periods, records, items, the member's payslips, the generation from the time
// clock's shifts and the period lifecycle. Holds no state; tagged "[TinhLuong]" in the developer output.
//
//   auto repo = container.read(tinhLuongRepositoryProvider);
//   PayrollPeriodModel p = co_await repo->createPeriod("2025-03-01", "Tháng 3/2025", "2025-03-31", idKept);
//   int n = co_await repo->generateForPeriod(p);                  // shifts + configurations → records
//   AddedItem a = co_await repo->addItem(recordId, "bonus", "Thưởng Tết", 200000, std::nullopt, itemId);
//   co_await repo->updatePeriodStatus(p.id, "pending_review");    // then "approved"
//   PaymentOutcome paid = co_await repo->markRecordPaid(recordId, "cash");   // the last one closes the period
//
// Reads print "[TinhLuong] <read> error: …" and throw (a failed read is never an empty list). Writes go
// through the back-end functions, which check the period's state under its lock; their refusals arrive as
// AppError with the server's Vietnamese message. Without a store, reads give empty results and writes fail
// with "Chưa chọn quán".
#include "core/repositories/KeptSave.h"
#include "modules/tinhluong/models/MyPayslipEntry.h"
#include "modules/tinhluong/models/PayrollItemModel.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "modules/tinhluong/rules/PayParams.h"
#include "modules/tinhluong/rules/ShiftAggregation.h"
#include "platform/backend/RepositoryBase.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace app::tinhluong {

// Members with their closed shifts of a window, members in the order of their first row.
using MemberShiftRows = QList<std::pair<QString, QList<ShiftRow>>>;
// Members with their worked time (and display name), in the same order.
using MemberSummaries = QList<std::pair<QString, StaffShiftSummary>>;

// What paying one record did.
struct PaymentOutcome {
    PayrollRecordModel record;
    PayrollPeriodModel period;
    bool periodClosed = false;  // this payment was the period's last: it is now "paid"
    bool expenseBooked = false; // and its salaries were booked in the cash book (false: booked before)
};

// What adding an item came to: the record with its totals now and, when the item id held another item before
// (StoredDifferent), that item's type, label, amount and note (none when the server cannot tell).
struct AddedItem {
    rows::SaveOutcome outcome = rows::SaveOutcome::Written;
    PayrollRecordModel record;
    std::optional<PayrollItemModel> stored;
};

// What creating a period came to, and the period as stored under its id.
using CreatedPeriod = rows::SaveResult<PayrollPeriodModel>;

class TinhLuongRepository : public platform::backend::RepositoryBase {
public:
    // Its calls go through `client` (nullptr: the shared client, looked up at each call).
    explicit TinhLuongRepository(platform::backend::BackendClient *client = nullptr) : m_client(client) {}

    // The current store ("auth_store_id", else "store_id"); an empty id counts as none.
    static QCoro::Task<std::optional<QString>> _storeId();

    // The store's periods, newest created first, each with the sum of its records' net pay as total (a period
    // without records keeps its stored total). A stored total more than 1 đồng off is corrected on the server
    // in the background ("[TinhLuong] auto-healed period …" / "[TinhLuong] heal error: …").
    QCoro::Task<QList<PayrollPeriodModel>> fetchPeriods();
    // The period's records, staff names Z to A.
    QCoro::Task<QList<PayrollRecordModel>> fetchRecords(QString periodId);
    QCoro::Task<std::optional<PayrollRecordModel>> fetchRecordById(QString recordId);
    // The record's items, newest first.
    QCoro::Task<QList<PayrollItemModel>> fetchItems(QString recordId);
    // The signed-in member's own records of the store, newest first, with their period's name and dates; empty
    // without a store or session.
    QCoro::Task<QList<MyPayslipEntry>> fetchMyPayslips();
    // One record with its period's name, dates and status (the report's payslip); none when it is not there.
    QCoro::Task<std::optional<MyPayslipEntry>> fetchRecordWithPeriod(QString recordId);
    // A member's closed shifts of the current store whose clock-in lies in the period's window, newest first.
    QCoro::Task<QList<ShiftRow>> fetchMemberShifts(QString userId, QString fromDate, QString toDate);
    // Sets the period's total to the sum of its records' net pay (computed by the server); answers it.
    QCoro::Task<qint64> updatePeriodTotal(QString periodId);

    // Closed shifts of the store whose clock-in lies in the period's window, by member.
    QCoro::Task<MemberShiftRows> _fetchRawShiftRows(QString fromDate, QString storeId, QString toDate);
    // Who worked in the period and under which name (user_accounts.display_name, "" when none), with their
    // time at the fixed 8-hour threshold. Empty when nobody worked.
    QCoro::Task<MemberSummaries> aggregateShifts(QString fromDate, QString storeId, QString toDate);
    // Saves the records of a draft period for the given members (their own overtime thresholds apply), in one
    // server transaction; answers how many records were written or kept (paid ones are kept as they are).
    // A failed shift read writes nothing.
    QCoro::Task<int> generatePeriodRecords(QString fromDate, QString periodId, QList<MemberPayConfig> configs,
                                           QString toDate);
    // One member's record of a draft period from a computed input; answers its id.
    QCoro::Task<QString> upsertRecord(PayrollInput input, QString periodId);
    // The whole generation of a period: shifts, salary configurations, pay parameters, records. Any failed
    // read stops it before anything is written. Answers the count (0 when nobody worked).
    QCoro::Task<int> generateForPeriod(PayrollPeriodModel period);

    // Adds an item (idempotent on `itemId`: keep it across retries; empty makes one) and answers the record
    // with its new totals. Refused once the record is paid or the period approved. A repeated id writes nothing
    // and answers StoredSame or StoredDifferent (with what the id holds).
    QCoro::Task<AddedItem> addItem(QString recordId, QString itemType, QString label, qint64 amount,
                                            std::optional<QString> note = std::nullopt, QString itemId = QString());
    // Deletes an item and answers the record's new state; none when the item was already gone.
    QCoro::Task<std::optional<PayrollRecordModel>> deleteItem(QString itemId);

    // A new draft period ("yyyy-MM-dd" dates). Re-send the same `periodId` on a retry: an earlier try that
    // landed is answered as it was stored. Start after end: "Ngày bắt đầu không được sau ngày kết thúc"; days
    // shared with another period of the store: the server's "Kỳ lương trùng thời gian với kỳ …".
    QCoro::Task<PayrollPeriodModel> createPeriod(QString fromDate, QString name, QString toDate,
                                                 QString periodId = QString());
    // createPeriod, telling what the save came to: after a duplicate of the id the stored period is compared
    // with name and dates sent (StoredSame / StoredDifferent); `stored` is always the period as stored.
    QCoro::Task<CreatedPeriod> savePeriod(QString fromDate, QString name, QString toDate, QString periodId);
    // "pending_review" from "draft", "approved" from "pending_review" (stamps locked_at).
    QCoro::Task<PayrollPeriodModel> updatePeriodStatus(QString periodId, QString status);
    // Pays a record of an approved period ("cash", "transfer", "momo"); a paid record changes nothing. The
    // last unpaid one makes the period paid and books its net pay once in the cash book, per fund paid from
    // ("cash" in the cash fund, "transfer" and "momo" in the bank fund).
    QCoro::Task<PaymentOutcome> markRecordPaid(QString recordId, QString method);

private:
    platform::backend::BackendClient &backend() const { return m_client ? *m_client : sb(); }

    platform::backend::BackendClient *m_client;
};

} // namespace app::tinhluong
