#pragma once
// The payment of one table, run from its session sheet: `_openCheckout` (the permission "pos.checkout", the
// dialog) and `_checkout` (the sale on the back end, the audit line, the receipt when the device prints
// automatically — one that fails is said in a window of its own, naming the station and the printer's reason — the
// refreshed cells, the sound and the success notice, then the session sheet closes).
// The order id is kept while an attempt's outcome is unknown, so paying again after a lost answer sends the same
// id and never writes a second sale; when that id had stored another payment (method, customer, voucher, points,
// surcharge), the stored order is what the cashier sees and what the receipt prints, never the new choices.
// A refusal with no unknown attempt before it drops the id. One checkout at a time per sheet.
#include "modules/ban/checkout/TableCheckoutRepository.h"
#include "modules/ban/checkout/TableCheckoutResult.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"
#include "modules/ban/rules/SessionRows.h"

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace app::ban {

class TableCheckoutFlow : public QObject {
    Q_OBJECT
public:
    // `sheet` is the session sheet: messages show over it and it closes after a sale.
    TableCheckoutFlow(QWidget *sheet, BanTableModel table, BanSessionModel session, BanZoneModel zone);

    QCoro::Task<> openCheckout(QList<ShownRow> lines, double itemsTotal);
    QCoro::Task<> checkout(TableCheckoutResult result, QList<ShownRow> lines, double itemsTotal);

    bool isBusy() const { return m_busy; }
    std::optional<QString> pendingOrderId() const {
        return m_kept.id().isEmpty() ? std::nullopt : std::optional<QString>(m_kept.id());
    }
    // "Bàn đã được thanh toán trước đó với tổng 250.000 đ (Tiền mặt)."
    static QString storedText(const TableSale &sale);

    // How long the success notice stays before the sheet closes (1.5 s; tests shorten it).
    static int &noticeMs();
    // The dialog step (tests answer it without the dialog); unset: TableCheckoutSheet.
    using DialogStep = std::function<QCoro::Task<std::optional<TableCheckoutResult>>(
        QWidget *sheet, double itemsTotal, QList<ShownRow> lines, QString tableName, BanZoneModel zone)>;
    static DialogStep &dialogStep();

private:
    void showNotice(QFrame *notice);

    QPointer<QWidget> m_sheet;
    BanTableModel m_table;
    BanSessionModel m_session;
    BanZoneModel m_zone;
    bool m_busy = false;
    rows::KeptSaveId m_kept;
};

} // namespace app::ban
