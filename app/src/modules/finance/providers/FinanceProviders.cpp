/*
 * Holds the cash book's state: the chosen period, fund and type filter, the records they select,
 * and the figures and categories shown beside them. A change of store, period or fund restarts the
 * record stream, and each change in the records makes the server sum the figures again. Figures
 * pass through two layers: a run computes them with a scope key, and a view shows them only when
 * that key matches the current selection. A timer moves the period on at local midnight.
 */
#include "modules/finance/providers/FinanceProviders.h"

#include "core/providers/CurrentStoreProvider.h"
#include "core/providers/FiguresSignal.h"
#include "core/utils/NameText.h"
#include "modules/finance/providers/FinanceClock.h"

#include <QTimer>
#include <algorithm>

namespace app {

using platform::state::AsyncValue;
using platform::state::Ref;

// ---- the period

PeriodNotifier::PeriodNotifier() = default;
PeriodNotifier::~PeriodNotifier() = default;

// A fresh or rebuilt notifier starts at today; m_kind is set as well so that the midnight update
// does not bring back an earlier choice.
DateRange PeriodNotifier::build() {
    scheduleMidnight();
    m_kind = Kind::Today;
    return DateRange::today(financeNow());
}

DateRange PeriodNotifier::select(Kind kind) {
    // Remembered because the state holds only dates: onMidnight needs to know which kind of period
    // to work out again.
    m_kind = kind;
    const QDateTime now = financeNow();
    DateRange range = kind == Kind::Week    ? DateRange::thisWeek(now)
                      : kind == Kind::Month ? DateRange::thisMonth(now)
                                            : DateRange::today(now);
    setState(range);
    scheduleMidnight();
    return range;
}

DateRange PeriodNotifier::setToday() { return select(Kind::Today); }
DateRange PeriodNotifier::setThisWeek() { return select(Kind::Week); }
DateRange PeriodNotifier::setThisMonth() { return select(Kind::Month); }

void PeriodNotifier::scheduleMidnight() {
    if (!m_midnight) {
        m_midnight = std::make_unique<QTimer>();
        m_midnight->setSingleShot(true);
        // The notifier owns the timer through m_midnight, so the captured pointer cannot be used
        // after the notifier is gone.
        QObject::connect(m_midnight.get(), &QTimer::timeout, [this] { onMidnight(); });
    }
    const QDateTime now = financeNow();
    const QDateTime next(now.date().addDays(1), QTime(0, 0), Qt::LocalTime);
    // The extra millisecond puts the timeout past midnight: at 23:59:59.500 it waits 501 ms. The
    // upper bound of 24 hours also keeps the value within int; on a 25-hour day the timer fires
    // early, onMidnight finds nothing changed and arms it again.
    m_midnight->start(int(std::clamp<qint64>(now.msecsTo(next) + 1, 1, 24 * 3600 * 1000)));
}

void PeriodNotifier::onMidnight() {
    const DateRange current = state();
    const QDateTime now = financeNow();
    const DateRange next = m_kind == Kind::Week    ? DateRange::thisWeek(now)
                           : m_kind == Kind::Month ? DateRange::thisMonth(now)
                                                   : DateRange::today(now);
    // At midnight the end bound moves even when the week or month stays the same, so listeners are
    // told. After an early timeout both bounds are equal and nothing is reloaded.
    if (next.from != current.from || next.to != current.to) setState(next);
    scheduleMidnight();
}

const platform::state::NotifierProvider<PeriodNotifier> periodProvider({.name = "periodProvider"});
const platform::state::NotifierProvider<FundNotifier> selectedFundProvider({.name = "selectedFundProvider"});
const platform::state::NotifierProvider<FinanceFilterNotifier> financeFilterProvider({.name = "financeFilterProvider"});

// Turns the selected fund into a query filter; "all", like any other value, becomes none, which
// means no restriction.
std::optional<QString> fundFilter(const QString &fund) {
    if (fund == QStringLiteral("cash") || fund == QStringLiteral("bank")) return fund;
    return std::nullopt;
}

// ---- repository and records

const platform::state::Provider<std::shared_ptr<FinanceRepository>>
    financeRepositoryProvider([](Ref) { return std::make_shared<FinanceRepository>(); },
                              {.name = "financeRepositoryProvider"});

const platform::state::StreamProvider<QList<FinanceRecordModel>> financeRecordsProvider(
    [](Ref ref) {
        // Each watched value is a dependency: when one changes, a new stream replaces the old one,
        // whose bounds and fund are fixed.
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        const DateRange period = ref.watch(periodProvider);
        const QString fund = ref.watch(selectedFundProvider);
        return ref.watch(financeRepositoryProvider)->watchRecords(store, period.from, fundFilter(fund), period.to);
    },
    {.name = "financeRecordsProvider"});

const platform::state::Provider<AsyncValue<QList<FinanceRecordModel>>> filteredRecordsProvider(
    [](Ref ref) {
        using V = AsyncValue<QList<FinanceRecordModel>>;
        const std::optional<QString> filter = ref.watch(financeFilterProvider);
        const V records = ref.watch(financeRecordsProvider);
        const QList<FinanceRecordModel> *list = records.valueOrNull();
        // Loading and error states without a list pass through untouched, as does the full list
        // when no type is chosen.
        if (!list || !filter) return records;
        QList<FinanceRecordModel> kept;
        for (const FinanceRecordModel &r : *list)
            if (r.type == *filter) kept.append(r);
        // Keeps the loading mark, so a filtered list still shows that newer records are on their
        // way.
        return records.isLoading() ? V::reloading(V::data(kept)) : V::data(kept);
    },
    {.name = "filteredRecordsProvider"});

// ---- figures

namespace {

// A computation's figures with what they were computed for (store, bounds, fund).
struct ScopedStats {
    QString scope;
    FinanceStats stats;
};

// Joins what the figures depend on, such as
// s1|2024-05-14T17:00:00.000Z|2024-05-15T17:00:00.000Z|cash. The label is left out because it does
// not change the figures. The run and its view must both build their key here, or they would not
// match.
QString scopeOf(const std::optional<QString> &store, const DateRange &range, const std::optional<QString> &fund) {
    return store.value_or(QString()) + QLatin1Char('|') + range.from.toString(Qt::ISODateWithMs) + QLatin1Char('|') +
           range.to.toString(Qt::ISODateWithMs) + QLatin1Char('|') + fund.value_or(QString());
}

// The key is made from the same arguments as the request, before waiting, so it describes the
// answer even if the selection changes meanwhile. The shared pointer keeps the repository alive
// until the answer is in.
QCoro::Task<ScopedStats> computeStats(std::shared_ptr<FinanceRepository> repo, std::optional<QString> store,
                                      DateRange range, std::optional<QString> fund) {
    const QString scope = scopeOf(store, range, fund);
    FinanceStats stats = co_await repo->getStats(store, range, fund);
    co_return ScopedStats{scope, std::move(stats)};
}

// The run's value when it was computed for `scope`; loading while a computation for another scope is all there is.
AsyncValue<FinanceStats> forScope(const AsyncValue<ScopedStats> &run, const QString &scope) {
    using V = AsyncValue<FinanceStats>;
    if (const ScopedStats *s = run.valueOrNull(); s && s->scope == scope)
        return run.isLoading() ? V::reloading(V::data(s->stats)) : V::data(s->stats);
    // An error left from before does not count while a new computation is under way.
    if (run.hasError() && !run.isLoading()) return V::error(run.error());
    return V::loading();
}

// Dependencies shared by the run and its view (the view asks the same question to know the scope).
struct PeriodScope {
    std::optional<QString> store;
    DateRange range;
    std::optional<QString> fund;
};

PeriodScope periodScope(const Ref &ref) {
    return {ref.watch(currentStoreIdProvider), ref.watch(periodProvider), fundFilter(ref.watch(selectedFundProvider))};
}

PeriodScope todayScope(const Ref &ref) {
    // The clock is not a provider, so midnight alone does not rerun this. The update comes through
    // financeRecordsProvider, which follows the period that the midnight timer moves on.
    return {ref.watch(currentStoreIdProvider), DateRange::today(financeNow()),
            fundFilter(ref.watch(selectedFundProvider))};
}

const platform::state::FutureProvider<ScopedStats> periodStatsRun(
    [](Ref ref) {
        const PeriodScope s = periodScope(ref);
        // Watched for the dependency alone; the list is not summed here. Each change of its state
        // has the server compute the figures again.
        ref.watch(financeRecordsProvider);
        ref.watch(cashBookFiguresChangedProvider);
        return computeStats(ref.read(financeRepositoryProvider), s.store, s.range, s.fund);
    },
    {.name = "financeStatsRun", .keepPreviousWhileLoading = true});

const platform::state::FutureProvider<ScopedStats> todayStatsRun(
    [](Ref ref) {
        const PeriodScope s = todayScope(ref);
        ref.watch(financeRecordsProvider);
        ref.watch(cashBookFiguresChangedProvider);
        return computeStats(ref.read(financeRepositoryProvider), s.store, s.range, s.fund);
    },
    {.name = "todayFinanceStatsRun", .keepPreviousWhileLoading = true});

// One category per name however its accents were typed (a row an older device stored decomposed beside the same
// name composed): the row stored composed stands for the name, at the place the name first comes.
QCoro::Task<QList<FinanceCategoryModel>> readCategories(std::shared_ptr<FinanceRepository> repo,
                                                        std::optional<QString> store, QString type) {
    // The repository is a by-value parameter so that it outlives this wait.
    const QList<FinanceCategoryModel> rows = co_await repo->getCategories(store, type);
    QList<FinanceCategoryModel> out;
    for (const NamedGroup<FinanceCategoryModel> &name :
         groupByName(rows, [](const FinanceCategoryModel &c) { return c.name; })) {
        // The first row stands for the name unless a composed one is found. With a decomposed row
        // first and a composed one second, the second is chosen and the name still appears once.
        const FinanceCategoryModel *chosen = &name.items.first();
        for (const FinanceCategoryModel &row : name.items)
            if (row.name == nameKey(row.name)) {
                chosen = &row;
                break;
            }
        out.append(*chosen);
    }
    co_return out;
}

} // namespace

const platform::state::Provider<AsyncValue<FinanceStats>> financeStatsProvider(
    [](Ref ref) {
        const PeriodScope s = periodScope(ref);
        // The view works out the key from the live selection, so a run that has not caught up yet
        // is noticed.
        return forScope(ref.watch(periodStatsRun), scopeOf(s.store, s.range, s.fund));
    },
    {.name = "financeStatsProvider"});

const platform::state::Provider<AsyncValue<FinanceStats>> todayFinanceStatsProvider(
    [](Ref ref) {
        const AsyncValue<ScopedStats> run = ref.watch(todayStatsRun);
        const PeriodScope s = todayScope(ref);
        return forScope(run, scopeOf(s.store, s.range, s.fund));
    },
    {.name = "todayFinanceStatsProvider"});

const platform::state::FutureProvider<QList<FinanceCategoryModel>> incomeCategoriesProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        return readCategories(ref.watch(financeRepositoryProvider), store, QStringLiteral("income"));
    },
    {.name = "incomeCategoriesProvider"});

const platform::state::FutureProvider<QList<FinanceCategoryModel>> expenseCategoriesProvider(
    [](Ref ref) {
        const std::optional<QString> store = ref.watch(currentStoreIdProvider);
        return readCategories(ref.watch(financeRepositoryProvider), store, QStringLiteral("expense"));
    },
    {.name = "expenseCategoriesProvider"});

// Makes the cells fetch again without a change of store, period or fund. The two views are not
// listed because they watch the runs and follow them; the category lists are left as they are.
void invalidateFinanceCells() {
    auto &c = platform::state::ProviderContainer::instance();
    c.invalidate(financeRecordsProvider);
    c.invalidate(periodStatsRun);
    c.invalidate(todayStatsRun);
}

} // namespace app
