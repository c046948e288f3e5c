#pragma once
// The wallet top-up sheet of one customer: the amount typed ("500.000" is 500 000 đ) or a package chip, the package
// that applies and its bonus, the bonus term, the summary and "Xác nhận nạp …". The packages are those of the
// packages cell when the sheet opens (none while it loads or after a failure).
//
// The operation id is made at the first confirm and kept while a top-up's outcome is unknown (the notice under
// the summary says so), whatever is typed next, so confirming again after an answer that was lost tops up once.
// A refusal drops it (unless an earlier outcome is unknown). Success closes the sheet with "✅ Đã nạp … cho …";
// a failure shows "Lỗi: …" and keeps what was typed. When the kept id turns out to have topped up another
// amount, the sheet stays open and says what was topped up; confirming again is a new top-up.
#include "core/repositories/KeptSave.h"
#include "modules/loyalty/data/LoyaltyRepository.h"
#include "modules/loyalty/models/LoyaltyCustomerModel.h"
#include "modules/loyalty/models/TopupPackageModel.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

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
    // The kept operation id (empty before the first confirm and after a settled one).
    QString operationId() const { return m_kept.id(); }
    QLabel *saveNotice() const { return m_notice; }

    void submit();
    void setSaving(bool saving);

private:
    void render();
    static QCoro::Task<> confirm(QPointer<TopUpSheet> sheet, WalletTopUp topUp);

    LoyaltyCustomerModel m_customer;
    QList<TopupPackageModel> m_packages;
    bool m_saving = false;
    rows::KeptSaveId m_kept;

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
    QLabel *m_notice;
    SaveButton *m_confirm;
};

} // namespace app::loyalty
