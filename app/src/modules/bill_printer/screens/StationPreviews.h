#pragma once
// The previews of the printer settings' stations: the cashier's receipt template as it stands in
// billTemplateProvider (unsaved edits included), a kitchen station's template from its cell, and a fixed sample
// cup label.
#include "modules/bill_printer/preview/BillPreviewWidget.h"
#include "modules/bill_printer/preview/KitchenSampleTicket.h"

#include <QFrame>
#include <QPointer>
#include <QString>

namespace app::bill_printer {

// A spinner while the receipt template loads, "Lỗi tải mẫu: " + the error, else the receipt preview.
class CashierTemplatePreview : public QFrame {
    Q_OBJECT
public:
    explicit CashierTemplatePreview(QWidget *parent = nullptr);
    BillPreviewWidget *preview() const { return m_preview; }

private:
    void render();
    QPointer<QWidget> m_body;
    QPointer<BillPreviewWidget> m_preview;
};

// The station's ticket ("bepBar", any other key the hot kitchen), redrawn on every change of its cell.
KitchenTicketPreviewWidget *kitchenStationPreview(const QString &station, QWidget *parent);

// A fixed sample cup label, 220 × 140.
QWidget *stickerMockPreview(QWidget *parent);

} // namespace app::bill_printer
