#pragma once
// One payroll period: "Gửi duyệt" while a draft, "Duyệt" while pending review; the sum of its records' net pay
// with the record count and status; "Tạo bảng lương" (the generation sheet) for a draft without records; one card
// per record (open disputes as a badge and "🚨 N khiếu nại", "Đã trả" or "Trả" while the period is approved). A
// tap opens the record; its close reads the records again. The status follows the store's period list
// (payrollPeriodsProvider), so a payment that closes the period shows "Đã trả" at once; both are read afresh when
// the page opens. Refused steps (another device moved the period, say) show the server's message
// after "Lỗi: " and read the period and its records again.
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "platform/state/AsyncValue.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace app::tinhluong {

class PeriodDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit PeriodDetailScreen(PayrollPeriodModel period, QWidget *parent = nullptr);
    const PayrollPeriodModel &period() const { return m_period; }

    // The top bar's step ("Gửi duyệt" / "Duyệt").
    void advanceStatus();
    void openGeneration();
    void openRecord(const PayrollRecordModel &record);
    // "Trả": the pay sheet, then the payment.
    void pay(const PayrollRecordModel &record);
    // Reads the records and the store's periods (this one's status) again ("Thử lại", a refused step).
    void reload();

private:
    void followPeriod(const platform::state::AsyncValue<QList<PayrollPeriodModel>> &periods);
    void renderStep();
    static QCoro::Task<> advanceFlow(QPointer<PeriodDetailScreen> self, QString periodId, QString status);
    static QCoro::Task<> payFlow(QPointer<PeriodDetailScreen> self, PayrollRecordModel record);
    static QCoro::Task<> pushRecord(QPointer<PeriodDetailScreen> self, PayrollRecordModel record,
                                    PayrollPeriodModel period);
    static QCoro::Task<> correctTotal(QString periodId);
    void render();
    QWidget *recordCard(const PayrollRecordModel &record);

    PayrollPeriodModel m_period;
    QPushButton *m_step = nullptr; // hidden when the status has no next step here
    QVBoxLayout *m_body = nullptr;
    QSet<QString> m_paying;       // records whose payment runs
    qint64 m_correctedTotal = -1; // the last total written back
};

} // namespace app::tinhluong
