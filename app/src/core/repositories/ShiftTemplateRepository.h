#pragma once
// Late arrival against the store's rota: the member's `shift_assignments` row of the day and its
// `shift_templates` row (both filled outside the application; read only here). Stateless.
//
//   LateDetectionResult late = co_await ShiftTemplateRepository::detectLateArrival(clockIn, storeId, userId);
//   if (late.isLate) ... mark the shift with late.lateMinutes and late.assignmentId
#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform::backend {
class BackendClient;
}

namespace app {

struct LateDetectionResult {
    bool isLate = false;
    int lateMinutes = 0;  // whole minutes after the end of the grace time
    std::optional<QString> templateId;
    std::optional<QString> assignmentId;

    bool operator==(const LateDetectionResult &) const = default;
};

class ShiftTemplateRepository {
public:
    static constexpr int kDefaultGraceMinutes = 15;

    // The shared back-end client, or nullptr when it is not available.
    static platform::backend::BackendClient *_db();

    // `clockIn` is taken in local time: its local date picks the assignment, and the deadline is that date at
    // the template's start plus the grace. Never fails: any failure is printed and answers not late, no ids.
    static QCoro::Task<LateDetectionResult> detectLateArrival(QDateTime clockIn, QString storeId, QString userId);

    // The pure rule: late when `clockIn` is strictly after `day` at `startTime` ("H:mm[:ss]") plus the grace.
    // Throws AppError for a start time that cannot be read.
    static LateDetectionResult lateAgainst(const QDateTime &clockIn, const QDate &day, const QString &startTime,
                                           std::optional<int> graceMinutes);
};

} // namespace app
