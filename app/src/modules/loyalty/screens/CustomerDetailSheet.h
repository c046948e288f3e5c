#pragma once
// A customer's detail sheet: the customer as it was when opened (avatar, name, phone, points), the edit button,
// "Nạp tiền" (the wallet top-up, also a first one), three figures and the point history, newest first. The
// history follows the customer's loyalty rows live from one subscription per sheet, in local time.
#include "modules/loyalty/models/LoyaltyCustomerModel.h"
#include "modules/loyalty/models/LoyaltyTransactionModel.h"
#include "platform/async/Stream.h"

#include <QFrame>
#include <QList>

class QLabel;
class QToolButton;
class QPushButton;

namespace app::loyalty {

class TabPages;

// Opens the sheet over `context` (at most 85 % of the window's height).
void openCustomerDetail(QWidget *context, const LoyaltyCustomerModel &customer);

class CustomerDetailSheet : public QFrame {
    Q_OBJECT
public:
    explicit CustomerDetailSheet(LoyaltyCustomerModel customer, QWidget *parent = nullptr);
    const LoyaltyCustomerModel &customer() const { return m_customer; }
    QToolButton *editButton() const { return m_edit; }
    QPushButton *topUpButton() const { return m_topUp; }
    // "loading", "error", "empty" or "list"; the history rows' titles, times and point texts.
    QString historyState() const;
    QStringList historyTitles() const;
    QStringList historyTimes() const;
    QStringList historyPoints() const;
    QStringList infoValues() const;

private:
    void renderHistory(const QList<LoyaltyTransactionModel> &rows);

    LoyaltyCustomerModel m_customer;
    QToolButton *m_edit;
    QPushButton *m_topUp;
    QList<QLabel *> m_info;
    TabPages *m_history;
    platform::Subscription m_subscription;
};

} // namespace app::loyalty
