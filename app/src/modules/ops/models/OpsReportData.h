#pragma once
// The checklist report of one day (the report tab's figures), made from the day's logs.
//
//   OpsReportData r = OpsReportData::fromLogs(logs, templatesById, roleNamesById);
//   r.byStaff   // highest completion first        r.byRole   // by label, code unit by code unit
#include "modules/ops/models/OpsDailyLogModel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace app::ops {

// What the report needs of a template row (`id`, `title`, `store_role_id`).
struct OpsReportTemplate {
    QString id;
    QString title;
    std::optional<QString> storeRoleId;

    // Throws RowFormatError when `id` is not text.
    static OpsReportTemplate fromMap(const Json &row);
};

int countStatus(const QList<OpsDailyLogModel> &logs, const QString &status);
// completed ÷ logs; 0.0 without logs.
double completionShare(const QList<OpsDailyLogModel> &logs);

struct OpsStaffReport {
    QString staffName;
    QList<OpsDailyLogModel> logs;  // in read order

    int completed() const { return countStatus(logs, QStringLiteral("completed")); }
    int missed() const { return countStatus(logs, QStringLiteral("missed")); }
    int pending() const { return countStatus(logs, QStringLiteral("pending")); }
    double completionPct() const { return completionShare(logs); }
};

struct OpsRoleReport {
    QString roleName;  // the role's name, "Tất cả" (no template or no role) or "Khác" (role not found)
    QList<OpsDailyLogModel> logs;

    int completed() const { return countStatus(logs, QStringLiteral("completed")); }
    double completionPct() const { return completionShare(logs); }
};

struct OpsReportData {
    int total = 0;
    int completed = 0;
    int missed = 0;
    int pending = 0;
    QList<OpsStaffReport> byStaff;
    QList<OpsRoleReport> byRole;

    static QString allRolesLabel() { return QStringLiteral("Tất cả"); }
    static QString otherRoleLabel() { return QStringLiteral("Khác"); }
    static QString unknownStaffName() { return QStringLiteral("Không rõ"); }

    // Staff are keyed by staff id (missing: one "unknown" group) and named after their first log's staff
    // name ("Không rõ" when missing); roles are keyed by label. Equal shares keep their first-met order.
    static OpsReportData fromLogs(const QList<OpsDailyLogModel> &logs,
                                  const QHash<QString, OpsReportTemplate> &templates,
                                  const QHash<QString, QString> &roleNames);
};

} // namespace app::ops
