#pragma once
// What other modules use of the cash book. Stock, loyalty, tables, counter and payroll book their automatic rows
// only through this API (never by writing `finance_records` themselves):
//
//   auto repo = ProviderContainer::instance().read(financeRepositoryProvider);
//   AutoFinanceRecord row{.id = bookingId,           // made once, kept across retries of this booking
//                         .type = "income", .amount = total, .description = "Bán hàng " + orderNo,
//                         .referenceId = orderId, .fundType = "cash", .recordedAt = paidAt,
//                         .oncePerReference = true};
//   const bool written = co_await repo->bookAutoRecord(row);            // false: booked before, nothing written
//   const std::optional<QString> fund = co_await repo->autoRecordFund(noteId, "expense");  // goods-received
//                                                                       // cancellation: the fund to pay back
//   invalidateFinanceCells();                                           // after a completed sale
//
// A module's own SQL function books inside its transaction with
//   PERFORM public.book_finance_record(p_id, p_store_id, p_type, p_amount, p_description, p_reference_id,
//                                      p_fund_type, p_recorded_at, p_once);
// (migration 0090; answers whether it wrote the row, refuses non-members and bad values with 4xx codes).
// A module that calls this API links the finance module: velico_module(<name> DEPENDS finance).
#include "modules/finance/data/FinanceRepository.h"
#include "platform/state/State.h"

#include <memory>

namespace app {

// The one FinanceRepository of the run.
extern const platform::state::Provider<std::shared_ptr<FinanceRepository>> financeRepositoryProvider;

// Makes the cash book read again what a sale changes: its records, the selected period's figures and today's
// figures (financeRecordsProvider, financeStatsProvider, todayFinanceStatsProvider).
void invalidateFinanceCells();

} // namespace app
