#pragma once
// One member's payslip of a period for managers: the card ("Phiếu Lương — …", hours, payment status, mode and
// "Thực lĩnh"), the pay breakdown, the extra items, the attendance summary (a tap lists the shifts), the
// member's disputes, "Xuất PDF" and "Thêm khoản". Adding and deleting items is offered only while the record
// is unpaid and its period not yet approved; after each change the record's new totals are shown.
#include "modules/tinhluong/models/PayrollItemModel.h"
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace app::tinhluong {

class RecordDetailScreen : public QWidget {
    Q_OBJECT
public:
    RecordDetailScreen(PayrollRecordModel record, PayrollPeriodModel period, QWidget *parent = nullptr);
    const PayrollRecordModel &record() const { return m_record; }
    // Paid, or its period approved (or paid): no more item changes.
    bool isLocked() const;

    void _showExportSheet();
    void _showAddItemSheet();
    void _showShiftDetail();
    void deleteItem(const QString &itemId);
    // The record's new state after a change: card and breakdown follow, the lists are read again.
    void recordChanged(const PayrollRecordModel &record);

private:
    static QCoro::Task<> deleteFlow(QPointer<RecordDetailScreen> self, QString itemId, QString recordId,
                                    QString periodId);
    void renderRecord();
    void renderItems();

    PayrollRecordModel m_record;
    PayrollPeriodModel m_period;
    QPushButton *m_add = nullptr;
    QVBoxLayout *m_top = nullptr;
    QVBoxLayout *m_items = nullptr;
    QVBoxLayout *m_attendance = nullptr;
    QSet<QString> m_deleting;
};

} // namespace app::tinhluong
