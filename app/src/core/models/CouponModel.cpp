/*
 * Turns one `coupons` row into a voucher record and back into the columns to write. Reading goes
 * through RowReader, which throws on a missing required column or a wrong kind, so a voucher comes
 * back whole or not at all. The two directions are not mirror images: created_at is read but never
 * written, and absent values go out as explicit nulls.
 */
#include "core/models/CouponModel.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"

namespace app {

namespace {

// An optional instant column: none when missing or null; a text that is not an instant makes the row unreadable.
QDateTime optionalInstant(const RowReader &r, const Json &row, const char *column) {
    if (!r.optionalText(column)) return {};
    // A non-text value has already thrown in optionalText above, so an invalid result here can
    // only mean text that does not parse.
    const QDateTime at = rowInstant(row, column);
    if (!at.isValid())
        throw RowFormatError(
            QStringLiteral("Không đọc được dòng coupons: cột %1 không phải thời điểm").arg(QLatin1String(column)));
    return at;
}

Json instantOrNull(const QDateTime &at) { return at.isValid() ? rows::text(rows::isoUtc(at)) : Json(nullptr); }

} // namespace

CouponModel CouponModel::fromMap(const Json &row) {
    const RowReader r(row, "coupons");
    CouponModel c;
    c.id = r.requiredText("id");
    c.storeId = r.requiredText("store_id");
    c.code = r.requiredText("code");
    c.description = r.optionalText("description");
    c.discountType = r.requiredText("discount_type");
    c.value = r.requiredNumber("value");
    c.minOrderAmount = r.number("min_order_amount", 0);
    // Checked by hand because number() would turn a missing cap into 0; "no cap" has to stay apart
    // from a cap of zero.
    if (row.contains("max_discount_amount") && !row["max_discount_amount"].is_null())
        c.maxDiscountAmount = r.number("max_discount_amount");
    c.isActive = r.boolean("is_active", true);
    c.startDate = optionalInstant(r, row, "start_date");
    c.endDate = optionalInstant(r, row, "end_date");
    // optionalInstant accepts a missing value, so requiredText is called here just to throw for
    // it.
    if (!r.optionalText("created_at")) r.requiredText("created_at");
    c.createdAt = optionalInstant(r, row, "created_at");
    return c;
}

Json CouponModel::toMap() const {
    Json m = Json::object();
    m["id"] = rows::text(id);
    m["store_id"] = rows::text(storeId);
    m["code"] = rows::text(code);
    m["description"] = rows::textOrNull(description);
    m["discount_type"] = rows::text(discountType);
    m["value"] = rows::number(value);
    m["min_order_amount"] = rows::number(minOrderAmount);
    m["max_discount_amount"] = maxDiscountAmount ? rows::number(*maxDiscountAmount) : Json(nullptr);
    m["is_active"] = isActive;
    m["start_date"] = instantOrNull(startDate);
    m["end_date"] = instantOrNull(endDate);
    return m;
}

} // namespace app
