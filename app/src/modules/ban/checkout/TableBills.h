#pragma once
// The bills of a table: the interim bill ("TẠM TÍNH", from the checkout dialog's figures) and the receipt of a
// written sale. One line per shown row (not merged), quantity without decimals, then "Phí dịch vụ / Ship" when
// there is a surcharge. Both name the cashier and the waiter who served the table; the receipt also the payment
// method and the points earned (the interim bill is printed before anything is paid).
#include "modules/ban/checkout/CheckoutFigures.h"
#include "modules/ban/checkout/TableCheckoutRepository.h"
#include "modules/ban/rules/SessionRows.h"
#include "modules/bill_printer/dispatch/PrintOutcome.h"
#include "modules/bill_printer/models/BillData.h"
#include "modules/bill_printer/models/PrinterConfig.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::ban {

struct ShopInfo {
    QString name = QStringLiteral("Velico");
    QString address;
    QString phone;
};
// The store's shop name (AppSettingsRepository::shopName), "shop_address" and "shop_phone"; a failed read keeps
// the default.
QCoro::Task<ShopInfo> readShopInfo();
// The display name of the member who opened the session (its waiter_id); none when unknown or unreadable.
QCoro::Task<std::optional<QString>> readWaiterName(QString sessionId);

bill_printer::BillData interimBill(const ShopInfo &shop, const QString &tableName, const QList<ShownRow> &lines,
                                   const CheckoutFigures &figures, const std::optional<QString> &staffName,
                                   const std::optional<QString> &waiterName = std::nullopt);

bill_printer::BillData tableReceipt(const ShopInfo &shop, const QString &tableName, const QList<ShownRow> &lines,
                                    const TableSale &sale, double surcharge, const std::optional<QString> &staffName,
                                    const std::optional<QString> &waiterName = std::nullopt);
// The receipt of an order stored by an earlier attempt: its lines as the back end stored them (merged, the
// surcharge line included), its figures and method.
bill_printer::BillData storedTableReceipt(const ShopInfo &shop, const QString &tableName, const TableSale &sale,
                                          const std::optional<QString> &staffName,
                                          const std::optional<QString> &waiterName = std::nullopt);

// The interim bill on the cashier station whatever the automatic switches, never with the drawer pulse.
QCoro::Task<bill_printer::PrintOutcome> printInterimBill(bill_printer::BillData bill);
// The same on the given printer configuration.
QCoro::Task<bill_printer::PrintOutcome> printInterimBillWith(bill_printer::BillData bill,
                                                             bill_printer::StationPrintersState state);

} // namespace app::ban
