#pragma once
// The report screen's navy header: the title row with today's date and the refresh button, today's and the
// month's figures, and the seven-tab bar.
#include <QDate>
#include <QWidget>

class QLabel;
class QTabBar;

namespace app {

// "Thứ Hai, 03/03" (our own weekday names, not the platform's locale data).
QString reportDateText(const QDate &date);

class ReportHeader : public QWidget {
    Q_OBJECT
public:
    explicit ReportHeader(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }
    QLabel *dateLabel() const { return m_date; }

private:
    QLabel *m_date = nullptr;
    QTabBar *m_tabs = nullptr;
};

} // namespace app
