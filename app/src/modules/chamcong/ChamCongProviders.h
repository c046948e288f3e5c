#pragma once
// The time clock's cells: the shift list of the page (a member's own 30 newest shifts, or the store's 300
// newest for a manager) and the store's attendance point for the location badges.
#include "core/models/SessionData.h"
#include "core/models/ShiftRecord.h"
#include "modules/chamcong/ChamCongRules.h"
#include "platform/state/State.h"

#include <QList>
#include <optional>

namespace app {

// A shift list and whose it is, so a list read for another member, store or view is never shown as this one's
// while the cell reads again.
struct ShiftHistory {
    QString owner; // historyOwner() of the session it was read for
    QList<ShiftRecord> shifts;
};

QString historyOwner(const std::optional<SessionData> &session);
// The list of `value` when it belongs to `session` (also while it reloads, or after a failed reload), else null.
const QList<ShiftRecord> *shiftsOf(const platform::state::AsyncValue<ShiftHistory> &value,
                                   const std::optional<SessionData> &session);
// Of a temporary the pointer would dangle: keep the value first.
const QList<ShiftRecord> *shiftsOf(platform::state::AsyncValue<ShiftHistory> &&value,
                                   const std::optional<SessionData> &session) = delete;

inline constexpr int kManagerShiftLimit = 300;
inline constexpr int kMemberShiftLimit = 30;

QCoro::Task<ShiftHistory> loadMyShifts(std::optional<SessionData> session);

// Dropped when nothing watches it; keeps its last list while it reads again. Invalidated by clock-in and
// clock-out, a saved store point, and the manager view's refresh, retry and change feed.
extern const platform::state::FutureProvider<ShiftHistory> _myShiftsProvider;

// The store's "attendance_latitude", "attendance_longitude" and "attendance_radius" (200 when missing).
extern const platform::state::FutureProvider<chamcong::StoreLocation> _storeLocationProvider;

} // namespace app
