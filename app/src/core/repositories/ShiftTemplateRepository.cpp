/*
 * Decides whether a clock-in is late by following the member's assignment for that day to its
 * shift template. detectLateArrival does the two reads and passes the template's start time and
 * grace to lateAgainst, which does the arithmetic without any back-end access. lateAgainst throws
 * on a bad start time, while detectLateArrival turns exceptions from the reads or the rule into a
 * plain "not late" result.
 */
#include "core/repositories/ShiftTemplateRepository.h"

#include "core/services/SupabaseService.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QStringList>

namespace app {

namespace {

std::string s(const QString &text) { return text.toStdString(); }

std::optional<QString> textOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

platform::backend::BackendClient *ShiftTemplateRepository::_db() { return SupabaseService::client(); }

LateDetectionResult ShiftTemplateRepository::lateAgainst(const QDateTime &clockIn, const QDate &day,
                                                         const QString &startTime, std::optional<int> graceMinutes) {
    const QStringList parts = startTime.trimmed().split(QLatin1Char(':'));
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.value(0).toInt(&hourOk);
    // A text without a colon, such as "8", leaves minuteOk false and is refused below; seconds,
    // when present, are ignored.
    const int minute = parts.size() > 1 ? parts.value(1).toInt(&minuteOk) : 0;
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        throw platform::AppError(QStringLiteral("Giờ bắt đầu ca không hợp lệ: ") + startTime);
    // With a start of 08:00 and 15 minutes of grace the deadline is 08:15:00. A clock-in at
    // exactly that time is on time, one at 08:15:40 is late with 0 whole minutes, and one at
    // 08:17:30 is late with 2.
    const QDateTime deadline =
        QDateTime(day, QTime(hour, minute)).addSecs(qint64(graceMinutes.value_or(kDefaultGraceMinutes)) * 60);
    LateDetectionResult result;
    const qint64 afterMs = deadline.msecsTo(clockIn);
    if (afterMs > 0) {
        result.isLate = true;
        result.lateMinutes = int(afterMs / 60000);
    }
    return result;
}

QCoro::Task<LateDetectionResult> ShiftTemplateRepository::detectLateArrival(QDateTime clockIn, QString storeId,
                                                                            QString userId) {
    platform::backend::BackendClient *db = _db();
    if (!db) co_return LateDetectionResult{};
    try {
        const QDate day = clockIn.toLocalTime().date();
        const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
        const Json assignment = co_await db->from(QStringLiteral("shift_assignments"))
                                    .select(QStringLiteral("id, template_id"))
                                    .eq(QStringLiteral("store_id"), s(storeId))
                                    .eq(QStringLiteral("user_id"), s(userId))
                                    .eq(QStringLiteral("assigned_date"), s(dayText))
                                    .maybeSingle()
                                    .execute();
        if (!assignment.is_object()) co_return LateDetectionResult{};
        const std::optional<QString> assignmentId = textOf(assignment, "id");
        const std::optional<QString> templateId = textOf(assignment, "template_id");
        // An assignment without a template has no start time to compare with, so it counts as not
        // late and its own id is not returned either.
        if (!templateId) co_return LateDetectionResult{};
        const Json tpl = co_await db->from(QStringLiteral("shift_templates"))
                             .select(QStringLiteral("start_time, late_grace_minutes"))
                             .eq(QStringLiteral("id"), s(*templateId))
                             .maybeSingle()
                             .execute();
        if (!tpl.is_object()) co_return LateDetectionResult{};
        std::optional<int> grace;
        const auto g = tpl.find("late_grace_minutes");
        // A missing, null or non-integer grace stays unset, and lateAgainst then uses the default
        // of 15 minutes; a stored 0 is kept as no grace.
        if (g != tpl.end() && g->is_number_integer()) grace = g->get<int>();
        // A missing start time becomes an empty text, which lateAgainst refuses; the catch below
        // prints that error and answers not late.
        LateDetectionResult result =
            lateAgainst(clockIn.toLocalTime(), day, textOf(tpl, "start_time").value_or(QString()), grace);
        // Both ids are filled in for a punctual clock-in too, so the caller can link the shift to
        // its assignment.
        result.templateId = templateId;
        result.assignmentId = assignmentId;
        co_return result;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ShiftTemplateRepository] detectLateArrival error: " + platform::errorText(e);
        co_return LateDetectionResult{};
    }
}

} // namespace app
