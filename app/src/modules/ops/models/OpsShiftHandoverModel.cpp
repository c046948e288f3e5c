/*
 * Makes a handover from the session and the form's texts, and turns it into the row to insert.
 * createHandover uses toMap both for the insert and for comparing a retry, so a change to a
 * column's form here changes what counts as the same handover.
 */
#include "modules/ops/models/OpsShiftHandoverModel.h"

#include "core/models/SessionData.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/ops/models/OpsText.h"

namespace app::ops {

OpsShiftHandoverModel OpsShiftHandoverModel::draft(const SessionData &session, const QList<OpsDailyLogModel> &logs,
                                                   const QString &issues, const QString &notes, const QDate &day) {
    OpsShiftHandoverModel h;
    h.id = rows::newId();
    // An empty store is let through here; createHandover refuses it before anything is sent.
    h.storeId = session.storeId.value_or(QString());
    h.handoverDate = day.toString(QStringLiteral("yyyy-MM-dd"));
    h.createdBy = session.userId;
    h.createdByName = session.userName;
    h.issues = trimmedOrNone(issues);
    h.notes = trimmedOrNone(notes);
    for (const OpsDailyLogModel &log : logs)
        if (log.status == QLatin1String("pending")) h.pendingTasks << log.id;
    return h;
}

Json OpsShiftHandoverModel::toMap() const {
    // Starting from an array makes a handover without pending tasks write [] and not null.
    Json pending = Json::array();
    for (const QString &id : pendingTasks) pending.push_back(rows::text(id));
    return Json{{"id", rows::text(id)},
                {"store_id", rows::text(storeId)},
                {"from_shift_id", rows::textOrNull(fromShiftId)},
                {"handover_date", rows::text(handoverDate)},
                {"created_by", rows::text(createdBy)},
                {"created_by_name", rows::text(createdByName)},
                {"issues", rows::textOrNull(issues)},
                {"notes", rows::textOrNull(notes)},
                {"pending_tasks", pending}};
}

} // namespace app::ops
