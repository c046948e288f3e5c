#pragma once
// The current store's vouchers, newest first (the counter and the table checkout both offer them). Rows that
// cannot be read are left out with a console line; without a store the list is empty; a failed request throws.
#include "core/models/CouponModel.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace app {

QCoro::Task<QList<CouponModel>> readStoreCoupons();

} // namespace app
