#pragma once
// The wide layout's side panel (280 wide): today's figures of the selected fund ("Hôm nay": Thu, Chi, Lãi ròng and
// Biên LN) and the first five listed records ("Giao dịch gần đây"), all in the compact money text. It follows
// todayFinanceStatsProvider and filteredRecordsProvider itself.
#include <QFrame>

class QScrollArea;
class QVBoxLayout;

namespace app::cashbook {

class FinanceRightPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    explicit FinanceRightPanel(QWidget *parent = nullptr);

private:
    void renderToday();
    void renderRecent();

    QScrollArea *m_scroll;
    QVBoxLayout *m_today;
    QVBoxLayout *m_recent;
};

} // namespace app::cashbook
