/*
 * Takes a table from the checkout tap to the closed sheet: permission, dialog, writing the sale,
 * receipt, refreshed data, notice. openCheckout runs the first two steps and holds the busy flag,
 * and checkout does the rest. Both are coroutines on an object owned by the sheet, which may be
 * destroyed at any co_await, so members are read again only after a QPointer check. Once the sale
 * is written, printing and refreshing go on even if the sheet is gone.
 */
#include "modules/ban/checkout/TableCheckoutFlow.h"

#include "core/permissions/UserActionPerms.h"
#include "core/providers/DashboardProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/AppLogger.h"
#include "core/utils/MoneyText.h"
#include "modules/ban/checkout/TableBills.h"
#include "modules/ban/checkout/TableCheckoutSheet.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/RefusalText.h"
#include "modules/bill_printer/PrintFailure.h"
#include "modules/bill_printer/PrintingApi.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/finance/FinanceApi.h"
#include "platform/async/Delay.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Audio.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"

#include <QDate>
#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace app::ban {

using platform::state::ProviderContainer;
namespace T = AppColors::tables;

namespace {

// The success notice: a green check in a pale circle, "Thanh toán thành công!" and the amount.
QFrame *paidNotice(double amount) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("paidNotice"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(28, 24, 28, 24);
    col->setSpacing(12);
    auto *circle = new QLabel(card);
    circle->setFixedSize(84, 84);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::color(T::paidCheck), 56));
    // The radius is half of the fixed 84 px side, which makes the square label a circle; change
    // the two together.
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 42px;").arg(AppColors::css(T::paidTint)));
    col->addWidget(circle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Thanh toán thành công!"), card);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 900; color: %1;")
                             .arg(AppColors::css(AppColors::deepNavy)));
    col->addWidget(title);
    auto *value = new QLabel(fmtVnd(amount), card);
    value->setObjectName(QStringLiteral("paidAmount"));
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 900; color: %1;").arg(AppColors::css(T::paidCheck)));
    col->addWidget(value);
    return card;
}

// The notice of an order id that had stored another payment: what was stored.
QFrame *storedNotice(const QString &text) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("storedNotice"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(28, 24, 28, 24);
    auto *label = new QLabel(text, card);
    label->setObjectName(QStringLiteral("storedText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 800; color: %1;")
                             .arg(AppColors::css(AppColors::warmOrange)));
    col->addWidget(label);
    return card;
}

// The receipt, when this device prints at checkout; answers what the cashier reads when it did not print (empty
// when it did). The sale stays written either way.
QCoro::Task<QString> printReceipt(bill_printer::BillData bill) {
    // Copied first because the bill is moved into the print call and its code is still needed for
    // the failure text.
    const QString job = bill.code;
    QString error;
    try {
        const std::optional<bill_printer::PrintOutcome> outcome =
            co_await bill_printer::printReceiptAtCheckout(std::move(bill));
        // An outcome without a value means nothing was to be printed here, so it does not count as
        // a failure.
        if (outcome && !outcome->ok()) error = outcome->failureText();
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    if (error.isEmpty()) co_return QString();
    qInfo().noquote() << QStringLiteral("[Checkout Print] ❌ Lỗi in hóa đơn thanh toán bàn: ") + error;
    co_return bill_printer::receiptPrintFailure(job, error);
}

// checkout starts this without awaiting it, so nobody would receive an exception; a sound that
// cannot play is dropped silently.
QCoro::Task<> playPaymentSound() {
    static platform::Audio player; // lives for the run, so the sound is not cut short
    try {
        co_await player.play(QStringLiteral("sounds/payment_success.mp3"));
    } catch (...) {
    }
}

} // namespace

// Answers a reference to one shared value, in milliseconds, so setting it changes how long the
// notice stays for every flow.
int &TableCheckoutFlow::noticeMs() {
    static int ms = 1500;
    return ms;
}

// While this shared step is unset, openCheckout shows the real checkout sheet. Once set, the step
// gets the same arguments and its answer is used instead.
TableCheckoutFlow::DialogStep &TableCheckoutFlow::dialogStep() {
    static DialogStep step;
    return step;
}

// The sheet becomes the QObject parent, so the flow is destroyed with it, even halfway through a
// payment.
TableCheckoutFlow::TableCheckoutFlow(QWidget *sheet, BanTableModel table, BanSessionModel session, BanZoneModel zone)
    : QObject(sheet), m_sheet(sheet), m_table(std::move(table)), m_session(std::move(session)), m_zone(std::move(zone)) {}

// Lines and total are taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> TableCheckoutFlow::openCheckout(QList<ShownRow> lines, double itemsTotal) {
    // The flag is raised only after the dialog answers, so this stops a new checkout during a
    // payment, not a second dialog.
    if (m_busy) co_return;
    QPointer<TableCheckoutFlow> self(this);
    QSet<QString> perms;
    // A failed read leaves the set empty, so the checkout is refused just as it is without the
    // permission.
    try {
        perms = co_await ProviderContainer::instance().future(userActionPermsProvider);
    } catch (...) {
    }
    if (!self || !m_sheet) co_return;
    if (!perms.contains(QStringLiteral("pos.checkout"))) {
        platform::ui::SnackOptions refused;
        refused.background = AppColors::color(T::payRefused);
        refused.durationMs = platform::ui::SnackDuration::Standard;
        platform::ui::Snack::show(m_sheet, QStringLiteral("Bạn không có quyền \"Thanh toán\"."), refused);
        co_return;
    }
    std::optional<TableCheckoutResult> result;
    if (const DialogStep &step = dialogStep()) {
        QCoro::Task<std::optional<TableCheckoutResult>> asked = step(m_sheet, itemsTotal, lines, m_table.name, m_zone);
        result = co_await asked;
    } else {
        QCoro::Task<std::optional<TableCheckoutResult>> asked =
            TableCheckoutSheet::open(m_sheet, itemsTotal, lines, m_table.name, m_zone);
        result = co_await asked;
    }
    // Busy is tested again because another dialog of this flow may have been answered in the
    // meantime; only the first answer goes on to pay. No result means that the dialog ended
    // without a payment.
    if (!self || !result || m_busy) co_return;
    m_busy = true;
    co_await checkout(*result, lines, itemsTotal);
    // The flow may have been destroyed during the payment, and then there is no flag left to
    // lower.
    if (self) m_busy = false;
}

QCoro::Task<> TableCheckoutFlow::checkout(TableCheckoutResult result, QList<ShownRow> lines, double itemsTotal) {
    QPointer<TableCheckoutFlow> self(this);
    // A receipt that fails to print is told on this device's window, after the sheet has closed too.
    const QPointer<QWidget> window = m_sheet ? m_sheet->window() : nullptr;
    // The request carries the cashier's choices, such as points and coupon code, and the items
    // total, but no discount or due. Those figures come back in the sale.
    TableCheckoutRequest request;
    // The order id comes from m_kept, which is told below how the attempt ended, by settle or
    // settleFailure. Each attempt must reach one of the two while the flow exists.
    request.orderId = m_kept.take();
    request.sessionId = m_session.id;
    request.paymentMethod = result.pay;
    request.customerId = result.customerId;
    request.pointsUsed = result.ptsUsed;
    request.couponCode = result.couponCode;
    request.surcharge = result.surcharge;
    request.itemsTotal = itemsTotal;
    request.localDate = QDate::currentDate();
    // Local copies, taken before the first co_await, because the steps after the sale need them
    // even when the flow no longer exists.
    const QString sessionId = m_session.id;
    const QString tableName = m_table.name;
    const QString zoneName = m_zone.name;

    TableSale sale;
    try {
        const TableCheckoutRepository repo;
        sale = co_await repo.checkout(request);
    } catch (...) {
        if (self) m_kept.settleFailure(std::current_exception());
        // Read after settleFailure, which has just judged the exception. It adds the notice that
        // the result of the payment is not known.
        const bool unknown = self && m_kept.unknown();
        const QString message = refusalText(std::current_exception());
        qInfo().noquote() << QStringLiteral("[Checkout] ❌ LỖI: ") + message;
        // The lines or the table may have changed on another device: show what is stored now.
        ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
        ProviderContainer::instance().invalidate(activeSessionsProvider);
        QString text = QStringLiteral("Lỗi thanh toán: ") + message;
        if (unknown) text += QStringLiteral("\n") + rows::outcomeUnknownNotice();
        // Only the message needs the sheet; the refresh above has been asked for either way.
        if (self && m_sheet) platform::ui::Snack::error(m_sheet, text, platform::ui::SnackDuration::TableError);
        co_return;
    }
    if (self) m_kept.settle(sale.outcome);
    const bool stored = sale.outcome == rows::SaveOutcome::StoredDifferent;

    // A stored order's surcharge is its line without a product, not the dialog's.
    double surcharge = result.surcharge;
    if (stored) {
        // Summed from the stored lines, because the surcharge typed into this dialog was not the
        // one recorded.
        surcharge = 0;
        for (const TableSaleItem &item : sale.items)
            if (item.productId.isEmpty()) surcharge += item.unitPrice * item.quantity;
    }
    // Used for the log line only: a total of 195,000 with a surcharge of 15,000 is logged as
    // 180,000.
    const double net = std::max(0.0, sale.total - surcharge);
    AppLogger::info(QStringLiteral("checkout"),
                    QStringLiteral("Thanh toan hoa don thanh cong tai ") + zoneName + QStringLiteral(" - ") + tableName +
                        QStringLiteral(". Tong: ") + QString::number(qint64(std::trunc(net))) +
                        QStringLiteral("d, Hinh thuc: ") + sale.paymentMethod.toUpper());

    // Without a session or with an empty user name the receipt gets no cashier name, rather than a
    // blank one.
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    std::optional<QString> staff;
    if (session && !session->userName.isEmpty()) staff = session->userName;
    // From here to the check after the refresh no member is touched, so the receipt is built and
    // printed even if the sheet was closed meanwhile.
    const ShopInfo shop = co_await readShopInfo();
    const std::optional<QString> waiter = co_await readWaiterName(sessionId);
    // Built apart from the co_await: a conditional of temporaries inside one is miscompiled (freed twice).
    bill_printer::BillData receipt;
    if (stored)
        receipt = storedTableReceipt(shop, tableName, sale, staff, waiter);
    else
        receipt = tableReceipt(shop, tableName, lines, sale, result.surcharge, staff, waiter);
    // Printing is awaited, so the notice appears only once the print attempt has ended; its
    // failure comes back as text and does not stop the steps below.
    const QString printFailure = co_await printReceipt(std::move(receipt));
    bill_printer::showPrintFailure(window, printFailure);

    // Done after the sale is written, so that the sessions, this session's items, the finance
    // cells and today's figures are read anew.
    ProviderContainer::instance().invalidate(activeSessionsProvider);
    ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
    // An error while refreshing finance must not keep the cashier from the notice or leave the
    // sheet open after a written sale.
    try {
        invalidateFinanceCells();
    } catch (...) {
    }
    ProviderContainer::instance().invalidate(todayStatsProvider);
    if (!self || !m_sheet) co_return;
    // The sound and the success notice are for a sale written as asked. An order stored with other
    // figures shows its recorded total and method instead.
    if (stored) {
        showNotice(storedNotice(storedText(sale)));
    } else {
        playPaymentSound();
        showNotice(paidNotice(sale.total));
    }
    // A local pointer, because the flow may be destroyed during the delay; nothing after it reads
    // a member.
    QPointer<QWidget> sheet = m_sheet;
    co_await platform::delay(noticeMs());
    if (!sheet) co_return;
    // The notice is looked up by object name from the window, so these names must match those set
    // in paidNotice and storedNotice. A notice that is already gone is skipped.
    for (const char *name : {"paidNotice", "storedNotice"})
        if (QWidget *notice = sheet->window()->findChild<QWidget *>(QLatin1String(name)))
            platform::ui::closeSheet(notice);
    platform::ui::closeSheet(sheet);
}

void TableCheckoutFlow::showNotice(QFrame *notice) {
    platform::ui::DialogOptions options;
    // A tap outside does not close the notice; checkout closes it after noticeMs, together with
    // the sheet.
    options.barrierDismissible = false;
    options.maxWidth = 360;
    platform::ui::showDialog(m_sheet, notice, options);
}

// Total and method are those of the stored sale, which may differ from what was just chosen in the
// dialog.
QString TableCheckoutFlow::storedText(const TableSale &sale) {
    return QStringLiteral("Bàn đã được thanh toán trước đó với tổng ") + fmtVnd(sale.total) + QStringLiteral(" (") +
           bill_printer::BillPdfGenerator::_paymentLabel(sale.paymentMethod) + QStringLiteral(").");
}

} // namespace app::ban

#include "moc_TableCheckoutFlow.cpp"
