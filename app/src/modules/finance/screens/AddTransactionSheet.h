#pragma once
// The form of one manual record: type tabs ("↓ Thu" / "↑ Chi"), the amount grouped with "," as it is typed, the
// fund ("Tiền mặt" / "Tiền gửi (NH)"), an optional category of the type and an optional note, and the save button.
// Opened by the cash book with the header button's type; closes with true after a save (nothing when closed or
// dismissed).
//
// The fund starts from the cash book's fund tab; opened from "Tất cả" no fund is chosen and saving waits for one,
// so no new record lands in the fund "all". Categories that fail to load show "Lỗi: …" in their place (the record
// can still be saved without one). A failed save keeps everything entered and shows "Lỗi: …". The record id is
// kept while a save's outcome is unknown (the notice says so), so a save whose answer was lost is never written
// twice; when that id turns out to hold other values, the sheet stays open and says what was stored (the list
// behind shows it), and saving again writes a new record.
#include "core/repositories/KeptSave.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QProgressBar;

namespace app {

struct ManualFinanceRecord;

namespace cashbook {
class ChoicePill;
}

// The amount field of the sheet: "Số tiền", the sign "₫" and the grouped digits in the type's colour.
class AmountInput : public QWidget {
    Q_OBJECT
public:
    explicit AmountInput(QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    void setColor(const QColor &color);

signals:
    void changed(const QString &text);

private:
    QLabel *m_sign;
    QLineEdit *m_field;
    QFrame *m_line;
};

class AddTransactionSheet : public QFrame {
    Q_OBJECT
public:
    explicit AddTransactionSheet(QString initialType, QWidget *parent = nullptr);

    // Green for "income", red for "expense".
    static QColor typeColor(const QString &type);

    QString type() const { return m_type; }
    std::optional<QString> fund() const { return m_fund; }
    std::optional<QString> categoryId() const { return m_category; }
    // The amount text without "," as a whole number; 0 when empty or unreadable.
    qint64 amount() const;
    bool isBusy() const { return m_busy; }
    // The band under the fields ("saveNotice").
    QLabel *saveNotice() const { return m_notice; }
    QPushButton *submitButton() const { return m_submit; }

    void setBusy(bool busy);

private:
    void setType(const QString &type);
    void setFund(const QString &fund);
    void renderCategories();
    void renderSubmit();
    void submit();
    static QCoro::Task<> save(QPointer<AddTransactionSheet> sheet, ManualFinanceRecord record);

    QString m_type;
    std::optional<QString> m_fund;
    std::optional<QString> m_category;
    bool m_busy = false;
    rows::KeptSaveId m_kept;

    cashbook::ChoicePill *m_incomeTab;
    cashbook::ChoicePill *m_expenseTab;
    AmountInput *m_amount;
    cashbook::ChoicePill *m_cash;
    cashbook::ChoicePill *m_bank;
    QLabel *m_fundHint;
    QWidget *m_categories;
    QProgressBar *m_categoriesLoading;
    QLabel *m_categoriesError;
    QPlainTextEdit *m_note;
    QLabel *m_notice;
    QPushButton *m_submit;
    QWidget *m_spinner;
};

} // namespace app
