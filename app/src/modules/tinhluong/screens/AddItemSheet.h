#pragma once
// "Thêm khoản phát sinh": the kind ("Thưởng", "Phụ cấp", "Khấu trừ"), "Tên khoản", "Số tiền (đ)" (digits, shown
// as 1.500.000 with "= 1.500.000đ" beside it, red for a deduction) and "Ghi chú (tuỳ chọn)". "Lưu" does nothing
// without a name or an amount above 0; a saved item hands the record's new totals to `onSaved` and closes the
// sheet; a refused one shows "Lỗi: …" and keeps the entries. The item id is kept while a save's outcome is
// unknown (the notice under the fields says so), whatever is edited, so a save whose answer was lost is written
// once; when that id holds another item, `onSaved` gets the record as it is, the sheet stays open and says what
// was stored, and saving again adds a new item.
#include "core/repositories/KeptSave.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app::tinhluong {

class AddItemSheet : public QWidget {
    Q_OBJECT
public:
    AddItemSheet(QString recordId, std::function<void(const PayrollRecordModel &)> onSaved, QWidget *parent = nullptr);
    static AddItemSheet *open(QWidget *context, QString recordId,
                              std::function<void(const PayrollRecordModel &)> onSaved);

    void selectType(const QString &type);
    QString type() const { return m_type; }
    // The text beside the amount ("= 1.500.000đ"; empty without an amount above 0).
    QString preview() const;
    void submit();
    bool isSaving() const { return m_saving; }
    QLabel *saveNotice() const { return m_notice; }

private:
    static QCoro::Task<> save(QPointer<AddItemSheet> self, std::function<void(const PayrollRecordModel &)> onSaved,
                              QString recordId, QString type, QString label, qint64 amount, std::optional<QString> note,
                              QString itemId);
    void _updatePreview();
    void setSaving(bool saving);

    QString m_recordId;
    std::function<void(const PayrollRecordModel &)> m_onSaved;
    QString m_type = QStringLiteral("bonus");
    rows::KeptSaveId m_kept;
    bool m_saving = false;
    QList<QPushButton *> m_types;
    QLineEdit *m_label = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_ring = nullptr;
};

} // namespace app::tinhluong
