#pragma once
// Quick receipt of one stock item: quantity ("2,5" and "2.5" are one and a half more than 2), unit cost (whole
// đồng, "." and "," group digits), an optional supplier of the store and a note; the button receives it with
// KhoRepository::receiveStock. Closes with true after a receipt (then "✅ Đã nhập 2.5 kg — <name>"); the close
// button closes it without a result. A failure shows "Lỗi: …" and keeps what was typed. The movement id is kept
// while an attempt's outcome is unknown (the band "saveNotice" says so), so a receipt whose answer was lost is
// not written twice; when that id already holds other values the sheet stays open, says what was received
// and the stock now, and the next confirmation is a new receipt. Text that is not a number is marked under its
// field and keeps the button disabled.
//
//   const bool received = co_await ReceiveStockSheet::open(this, item);
#include "core/repositories/KeptSave.h"
#include "modules/kho/models/StockItem.h"
#include "modules/kho/repository/KhoRepository.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

class ReceiveStockSheet : public QFrame {
    Q_OBJECT
public:
    explicit ReceiveStockSheet(StockItem item, QWidget *parent = nullptr);

    // Opens the sheet over `context` (as tall as it needs, over a transparent background); true after a receipt.
    static QCoro::Task<bool> open(QWidget *context, StockItem item);

    // The typed values; none when the text is not a number (an empty cost is 0).
    std::optional<double> quantity() const;
    std::optional<double> unitCost() const;
    bool isBusy() const { return m_busy; }
    const StockItem &item() const { return m_item; }

    void setBusy(bool busy);

private:
    void render();
    void renderSuppliers();
    void confirm();
    void settle(const StockWrite<QuickReceipt> &answer, const QString &doneText);
    void fail(std::exception_ptr error);
    static QCoro::Task<> receive(QPointer<ReceiveStockSheet> sheet, QuickReceipt receipt, QString doneText);

    StockItem m_item;
    bool m_busy = false;
    rows::KeptSaveId m_movementId; // kept while an attempt's outcome is unknown
    std::optional<QString> m_supplierId;

    QLineEdit *m_quantity;
    QLineEdit *m_unitCost;
    QLabel *m_quantityError;
    QLabel *m_costError;
    QLabel *m_total;
    QLabel *m_stockInfo;
    QLabel *m_notice;
    QLabel *m_supplierLabel;
    QComboBox *m_supplier;
    QPlainTextEdit *m_note;
    QPushButton *m_confirm;
    QWidget *m_spinner;
};

} // namespace app
