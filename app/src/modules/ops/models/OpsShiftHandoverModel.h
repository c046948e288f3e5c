#pragma once
// One row of `ops_shift_handovers`, written once (read back only to compare a retry with what its id stored).
//
//   OpsShiftHandoverModel h = OpsShiftHandoverModel::draft(session, pendingLogs, issuesText, notesText, today);
//   h.id = keptId.take();   // a retry after an unknown outcome re-sends the same id
//   rows::SaveOutcome o = co_await repo->createHandover(h);
#include "modules/ops/models/OpsDailyLogModel.h"

#include <velico/Json.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace app {
struct SessionData;
}

namespace app::ops {

struct OpsShiftHandoverModel {
    QString id;
    QString storeId;                     // the session's store; empty when it has none
    std::optional<QString> fromShiftId;  // always none
    QString handoverDate;                // local "yyyy-MM-dd"
    QString createdBy;
    QString createdByName;
    std::optional<QString> issues;       // trimmed; none when blank
    std::optional<QString> notes;        // trimmed; none when blank
    QStringList pendingTasks;            // ids of the member's logs of the day still "pending"

    bool operator==(const OpsShiftHandoverModel &) const = default;

    // A new handover (new id) of the session's member: the texts trimmed (blank: none) and the ids of the
    // logs whose status is exactly "pending", in their order.
    static OpsShiftHandoverModel draft(const SessionData &session, const QList<OpsDailyLogModel> &logs,
                                       const QString &issues, const QString &notes, const QDate &day);

    // The nine columns, as written.
    Json toMap() const;
};

} // namespace app::ops
