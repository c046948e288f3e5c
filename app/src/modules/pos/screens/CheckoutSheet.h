#pragma once
// `CheckoutSheet`: payment for the counter cart. It always shows the live cart: the lines, the payment method
// (cash, transfer, card, and the customer's wallet when it holds money), the points, the voucher and the totals;
// the confirmation writes the sale (one transaction on the back end, wallet payment included), prints
// automatically per the printer switches, and shows the success view with the order number and a reprint. A print
// that fails (automatic or the reprint) is said in a window of its own, naming the station and the printer's reason.
// The receipt lists the lines the back end stored. While the cart is marked (a confirm without an answer) the
// entry view says so; when the kept order id had stored another cart, the view shows that order ("Đơn đã được
// lưu trước đó", its number, total, method and lines) instead of success, and its receipt prints.
//
//   CheckoutSheet::open(context);   // not dismissible by a tap outside or a drag
#include "modules/bill_printer/models/BillData.h"
#include "modules/pos/cart/CartState.h"
#include "modules/pos/data/PosRepository.h"

#include <QFrame>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace app::pos {

class CheckoutSheet : public QFrame {
    Q_OBJECT
public:
    explicit CheckoutSheet(QWidget *parent = nullptr);
    static void open(QWidget *context);

    // The waits of a confirmation (tests shorten them): the sale's notice (15 s) and each shop setting (2 s).
    static int &saleNoticeMs();
    static int &settingWaitMs();
    // Runs once each sale is written (the counter's takeaway send closes its sessions there).
    static std::function<void()> &onSaleCompleted();

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *newOrderButton() const { return m_newOrder; }
    bool isSuccess() const { return m_success; }
    // The order id had stored another cart: the view shows that order (lines, total, method) instead of success.
    bool isStored() const { return m_stored; }
    QString shownNumber() const { return m_number; }
    const std::optional<bill_printer::BillData> &bill() const { return m_bill; }

    void _doCheckout();
    void _selectVoucher();
    // The wallet leaves 1 đ or more unpaid while "wallet" is the method.
    static bool _isWalletInsufficient(const CartState &cart);

    // The receipt of a written sale (its code and payment text as given).
    static bill_printer::BillData billFor(const CartState &snapshot, const CompletedSale &sale, const QString &code,
                                          const QString &payment, const QString &shop, const QString &phone,
                                          const QString &address, const std::optional<QString> &staffName);
    // The receipts' label of a method (BillPdfGenerator::_paymentLabel): "Tiền mặt", "Chuyển khoản", "Thẻ", "Ví".
    static QString paymentLabel(const QString &method);
    // "Ví (<real>đ thật + <bonus>đ bonus)".
    static QString walletPaymentText(const WalletUsage &used);

    // The steps of a confirmation (they outlive the sheet when it is closed meanwhile).
    void saleFailed(const QString &message);
    void saleNoticeDue();
    void saleWritten(const QString &number, bill_printer::BillData bill);
    void saleStored(const QString &number, bill_printer::BillData bill, const CompletedSale &sale, bool linesLeft);
    void numberReadBack(const QString &number, bill_printer::BillData bill);

private:
    void render(const CartState &cart);
    void buildEntry(const CartState &cart);

    QStackedWidget *m_views;
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
    QPushButton *m_confirm;
    QLabel *m_notice;
    QLabel *m_resultIcon;
    QLabel *m_resultTitle;
    QLabel *m_successNumber;
    QLabel *m_storedLines;
    QString m_storedSuffix;
    QPushButton *m_print;
    QPushButton *m_newOrder;
    bool m_busy = false;
    bool m_success = false;
    bool m_stored = false;
    bool m_printerModule = false;
    QString m_number;
    std::optional<bill_printer::BillData> m_bill;
};

} // namespace app::pos
