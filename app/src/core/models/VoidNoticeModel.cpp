/*
 * Reads one row of the void log and words it as a one-line notice. Only the id is required;
 * missing texts become empty and missing quantities 0, so a sparse row still gives a label.
 */
#include "core/models/VoidNoticeModel.h"

#include "core/models/RowReader.h"
#include "core/utils/DecimalText.h"

namespace app {

VoidNoticeModel VoidNoticeModel::fromMap(const Json &row) {
    const RowReader r(row, "ban_session_void_logs");
    VoidNoticeModel v;
    v.id = r.requiredText("id");
    v.tableLabel = r.text("table_label", QString());
    v.productName = r.text("product_name", QString());
    v.action = r.text("action", v.action);
    v.oldQty = r.number("old_qty");
    v.newQty = r.number("new_qty");
    v.reason = r.text("reason", QString());
    v.staffName = r.text("staff_name", QString());
    return v;
}

QString VoidNoticeModel::shortLabel() const {
    const QString quoted = QLatin1Char('"') + productName + QLatin1Char('"');
    // A cancel shows only the old quantity, as in ❌ Huỷ ×2 "Phở"; any other action takes the edit
    // form below, as in ✏️ Sửa "Phở": 3 → 1.
    if (action == QLatin1String("cancel"))
        return QStringLiteral("❌ Huỷ ×") + roundedDecimalText(oldQty, 0) + QLatin1Char(' ') + quoted;
    return QStringLiteral("✏️ Sửa ") + quoted + QStringLiteral(": ") + roundedDecimalText(oldQty, 0) +
           QStringLiteral(" → ") + roundedDecimalText(newQty, 0);
}

} // namespace app
