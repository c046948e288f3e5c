/*
 * Fetches the current store's coupon rows and turns them into a sorted list; the parsing and
 * sorting stand apart from the request, so they work on rows from elsewhere too.
 */
#include "core/repositories/CouponReader.h"

#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "platform/backend/RepositoryBase.h"

#include <QDebug>
#include <algorithm>

namespace app {

QCoro::Task<QList<CouponModel>> readStoreCoupons() {
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return QList<CouponModel>{};
    auto query = platform::backend::sb().from(QStringLiteral("coupons"));
    query.select().eq(QStringLiteral("store_id"), rows::text(*store)).order(QStringLiteral("created_at"));
    const QList<Json> found = co_await rows::readAll(query);
    co_return couponsFromRows(found);
}

QList<CouponModel> couponsFromRows(const QList<Json> &rows) {
    QList<CouponModel> out;
    for (const Json &row : rows) {
        // Only a format error costs a single row; any other exception leaves the function and
        // loses the list.
        try {
            out.append(CouponModel::fromMap(row));
        } catch (const RowFormatError &e) {
            qInfo().noquote() << QStringLiteral("[Coupons] skipped a row of coupons: ") + e.message();
        }
    }
    // Dates of 1 May, none and 3 May come out as 3 May, 1 May, none. Equal times keep their
    // incoming order.
    std::stable_sort(out.begin(), out.end(), [](const CouponModel &a, const CouponModel &b) {
        if (a.createdAt.isValid() != b.createdAt.isValid()) return a.createdAt.isValid();
        return a.createdAt > b.createdAt;
    });
    return out;
}

} // namespace app
