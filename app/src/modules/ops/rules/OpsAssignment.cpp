/*
 * Narrows a store's templates to the ones that concern one member at one moment. The session
 * overload first fixes member and moment in a MemberContext, then passes it to the plain overload,
 * which puts each template to appliesTo. Nothing here keeps state or reads the clock, so the
 * caller's time alone decides shift and weekday.
 */
#include "modules/ops/rules/OpsAssignment.h"

#include "core/models/RoleNames.h"

namespace app::ops {

std::optional<QString> detectCurrentShift(const QList<ShiftConfig> &shifts, const QDateTime &time) {
    for (const ShiftConfig &shift : shifts)
        if (shift.isCurrentShift(time)) return shift.id;
    return std::nullopt;
}

std::optional<OpsRoleModel> memberRole(const QList<OpsRoleModel> &roles, const QString &sessionRole) {
    QStringList names;
    for (const OpsRoleModel &role : roles) names << role.name;
    // The index counts positions in names, which gets one entry per role in the same order;
    // skipping a role in the loop above would make it point at the wrong role.
    const std::optional<int> index = storeRoleIndexFor(sessionRole, names);
    if (!index) return std::nullopt;
    return roles.at(*index);
}

MemberContext MemberContext::of(const SessionData &session, const QList<OpsRoleModel> &roles,
                                const QList<ShiftConfig> &shifts, const QDateTime &now) {
    MemberContext m;
    m.userId = session.userId;
    if (const auto role = memberRole(roles, session.role)) m.roleId = role->id;
    m.shiftId = detectCurrentShift(shifts, now);
    m.weekday = now.date().dayOfWeek();
    return m;
}

bool appliesTo(const OpsTaskTemplateModel &t, const MemberContext &member) {
    // Tested first because it overrides the conditions below. It only adds people: a member who
    // isn't listed can still qualify through those conditions.
    if (t.assignedStaffIds.contains(member.userId)) return true;
    if (t.storeRoleId && t.storeRoleId != member.roleId) return false;
    // A set shift differs from an empty member shift, so between shifts a template bound to one is
    // refused.
    if (t.shiftConfigId && t.shiftConfigId != member.shiftId) return false;
    if (t.activeDays && !t.activeDays->isEmpty() && !t.activeDays->contains(member.weekday)) return false;
    return true;
}

QList<OpsTaskTemplateModel> templatesForMember(const QList<OpsTaskTemplateModel> &templates,
                                               const MemberContext &member) {
    QList<OpsTaskTemplateModel> out;
    for (const OpsTaskTemplateModel &t : templates)
        if (appliesTo(t, member)) out << t;
    return out;
}

QList<OpsTaskTemplateModel> templatesForMember(const QList<OpsTaskTemplateModel> &templates,
                                               const SessionData &session, const QList<OpsRoleModel> &roles,
                                               const QList<ShiftConfig> &shifts, const QDateTime &now) {
    return templatesForMember(templates, MemberContext::of(session, roles, shifts, now));
}

} // namespace app::ops
