/*
 * Supplies the time clock with the shift history and the store's attendance location through two
 * auto-disposed providers. The history provider watches the session and runs loadMyShifts, which
 * stamps its result with historyOwner(). As that provider keeps its previous value while loading,
 * shiftsOf() compares the stamp with the current session and withholds a list loaded for another
 * one.
 */
#include "modules/chamcong/ChamCongProviders.h"

#include "core/providers/AppProviders.h"
#include "core/providers/CurrentStoreProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/AppSettingsRepository.h"
#include "core/services/staff/StaffService.h"

#include <QDebug>

namespace app {

namespace {
QString orNull(const QString &text) { return text.isEmpty() ? QStringLiteral("null") : text; }
} // namespace

// User u1 in store s1 gives "u1|s1|m" as a manager and "u1|s1|s" otherwise; without a store the
// middle part is empty. The role is included because it changes which shifts are loaded.
QString historyOwner(const std::optional<SessionData> &session) {
    if (!session) return {};
    return session->userId + QLatin1Char('|') + session->storeId.value_or(QString()) + QLatin1Char('|') +
           (chamcong::isManager(session) ? QLatin1Char('m') : QLatin1Char('s'));
}

// nullptr means no history for this session, while an empty list means it loaded without shifts.
// The pointer refers into the value's own history, so it must not outlive it.
const QList<ShiftRecord> *shiftsOf(const platform::state::AsyncValue<ShiftHistory> &value,
                                   const std::optional<SessionData> &session) {
    const ShiftHistory *history = value.valueOrNull();
    if (!history || history->owner != historyOwner(session)) return nullptr;
    return &history->shifts;
}

QCoro::Task<ShiftHistory> loadMyShifts(std::optional<SessionData> session) {
    ShiftHistory history;
    // Stamped before the early return, so that the empty result without a store also matches its
    // session.
    history.owner = historyOwner(session);
    if (!session || !session->storeId || session->storeId->isEmpty()) {
        qInfo().noquote() << "[ChamCong] ⚠️ storeId=null | userId=" + orNull(session ? session->userId : QString()) +
                                 " | role=" + orNull(session ? session->role : QString()) +
                                 " | isOwner=" + (session ? (session->isOwner ? "true" : "false") : "null");
        co_return history;
    }
    const bool manager = chamcong::isManager(session);
    const QString storeId = *session->storeId;
    qInfo().noquote() << "[ChamCong] getShifts → storeId=" + storeId + " | isManager=" + (manager ? "true" : "false") +
                             " | role=" + orNull(session->role);
    // Stays unset for a manager; others pass their own id.
    std::optional<QString> user;
    if (!manager) user = session->userId;
    history.shifts = co_await StaffService::getShifts(manager ? kManagerShiftLimit : kMemberShiftLimit, storeId, user);
    qInfo().noquote() << "[ChamCong] getShifts ← " + QString::number(history.shifts.size()) + " ca";
    co_return history;
}

const platform::state::FutureProvider<ShiftHistory> _myShiftsProvider(
    [](platform::state::Ref ref) { return loadMyShifts(ref.watch(sessionProvider)); },
    {.name = "_myShiftsProvider", .autoDispose = true, .keepPreviousWhileLoading = true});

const platform::state::FutureProvider<chamcong::StoreLocation> _storeLocationProvider(
    [](platform::state::Ref ref) -> QCoro::Task<chamcong::StoreLocation> {
        // The id itself is not used: watching it reruns the load when the store changes, which the
        // read below would not do.
        ref.watch(currentStoreIdProvider);
        const std::shared_ptr<AppSettingsRepository> repo = ref.read(settingsRepositoryProvider);
        chamcong::StoreLocation location;
        location.lat = co_await repo->attendanceLat();
        location.lng = co_await repo->attendanceLng();
        location.radius = co_await repo->attendanceRadius();
        co_return location;
    },
    {.name = "_storeLocationProvider", .autoDispose = true});

} // namespace app
