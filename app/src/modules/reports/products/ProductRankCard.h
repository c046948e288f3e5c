#pragma once
// One ranked product: the rank badge (medals for 1 to 3), the name, quantity and average per unit, the revenue,
// and a bar of the quantity against the largest of the list. Rank 1 has a gold border.
#include "core/repositories/DashboardRepository.h"

#include <QFrame>

namespace app::reports {

class RankBadge : public QWidget {
    Q_OBJECT
public:
    RankBadge(int rank, QWidget *parent = nullptr);
    int rank() const { return m_rank; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_rank;
};

QFrame *productRankCard(const TopProduct &product, int rank, double largestQuantity, QWidget *parent);

} // namespace app::reports
