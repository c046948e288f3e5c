#pragma once
// `_CheckoutSheet`: taking payment for a table. The surcharge, the customer by phone with their points, a
// voucher, the method (cash with quick amounts and the change, transfer with the VietQR code, card), the amount
// due, the interim bill from the title row. It writes nothing: "Xác nhận" closes it with a TableCheckoutResult
// (after one question when the cash typed is below the due), "Hủy bỏ" and the close icon with none.
#include "core/models/CouponModel.h"
#include "modules/ban/checkout/CheckoutFigures.h"
#include "modules/ban/checkout/TableCheckoutRepository.h"
#include "modules/ban/checkout/TableCheckoutResult.h"
#include "modules/ban/models/BanZoneModel.h"
#include "modules/ban/rules/SessionRows.h"

#include <QFrame>
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QLayout;

namespace app::ban {

class CheckoutQrBox;

class TableCheckoutSheet : public QFrame {
    Q_OBJECT
public:
    TableCheckoutSheet(double itemsTotal, QList<ShownRow> lines, QString tableName, BanZoneModel zone,
                       QWidget *parent = nullptr);
    // Opens the dialog over `context`; its result, or none when it was closed without one.
    static QCoro::Task<std::optional<TableCheckoutResult>> open(QWidget *context, double itemsTotal,
                                                                QList<ShownRow> lines, QString tableName,
                                                                BanZoneModel zone);

    CheckoutFigures figures() const;
    TableCheckoutResult result() const;
    const QString &method() const { return m_method; }
    std::optional<QString> customerId() const { return m_customerId; }
    int redeemRate() const { return m_redeemRate; }

    QLineEdit *surchargeField() const { return m_surchargeField; }
    QLineEdit *phoneField() const { return m_phoneField; }
    QLineEdit *cashField() const { return m_cashField; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *printButton() const { return m_print; }

    void setMethod(const QString &method);
    QCoro::Task<> _lookupCustomer();
    void _togglePoints();
    void _selectVoucher();
    void applyCoupon(const CouponModel &coupon);
    void removeCoupon();
    QCoro::Task<> _printInterimBill();
    QCoro::Task<> confirm();

private:
    void refresh();
    void refreshCustomer();
    void refreshVoucher();
    void refreshCash();
    std::optional<double> typedMoney(QLineEdit *field) const;

    double m_itemsTotal;
    QList<ShownRow> m_lines;
    QString m_tableName;
    BanZoneModel m_zone;
    TableCheckoutRepository m_repo;

    QString m_method = QStringLiteral("cash");
    std::optional<QString> m_customerId;
    std::optional<QString> m_customerName;
    int m_customerPoints = 0;
    int m_redeemRate = kDefaultRedeemRate;
    int m_pointsUsed = 0;
    bool m_lookingUp = false;
    bool m_confirming = false;
    std::optional<CouponModel> m_coupon;

    QLabel *m_due;
    QLineEdit *m_surchargeField;
    QLabel *m_surchargeError;
    QLineEdit *m_phoneField;
    QPushButton *m_search;
    QWidget *m_searchRing;
    QFrame *m_customerBox;
    QLabel *m_customerLine;
    QLabel *m_pointsLine;
    QPushButton *m_pointsToggle;
    QLabel *m_voucherLine;
    QPushButton *m_voucherButton;
    QList<QWidget *> m_tiles;
    QScrollArea *m_scroll;
    QWidget *m_cashSection;
    QLineEdit *m_cashField;
    QLabel *m_cashError;
    QLayout *m_quickRow;
    QFrame *m_changeBox;
    QLabel *m_changeLabel;
    QLabel *m_changeValue;
    CheckoutQrBox *m_qrBox;
    QPushButton *m_print;
    QPushButton *m_confirm;
};

} // namespace app::ban
