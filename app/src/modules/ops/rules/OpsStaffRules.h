#pragma once
// The rules of the operations page and the member's own checklist (my tasks), free of widgets.
//
//   bool manager = isOpsManager(session);                 // owner flag, or a role that maps to manager
//   QList<OpsTimeGroup> groups = groupByTime(logs, mine); // "09:00" … "Khác", "Cuối ca" last
//   bool late = isOverdue(log, tmpl, OpsClock::now().time());   // 15 minutes after the target time
//   QStringList bullets = descriptionBullets(t.description.value_or(""));
#include "core/models/SessionData.h"
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace app::ops {

// The manager's views: a session with the owner flag, or whose role maps to "owner" or "manager"
// (StaffService::canonicalRole works on parts of the text: "Quản lý ca" is a manager). No session: staff.
bool isOpsManager(const std::optional<SessionData> &session);

// The role chip's text: the built-in English role words in Vietnamese, any other text unchanged, empty text
// "Nhân viên".
QString roleLabel(const QString &role);

inline const QString kEndOfShift = QStringLiteral("Cuối ca");
inline const QString kOtherTime = QStringLiteral("Khác");

// The order of the time groups: "Cuối ca" last, "Khác" just before it, other keys code unit by code unit
// ("13:00" before "9:00"). Negative, zero or positive.
int compareTime(const QString &a, const QString &b);

struct OpsTimeGroup {
    QString key;                  // the templates' target time, or "Khác"
    QList<OpsDailyLogModel> logs; // in delivery order
};
// The logs whose template is among `templates`, grouped by the template's target time, groups in compareTime
// order. Logs of other templates are left out.
QList<OpsTimeGroup> groupByTime(const QList<OpsDailyLogModel> &logs,
                                const QHash<QString, OpsTaskTemplateModel> &templates);

// The task card's overdue test: a log that is neither completed nor missed, whose template has a target time
// "H:M" (parts that are not numbers count as 0), 15 minutes after which `now` lies (minutes since midnight).
bool isOverdue(const OpsDailyLogModel &log, const OpsTaskTemplateModel *tmpl, const QTime &now);
// How many of the logs with a known template are overdue.
int overdueCount(const QList<OpsDailyLogModel> &logs, const QHash<QString, OpsTaskTemplateModel> &templates,
                 const QTime &now);

// The description as bullet points: split at a full stop followed by white space, at ";" and at line breaks;
// pieces trimmed, empty ones dropped; none left: the whole text trimmed.
QStringList descriptionBullets(const QString &description);

// A UTC ISO-8601 instant as local "HH:mm"; empty text when it does not read.
QString fmtTime(const QString &iso);

// The day as the header shows it: "Thứ Tư, 5/3/2025".
QString viLongDate(const QDate &day);

// A share 0…1 as a whole percentage, halves away from zero (2 of 3 → 67).
int wholePercent(double share);
// completed ÷ total, 0 when total is 0.
double shareOf(int completed, int total);

} // namespace app::ops
