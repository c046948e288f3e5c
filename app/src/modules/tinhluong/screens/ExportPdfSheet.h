#pragma once
// "Xuất Phiếu Lương": the payslip of one record as "Khổ A4" or "Khổ 80mm", each to view ("Xem": the preview
// page, no file) or to share ("Chia sẻ": written to the documents folder, then the share sheet). Every export
// reads the record, its items and the store's data afresh; a failure shows "Lỗi tạo PDF: …" above the options.
#include "modules/tinhluong/models/PayrollPeriodModel.h"
#include "modules/tinhluong/models/PayrollRecordModel.h"
#include "modules/tinhluong/pdf/PayslipPdfService.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;

namespace app::tinhluong {

class ExportPdfSheet : public QWidget {
    Q_OBJECT
public:
    ExportPdfSheet(PayrollRecordModel record, PayrollPeriodModel period, QWidget *parent = nullptr);
    static ExportPdfSheet *open(QWidget *context, PayrollRecordModel record, PayrollPeriodModel period);

    // `layout` "A4" or "80mm"; `share` false views it.
    void _export(const QString &layout, bool share);
    bool isBusy() const { return m_busy; }
    QString errorText() const;

    // The payslip's store block: the session's store name ("Velico" without one), the settings "shop_phone" and
    // "shop_address", and the footer made from "bill_footer".
    static QCoro::Task<PayslipStoreInfo> _loadStoreInfo();

private:
    static QCoro::Task<> exportFlow(QPointer<ExportPdfSheet> self, PayrollRecordModel record, PayrollPeriodModel period,
                                    QString layout, bool share);
    void setBusy(bool busy);
    void setError(const QString &text);

    PayrollRecordModel m_record;
    PayrollPeriodModel m_period;
    bool m_busy = false;
    QLabel *m_error = nullptr;
    QWidget *m_options = nullptr;
    QWidget *m_ring = nullptr;
};

} // namespace app::tinhluong
