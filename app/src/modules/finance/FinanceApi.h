#pragma once
// What other modules use of the cash book. Automatic rows (sales, wallet top-ups, goods received, recipe costs,
// payroll) are booked only by the back end's function that owns the change, inside its own transaction:
//
//   PERFORM public.book_finance_record(p_id, p_store_id, p_type, p_amount, p_description, p_reference_id,
//                                      p_fund_type, p_recorded_at, p_once);
//
// (migration 0090; signed-in users cannot call it, migration 0091). On the device:
//
//   auto repo = ProviderContainer::instance().read(financeRepositoryProvider);
//   const std::optional<QString> fund = co_await repo->autoRecordFund(noteId, "expense");  // goods-received
//                                                                       // cancellation: the fund to pay back
//   invalidateFinanceCells();                                           // after a completed sale
//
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
