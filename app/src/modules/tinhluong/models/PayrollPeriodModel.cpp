/*
 * Reads a pay period from its row and names its status for display. Only the id, store and name
 * are demanded; the other columns fall back to defaults or stay unset.
 */
#include "modules/tinhluong/models/PayrollPeriodModel.h"

#include "modules/tinhluong/models/PayrollRowReading.h"

namespace app::tinhluong {

PayrollPeriodModel PayrollPeriodModel::copyWith(qint64 total) const {
    // Works on a copy, so the period it is called on keeps its old total.
    PayrollPeriodModel p = *this;
    p.totalAmount = total;
    return p;
}

PayrollPeriodModel PayrollPeriodModel::fromMap(const Json &row) {
    const RowReader r(row, "payroll_periods");
    PayrollPeriodModel p;
    p.id = r.requiredText("id");
    p.storeId = r.requiredText("store_id");
    p.name = r.requiredText("name");
    p.periodType = r.text("period_type", QStringLiteral("monthly"));
    p.fromDate = r.text("from_date", QString());
    p.toDate = r.text("to_date", QString());
    p.status = r.text("status", QStringLiteral("draft"));
    p.totalAmount = moneyColumn(row, r, "total_amount");
    p.note = r.optionalText("note");
    // anyText accepts a value that is not a string too, so its stored form does not matter here.
    p.lockedAt = anyText(row, "locked_at");
    p.paidAt = anyText(row, "paid_at");
    p.createdAt = r.text("created_at", QString());
    return p;
}

QString periodStatusLabel(const QString &status) {
    if (status == QLatin1String("draft")) return QStringLiteral("Nháp");
    if (status == QLatin1String("pending_review")) return QStringLiteral("Chờ duyệt");
    if (status == QLatin1String("approved")) return QStringLiteral("Đã duyệt");
    if (status == QLatin1String("paid")) return QStringLiteral("Đã trả");
    // An unknown status is shown raw instead of as a blank label.
    return status;
}

} // namespace app::tinhluong
