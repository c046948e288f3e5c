#pragma once
// The add and edit sheets of a customer record (`customers` through CoreCustomerRepository).
//
// Add: name (required, trimmed), phone, e-mail and note (blank ones stored as none); a failure shows "Lỗi: …" and
// keeps what was typed. Edit: the four fields start from the customer's row as the store's live list last gave it;
// name and phone are written, a blank phone removes it; the e-mail and the note are written only when changed from
// what the sheet showed (emptied: removed), so a stored note is never overwritten unseen nor left when cleared;
// "✅ Đã cập nhật thông tin khách" after a save. "Xoá" hides the customer after a confirmation and closes the edit
// sheet; a hide that fails shows "Lỗi: …" and keeps the sheet.
#include "core/repositories/KeptSave.h"
#include "modules/loyalty/models/LoyaltyCustomerModel.h"

#include <qcoro/qcorotask.h>
#include <QLabel>
#include <QPointer>
#include <QFrame>

class QPushButton;

namespace app::loyalty {

class Field;
class SaveButton;

void openAddCustomer(QWidget *context);
void openEditCustomerSheet(QWidget *context, const LoyaltyCustomerModel &customer);

// The four fields of both sheets.
struct CustomerFields {
    Field *name;
    Field *phone;
    Field *email;
    Field *note;
};

class AddCustomerSheet : public QFrame {
    Q_OBJECT
public:
    explicit AddCustomerSheet(QWidget *parent = nullptr);
    const CustomerFields &fields() const { return m_fields; }
    SaveButton *saveButton() const { return m_save; }
    QLabel *saveNotice() const { return m_notice; }
    void save();
    void setSaving(bool saving);

private:
    static QCoro::Task<> runSave(QPointer<AddCustomerSheet> self, Json values);

    CustomerFields m_fields;
    SaveButton *m_save;
    QLabel *m_notice;
    rows::KeptSaveId m_kept;
    // Set when an earlier press stored the customer with other values: the next press edits that customer.
    std::optional<QString> m_storedId;
};

class EditCustomerSheet : public QFrame {
    Q_OBJECT
public:
    explicit EditCustomerSheet(LoyaltyCustomerModel customer, QWidget *parent = nullptr);
    const CustomerFields &fields() const { return m_fields; }
    SaveButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    void save();
    void confirmDelete();
    void setSaving(bool saving);

private:
    LoyaltyCustomerModel m_customer;
    CustomerFields m_fields;
    SaveButton *m_save;
    QPushButton *m_delete;
};

} // namespace app::loyalty
