/*
 * Builds the data of a table's bills and sends the interim one to the printer. The interim bill
 * and the receipt share one builder for the shop, the names and the lines, then each puts its own
 * figures on top: the dialog's for the interim bill, the written sale's for a receipt. The shop
 * and waiter reads never fail towards the caller, so a bill can be built even when the back end
 * does not answer.
 */
#include "modules/ban/checkout/TableBills.h"

#include "core/providers/AppProviders.h"
#include "core/repositories/AppSettingsRepository.h"
#include "core/repositories/RepositoryHelpers.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"

#include <QDateTime>
#include <QDebug>
#include <cmath>

namespace app::ban {

using bill_printer::BillData;
using bill_printer::BillItem;
using platform::state::ProviderContainer;

namespace {

// Awaits a read that the caller has already started; an exception and an empty text both end in
// the fallback.
QCoro::Task<QString> settingOr(QCoro::Task<QString> read, QString fallback) {
    try {
        const QString value = co_await read;
        co_return value.isEmpty() ? fallback : value;
    } catch (...) {
        co_return fallback;
    }
}

BillData tableBill(const ShopInfo &shop, const QString &code, const QString &tableName, const QList<ShownRow> &lines,
                   double surcharge, const std::optional<QString> &staffName,
                   const std::optional<QString> &waiterName) {
    BillData b;
    b.shopName = shop.name;
    if (!shop.address.isEmpty()) b.address = shop.address;
    if (!shop.phone.isEmpty()) b.phone = shop.phone;
    b.code = code;
    b.time = QDateTime::currentDateTime();
    b.tableLabel = tableName;
    for (const ShownRow &row : lines) {
        BillItem item;
        item.name = row.item.productName;
        // The fraction is cut, not rounded: 2.7 becomes 2.
        item.qty = std::trunc(row.item.quantity);
        item.unitPrice = row.item.unitPrice;
        item.note = row.item.note;
        b.items << item;
    }
    // The surcharge travels as an ordinary line after the dishes, so callers that pass one must
    // also count it in the subtotal.
    if (surcharge > 0) {
        BillItem fee;
        fee.name = QStringLiteral("Phí dịch vụ / Ship");
        fee.unitPrice = surcharge;
        b.items << fee;
    }
    b.type = bill_printer::BillType::receipt;
    b.staffName = staffName;
    b.waiterName = waiterName;
    return b;
}

// One text column of the row with this id, or empty.
QCoro::Task<QString> columnOf(QString table, QString column, QString id) {
    // An id that is not a row id ends here without a request, which lets readWaiterName pass one
    // answer on as the next id unchecked.
    if (!rows::isRowId(id)) co_return QString();
    auto query = platform::backend::sb().from(table);
    query.select(column).eq(QStringLiteral("id"), rows::text(id)).maybeSingle();
    const Json row = co_await query.execute();
    const auto it = row.is_object() ? row.find(column.toStdString()) : Json::const_iterator{};
    // The object test comes first, so the placeholder iterator of a non-object answer is never
    // compared. A missing row, a missing column and a null value all answer empty.
    if (!row.is_object() || it == row.end() || !it->is_string()) co_return QString();
    co_return QString::fromStdString(it->get<std::string>()).trimmed();
}

} // namespace

// Follows session to member to user account to display name. Each step needs the id found by the
// one before, so the reads run one after another. A failure is logged and answered as no name, so
// it cannot stop a receipt.
QCoro::Task<std::optional<QString>> readWaiterName(QString sessionId) {
    try {
        const QString member = co_await columnOf(QStringLiteral("ban_sessions"), QStringLiteral("waiter_id"), sessionId);
        const QString user = co_await columnOf(QStringLiteral("store_members"), QStringLiteral("user_id"), member);
        const QString name = co_await columnOf(QStringLiteral("user_accounts"), QStringLiteral("display_name"), user);
        if (!name.isEmpty()) co_return name;
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[Checkout] Không đọc được tên nhân viên phục vụ: ") +
                                 platform::errorText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<ShopInfo> readShopInfo() {
    const std::shared_ptr<AppSettingsRepository> settings =
        ProviderContainer::instance().read(settingsRepositoryProvider);
    ShopInfo shop;
    // QCoro tasks start when they are created, so all three reads are under way before the first
    // co_await and the wait is about that of the slowest. Awaiting each call directly would run
    // them in turn.
    QCoro::Task<QString> nameRead = settingOr(settings->shopName(), QStringLiteral("Velico"));
    QCoro::Task<QString> addressRead = settingOr(settings->shopAddress(), QString());
    QCoro::Task<QString> phoneRead = settingOr(settings->shopPhone(), QString());
    shop.name = co_await nameRead;
    shop.address = co_await addressRead;
    shop.phone = co_await phoneRead;
    co_return shop;
}

BillData interimBill(const ShopInfo &shop, const QString &tableName, const QList<ShownRow> &lines,
                     const CheckoutFigures &figures, const std::optional<QString> &staffName,
                     const std::optional<QString> &waiterName) {
    BillData b =
        tableBill(shop, QStringLiteral("TẠM TÍNH"), tableName, lines, figures.surcharge, staffName, waiterName);
    // The surcharge is one of the printed lines, so it belongs in the subtotal. With items of
    // 200,000, a discount of 20,000 and a surcharge of 15,000 the bill reads 215,000 − 20,000 =
    // 195,000, which equals the due.
    b.subtotal = figures.itemsTotal + figures.surcharge;
    b.discount = figures.discount;
    b.total = figures.due;
    return b;
}

// Copies the figures of the written sale, so a receipt states what was recorded and not what the
// dialog worked out. Points are set only when some were earned.
static void takeSaleFigures(BillData &b, const TableSale &sale) {
    b.subtotal = sale.subtotal;
    b.discount = sale.discount;
    b.total = sale.total;
    b.paymentMethod = sale.paymentMethod;
    if (sale.pointsEarned > 0) b.pointsEarned = int(sale.pointsEarned);
}

BillData storedTableReceipt(const ShopInfo &shop, const QString &tableName, const TableSale &sale,
                            const std::optional<QString> &staffName, const std::optional<QString> &waiterName) {
    // No lines and no surcharge are passed on purpose: the stored items already hold the surcharge
    // line, and a second one would be printed beside it.
    BillData b = tableBill(shop, sale.orderNumber, tableName, {}, 0, staffName, waiterName);
    for (const TableSaleItem &stored : sale.items) {
        BillItem item;
        item.name = stored.name;
        item.qty = std::trunc(stored.quantity);
        item.unitPrice = stored.unitPrice;
        b.items << item;
    }
    takeSaleFigures(b, sale);
    return b;
}

BillData tableReceipt(const ShopInfo &shop, const QString &tableName, const QList<ShownRow> &lines,
                      const TableSale &sale, double surcharge, const std::optional<QString> &staffName,
                      const std::optional<QString> &waiterName) {
    // The lines are the rows shown at checkout, while the order number and totals come from the
    // sale.
    BillData b = tableBill(shop, sale.orderNumber, tableName, lines, surcharge, staffName, waiterName);
    takeSaleFigures(b, sale);
    return b;
}

QCoro::Task<bill_printer::PrintOutcome> printInterimBill(BillData bill) {
    auto &notifier = ProviderContainer::instance().notifier(bill_printer::printerSettingsProvider);
    // Waits until the printer settings have been loaded, so the bill is not sent on a
    // configuration that is still being read.
    const bill_printer::StationPrintersState state = co_await notifier.loaded();
    const bill_printer::PrintOutcome outcome = co_await printInterimBillWith(std::move(bill), state);
    co_return outcome;
}

QCoro::Task<bill_printer::PrintOutcome> printInterimBillWith(BillData bill, bill_printer::StationPrintersState state) {
    // The state is a copy taken by value, so switching the drawer off here leaves the saved
    // printer settings as they are.
    state.autoOpenDrawer = false;
    bill_printer::PrintOptions options;
    options.onlyReceipt = true;
    const bill_printer::PrintOutcome outcome =
        co_await bill_printer::StationPrinterDispatcher::printBill(std::move(bill), state, options);
    co_return outcome;
}

} // namespace app::ban
