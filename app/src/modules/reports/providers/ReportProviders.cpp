/*
 * Reads the current month's revenue from the dashboard repository and offers it as a provider.
 */
#include "modules/reports/providers/ReportProviders.h"

#include "core/providers/DashboardProviders.h"

namespace app {

namespace {

QCoro::Task<double> monthRevenue(std::shared_ptr<DashboardRepository> repo) {
    const QDate today = DashboardRepository::now().date();
    const QDate first(today.year(), today.month(), 1);
    const qint64 start = QDateTime(first, QTime(0, 0)).toMSecsSinceEpoch();
    // Adding a month to the 1st also crosses the year: 1 December is followed by 1 January of the
    // next year.
    const qint64 end = QDateTime(first.addMonths(1), QTime(0, 0)).toMSecsSinceEpoch();
    const DashboardStats stats = co_await repo->getStatsForRange(start, end);
    co_return stats.revenue;
}

} // namespace

const platform::state::FutureProvider<double> _monthRevProvider(
    [](platform::state::Ref ref) {
        // The watched value itself is not used; watching only makes this provider run again when
        // today's figures change.
        ref.watch(todayStatsProvider);
        return monthRevenue(ref.read(dashboardRepositoryProvider));
    },
    {.name = "_monthRevProvider", .autoDispose = true, .keepPreviousWhileLoading = true});

} // namespace app
