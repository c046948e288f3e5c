#pragma once
// Sales figures summed on the device from order rows, the way a client without the server's sums would: the
// reference the dashboard's server figures are checked against, and the row-reading form the benchmark times.
//
//   Json rows = be.query("SELECT id, created_at, total_amount, … FROM orders WHERE … ORDER BY created_at, id");
//   app::DashboardStats s = testsupport::statsFromRows(rows, names);   // names: store_members id → display name
#include "core/repositories/DashboardRepository.h"

#include <velico/Json.h>

#include <QHash>

namespace testsupport {

// `rows`: completed orders (created_at, total_amount, payment_method, staff_id, waiter_id, customer_id) in the
// order of their sale. `names`: the store's members by id, an empty text for one without a display name; an id
// missing from it is a member no longer found.
app::DashboardStats statsFromRows(const Json &rows, const QHash<QString, QString> &names);

// Per interval [bᵢ, bᵢ₊₁) of `bounds`: revenue, count, cash, non-cash (card and transfer), discount and wallet,
// dated bᵢ.
QList<app::DailyRevenue> bucketsFromRows(const Json &rows, const QList<QDateTime> &bounds);

} // namespace testsupport
