#pragma once
// `_AdjustDialog`: takes a quantity out of one product's stock or adds one, with a reason ("Điều chỉnh tồn kho",
// "Hao hụt", "Hư hỏng", "Chuyển kho"), through KhoRepository::adjustStock (one back-end call: the movement and the
// stock change together). "2,5" and "2.5" are one quantity; other text, 0 or less is refused under the field. A
// failure shows "Lỗi: …" and keeps the input. The movement id is kept while an attempt's outcome is unknown (the
// band "saveNotice" says so, whatever is edited next), so an adjustment whose answer was lost is not written twice;
// after a refusal the next confirmation takes a new id. When the id already holds another change the dialog
// stays open and says what was stored; confirming again writes a new adjustment. Closes after a write.
#include "core/repositories/KeptSave.h"
#include "modules/kho/models/StockItem.h"
#include "modules/kho/repository/KhoRepository.h"

#include <QFrame>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class AdjustStockDialog : public QFrame {
    Q_OBJECT
public:
    explicit AdjustStockDialog(StockItem item, QWidget *parent = nullptr);
    static QCoro::Task<> open(QWidget *context, StockItem item);

    bool isAdding() const { return m_adding; }
    void setAdding(bool adding);
    QString reason() const;
    void setReason(const QString &key);
    QLineEdit *quantityField() const { return m_quantity; }
    QPushButton *confirmButton() const { return m_confirm; }
    QString fieldError() const;
    QString errorText() const;
    bool isBusy() const { return m_busy; }
    QString movementId() const { return m_movementId.id(); }

    void confirm();

private:
    void render();
    void settle(const StockWrite<StockAdjustment> &answer);
    void fail(std::exception_ptr error);
    static QCoro::Task<> write(QPointer<AdjustStockDialog> self, StockItem item, QString reason, double delta,
                               QString movementId);

    StockItem m_item;
    bool m_adding = false;
    bool m_busy = false;
    rows::KeptSaveId m_movementId;
    QPushButton *m_out;
    QPushButton *m_in;
    QLineEdit *m_quantity;
    QLabel *m_fieldError;
    QComboBox *m_reason;
    QLabel *m_error;
    QLabel *m_notice;
    QPushButton *m_confirm;
    QWidget *m_spinner;
};

} // namespace app
