/*
 * Builds the day's report in one pass over the logs and then sorts it. Each log is appended to one
 * staff group and one role group, found through hashes from key to list position. Counts and
 * shares are not stored in the groups but worked out from their logs on request, so the sort has
 * to come after the last append.
 */
#include "modules/ops/models/OpsReportData.h"

#include "core/models/RowReader.h"
#include "core/utils/NameText.h"

#include <algorithm>

namespace app::ops {

OpsReportTemplate OpsReportTemplate::fromMap(const Json &row) {
    const RowReader r(row, "ops_task_templates");
    OpsReportTemplate t;
    t.id = r.requiredText("id");
    t.title = r.text("title", QString());
    t.storeRoleId = r.optionalText("store_role_id");
    // Without this, fromLogs would look up an empty role id and label the logs otherRoleLabel()
    // instead of allRolesLabel().
    if (t.storeRoleId && t.storeRoleId->isEmpty()) t.storeRoleId.reset();
    return t;
}

// The match is exact, so a log with any other status adds to the total but to none of the three
// counts, which may then sum to less than the total.
int countStatus(const QList<OpsDailyLogModel> &logs, const QString &status) {
    return int(std::count_if(logs.begin(), logs.end(), [&](const OpsDailyLogModel &l) { return l.status == status; }));
}

double completionShare(const QList<OpsDailyLogModel> &logs) {
    // The division would be 0/0, a NaN, which also has no place in the sort by share.
    if (logs.isEmpty()) return 0.0;
    return double(countStatus(logs, QStringLiteral("completed"))) / double(logs.size());
}

OpsReportData OpsReportData::fromLogs(const QList<OpsDailyLogModel> &logs,
                                      const QHash<QString, OpsReportTemplate> &templates,
                                      const QHash<QString, QString> &roleNames) {
    OpsReportData report;
    if (logs.isEmpty()) return report;

    // Positions are kept rather than pointers, because appending a group may move the list's
    // elements.
    QHash<QString, qsizetype> staffIndex;
    QHash<QString, qsizetype> roleIndex;
    for (const OpsDailyLogModel &log : logs) {
        const QString staffKey = log.staffId.value_or(QStringLiteral("unknown"));
        auto s = staffIndex.constFind(staffKey);
        if (s == staffIndex.constEnd()) {
            s = staffIndex.insert(staffKey, report.byStaff.size());
            report.byStaff.append(OpsStaffReport{log.staffName.value_or(unknownStaffName()), {}});
        }
        report.byStaff[*s].logs.append(log);

        QString label = allRolesLabel();
        const auto t = templates.constFind(log.templateId);
        // Two roles with the same name end in one row, since the label and not the role id is the
        // key.
        if (t != templates.constEnd() && t->storeRoleId) label = roleNames.value(*t->storeRoleId, otherRoleLabel());
        auto r = roleIndex.constFind(nameKey(label)); // one row for a name however its accents were typed
        if (r == roleIndex.constEnd()) {
            r = roleIndex.insert(nameKey(label), report.byRole.size());
            report.byRole.append(OpsRoleReport{label, {}});
        }
        report.byRole[*r].logs.append(log);
    }

    report.total = int(logs.size());
    report.completed = countStatus(logs, QStringLiteral("completed"));
    report.missed = countStatus(logs, QStringLiteral("missed"));
    report.pending = countStatus(logs, QStringLiteral("pending"));
    // With shares 1/2, 2/2 and 3/6 the second group moves to the front and the other two, both
    // 0.5, stay in their order.
    std::stable_sort(
        report.byStaff.begin(), report.byStaff.end(),
        [](const OpsStaffReport &a, const OpsStaffReport &b) { return a.completionPct() > b.completionPct(); });
    std::stable_sort(report.byRole.begin(), report.byRole.end(), [](const OpsRoleReport &a, const OpsRoleReport &b) {
        return QString::compare(a.roleName, b.roleName, Qt::CaseSensitive) < 0;
    });
    return report;
}

} // namespace app::ops
