#pragma once
// The checkout's voucher picker: the store's vouchers that are active, started and not expired, each with its
// discount and minimum order (red, and "Áp dụng" disabled, while the cart's subtotal is below it).
#include "modules/pos/models/CouponModel.h"

#include <QFrame>
#include <QList>

class QVBoxLayout;

namespace app::pos {

class VoucherPicker : public QFrame {
    Q_OBJECT
public:
    explicit VoucherPicker(QWidget *parent = nullptr);
    static void open(QWidget *context);

    // The vouchers a sale may use at `now` (active, started, not expired), in the order given.
    static QList<CouponModel> usable(const QList<CouponModel> &coupons, const QDateTime &now);
    void showCoupons(const QList<CouponModel> &coupons, double subtotal);
    bool isLoading() const { return m_loading; }

private:
    QVBoxLayout *m_col;
    bool m_loading = true;
};

} // namespace app::pos
