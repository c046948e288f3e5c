#pragma once
// The checkout's voucher picker: the store's vouchers that are active, started and not expired, each with its
// discount and minimum order (red, and "Áp dụng" disabled, while the cart's subtotal is below it).
#include "core/models/CouponModel.h"

#include <QFrame>
#include <QList>

class QVBoxLayout;

namespace app {

class VoucherPicker : public QFrame {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QList<CouponModel>>()>;
    using Apply = std::function<void(const CouponModel &)>;
    VoucherPicker(Loader load, double itemsTotal, Apply apply, QWidget *parent = nullptr);
    static void open(QWidget *context, Loader load, double itemsTotal, Apply apply);

    // The vouchers a sale may use at `now` (active, started, not expired), in the order given.
    static QList<CouponModel> usable(const QList<CouponModel> &coupons, const QDateTime &now);
    void showCoupons(const QList<CouponModel> &coupons);
    bool isLoading() const { return m_loading; }

private:
    QVBoxLayout *m_col;
    double m_itemsTotal;
    Apply m_apply;
    bool m_loading = true;
};

} // namespace app
