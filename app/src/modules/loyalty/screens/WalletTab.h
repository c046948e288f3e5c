#pragma once
// The loyalty screen's tab "Ví": the totals of real and bonus balances and the customers holding a wallet
// balance (largest first), each with its pills and "Nạp", which opens the top-up sheet.
#include "modules/loyalty/models/LoyaltyCustomerModel.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace app::loyalty {

class TabPages;

// The customers with a real or bonus balance above 0, by real + bonus, largest first.
QList<LoyaltyCustomerModel> walletCustomers(const QList<LoyaltyCustomerModel> &customers);

class WalletTab : public QWidget {
    Q_OBJECT
public:
    explicit WalletTab(QWidget *parent = nullptr);
    // "loading", "error", "empty" or "list".
    QString state() const;
    QString errorText() const;
    QString realTotalText() const;
    QString bonusTotalText() const;
    bool isEmptyShown() const;
    // Per listed customer: its name and the pill texts.
    QStringList rowNames() const;
    QStringList rowPills(int row) const;
    QList<QPushButton *> topUpButtons() const;

private:
    void render();

    QWidget *m_summary;
    QLabel *m_realTotal;
    QLabel *m_bonusTotal;
    TabPages *m_pages;
};

} // namespace app::loyalty
