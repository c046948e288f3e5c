#pragma once
// The loyalty screen's tab "Thưởng": the store's active rewards, fewest points first (a catalogue: no actions).
#include "modules/loyalty/models/LoyaltyRewardModel.h"

#include <QFrame>
#include <QWidget>

class QLabel;

namespace app::loyalty {

class TabPages;

// `_RewardCard`: gift tile, name, points in amber, and the discount pill when the reward has one.
class RewardCard : public QFrame {
    Q_OBJECT
public:
    explicit RewardCard(const LoyaltyRewardModel &reward, QWidget *parent = nullptr);
    QString pointsText() const;
    QString discountText() const; // empty without a discount
private:
    QLabel *m_points;
    QLabel *m_discount = nullptr;
};

class RewardsTab : public QWidget {
    Q_OBJECT
public:
    explicit RewardsTab(QWidget *parent = nullptr);
    QString state() const; // "loading", "error", "empty" or "list"
    QString errorText() const;
    QList<RewardCard *> cards() const;

private:
    void render();

    TabPages *m_pages;
};

} // namespace app::loyalty
