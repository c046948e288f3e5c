#pragma once
// `DiscountManagementScreen`: the store's vouchers for its owner and managers (anyone else sees the lock):
// the list (newest first) with each voucher's switch and delete button, and the form that adds a voucher. The list
// follows what any device of the store saves; a save, switch or delete here reads it again.
#include "core/models/CouponModel.h"
#include "platform/state/AsyncValue.h"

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showList(const platform::state::AsyncValue<QList<CouponModel>> &list);
    void placeAdd();
    void renderAccess(bool manager);
    void _buildCouponsList();
    void _buildEmptyState();

    QStackedWidget *m_faces;
    QVBoxLayout *m_list;
    QPushButton *m_add;
    QList<CouponModel> m_coupons;
    bool m_loading = true;
    QString m_error; // a failed read
};

} // namespace app::pos
