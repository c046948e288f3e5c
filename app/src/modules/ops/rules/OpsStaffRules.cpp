/*
 * Holds the rules behind the member's checklist: who sees the manager's views, how logs are
 * grouped and judged late, and how texts, times and shares are shown. The functions keep no state
 * between calls apart from constant tables and patterns, and the current time is passed in by the
 * caller. groupByTime() orders its groups through compareTime(), and overdueCount() applies
 * isOverdue() to each log whose template is known.
 */
#include "modules/ops/rules/OpsStaffRules.h"

#include "core/permissions/OwnerOrManager.h"
#include "core/services/staff/StaffService.h"
#include "core/utils/DecimalText.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace app::ops {

bool isOpsManager(const std::optional<SessionData> &session) { return app::isOwnerOrManager(session); }

QString roleLabel(const QString &role) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("owner"), QStringLiteral("Chủ quán")},   {QStringLiteral("manager"), QStringLiteral("Quản lý")},
        {QStringLiteral("cashier"), QStringLiteral("Thu ngân")}, {QStringLiteral("waiter"), QStringLiteral("Phục vụ")},
        {QStringLiteral("kitchen"), QStringLiteral("Bếp")},      {QStringLiteral("bar"), QStringLiteral("Bartender")},
        {QStringLiteral("stock"), QStringLiteral("Kho")},        {QStringLiteral("guard"), QStringLiteral("Bảo vệ")},
        {QStringLiteral("cleaner"), QStringLiteral("Vệ sinh")},
    };
    // Only the lookup ignores case; a role outside the table is returned as it was written.
    const QString lower = role.toLower();
    if (const auto it = labels.constFind(lower); it != labels.constEnd()) return *it;
    return role.isEmpty() ? QStringLiteral("Nhân viên") : role;
}

// The two special keys are settled before the text comparison, and "Cuối ca" before "Khác", which
// is what puts it last.
int compareTime(const QString &a, const QString &b) {
    if (a == b) return 0;
    if (a == kEndOfShift) return 1;
    if (b == kEndOfShift) return -1;
    if (a == kOtherTime) return 1;
    if (b == kOtherTime) return -1;
    return QString::compare(a, b, Qt::CaseSensitive) < 0 ? -1 : 1;
}

QList<OpsTimeGroup> groupByTime(const QList<OpsDailyLogModel> &logs,
                                const QHash<QString, OpsTaskTemplateModel> &templates) {
    QList<OpsTimeGroup> groups;
    QHash<QString, int> index;
    for (const OpsDailyLogModel &log : logs) {
        const auto t = templates.constFind(log.templateId);
        if (t == templates.constEnd()) continue;
        // A template without a target time joins the "Khác" group.
        const QString key = t->targetTime.value_or(kOtherTime);
        if (!index.contains(key)) {
            index.insert(key, int(groups.size()));
            groups.append(OpsTimeGroup{key, {}});
        }
        groups[index.value(key)].logs.append(log);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const OpsTimeGroup &a, const OpsTimeGroup &b) { return compareTime(a.key, b.key) < 0; });
    return groups;
}

bool isOverdue(const OpsDailyLogModel &log, const OpsTaskTemplateModel *tmpl, const QTime &now) {
    if (log.isCompleted() || log.isMissed()) return false;
    if (!tmpl || !tmpl->targetTime) return false;
    const QString target = *tmpl->targetTime;
    if (target == kEndOfShift || target == kOtherTime) return false;
    const QStringList parts = target.split(QLatin1Char(':'));
    if (parts.size() < 2) return false;
    bool ok = false;
    int hour = parts.at(0).toInt(&ok);
    if (!ok) hour = 0;
    int minute = parts.at(1).toInt(&ok);
    if (!ok) minute = 0;
    // Compares whole minutes strictly: a target of 09:00 gives 555, so 09:15 is not yet overdue
    // and 09:16 is. There is no carry past midnight: 23:50 gives 1445, above the day's last minute
    // 1439, so it is never overdue.
    return hour * 60 + minute + 15 < now.hour() * 60 + now.minute();
}

int overdueCount(const QList<OpsDailyLogModel> &logs, const QHash<QString, OpsTaskTemplateModel> &templates,
                 const QTime &now) {
    int n = 0;
    for (const OpsDailyLogModel &log : logs) {
        const auto t = templates.constFind(log.templateId);
        if (t != templates.constEnd() && isOverdue(log, &*t, now)) ++n;
    }
    return n;
}

QStringList descriptionBullets(const QString &description) {
    static const QRegularExpression sentence(QStringLiteral("\\s*\\.\\s+"));
    static const QRegularExpression semicolon(QStringLiteral(";\\s*"));
    static const QRegularExpression lineBreaks(QStringLiteral("\\n+"));
    QString text = description;
    text.replace(sentence, QStringLiteral("|"))
        .replace(semicolon, QStringLiteral("|"))
        .replace(lineBreaks, QStringLiteral("|"));
    QStringList bullets;
    for (const QString &piece : text.split(QLatin1Char('|'))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) bullets << trimmed;
    }
    // The list therefore has at least one item; an empty description gives one empty bullet.
    if (bullets.isEmpty()) bullets << description.trimmed();
    return bullets;
}

// Text that carries no zone is read by Qt as local time already and is not shifted.
QString fmtTime(const QString &iso) {
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid()) return {};
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString viLongDate(const QDate &day) {
    return QLocale(QLocale::Vietnamese, QLocale::Vietnam).toString(day, QStringLiteral("dddd, d/M/yyyy"));
}

int wholePercent(double share) { return int(roundHalfAway(share * 100.0)); }

// The test for total keeps an empty group from dividing by zero.
double shareOf(int completed, int total) { return total > 0 ? double(completed) / double(total) : 0.0; }

} // namespace app::ops
