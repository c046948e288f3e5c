#pragma once
// The loyalty screen's tab "Khách": the store's customers, highest spend first, filtered by the screen's search
// (matchesCustomerSearch), each a card with its position (badges for the first three), tier, points and spend.
// A tap opens the customer's detail sheet. Cards are built in batches as the list is scrolled.
#include "modules/loyalty/models/LoyaltyCustomerModel.h"
#include "shared/widgets/TapArea.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace app::loyalty {

class LetterAvatar;
class TabPages;

// `_CustomerCard`: avatar in the tier's colour (with the position badge 1–3), name, phone, tier chip, points
// and spend.
class CustomerCard : public TapArea {
    Q_OBJECT
public:
    CustomerCard(const LoyaltyCustomerModel &customer, int position, QWidget *parent = nullptr);
    const LoyaltyCustomerModel &customer() const { return m_customer; }
    int position() const { return m_position; }
    QString tierText() const;
    QString pointsText() const;
    QString spendText() const;
    LetterAvatar *avatar() const { return m_avatar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LoyaltyCustomerModel m_customer;
    int m_position;
    LetterAvatar *m_avatar;
    QLabel *m_tier;
    QLabel *m_points;
    QLabel *m_spend;
};

class CustomersTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBatch = 60;
    static constexpr int kAnimated = 24;

    explicit CustomersTab(QWidget *parent = nullptr);
    void setQuery(const QString &query);
    QString query() const { return m_query; }
    QList<CustomerCard *> cards() const;
    // "loading", "error", "empty" or "list".
    QString state() const;
    QString errorText() const;

private:
    void render();

    QString m_query;
    int m_built = kBatch;
    TabPages *m_pages;
};

} // namespace app::loyalty
