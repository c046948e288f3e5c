#pragma once
// The cells of the staff screen. Both follow the session and are dropped when no screen watches them.
//
//   _staffListProvider: the store's members (StaffService::getStaffList); empty without a store. A reload keeps
//     the list on screen until the new one arrives; a failed read is the cell's error.
//   _shiftConfigsProvider: the store's active shift configurations (ShiftConfigService::getShifts, which
//     creates the three default shifts for a store without any); empty without a store.
#include "core/models/SessionData.h"
#include "core/models/ShiftConfig.h"
#include "core/models/StaffMember.h"
#include "platform/state/State.h"

#include <QList>

namespace app::staff {

extern const platform::state::FutureProvider<QList<StaffMember>> _staffListProvider;
extern const platform::state::FutureProvider<QList<ShiftConfig>> _shiftConfigsProvider;

// The session's store; empty without one.
QString sessionStore(const std::optional<SessionData> &session);

} // namespace app::staff
