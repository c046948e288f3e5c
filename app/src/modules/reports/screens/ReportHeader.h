#pragma once
// The report screen's navy header: "Báo cáo" with today's date and the refresh button (an hourglass while any of
// its three cells loads; a press reads all three again), today's and the month's hero cards, three small figures,
// and the seven-tab bar. A cell that loads or failed shows its last value, or zero; the header shows no error.
#include "core/repositories/DashboardRepository.h"
#include "modules/finance/models/FinanceStats.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QPushButton;
class QTabBar;

namespace app {

namespace reports {
class HeroCard;
class SmallStat;
} // namespace reports

// "Thứ Hai, 03/03" (our own weekday names, not the platform's locale data).
QString reportDateText(const QDate &date);

// The last value each of the screen's three cells had (zero before the first), as the header and the right
// panel show them.
struct ReportFigures {
    DashboardStats today;
    FinanceStats finance;
    double monthRevenue = 0;
    bool loading = false;
};

class ReportHeader : public QWidget {
    Q_OBJECT
public:
    explicit ReportHeader(QWidget *parent = nullptr);

    void show(const ReportFigures &figures);
    QTabBar *tabBar() const { return m_tabs; }
    QLabel *dateLabel() const { return m_date; }
    QPushButton *refreshButton() const { return m_refresh; }
    reports::HeroCard *todayCard() const { return m_todayCard; }
    reports::HeroCard *monthCard() const { return m_monthCard; }
    QString smallStatText(int index) const; // 0 "Chi phí", 1 "Lợi nhuận", 2 "TB/đơn"
    // The hero cards and the small figures (the side panel shows them too): hidden, the header is the title and tabs.
    void setFiguresShown(bool shown);
    bool figuresShown() const;

signals:
    void refreshRequested();

private:
    QLabel *m_date = nullptr;
    QPushButton *m_refresh = nullptr;
    reports::HeroCard *m_todayCard = nullptr;
    reports::HeroCard *m_monthCard = nullptr;
    QList<reports::SmallStat *> m_small;
    QList<QWidget *> m_figures; // the hero cards, the small figures and their rules
    QTabBar *m_tabs = nullptr;
};

} // namespace app
