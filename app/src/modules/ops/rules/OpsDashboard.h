#pragma once
// What the manager's live dashboard shows, derived afresh from today's logs, the active templates and the
// store's roles on every draw.
//
//   OpsDashboardData d = OpsDashboardData::derive(logs, templates, roles, OpsClock::now());
//   d.heroState()   // AllDone / OnTrack / Behind        d.overdueNames   // pending past "HH:mm", no grace
//   for (const OpsRoleGroup &g : d.roleGroups) g.byStaff() …
#include "modules/ops/models/OpsDailyLogModel.h"
#include "modules/ops/models/OpsRoleModel.h"
#include "modules/ops/models/OpsTaskTemplateModel.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace app::ops {

// The colour bands of percentages: at least 1 done, at least `amberFrom` close, below behind.
enum class OpsBand { Done, Close, Behind };
OpsBand bandOf(double share, double amberFrom = 0.6);

// One log as a row: its staff name ("?" when missing) and its task's title ("?" when the template is unknown).
struct OpsLogEntry {
    OpsDailyLogModel log;
    QString staff;
    QString title;
};

struct OpsStaffGroup {
    QString name;
    QList<OpsLogEntry> entries;

    int completed() const;
    double pct() const;
};

struct OpsRoleGroup {
    QString key;   // the template's role id, or "__all__"
    QString label; // the role's name, or "Tất cả vai trò"
    QColor color;  // grey without a role id, the role's colour, navy for a role that is gone
    QList<OpsLogEntry> entries;

    int completed() const;
    double pct() const;
    // By staff id (missing: one group), in order of first appearance, named after the first log's staff name.
    QList<OpsStaffGroup> byStaff() const;
};

struct OpsTimeSlot {
    QString label; // the template's target time, or "Không xác định"
    QList<OpsLogEntry> entries;

    int completed() const;
    double pct() const;
};

struct OpsDashboardData {
    enum class Hero { AllDone, OnTrack, Behind };

    int total = 0;
    int completed = 0;
    int missed = 0;
    double ratio = 0;
    QStringList overdueNames; // insertion order, each name once
    QList<OpsRoleGroup> roleGroups;
    QList<OpsTimeSlot> timeSlots;

    int inProgress() const { return total - completed - missed; }
    bool allDone() const { return ratio >= 1 && total > 0; }
    Hero heroState() const;

    static QString allRolesLabel() { return QStringLiteral("Tất cả vai trò"); }
    static QString unknownSlotLabel() { return QStringLiteral("Không xác định"); }

    static OpsDashboardData derive(const QList<OpsDailyLogModel> &logs, const QList<OpsTaskTemplateModel> &templates,
                                   const QList<OpsRoleModel> &roles, const QDateTime &now);
};

// A time written as exactly two digits, ":" and two digits.
bool isTwoDigitTime(const QString &text);

} // namespace app::ops
