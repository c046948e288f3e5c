#pragma once
// One row of `ops_daily_logs`: one member's task of one day. Statuses: "pending" (made), "completed" (done),
// "missed" (only ever read). A missing status reads as "pending", a missing created_at as empty text;
// store_id, log_date and proof_photo_url are checked to be text and not kept.
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::ops {

struct OpsDailyLogModel {
    QString id;
    QString templateId;
    std::optional<QString> staffId;
    std::optional<QString> staffName;
    QString status = QStringLiteral("pending");
    std::optional<QString> completedAt;  // UTC ISO-8601
    std::optional<QString> notes;
    QString createdAt;                   // UTC ISO-8601, or empty

    bool operator==(const OpsDailyLogModel &) const = default;

    // Throws RowFormatError when `id` or `template_id` is not text, or a read column has the wrong kind.
    static OpsDailyLogModel fromMap(const Json &row);

    bool isCompleted() const { return status == QLatin1String("completed"); }
    bool isMissed() const { return status == QLatin1String("missed"); }
    bool isPending() const { return status == QLatin1String("pending"); }
};

} // namespace app::ops
