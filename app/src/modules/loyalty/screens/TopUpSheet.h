#pragma once
// The wallet top-up sheet of one customer: the amount typed ("500.000" is 500 000 đ) or a package chip, the package
// that applies and its bonus, the bonus term, the summary and "Xác nhận nạp …". The packages are those of the
// packages cell when the sheet opens (none while it loads or after a failure).
//
// The sheet keeps one operation id while amount, bonus and term stay the same, so confirming again after an
// answer that was lost tops up once. Success closes it with "✅ Đã nạp … cho …"; a failure shows "Lỗi: …" and
// keeps what was typed.
#include "modules/loyalty/models/LoyaltyCustomerModel.h"
#include "modules/loyalty/models/TopupPackageModel.h"

#include <QFrame>
#include <QList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace app::loyalty {

class SaveButton;

void openTopUp(QWidget *context, const LoyaltyCustomerModel &customer);

class TopUpSheet : public QFrame {
    Q_OBJECT
public:
    TopUpSheet(LoyaltyCustomerModel customer, QList<TopupPackageModel> packages, QWidget *parent = nullptr);

    QLineEdit *amountField() const { return m_amount; }
    QComboBox *termBox() const { return m_term; }
    SaveButton *confirmButton() const { return m_confirm; }
    double enteredAmount() const;
    std::optional<TopupPackageModel> applicable() const;
    double bonusAmount() const;
    // 6, 12, 24 or none ("Không hạn").
    std::optional<int> term() const;
    QString packageLine() const;
    bool isTermShown() const;
    bool isSummaryShown() const;
    QStringList summaryValues() const;
    // The chips' names in order and the name of the highlighted one (empty: none).
    QList<QWidget *> chips() const { return m_chips; }
    QString highlightedChip() const;
    QString operationId() const { return m_opId; }

    void submit();
    void setSaving(bool saving);

private:
    void render();

    LoyaltyCustomerModel m_customer;
    QList<TopupPackageModel> m_packages;
    bool m_saving = false;
    QString m_opId;
    QString m_opInputs; // what m_opId was made for

    QLineEdit *m_amount;
    QWidget *m_packageRow;
    QLabel *m_packageIcon;
    QLabel *m_packageText;
    QList<QWidget *> m_chips;
    QWidget *m_termRow;
    QComboBox *m_term;
    QWidget *m_summary;
    QLabel *m_paid;
    QWidget *m_bonusLine;
    QLabel *m_bonus;
    QLabel *m_total;
    SaveButton *m_confirm;
};

} // namespace app::loyalty
