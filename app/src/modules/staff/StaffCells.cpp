/*
 * Two providers load the member list and the shift list for the store of the current session. Each
 * loader watches sessionProvider, so a new session runs it again, and returns an empty list
 * without calling its service when there is no store id.
 */
#include "modules/staff/StaffCells.h"

#include "core/providers/SessionProvider.h"
#include "core/services/staff/ShiftConfigService.h"
#include "core/services/staff/StaffService.h"

namespace app::staff {

using platform::state::Ref;

// A missing session and a session without a store both give an empty string, so one isEmpty() test
// covers both.
QString sessionStore(const std::optional<SessionData> &session) {
    return session && session->storeId ? *session->storeId : QString();
}

const platform::state::FutureProvider<QList<StaffMember>> _staffListProvider(
    [](Ref ref) -> QCoro::Task<QList<StaffMember>> {
        const QString store = sessionStore(ref.watch(sessionProvider));
        if (store.isEmpty()) co_return QList<StaffMember>{};
        co_return co_await StaffService::getStaffList(store);
    },
    {.name = "_staffListProvider", .autoDispose = true, .keepPreviousWhileLoading = true});

const platform::state::FutureProvider<QList<ShiftConfig>> _shiftConfigsProvider(
    [](Ref ref) -> QCoro::Task<QList<ShiftConfig>> {
        const QString store = sessionStore(ref.watch(sessionProvider));
        if (store.isEmpty()) co_return QList<ShiftConfig>{};
        co_return co_await ShiftConfigService::getShifts(store);
    },
    {.name = "_shiftConfigsProvider", .autoDispose = true, .keepPreviousWhileLoading = true});

} // namespace app::staff
