#pragma once
// Which of the store's templates are the signed-in member's right now (the my-tasks list).
//
//   QList<OpsTaskTemplateModel> mine = templatesForMember(templates, session, roles, shifts, now);
//
// A template is the member's when the member's user id is among its assigned ids (any role, shift or day);
// otherwise every condition it sets must hold: its role is the member's store role (the one the session's role
// text counts under, `storeRoleIndexFor`: a joined member's "waiter" is the store's "Phục vụ", else "Nhân viên"),
// its shift is the shift current at `now` (the first in the given order; none while the shifts leave a gap),
// and its weekdays (when not empty) hold `now`'s weekday. The templates keep their order.
#include "core/models/SessionData.h"
#include "core/models/ShiftConfig.h"
#include "modules/ops/models/OpsRoleModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace app::ops {

// The id of the first shift current at `time`, or none.
std::optional<QString> detectCurrentShift(const QList<ShiftConfig> &shifts, const QDateTime &time);

// The member's store role: the role the session's role text counts under (`storeRoleIndexFor`).
std::optional<OpsRoleModel> memberRole(const QList<OpsRoleModel> &roles, const QString &sessionRole);

// What the rule needs to know of the moment and the member, fixed once.
struct MemberContext {
    QString userId;
    std::optional<QString> roleId;   // the member's store role
    std::optional<QString> shiftId;  // the current shift
    int weekday = 1;                 // 1 (Monday) … 7 (Sunday)

    static MemberContext of(const SessionData &session, const QList<OpsRoleModel> &roles,
                            const QList<ShiftConfig> &shifts, const QDateTime &now);
};

bool appliesTo(const OpsTaskTemplateModel &t, const MemberContext &member);

QList<OpsTaskTemplateModel> templatesForMember(const QList<OpsTaskTemplateModel> &templates,
                                               const MemberContext &member);
QList<OpsTaskTemplateModel> templatesForMember(const QList<OpsTaskTemplateModel> &templates,
                                               const SessionData &session, const QList<OpsRoleModel> &roles,
                                               const QList<ShiftConfig> &shifts, const QDateTime &now);

} // namespace app::ops
