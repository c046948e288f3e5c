#pragma once
// The cash book's cells: the three choices (period, fund, type) and what derives from them. The choices are
// app-wide for the run and shared with the report screen; every cell holding store data follows the session's
// current store (currentStoreIdProvider), so a store switch reads the new store and shows nothing of the old.
//
// The selected period is recomputed at local midnight for the new day (a "Hôm nay" chosen yesterday becomes
// today). The figures cells keep their last value while they recompute for the same store, period and fund,
// and show loading when one of these changed.
#include "modules/finance/FinanceApi.h"
#include "modules/finance/models/DateRange.h"
#include "modules/finance/models/FinanceCategoryModel.h"
#include "modules/finance/models/FinanceRecordModel.h"
#include "modules/finance/models/FinanceStats.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QTimer;

namespace app {

class PeriodNotifier : public platform::state::Notifier<DateRange> {
public:
    enum class Kind { Today, Week, Month };

    PeriodNotifier();
    ~PeriodNotifier() override;
    DateRange build() override;
    // Each computes its period from the clock and publishes it (listeners hear it even when it is unchanged).
    DateRange setToday();
    DateRange setThisWeek();
    DateRange setThisMonth();
    Kind kind() const { return m_kind; }

private:
    DateRange select(Kind kind);
    void scheduleMidnight();
    void onMidnight();

    Kind m_kind = Kind::Today;
    std::unique_ptr<QTimer> m_midnight;
};

// "all", "cash" or "bank".
class FundNotifier : public platform::state::Notifier<QString> {
public:
    QString build() override { return QStringLiteral("all"); }
    void setAll() { setState(QStringLiteral("all")); }
    void setCash() { setState(QStringLiteral("cash")); }
    void setBank() { setState(QStringLiteral("bank")); }
};

// None (both types), "income" or "expense".
class FinanceFilterNotifier : public platform::state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build() override { return std::nullopt; }
    void showAll() { setState(std::nullopt); }
    void showIncome() { setState(QStringLiteral("income")); }
    void showExpense() { setState(QStringLiteral("expense")); }
};

extern const platform::state::NotifierProvider<PeriodNotifier> periodProvider;
extern const platform::state::NotifierProvider<FundNotifier> selectedFundProvider;
extern const platform::state::NotifierProvider<FinanceFilterNotifier> financeFilterProvider;

// The records of the selected period and fund, newest first (FinanceRepository::watchRecords).
extern const platform::state::StreamProvider<QList<FinanceRecordModel>> financeRecordsProvider;
// financeRecordsProvider's state with its list narrowed to the type filter (no read of its own).
extern const platform::state::Provider<platform::state::AsyncValue<QList<FinanceRecordModel>>> filteredRecordsProvider;
// The figures of the selected period and fund; recomputed whenever the records cell changes and when the store's
// cash book changes on any device (cashBookFiguresChangedProvider: also for a reader of the reports, who may not
// read the records).
extern const platform::state::Provider<platform::state::AsyncValue<FinanceStats>> financeStatsProvider;
// Today's figures of the selected fund, whatever the period, recomputed as financeStatsProvider; "today" is taken
// afresh at each computation.
extern const platform::state::Provider<platform::state::AsyncValue<FinanceStats>> todayFinanceStatsProvider;
// The store's categories of one type as the entry sheet offers them: one per name however its accents were typed.
extern const platform::state::FutureProvider<QList<FinanceCategoryModel>> incomeCategoriesProvider;
extern const platform::state::FutureProvider<QList<FinanceCategoryModel>> expenseCategoriesProvider;

// The fund filter a fund choice sends: none for "all".
std::optional<QString> fundFilter(const QString &fund);

} // namespace app
