/*
 * Converts one stored row into a record, failing on a bad id, type or amount but tolerating a bad
 * time.
 */
#include "modules/finance/models/FinanceRecordModel.h"

#include "core/models/RowReader.h"

namespace app {

FinanceRecordModel FinanceRecordModel::fromMap(const Json &row, const QDateTime &readAt) {
    const RowReader r(row, "finance_records");
    r.expectText("category_id");
    r.expectText("fund_type");
    FinanceRecordModel m;
    m.id = r.requiredText("id");
    m.type = r.requiredText("type");
    m.amount = r.requiredNumber("amount");
    m.description = r.optionalText("description");
    m.isAuto = r.boolean("is_auto", false);
    const Json recorded = row.contains("recorded_at") ? row["recorded_at"] : Json();
    QDateTime at;
    if (recorded.is_string())
        at = QDateTime::fromString(QString::fromStdString(recorded.get<std::string>()), Qt::ISODateWithMs);
    // Text without a zone is parsed as local time, and toUTC brings both cases to UTC, so records
    // compare and sort alike.
    m.recordedAt = at.isValid() ? at.toUTC() : readAt.toUTC();
    return m;
}

} // namespace app
