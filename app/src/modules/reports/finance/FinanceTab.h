#pragma once
// The "Tài chính" tab: the cash book's figures for its period and fund (shared with the cash-book page) as a profit
// card, the statement "Kết quả kinh doanh" and a growth notice. Its period pills set the cash book's period; they
// stay while the figures load or fail.
#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class PeriodPills;

class FinanceTab : public QWidget {
    Q_OBJECT
public:
    explicit FinanceTab(QWidget *parent = nullptr);
    PeriodPills *pills() const { return m_pills; }
    // "loading", "error" or "content".
    QString shownState() const;
    QString errorText() const;

private:
    void render();

    PeriodPills *m_pills = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_list = nullptr;
    bool m_cardShown = false;
};

} // namespace app
