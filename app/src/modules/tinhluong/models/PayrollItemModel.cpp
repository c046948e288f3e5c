/*
 * Turns one adjustment row into a model, throwing when a required column can't be read.
 */
#include "modules/tinhluong/models/PayrollItemModel.h"

#include "modules/tinhluong/models/PayrollRowReading.h"

namespace app::tinhluong {

PayrollItemModel PayrollItemModel::fromMap(const Json &row) {
    const RowReader r(row, "payroll_items");
    PayrollItemModel item;
    item.id = r.requiredText("id");
    item.itemType = r.requiredText("item_type");
    item.label = r.requiredText("label");
    // Called only for its exception: moneyColumn alone would turn a missing amount into 0 without
    // complaint.
    r.requiredNumber("amount");
    item.amount = moneyColumn(row, r, "amount");
    item.isAuto = r.boolean("is_auto", false);
    item.note = r.optionalText("note");
    item.createdAt = r.text("created_at", QString());
    return item;
}

} // namespace app::tinhluong
