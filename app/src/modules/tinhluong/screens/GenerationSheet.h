#pragma once
// "Tổng hợp bảng lương": reads the period's closed shifts and the salary configurations and saves one record
// per member who worked ("Đã tạo N phiếu lương ✅"; nobody worked: "Không có dữ liệu chấm công trong kỳ này.";
// a failure: "Lỗi: …" and the button again). A second after a generation the period's records and the period
// list are read again — also when the sheet was closed meanwhile — and the sheet closes.
#include "modules/tinhluong/models/PayrollPeriodModel.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace app::tinhluong {

class GenerationSheet : public QWidget {
    Q_OBJECT
public:
    explicit GenerationSheet(PayrollPeriodModel period, QWidget *parent = nullptr);
    static GenerationSheet *open(QWidget *context, PayrollPeriodModel period);

    // "Tạo bảng lương": nothing while a generation runs.
    void generate();
    bool isBusy() const { return m_busy; }
    QString message() const;

    // How long the result stays before the lists are read again and the sheet closes (tests shorten it).
    static int closeDelayMs;

private:
    static QCoro::Task<> run(QPointer<GenerationSheet> self, PayrollPeriodModel period);
    void setBusy(bool busy);
    void setMessage(const QString &text, bool error);

    PayrollPeriodModel m_period;
    bool m_busy = false;
    QLabel *m_message = nullptr;
    QPushButton *m_button = nullptr;
    QWidget *m_ring = nullptr;
};

} // namespace app::tinhluong
