/*
 * Parses a database row into a log in one pass through RowReader, which applies each column's
 * rule: required, optional or defaulted. The columns that are checked but not kept are read last,
 * so a wrong kind there still rejects the row.
 */
#include "modules/ops/models/OpsDailyLogModel.h"

#include "core/models/RowReader.h"

namespace app::ops {

OpsDailyLogModel OpsDailyLogModel::fromMap(const Json &row) {
    const RowReader r(row, "ops_daily_logs");
    OpsDailyLogModel log;
    log.id = r.requiredText("id");
    log.templateId = r.requiredText("template_id");
    log.staffId = r.optionalText("staff_id");
    log.staffName = r.optionalText("staff_name");
    log.status = r.text("status", QStringLiteral("pending"));
    log.completedAt = r.optionalText("completed_at");
    log.notes = r.optionalText("notes");
    log.createdAt = r.text("created_at", QString());
    r.expectText("store_id");
    r.expectText("log_date");
    r.expectText("proof_photo_url");
    return log;
}

} // namespace app::ops
