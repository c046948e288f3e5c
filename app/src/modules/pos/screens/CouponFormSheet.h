#pragma once
// The voucher form ("Thêm mã giảm giá mới"): code (A–Z, 0–9, "-" and "_"; typed letters become capitals),
// description, type, value, minimum order, cap (percent only) and end date. "Lưu Voucher" creates a new voucher.
#include "core/repositories/RepositoryHelpers.h"
#include "core/models/CouponModel.h"

#include <QDateTime>
#include <QFrame>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace app::pos {

// What the form checks before saving: an empty text when the entries make a voucher, else the message.
struct CouponEntries {
    QString code, description, type = QStringLiteral("percent"), value, minimum = QStringLiteral("0"), cap;
    QDateTime endDate; // local; invalid: none
};
QString couponEntriesError(const CouponEntries &entries);
// The voucher the entries make (new id, the store, active, no start date, the end date as an instant).
CouponModel couponFromEntries(const CouponEntries &entries, const QString &storeId);

class CouponFormSheet : public QFrame {
    Q_OBJECT
public:
    explicit CouponFormSheet(QWidget *parent = nullptr);

    // Runs after a successful save (the screen reloads its list).
    std::function<void()> onSaved;

    QLineEdit *codeField() const { return m_code; }
    QLineEdit *descriptionField() const { return m_description; }
    QLineEdit *valueField() const { return m_value; }
    QLineEdit *minimumField() const { return m_minimum; }
    QLineEdit *capField() const { return m_cap; }
    QPushButton *saveButton() const { return m_save; }
    QRadioButton *fixedChoice() const { return m_fixed; }
    QString endDateText() const;
    void setEndDate(const QDateTime &local);
    bool isSaving() const { return m_saving; }
    CouponEntries entries() const;

    void save();
    void pickEndDate();
    void setSaving(bool saving);

private:
    void renderType();

    QLineEdit *m_code;
    QLineEdit *m_description;
    QRadioButton *m_percent;
    QRadioButton *m_fixed;
    QLabel *m_valueLabel;
    QLineEdit *m_value;
    QLineEdit *m_minimum;
    QWidget *m_capBox;
    QLineEdit *m_cap;
    QLabel *m_endDate;
    QDateTime m_end;
    QPushButton *m_save;
    bool m_saving = false;
    QString m_couponId = rows::newId();
};

} // namespace app::pos
