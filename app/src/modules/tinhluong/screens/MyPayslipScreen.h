#pragma once
// "Phiếu Lương Của Tôi": the signed-in member's payslips in the current store, newest first. Each card shows the
// period, the payment state, hours, overtime, absences, late arrivals and "Thực lĩnh"; while unpaid, either
// "Đang chờ quản lý phản hồi" (a dispute is open) or a button that opens the dispute sheet. A tap opens the
// payslip's details with the member's disputes and the managers' replies. A failed read shows "Lỗi tải dữ liệu"
// with the error and "Thử lại".
#include "modules/tinhluong/models/MyPayslipEntry.h"

#include <velico/Json.h>

#include <QFrame>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace app::tinhluong {

class MyPayslipScreen : public QWidget {
    Q_OBJECT
public:
    explicit MyPayslipScreen(QWidget *parent = nullptr);
    void refresh();
    void openDetail(const MyPayslipEntry &entry);
    void openDispute(const PayrollRecordModel &record);

    static constexpr int kHeaderExpanded = 120;
    static constexpr int kHeaderCollapsed = 56;

private:
    static QCoro::Task<> reload();
    void render();

    QFrame *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
};

// One payslip card.
class MyPayslipCard : public QFrame {
    Q_OBJECT
public:
    MyPayslipCard(MyPayslipEntry entry, MyPayslipScreen *screen, QWidget *parent = nullptr);
    const MyPayslipEntry &entry() const { return m_entry; }

private:
    void renderDisputes();
    MyPayslipEntry m_entry;
    MyPayslipScreen *m_screen;
    QVBoxLayout *m_disputeArea = nullptr;
};

// A dispute as its sender sees it: subject, state, day, message, and the manager's reply.
class DisputeReplyCard : public QFrame {
    Q_OBJECT
public:
    explicit DisputeReplyCard(const Json &row, QWidget *parent = nullptr);
};

// The payslip's details: net pay, the pay rows, attendance, the note and "Phản hồi của tôi".
class PayslipDetailSheet : public QWidget {
    Q_OBJECT
public:
    explicit PayslipDetailSheet(MyPayslipEntry entry, QWidget *parent = nullptr);
    // Opens at 85 % of the height, dragged between half and 95 %.
    static PayslipDetailSheet *open(QWidget *context, MyPayslipEntry entry);

private:
    void renderDisputes();
    MyPayslipEntry m_entry;
    QVBoxLayout *m_disputes = nullptr;
};

} // namespace app::tinhluong
