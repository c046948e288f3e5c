#pragma once
// The current store's vouchers, newest first (the counter and the table checkout both offer them). Rows that
// cannot be read are left out with a console line; without a store the list is empty; a failed request throws.
#include "core/models/CouponModel.h"

#include <velico/Json.h>

#include <QList>
#include <qcoro/qcorotask.h>

namespace app {

QCoro::Task<QList<CouponModel>> readStoreCoupons();
// The vouchers of a store's rows as read above: newest first (created_at as an instant, none last), the rows
// that cannot be read left out with a line.
QList<CouponModel> couponsFromRows(const QList<Json> &rows);

} // namespace app
