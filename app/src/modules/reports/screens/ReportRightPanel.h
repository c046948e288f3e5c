#pragma once
// The 280-px right panel of the wide report screen: "KPI hôm nay" (revenue, orders, average, today's cash-book
// expense and profit, and the margin when there is income and it is not 0), today's voids ("Huỷ Bàn / Huỷ Bill")
// and the month's revenue so far.
#include "core/repositories/DashboardRepository.h"
#include "modules/reports/screens/ReportHeader.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace app {

class ReportRightPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit ReportRightPanel(QWidget *parent = nullptr);

    void show(const ReportFigures &figures, const VoidStats &voids);
    // The rows as "label: value" lines, for tests.
    QStringList rowTexts() const;

private:
    QVBoxLayout *m_col = nullptr;
    QStringList m_rows;
};

} // namespace app
