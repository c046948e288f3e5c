#pragma once
// The edit sheet of a goods-received note: note text, supplier name (chips of the store's suppliers with
// "Không rõ", or a free-text field when the store has none or they cannot be read) and the invoice photo. Only
// that information changes; stock and the cash book stay. The sheet stays open while it saves and closes on
// success ("Đã cập nhật phiếu " + number); a failure keeps it open with its input and "Lỗi: …".
//
//   PoEditSheet::open(detailScreen);   // reads the suppliers first, then shows the sheet
#include "modules/kho/models/PurchaseOrderModel.h"
#include "modules/kho/models/SupplierModel.h"
#include "platform/facades/FilePicker.h"

#include <QFrame>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

class KhoChip;
class PhotoView;
class PoDetailScreen;

class PoEditSheet : public QFrame {
    Q_OBJECT
public:
    PoEditSheet(PoDetailScreen *detail, QList<SupplierModel> suppliers, QWidget *parent = nullptr);

    static QCoro::Task<> open(QPointer<PoDetailScreen> detail);

    QPlainTextEdit *noteField() const { return m_note; }
    QLineEdit *supplierField() const { return m_supplierField; }
    QList<KhoChip *> chips() const;
    QString chosenSupplier() const { return m_chosen; }
    std::optional<QString> newPhoto() const { return m_newPhoto; }
    std::optional<QString> invoiceUrl() const { return m_url; }
    PhotoView *preview() const { return m_preview; }
    QPushButton *saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

    void choose(const QString &name);
    void removePhoto();
    void pickPhoto(platform::ImageSource source);
    void setNewPhoto(const QString &path);
    void save();
    void setSaving(bool saving);

private:
    void renderChips();
    void renderPhoto();

    QPointer<PoDetailScreen> m_detail;
    PurchaseOrderModel m_po;
    QList<SupplierModel> m_suppliers;
    QString m_chosen;
    std::optional<QString> m_newPhoto;
    std::optional<QString> m_url;
    bool m_saving = false;

    QPlainTextEdit *m_note;
    QLineEdit *m_supplierField = nullptr;
    QWidget *m_chipBox = nullptr;
    PhotoView *m_preview;
    QPushButton *m_save;
};

} // namespace app
