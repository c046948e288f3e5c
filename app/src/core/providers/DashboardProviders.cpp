#include "core/providers/DashboardProviders.h"

#include "core/providers/FiguresSignal.h"
#include "core/providers/SessionProvider.h"

#include <QTimer>
#include <algorithm>

namespace app {

using platform::Stream;
using platform::StreamSink;
using platform::state::AsyncValue;
using platform::state::Provider;
using platform::state::Ref;
using platform::state::StreamProvider;

namespace {

constexpr qint64 kRecheckMs = 3600LL * 1000;

// The local day the today cells are about; runs again just after the next local midnight (and at least hourly,
// in case the clock jumps).
const Provider<QDate> dashboardDayProvider(
    [](Ref ref) {
        const QDateTime now = DashboardRepository::now();
        const QDateTime next(now.date().addDays(1), QTime(0, 0), Qt::LocalTime);
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [ref] { ref.invalidateSelf(); });
        timer->start(int(std::clamp<qint64>(now.msecsTo(next) + 1, 1, kRecheckMs)));
        ref.onDispose([timer] {
            timer->stop();
            timer->deleteLater();
        });
        return now.date();
    },
    {.name = "dashboardDayProvider"});

// What a today cell's last run was about (store and day), one per container.
struct Subject {
    std::optional<QString> last;
};

const Provider<std::shared_ptr<Subject>> todayStatsSubject([](Ref) { return std::make_shared<Subject>(); },
                                                          {.name = "todayStatsSubject"});
const Provider<std::shared_ptr<Subject>> todayVoidSubject([](Ref) { return std::make_shared<Subject>(); },
                                                         {.name = "todayVoidSubject"});

// Watches the session and the day; a run about another store or day shows nothing of the last one.
void followSubject(const Ref &ref, const Provider<std::shared_ptr<Subject>> &memoCell) {
    const std::optional<SessionData> session = ref.watch(sessionProvider);
    const QDate day = ref.watch(dashboardDayProvider);
    const QString subject =
        (session ? session->storeId.value_or(QString()) : QString()) + QLatin1Char('|') + day.toString(Qt::ISODate);
    const std::shared_ptr<Subject> memo = ref.read(memoCell);
    if (memo->last && *memo->last != subject) ref.dropPreviousValue();
    memo->last = subject;
}

// `repo` stays alive until the read ends.
template <typename T>
QCoro::Task<> deliverOnce(std::shared_ptr<DashboardRepository> repo, QCoro::Task<T> task, StreamSink<T> sink) {
    try {
        T value = co_await task;
        repo.reset();
        if (sink.isCancelled()) co_return;
        sink.add(std::move(value));
        sink.close();
    } catch (...) {
        if (!sink.isCancelled()) sink.addError(std::current_exception());
    }
}

} // namespace

const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider(
    [](Ref) { return std::make_shared<DashboardRepository>(); }, {.name = "dashboardRepositoryProvider"});

const StreamProvider<DashboardStats> todayStatsProvider(
    [](Ref ref) {
        followSubject(ref, todayStatsSubject);
        ref.watch(salesFiguresChangedProvider);
        const std::shared_ptr<DashboardRepository> repo = ref.watch(dashboardRepositoryProvider);
        return Stream<DashboardStats>(
            [repo](StreamSink<DashboardStats> sink) { deliverOnce(repo, repo->getTodayStats(), sink); });
    },
    {.name = "todayStatsProvider", .keepPreviousWhileLoading = true});

const StreamProvider<VoidStats> todayVoidStatsProvider(
    [](Ref ref) {
        followSubject(ref, todayVoidSubject);
        const AsyncValue<DashboardStats> stats = ref.watch(todayStatsProvider);
        // One read per run of today's figures: wait while they read again.
        if (stats.isLoading()) return Stream<VoidStats>([](StreamSink<VoidStats>) {});
        const std::shared_ptr<DashboardRepository> repo = ref.watch(dashboardRepositoryProvider);
        return Stream<VoidStats>(
            [repo](StreamSink<VoidStats> sink) { deliverOnce(repo, repo->getTodayVoidStats(), sink); });
    },
    {.name = "todayVoidStatsProvider", .keepPreviousWhileLoading = true});

} // namespace app
