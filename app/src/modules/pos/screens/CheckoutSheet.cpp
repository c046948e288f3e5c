/*
 * Runs the payment step of a counter sale, from the form to the result page and the receipt. A tap
 * in the form only writes to the shared cart; the cart's watcher then calls render, which rebuilds
 * the form from the new state. Confirming starts confirmSale, a coroutine that copies the cart,
 * reads the shop's details, writes the sale, then moves the sheet to its second page, starts the
 * automatic print and refreshes the finance figures. The sheet may be destroyed while that
 * coroutine waits, so it is held by a QPointer and tested before use.
 */
#include "modules/pos/screens/CheckoutSheet.h"

#include "shared/widgets/PaintedText.h"

#include "core/providers/AppProviders.h"
#include "core/providers/DashboardProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"
#include "core/widgets/SaveNotice.h"
#include "modules/bill_printer/PrintFailure.h"
#include "modules/bill_printer/PrintingApi.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/finance/FinanceApi.h"
#include "modules/loyalty/wallet/WalletUsage.h"
#include "modules/pos/cart/CartNotifier.h"
#include "modules/pos/providers/PosProviders.h"
#include "shared/widgets/VoucherPicker.h"
#include "modules/pos/widgets/PosControls.h"
#include "platform/async/Timeout.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/TapArea.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace app::pos {

using bill_printer::BillData;
using bill_printer::BillItem;
using platform::state::ProviderContainer;
namespace P = AppColors::pos;

namespace {


// Drops the fraction instead of rounding it: 12500.9 is shown as 12500 đồng. The form and the
// result page both take their amounts from here.
QString money(double amount) { return fmtVnd(std::trunc(amount)); }

// Sizes above 15 px make both texts weight 900, as for the 20 px grand total; smaller ones get 600
// for the label and 700 for the amount. A given name goes on the amount label, not on the row, so
// a lookup by name finds the figure itself.
QWidget *amountLine(const QString &label, const QString &amount, QRgb color, int px, QWidget *parent,
                    const QString &name = {}) {
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    // The label takes the room the amount leaves (a long name wraps only where it must).
    row->addWidget(textLabel(label, px, px > 15 ? 900 : 600, color, line, true), 1);
    QLabel *value = textLabel(amount, px, px > 15 ? 900 : 700, color, line, true);
    // The amount stays on one line, so a narrow row makes the label wrap and never splits a
    // figure.
    value->setWordWrap(false);
    if (!name.isEmpty()) value->setObjectName(name);
    row->addWidget(value);
    return line;
}

// One payment method tile: icon and label, highlighted when selected.
class MethodTile : public TapArea {
public:
    // Paints its emoji and text itself instead of holding child labels. The selected state is
    // fixed at construction; a change of method shows because buildEntry makes new tiles.
    MethodTile(QString code, QString label, QString emoji, bool selected, QWidget *parent)
        : TapArea(parent), m_label(std::move(label)), m_emoji(std::move(emoji)), m_selected(selected) {
        setObjectName(QStringLiteral("method_") + code);
        // The text is only painted, so assistive tools need it here. It reads m_label because the
        // label argument was already moved from in the initialiser list.
        setAccessibleName(m_label);
        setMinimumHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::color(P::accent);
        p.setPen(QPen(m_selected ? accent : AppColors::color(AppColors::line), m_selected ? 2 : 1));
        p.setBrush(m_selected ? AppColors::color(P::selectedTint) : AppColors::color(AppColors::white));
        // A pen is centred on the outline, so the 2 px border reaches 1 px outside it; the 1 px
        // inset keeps that part inside the widget instead of being cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        // Centres the 22 px emoji: a tile 100 px wide puts it at x = 39. The pixel ratio is passed
        // on for screens with a scale above 1.
        p.drawPixmap(QRect(width() / 2 - 11, 8, 22, 22), AppEmoji::pixmap(m_emoji, 22, devicePixelRatioF()));
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(m_selected ? QFont::ExtraBold : QFont::DemiBold);
        p.setFont(f);
        p.setPen(m_selected ? accent : AppColors::color(AppColors::deepNavy));
        PaintedText::draw(p, this, QRect(2, 34, width() - 4, 24), Qt::AlignCenter, m_label);
    }

private:
    QString m_label, m_emoji;
    bool m_selected;
};

// Covers a setting that was read in time but is stored empty; settingWithin only replaces one that
// timed out or failed.
QString setting(const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; }

// A shop setting read within `ms`, else (time-out or failure) its fallback.
QCoro::Task<QString> settingWithin(QCoro::Task<QString> read, int ms, QString fallback) {
    // The task, limit and fallback are taken by value, so they live in the coroutine's own frame
    // while it is suspended. No exception from the read leaves this function, which lets
    // confirmSale await it outside a try block.
    try {
        const std::optional<QString> value = co_await platform::withTimeout(std::move(read), ms);
        co_return value.value_or(fallback);
    } catch (...) {
        co_return fallback;
    }
}

// The sale's receipt and kitchen lines, per the printer switches. What did not print is said over `window`: the
// sale stays written.
QCoro::Task<> printAutomatically(BillData bill, QPointer<QWidget> window) {
    // Stays empty when the print gave no outcome at all or an outcome that is ok; a failed outcome
    // and an exception each fill it with their own text.
    QString failure;
    try {
        const std::optional<bill_printer::PrintOutcome> outcome = co_await bill_printer::printCounterSale(bill);
        if (outcome && !outcome->ok()) {
            qInfo().noquote() << QStringLiteral("[POS AutoPrint] Tự động in bill phân trạm lỗi: ") +
                                     outcome->failureText();
            failure = bill_printer::printFailureText(*outcome, bill.code);
        }
    } catch (...) {
        // The exception can be asked for only inside the handler, so its text is taken here and
        // the message is shown after the block.
        const QString error = platform::errorText(std::current_exception());
        qInfo().noquote() << QStringLiteral("[POS AutoPrint] Tự động in bill phân trạm lỗi: ") + error;
        failure = bill_printer::receiptPrintFailure(bill.code, error);
    }
    bill_printer::showPrintFailure(window, failure);
}

// "In hoá đơn": the receipt on the cashier station, whatever the switches; a station that is off or did not print
// is said over `window`.
QCoro::Task<> printAgain(BillData bill, QPointer<QWidget> window) {
    QString error;
    try {
        const bill_printer::PrintOutcome outcome = co_await bill_printer::printReceiptNow(bill);
        // An outcome without stations means nothing was sent to a printer, so this is tested
        // before ok() and gets its own message.
        if (outcome.stations.isEmpty())
            error = QStringLiteral("Máy in thu ngân chưa được bật");
        else if (!outcome.ok())
            error = outcome.failureText();
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    // A receipt that printed is not announced; the log entry and the notice are for failures only.
    if (error.isEmpty()) co_return;
    qInfo().noquote() << QStringLiteral("[POS Print] In lại hoá đơn lỗi: ") + error;
    bill_printer::showPrintFailure(window, bill_printer::receiptPrintFailure(bill.code, error));
}

// Carries one sale from the confirm tap to the result page. It is a free function, not a member,
// so it can finish writing, printing and refreshing after the sheet is gone; only the calls on the
// sheet are then skipped.
QCoro::Task<> confirmSale(QPointer<CheckoutSheet> sheet) {
    // Taken before the first co_await, while the sheet is sure to exist, so that a print failure
    // can still be reported when the sheet has closed in the meantime.
    const QPointer<QWidget> window = sheet ? sheet->window() : nullptr;
    // A copy, because the cart can change during the waits below. The bill later needs the lines'
    // stations, the customer and the payment method as they were at the tap.
    const CartState snapshot = ProviderContainer::instance().read(cartProvider);
    const std::shared_ptr<AppSettingsRepository> settings =
        ProviderContainer::instance().read(settingsRepositoryProvider);
    // Read once, so the three settings share one limit.
    const int wait = CheckoutSheet::settingWaitMs();
    // The three reads run side by side.
    QCoro::Task<QString> shopRead = settingWithin(settings->shopName(), wait, QStringLiteral("Velico"));
    QCoro::Task<QString> phoneRead = settingWithin(settings->shopPhone(), wait, QString());
    QCoro::Task<QString> addressRead = settingWithin(settings->shopAddress(), wait, QString());
    // A QCoro task starts when it is called, not when it is awaited, so all three reads are
    // already running here. With the default limit of 2000 ms the waits together last about 2
    // seconds at worst, not 6.
    const QString shop = co_await shopRead;
    const QString phone = co_await phoneRead;
    const QString address = co_await addressRead;

    const std::shared_ptr<PosRepository> repo = ProviderContainer::instance().read(posRepositoryProvider);
    // Shared between this coroutine and the timer, since the timer may fire after the coroutine
    // has ended and its locals are gone. Both the failed and the finished write set it, which
    // silences the notice.
    auto settled = std::make_shared<bool>(false);
    // The timer starts only now, so the time spent on the shop settings does not count. It does
    // not cancel the write: a result that comes after the notice still goes on to the steps below.
    QTimer::singleShot(CheckoutSheet::saleNoticeMs(), sheet.data(), [sheet, settled] {
        if (!*settled && sheet) sheet->saleNoticeDue();
    });
    CompletedSale sale;
    try {
        // Both the call and the await stand inside the try, so a failure in either one reaches
        // saleFailed.
        QCoro::Task<CompletedSale> write = cart().checkout(repo);
        sale = co_await write;
    } catch (...) {
        *settled = true;
        // A failed write ends the coroutine here: no completion hook, no bill, no print and no
        // refresh of the finance figures.
        if (sheet) sheet->saleFailed(platform::errorText(std::current_exception()));
        co_return;
    }
    *settled = true;
    // Runs once the sale is written, even if the sheet has closed. An unset hook is skipped.
    if (const auto &completed = CheckoutSheet::onSaleCompleted()) completed();

    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    // Stays empty without a session or with an empty user name, so the bill carries no staff name
    // rather than a blank one.
    std::optional<QString> staff;
    if (session && !session->userName.isEmpty()) staff = session->userName;
    // The first eight characters of the id stand in for a number: an id starting "3f2a9c41-77"
    // gives "3f2a9c41". A shorter id is used whole.
    const QString shortCode = sale.order.id.left(8);
    // An order id that had stored another cart: that order is the sale (its lines, totals and method).
    const bool stored = sale.outcome == rows::SaveOutcome::StoredDifferent;
    // When another cart had been stored under this id, the method chosen in the present cart does
    // not belong to that order, so the stored one is used.
    const QString method = stored ? sale.order.paymentMethod : snapshot.paymentMethod;
    // The paper carries the number the books use.
    const QString number = sale.order.orderNumber.isEmpty() ? shortCode : sale.order.orderNumber;
    // This bill names the plain payment method and goes to the automatic print. The one built at
    // the end differs in its payment text when a wallet paid, and replaces it for later prints.
    const BillData first = CheckoutSheet::billFor(snapshot, sale, number, method, shop, phone, address, staff);
    if (sheet) {
        // The cart is read again here, after the write, to learn whether it still holds lines; the
        // snapshot could not tell.
        if (stored)
            sheet->saleStored(shortCode, first, sale, !ProviderContainer::instance().read(cartProvider).isEmpty());
        else
            sheet->saleWritten(shortCode, first);
    }
    // Not awaited, so a slow printer does not hold up the refresh or the result page. The call
    // owns copies of the bill and the window pointer and catches its own print errors.
    printAutomatically(first, window);

    // For a wallet sale the receipt tells how much came from real money and how much from bonus,
    // instead of the bare method.
    const QString payment = sale.wallet ? CheckoutSheet::walletPaymentText(*sale.wallet) : method;
    try {
        // The sale is already stored at this point, so an error while refreshing is only logged
        // and does not turn the result into a failure.
        invalidateFinanceCells();
        ProviderContainer::instance().invalidate(todayStatsProvider);
    } catch (...) {
        qInfo().noquote() << QStringLiteral("[POS Invalidation] error: ") +
                                 platform::errorText(std::current_exception());
    }
    // Replaces the short code on the result page with the books' number, and the kept bill with
    // the one that carries the full payment text.
    if (sheet)
        sheet->numberReadBack(number,
                              CheckoutSheet::billFor(snapshot, sale, number, payment, shop, phone, address, staff));
}

} // namespace

// Returns a reference to one static hook shared by the whole program, so a caller sets it by
// assignment. It is empty until then, and confirmSale tests for that.
std::function<void()> &CheckoutSheet::onSaleCompleted() {
    static std::function<void()> hook;
    return hook;
}

// Milliseconds before a slow write is announced. It is a reference, so the value can be changed;
// each sale reads it when its timer starts.
int &CheckoutSheet::saleNoticeMs() {
    static int ms = 15000;
    return ms;
}

// The limit for each shop setting in milliseconds, changeable in the same way and read at the
// start of each sale.
int &CheckoutSheet::settingWaitMs() {
    static int ms = 2000;
    return ms;
}

// Dismissal, the back action and dragging are all turned off, so a stray gesture does not drop a
// payment in progress. The close button and "Đơn mới" call closeSheet instead.
void CheckoutSheet::open(QWidget *context) {
    platform::ui::SheetOptions options;
    options.dismissible = false;
    options.backDismissible = false;
    options.enableDrag = false;
    options.scrollControlled = true;
    options.heightFactor = 0.94;
    platform::ui::showBottomSheet(context, new CheckoutSheet, options);
}

// Builds both pages once and fills only the entry form again later. The watchers are registered
// last because their callbacks use the notice, the confirm button, the form's layout and the print
// button.
CheckoutSheet::CheckoutSheet(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("checkoutSheet"));
    setFont(AppEmoji::withFallback(font()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order of adding matters: the entry form becomes page 0 and the result page 1, the index
    // saleWritten switches to.
    m_views = new QStackedWidget(this);
    outer->addWidget(m_views);

    // ---- entry view
    auto *entry = new QWidget(m_views);
    auto *col = new QVBoxLayout(entry);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(10);
    col->addWidget(platform::ui::makeDragHandle(entry), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    head->addWidget(textLabel(QStringLiteral("Thanh toán"), 20, 900, AppColors::deepNavy, entry, true));
    head->addStretch(1);
    auto *close = new QPushButton(entry);
    close->setObjectName(QStringLiteral("checkoutClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::deepNavy)));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 32px; }"));
    connect(close, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    head->addWidget(close);
    col->addLayout(head);
    m_scroll = new QScrollArea(entry);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(m_scroll);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 4, 0);
    m_body->setSpacing(12);
    m_scroll->setWidget(body);
    // Only the form scrolls. The notice and the confirm button are added to the outer column after
    // it, so they stay in view however long the order is.
    col->addWidget(m_scroll, 1);
    m_notice = widgets::makeSaveNotice(entry);
    col->addWidget(m_notice);
    m_confirm = new QPushButton(entry);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setCursor(Qt::PointingHandCursor);
    connect(m_confirm, &QPushButton::clicked, this, &CheckoutSheet::_doCheckout);
    col->addWidget(m_confirm);
    m_views->addWidget(entry);

    // ---- success view
    auto *done = new QWidget(m_views);
    auto *dcol = new QVBoxLayout(done);
    dcol->setContentsMargins(24, 32, 24, 24);
    dcol->setSpacing(12);
    dcol->addStretch(1);
    m_resultIcon = new QLabel(done);
    m_resultIcon->setPixmap(AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::color(AppColors::green), 72));
    dcol->addWidget(m_resultIcon, 0, Qt::AlignHCenter);
    m_resultTitle = textLabel(QStringLiteral("Thanh toán thành công!"), 22, 900, AppColors::green, done, true);
    m_resultTitle->setObjectName(QStringLiteral("resultTitle"));
    m_resultTitle->setAlignment(Qt::AlignCenter);
    dcol->addWidget(m_resultTitle);
    m_successNumber = textLabel(QString(), 16, 700, AppColors::deepNavy, done, true);
    m_successNumber->setObjectName(QStringLiteral("successNumber"));
    m_successNumber->setAlignment(Qt::AlignCenter);
    dcol->addWidget(m_successNumber);
    // The stored order's lines, and what stays in the cart (an order id that had stored another cart).
    m_storedLines = textLabel(QString(), 14, 600, AppColors::deepNavy, done, true);
    m_storedLines->setObjectName(QStringLiteral("storedLines"));
    m_storedLines->setAlignment(Qt::AlignCenter);
    // Shown only by saleStored; an ordinary sale leaves it hidden.
    m_storedLines->hide();
    dcol->addWidget(m_storedLines);
    dcol->addSpacing(12);
    m_print = new QPushButton(QStringLiteral("In hoá đơn"), done);
    m_print->setObjectName(QStringLiteral("printReceipt"));
    m_print->setIcon(AppIcons::icon(QStringLiteral("print"), AppColors::color(AppColors::deepNavy)));
    m_print->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1.5px solid %2;"
                       " border-radius: 12px; min-height: 46px; font-size: 15px; font-weight: 700; }")
            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::deepNavy)));
    // There is no bill before a sale is written, hence the test. The bill is passed by value, so
    // numberReadBack may replace m_bill while a print is still running.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_bill) printAgain(*m_bill, window());
    });
    dcol->addWidget(m_print);
    m_newOrder = new QPushButton(QStringLiteral("Đơn mới"), done);
    m_newOrder->setObjectName(QStringLiteral("newOrder"));
    m_newOrder->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                       " min-height: 50px; font-size: 16px; font-weight: 800; }")
            .arg(AppColors::css(P::accent), AppColors::css(AppColors::white)));
    connect(m_newOrder, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    dcol->addWidget(m_newOrder);
    dcol->addStretch(1);
    m_views->addWidget(done);

    auto &c = ProviderContainer::instance();
    // The button needs both a bill and an active printer module, and either can come first. The
    // module's state is kept in m_printerModule so that saleWritten can apply it when the bill
    // arrives later.
    c.watch(this, billPrinterModuleActiveProvider, [this](bool active) {
        m_printerModule = active;
        m_print->setVisible(m_bill.has_value() && m_printerModule);
    });
    // This closes the loop of the form: tiles, switch and voucher buttons change the cart, and the
    // new state comes back here to be drawn.
    c.watch(this, cartProvider, [this](const CartState &state) { render(state); });
}

// Uses the same calculation as the wallet preview in buildEntry, so the button and the preview
// agree. Keep the two in step when changing either. Any method other than the wallet is never
// insufficient here.
bool CheckoutSheet::_isWalletInsufficient(const CartState &c) {
    if (c.paymentMethod != QLatin1String("wallet")) return false;
    // A missing expiry date counts as not expired, so validity is tested before the comparison.
    const bool expired = c.walletBonusExpiresAt.isValid() && c.walletBonusExpiresAt < QDateTime::currentDateTimeUtc();
    const WalletUsage u =
        computeWalletUsage(c.walletBonusCapPct, expired, c.total(), c.walletBonusAvailable, c.walletRealAvailable);
    return !walletCovers(u);
}

// Draws the cart's state on the entry page. The button's cases are tried in order: sale in
// progress, wallet too low, ready. The first two return with the button disabled, so the last one
// must enable it again.
void CheckoutSheet::render(const CartState &c) {
    // Once a result is shown, later cart changes must not rebuild the form behind it. saleStored
    // clears m_success but sets m_stored, so both flags are tested.
    if (m_success || m_stored) return;
    buildEntry(c);
    // Set before the early returns below, so the unknown outcome is also shown while a sale is
    // processing or the wallet falls short.
    if (c.outcomeUnknown)
        widgets::showSaveNotice(m_notice, saleOutcomeUnknownText());
    else
        widgets::hideSaveNotice(m_notice);
    const QString base = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                        " min-height: 54px; font-size: 16px; font-weight: 800; }");
    if (c.isProcessing) {
        m_confirm->setText(QString());
        m_confirm->setEnabled(false);
        m_confirm->setStyleSheet(base.arg(AppColors::css(P::accent, 0.6), AppColors::css(AppColors::white)));
        // Several cart states can arrive during one sale; the search keeps them from stacking a
        // second ring on the button.
        if (!m_confirm->findChild<BusyRing *>()) {
            auto *ring = new BusyRing(Qt::white, 24, m_confirm);
            ring->show();
        }
        // Centres the 24 px ring, so half of it is 12: a button of 300 by 54 puts it at 138, 15.
        // The position is worked out again on each render.
        if (auto *ring = m_confirm->findChild<BusyRing *>())
            ring->move(m_confirm->width() / 2 - 12, m_confirm->height() / 2 - 12);
        return;
    }
    if (auto *ring = m_confirm->findChild<BusyRing *>()) ring->deleteLater();
    if (_isWalletInsufficient(c)) {
        m_confirm->setText(QStringLiteral("⚠️ Ví không đủ — cần thêm tiền mặt"));
        m_confirm->setEnabled(false);
        m_confirm->setStyleSheet(base.arg(AppColors::css(P::disabledText), AppColors::css(AppColors::white)));
        return;
    }
    m_confirm->setText(QStringLiteral("Xác nhận • ") + money(c.total()));
    m_confirm->setEnabled(true);
    m_confirm->setStyleSheet(base.arg(AppColors::css(P::accent), AppColors::css(AppColors::white)));
}

// Builds the whole form anew from the given state, so no section keeps a choice of its own. The
// scroll keys are the same in each rebuild, which lets a section be matched although its widget is
// new.
void CheckoutSheet::buildEntry(const CartState &c) {
    // A choice (a method, the points) changes what follows it: the part under the pointer keeps its place, also in
    // a form scrolled to its end that grows shorter (the room below lent until it is out of view).
    ScrollAnchor keep(m_scroll);
    // The anchor above is created while the old sections still stand, and it lives until the end
    // of this function, when the new ones are in place. Clearing first would leave it nothing to
    // hold on to.
    clearLayout(m_body);
    QWidget *body = m_body->parentWidget();

    // Order summary.
    auto *summary = new QFrame(body);
    summary->setObjectName(QStringLiteral("orderSummary"));
    summary->setStyleSheet(
        QStringLiteral("#orderSummary { background: %1; border-radius: 12px; }").arg(AppColors::css(P::page)));
    auto *list = new QVBoxLayout(summary);
    list->setContentsMargins(12, 8, 12, 8);
    list->setSpacing(6);
    for (int i = 0; i < c.lines.size(); ++i) {
        const CartLine &line = c.lines[i];
        // Dividers go between lines only: three lines get two, a single line none.
        if (i > 0) {
            auto *divider = new QFrame(summary);
            AppTheme::setRole(divider, AppTheme::Role::Divider);
            list->addWidget(divider);
        }
        list->addWidget(amountLine(QString::number(static_cast<long long>(std::trunc(line.quantity))) +
                                       QStringLiteral("× ") + line.productName,
                                   money(line.amount()), AppColors::deepNavy, 14, summary));
    }
    ScrollAnchor::setKey(summary, QStringLiteral("summary"));
    m_body->addWidget(summary);

    // Payment methods.
    m_body->addWidget(textLabel(QStringLiteral("Phương thức"), 14, 800, AppColors::deepNavy, body, true));
    auto *methodRow = new QWidget(body);
    ScrollAnchor::setKey(methodRow, QStringLiteral("methods"));
    auto *methods = new QHBoxLayout(methodRow);
    methods->setContentsMargins(0, 0, 0, 0);
    methods->setSpacing(8);
    const struct {
        const char *code, *label, *emoji;
    } kMethods[] = {{"cash", "Tiền mặt", "💵"}, {"transfer", "Chuyển khoản", "🏦"}, {"card", "Thẻ", "💳"}};
    for (const auto &m : kMethods) {
        // The codes are plain ASCII, while the labels and emoji hold Vietnamese text and symbols
        // and so must be read as UTF-8.
        const QString code = QString::fromLatin1(m.code);
        auto *tile =
            new MethodTile(code, QString::fromUtf8(m.label), QString::fromUtf8(m.emoji), c.paymentMethod == code, methodRow);
        // Only the cart is told; the highlight moves when the form is rebuilt from the new state.
        // The code is captured by value because the loop's variable is gone by the time of a tap.
        tile->onTap = [code] { cart().setPaymentMethod(code); };
        methods->addWidget(tile);
    }
    m_body->addWidget(methodRow);
    if (c.hasWallet()) {
        auto *wallet = new TapArea(body);
        wallet->setObjectName(QStringLiteral("method_wallet"));
        // A plain QWidget subclass does not paint a style sheet's background and border unless
        // this attribute is set.
        wallet->setAttribute(Qt::WA_StyledBackground);
        const bool on = c.paymentMethod == QLatin1String("wallet");
        // The selector names this one widget, so the border does not spread to the labels and
        // icons inside it.
        wallet->setStyleSheet(
            QStringLiteral("#method_wallet { background: %1; border: %2px solid %3; border-radius: 12px; }")
                .arg(AppColors::css(on ? P::selectedTint : AppColors::white))
                .arg(on ? 2 : 1)
                .arg(AppColors::css(on ? P::accent : AppColors::line)));
        auto *row = new QHBoxLayout(wallet);
        row->setContentsMargins(12, 10, 12, 10);
        auto *icon = new QLabel(wallet);
        icon->setPixmap(
            AppIcons::pixmap(QStringLiteral("wallet"), AppColors::color(AppColors::loyalty::walletGreen), 24));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->addWidget(textLabel(QStringLiteral("Thanh toán bằng Ví"), 14, 800, AppColors::deepNavy, wallet, true));
        QLabel *balances =
            textLabel(QStringLiteral("Ví: ") + money(c.walletRealAvailable) + QStringLiteral(" thật + ") +
                          money(c.walletBonusAvailable) + QStringLiteral(" bonus"),
                      12, 500, AppColors::mutedGrey, wallet, true);
        balances->setObjectName(QStringLiteral("walletBalances"));
        texts->addWidget(balances);
        row->addLayout(texts, 1);
        if (on) {
            auto *tick = new QLabel(wallet);
            tick->setPixmap(AppIcons::pixmap(QStringLiteral("check_circle"), AppColors::color(P::accent), 22));
            row->addWidget(tick);
        }
        wallet->onTap = [] { cart().setPaymentMethod(QStringLiteral("wallet")); };
        ScrollAnchor::setKey(wallet, QStringLiteral("wallet"));
        m_body->addWidget(wallet);
        if (on) {
            const bool expired =
                c.walletBonusExpiresAt.isValid() && c.walletBonusExpiresAt < QDateTime::currentDateTimeUtc();
            // Worked out from the state being drawn, with the cart's current total, so a voucher
            // applied or removed changes the preview on the next rebuild.
            const WalletUsage u = computeWalletUsage(c.walletBonusCapPct, expired, c.total(), c.walletBonusAvailable,
                                                     c.walletRealAvailable);
            auto *preview = new QFrame(body);
            preview->setObjectName(QStringLiteral("walletPreview"));
            auto *pcol = new QVBoxLayout(preview);
            pcol->setContentsMargins(12, 8, 12, 8);
            pcol->setSpacing(4);
            pcol->addWidget(amountLine(QStringLiteral("🎁 Bonus dùng (≤") + QString::number(c.walletBonusCapPct) +
                                           QStringLiteral("%)"),
                                       QStringLiteral("- ") + money(u.bonusUsed), AppColors::deepNavy, 13, preview));
            // The bonus row is always there, even at zero, while the real-money row appears only
            // when some of it is used.
            if (u.realUsed > 0)
                pcol->addWidget(amountLine(QStringLiteral("💵 Ví thật dùng"), QStringLiteral("- ") + money(u.realUsed),
                                           AppColors::deepNavy, 13, preview));
            auto *divider = new QFrame(preview);
            AppTheme::setRole(divider, AppTheme::Role::Divider);
            const bool shortOf = !walletCovers(u);
            if (shortOf) {
                pcol->addWidget(divider);
                pcol->addWidget(amountLine(QStringLiteral("⚠️ Cần thêm tiền mặt"), money(u.cashNeeded),
                                           P::walletShortText, 13, preview, QStringLiteral("walletShort")));
            } else {
                // The divider already belongs to the preview but was not added to its layout. Left
                // alone it would stay as a loose child in the corner, so it is removed.
                divider->deleteLater();
                pcol->addWidget(textLabel(QStringLiteral("✅ Số dư ví đủ thanh toán toàn bộ đơn"), 13, 700,
                                          AppColors::green, preview, true));
            }
            // Set last because the background depends on whether the wallet covers the order.
            preview->setStyleSheet(QStringLiteral("#walletPreview { background: %1; border-radius: 10px; }")
                                       .arg(AppColors::css(shortOf ? P::walletShort : P::walletEnough)));
            ScrollAnchor::setKey(preview, QStringLiteral("walletPreview"));
            m_body->addWidget(preview);
        }
    }

    // Points.
    if (c.customerId && c.loyaltyPtsAvailable > 0 && c.paymentMethod != QLatin1String("wallet")) {
        // This section needs a chosen customer, a points balance above zero and a method other
        // than the wallet; otherwise the form leaves it out.
        m_body->addWidget(textLabel(QStringLiteral("Điểm thưởng"), 14, 800, AppColors::deepNavy, body, true));
        auto *points = new QWidget(body);
        points->setObjectName(QStringLiteral("pointsBox"));
        auto *row = new QHBoxLayout(points);
        row->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        const QString available = QString::number(static_cast<long long>(std::trunc(c.loyaltyPtsAvailable)));
        texts->addWidget(
            textLabel(c.customerName.value_or(QString()) + QStringLiteral(" • ") + available + QStringLiteral(" điểm"),
                      13, 700, AppColors::deepNavy, points, true));
        const QString used = QString::number(static_cast<long long>(c.loyaltyPtsUsed));
        // One point counts as one đồng, so the same figure appears as points and as an amount: 500
        // points take 500 off.
        QLabel *hint = textLabel(c.loyaltyPtsUsed > 0
                                     ? QStringLiteral("Đang dùng ") + used + QStringLiteral(" điểm (-") +
                                           money(c.loyaltyPtsUsed) + QStringLiteral(")")
                                     : QStringLiteral("Có thể dùng tối đa ") + available + QStringLiteral(" điểm"),
                                 12, 500, AppColors::mutedGrey, points, true);
        hint->setObjectName(QStringLiteral("pointsHint"));
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        auto *toggle = new ToggleSwitch(AppColors::color(AppColors::loyalty::purple), points);
        toggle->setObjectName(QStringLiteral("pointsSwitch"));
        toggle->setCheckable(true);
        // Set before the connection, and the connection uses clicked, which setChecked does not
        // emit. Rebuilding the form therefore does not write back to the cart.
        toggle->setChecked(c.loyaltyPtsUsed > 0);
        const double all = c.loyaltyPtsAvailable;
        // The switch is all or nothing: on uses the whole balance held when the form was built,
        // off uses 0.
        connect(toggle, &QAbstractButton::clicked, points, [all](bool on) { cart().setLoyaltyPtsUsed(on ? all : 0); });
        row->addWidget(toggle);
        ScrollAnchor::setKey(points, QStringLiteral("points"));
        m_body->addWidget(points);
    }

    // Voucher.
    m_body->addWidget(textLabel(QStringLiteral("Khuyến mãi / Voucher"), 14, 800, AppColors::deepNavy, body, true));
    auto *voucher = new QFrame(body);
    voucher->setObjectName(QStringLiteral("voucherBox"));
    voucher->setStyleSheet(
        QStringLiteral("#voucherBox { border: 1px dashed %1; border-radius: 12px; }").arg(AppColors::css(P::accent)));
    auto *vrow = new QHBoxLayout(voucher);
    vrow->setContentsMargins(12, 10, 12, 10);
    auto *vtexts = new QVBoxLayout;
    // One button serves both cases; its text, object name and action depend on whether a coupon is
    // applied.
    auto *vbutton = new QPushButton(voucher);
    AppTheme::setRole(vbutton, AppTheme::Role::OutlinedButton);
    if (!c.appliedCoupon) {
        vtexts->addWidget(
            textLabel(QStringLiteral("Chưa áp dụng voucher"), 14, 700, AppColors::deepNavy, voucher, true));
        vtexts->addWidget(
            textLabel(QStringLiteral("Chọn mã giảm giá từ cửa hàng"), 12, 500, AppColors::mutedGrey, voucher, true));
        vbutton->setText(QStringLiteral("Chọn mã"));
        vbutton->setObjectName(QStringLiteral("chooseVoucher"));
        connect(vbutton, &QPushButton::clicked, this, &CheckoutSheet::_selectVoucher);
    } else {
        const CouponModel &k = *c.appliedCoupon;
        vtexts->addWidget(textLabel(QStringLiteral("Mã: ") + k.code, 14, 800, AppColors::pos::accent, voucher, true));
        const QString line =
            k.isPercent()
                ? QStringLiteral("Giảm ") + QString::number(static_cast<long long>(std::trunc(k.value))) +
                      QStringLiteral("% (Tối đa ") + money(k.maxDiscountAmount.value_or(0)) + QStringLiteral(")")
                : QStringLiteral("Giảm ") + money(k.value);
        vtexts->addWidget(textLabel(line, 12, 500, AppColors::mutedGrey, voucher, true));
        vbutton->setText(QStringLiteral("Gỡ mã"));
        vbutton->setObjectName(QStringLiteral("removeVoucher"));
        connect(vbutton, &QPushButton::clicked, this, [] { cart().removeCoupon(); });
    }
    vrow->addLayout(vtexts, 1);
    vrow->addWidget(vbutton);
    ScrollAnchor::setKey(voucher, QStringLiteral("voucher"));
    m_body->addWidget(voucher);

    // Totals.
    auto *totals = new QFrame(body);
    auto *tcol = new QVBoxLayout(totals);
    tcol->setContentsMargins(0, 4, 0, 0);
    tcol->setSpacing(6);
    tcol->addWidget(amountLine(QStringLiteral("Tạm tính"), money(c.subtotal()), AppColors::labelBrown, 14, totals,
                               QStringLiteral("subtotalValue")));
    // The discount and points rows appear only above zero. The grand total comes from the cart and
    // is not added up from the rows shown here.
    if (c.discount > 0)
        tcol->addWidget(amountLine(QStringLiteral("Giảm giá"), QStringLiteral("-") + money(c.discount), P::discount, 14,
                                   totals, QStringLiteral("discountValue")));
    if (c.loyaltyPtsUsed > 0)
        tcol->addWidget(amountLine(QStringLiteral("Dùng điểm"), QStringLiteral("-") + money(c.loyaltyPtsUsed),
                                   P::discount, 14, totals, QStringLiteral("pointsValue")));
    auto *divider = new QFrame(totals);
    AppTheme::setRole(divider, AppTheme::Role::Divider);
    tcol->addWidget(divider);
    tcol->addWidget(amountLine(QStringLiteral("TỔNG CỘNG"), money(c.total()), AppColors::deepNavy, 20, totals,
                               QStringLiteral("totalValue")));
    ScrollAnchor::setKey(totals, QStringLiteral("totals"));
    m_body->addWidget(totals);
    m_body->addWidget(new ScrollSlack(ScrollSlack::Edge::Below, body));
    // Takes up the spare height, so a short form keeps its sections together at the top instead of
    // spreading them out.
    m_body->addStretch(1);
}

// The repository pointer is captured by value, which keeps it alive for a load that runs after
// this function has returned. The subtotal is the one at opening; the chosen coupon goes to the
// cart, and the form follows through the watcher.
void CheckoutSheet::_selectVoucher() {
    const std::shared_ptr<PosRepository> repo = ProviderContainer::instance().read(posRepositoryProvider);
    VoucherPicker::open(
        this, [repo] { return repo->getCoupons(); }, ProviderContainer::instance().read(cartProvider).subtotal(),
        [](const CouponModel &c) { cart().applyCoupon(c); });
}

void CheckoutSheet::_doCheckout() {
    // Stops a second tap from starting a second sale. The flag is needed besides the disabled
    // button because the shop settings are read before the cart's checkout is even called.
    if (m_busy) return;
    m_busy = true;
    // Not awaited: the coroutine runs on by itself and reports back through saleNoticeDue,
    // saleFailed, saleWritten or saleStored, which clear m_busy.
    confirmSale(QPointer<CheckoutSheet>(this));
}

// Reports a delay, not a failure. The write is still running, and its result will later reach this
// sheet through the usual calls.
void CheckoutSheet::saleNoticeDue() {
    m_busy = false;
    platform::ui::Snack::error(
        this, QStringLiteral("Kết nối mạng chậm hoặc không ổn định. Vui lòng kiểm tra và thử lại!"), 5000);
}

// The sheet stays on the entry page with the cart's form, and clearing m_busy lets the confirm
// button start another try.
void CheckoutSheet::saleFailed(const QString &message) {
    m_busy = false;
    platform::ui::Snack::error(this, QStringLiteral("Lỗi: ") + message, 5000);
}

// Moves the sheet to the result page for good; nothing here goes back to page 0. The bill is kept
// for "In hoá đơn", and m_success stops render from touching the form again.
void CheckoutSheet::saleWritten(const QString &number, BillData bill) {
    m_busy = false;
    m_success = true;
    m_number = number;
    m_bill = std::move(bill);
    m_successNumber->setText(QStringLiteral("Đơn ") + number);
    // The bill was set just above, so the printer module alone decides here.
    m_print->setVisible(m_printerModule);
    m_views->setCurrentIndex(1);
}

// Reuses saleWritten for the bill and the page switch, then changes the flags, icon, title and
// text. The order matters, because saleWritten sets m_success and writes the number without the
// suffix.
void CheckoutSheet::saleStored(const QString &number, BillData bill, const CompletedSale &sale, bool linesLeft) {
    saleWritten(number, std::move(bill));
    m_success = false;
    m_stored = true;
    // Kept in a member so that numberReadBack can put the same total and payment method after the
    // final number.
    m_storedSuffix = QStringLiteral(" • ") + money(sale.order.totalAmount) + QStringLiteral(" • ") +
                     paymentLabel(sale.order.paymentMethod);
    m_successNumber->setText(QStringLiteral("Đơn ") + number + m_storedSuffix);
    m_resultIcon->setPixmap(AppIcons::pixmap(QStringLiteral("info"), AppColors::color(AppColors::warmOrange), 72));
    m_resultTitle->setText(QStringLiteral("Đơn đã được lưu trước đó"));
    m_resultTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 900;")
                                     .arg(AppColors::css(AppColors::warmOrange)));
    QStringList lines;
    // Lists what the stored order holds, not what is in the cart, since the two differ in this
    // case.
    for (const SoldLine &l : sale.items)
        lines << quantityText(l.quantity) + QStringLiteral("× ") + l.productName + QStringLiteral("  ") +
                     money(l.subtotal);
    // The empty string becomes a blank line between the items and the remark once the list is
    // joined.
    if (linesLeft) lines << QString() << QStringLiteral("Các món chưa có trong đơn này vẫn còn trong giỏ.");
    m_storedLines->setText(lines.join(u'\n'));
    m_storedLines->show();
}

// Serves both results: the suffix is empty after an ordinary sale and holds the total and method
// after saleStored. The print button uses the new bill from here on.
void CheckoutSheet::numberReadBack(const QString &number, BillData bill) {
    m_number = number;
    m_bill = std::move(bill);
    m_successNumber->setText(QStringLiteral("Đơn ") + number + m_storedSuffix);
}

// Borrows the bill generator's wording, so the screen and the receipt call a method by the same
// name.
QString CheckoutSheet::paymentLabel(const QString &method) {
    return bill_printer::BillPdfGenerator::_paymentLabel(method);
}

// Fractions are dropped and the digits are not grouped: 30000.7 real and 5000 bonus give "Ví
// (30000đ thật + 5000đ bonus)".
QString CheckoutSheet::walletPaymentText(const WalletUsage &used) {
    return QStringLiteral("Ví (") + QString::number(static_cast<long long>(std::trunc(used.realUsed))) +
           QStringLiteral("đ thật + ") + QString::number(static_cast<long long>(std::trunc(used.bonusUsed))) +
           QStringLiteral("đ bonus)");
}

// Joins two sources: quantities, totals and points come from the stored order, stations from the
// cart as it was at the tap. The payment text is the caller's choice, which lets confirmSale build
// two bills from the same sale.
BillData CheckoutSheet::billFor(const CartState &snapshot, const CompletedSale &sale, const QString &code,
                                const QString &payment, const QString &shop, const QString &phone,
                                const QString &address, const std::optional<QString> &staffName) {
    BillData b;
    b.shopName = setting(shop, QStringLiteral("Velico"));
    // An empty address or phone leaves the bill's field untouched instead of setting it to blank
    // text.
    if (!address.isEmpty()) b.address = address;
    if (!phone.isEmpty()) b.phone = phone;
    b.code = code;
    b.time = QDateTime::currentDateTime();
    // The lines the back end stored; the station from the cart line of the same id.
    for (const SoldLine &sold : sale.items) {
        // Stays null when no cart line has this id, as can happen when the stored order came from
        // another cart. The uses below test for that.
        const CartLine *line = nullptr;
        for (const CartLine &l : snapshot.lines)
            if (l.lineId == sold.lineId) line = &l;
        BillItem item;
        // Name and price are taken from the same side. A stored line without a name borrows both
        // from its cart line; with no cart line either, the stored values stand as they are.
        const bool named = !sold.productName.isEmpty() || !line;
        item.name = named ? sold.productName : line->productName;
        item.qty = sold.quantity;
        item.unitPrice = named ? sold.unitPrice : line->unitPrice;
        // A line without a station, or one not found in the cart, goes to "nong".
        item.stationCode = line && line->stationCode ? *line->stationCode : QStringLiteral("nong");
        b.items << item;
    }
    b.subtotal = sale.order.subtotal;
    // The bill has one reduction figure, so points join the discount: 20000 off plus 5000 points
    // prints as 25000.
    b.discount = sale.order.discount + sale.order.loyaltyPtsUsed;
    b.total = sale.order.totalAmount;
    b.paymentMethod = payment;
    // For an order stored from another cart the present cart's customer says nothing about it, so
    // the order's own customer name decides.
    const bool customer = sale.outcome == rows::SaveOutcome::StoredDifferent ? sale.order.customerName.has_value()
                                                                             : snapshot.customerId.has_value();
    // Left unset when there is no customer or nothing was earned. The conversion cuts the
    // fraction: 12.9 points become 12.
    if (customer && sale.order.loyaltyPtsEarned > 0) b.pointsEarned = int(sale.order.loyaltyPtsEarned);
    b.type = bill_printer::BillType::receipt;
    b.staffName = staffName;
    return b;
}

} // namespace app::pos

#include "moc_CheckoutSheet.cpp"
