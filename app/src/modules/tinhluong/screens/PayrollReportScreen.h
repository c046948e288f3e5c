#pragma once
// "Báo Cáo Lương": the store's twelve latest periods. The header holds the newest total, its growth against the
// period before ("Kỳ đầu tiên" with fewer than two), what was paid and the newest payroll's share of the cash
// book's income in that period. "Tổng Quan" draws a bar per period and a card per period (a tap shows its
// staff); "Theo Nhân Viên" ranks a period's staff by net pay with their share, and a tap opens the payslip.
// The back button stays in every state; a failed read shows "Lỗi: …" with "Thử lại".
#include "modules/tinhluong/models/MyPayslipEntry.h"
#include "modules/tinhluong/models/PayrollReport.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app::tinhluong {

class PayrollBarChart;

class PayrollReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit PayrollReportScreen(QWidget *parent = nullptr);

    QString selectedPeriodId() const { return m_selected; }
    // Shows the period's staff (a period card's tap: also switches to "Theo Nhân Viên").
    void selectPeriod(const QString &periodId, bool showStaff);
    int currentTab() const;
    void setTab(int index);
    void refresh();
    void _openPayslip(const ReportStaff &staff);

private:
    static QCoro::Task<> openPayslipFlow(QPointer<PayrollReportScreen> self, QString recordId,
                                         QString fallbackPeriodName);
    void render();
    void renderHeader(const PayrollReportData *report);
    void renderOverview(const PayrollReportData &report);
    void renderStaffTab(const PayrollReportData &report);
    QString periodName(const QString &periodId) const;

    QString m_selected;
    PayrollReportData m_report;
    QWidget *m_figures = nullptr;
    QLabel *m_newest = nullptr;
    QLayout *m_pills = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_tabsBox = nullptr;
    QList<QPushButton *> m_tabs;
    QStackedWidget *m_stack = nullptr;
    PayrollBarChart *m_chart = nullptr;
    QVBoxLayout *m_periodCards = nullptr;
    QComboBox *m_picker = nullptr;
    QVBoxLayout *m_staff = nullptr;
    QWidget *m_state = nullptr;
};

// A period's staff from `_staffProv`: the summary and one ranked card per member.
class ReportStaffList : public QWidget {
    Q_OBJECT
public:
    ReportStaffList(QString periodId, PayrollReportScreen *screen, QWidget *parent = nullptr);
    QString periodId() const { return m_periodId; }

private:
    void render();
    QString m_periodId;
    QPointer<PayrollReportScreen> m_screen;
    QVBoxLayout *m_col = nullptr;
};

// The payslip a manager opens from the staff tab.
class ManagerPayslipSheet : public QWidget {
    Q_OBJECT
public:
    explicit ManagerPayslipSheet(MyPayslipEntry entry, QWidget *parent = nullptr);
    // Opens at 85 % of the height, dragged between half and 95 %.
    static ManagerPayslipSheet *open(QWidget *context, MyPayslipEntry entry);
};

} // namespace app::tinhluong
