#pragma once
// `DiscountManagementScreen`: the store's vouchers for its owner and managers (anyone else sees the lock):
// the list (newest first) with each voucher's switch and delete button, and the form that adds a voucher.
#include "core/models/CouponModel.h"

#include <QFrame>
#include <QList>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app::pos {

class DiscountManagementScreen : public QFrame {
    Q_OBJECT
public:
    explicit DiscountManagementScreen(QWidget *parent = nullptr);

    bool isLocked() const;
    bool isLoading() const { return m_loading; }
    const QList<CouponModel> &coupons() const { return m_coupons; }
    QPushButton *addButton() const { return m_add; }

    void _loadCoupons();
    void _showCouponForm();
    void _toggleActive(CouponModel coupon, bool value);
    void _confirmDelete(CouponModel coupon);

    void setCoupons(QList<CouponModel> coupons);
    // The number of the latest read; only its answer is shown.
    int loadGeneration() const { return m_generation; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAdd();
    void renderAccess(bool manager);
    void _buildCouponsList();
    void _buildEmptyState();

    QStackedWidget *m_faces;
    QVBoxLayout *m_list;
    QPushButton *m_add;
    QList<CouponModel> m_coupons;
    bool m_loading = true;
    int m_generation = 0;
};

} // namespace app::pos
