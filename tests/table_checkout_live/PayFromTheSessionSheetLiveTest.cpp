// "Thanh toán" on a table's session sheet against a real back end: the shown rows' total goes to the sale, the
// sale is written once and the table is free, also when its receipt does not print.
#include "CheckoutWorld.h"

#include "core/providers/DashboardProviders.h"
#include "core/providers/SessionProvider.h"
#include "modules/ban/checkout/TableCheckoutFlow.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "modules/bill_printer/PrinterSettingsKey.h"
#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "support/LogCapture.h"
#include "support/LoopbackPrinter.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TcpProxy.h"

#include <QLabel>
#include <QPushButton>

using namespace checkoutlive;
using namespace app::ban;
using testsupport::waitUntil;

namespace {

// Pays a table through TableCheckoutFlow with real widgets and then reads the database to see what
// was stored. The fixture swaps process-wide settings (motion, back end client, notice time), some
// tests also replace the dialog step or the printer port, and TearDown puts them back so that
// nothing carries over to the next test. Tests call signInAlice first, add lines to the open
// session, start the payment from the sheet or directly on the flow, and wait on the event loop
// for what the cashier would see. Stock, order, income and session status are compared last, once
// the payment has finished.
class SessionSheetPay : public CheckoutLive {
protected:
    void SetUp() override {
        CheckoutLive::SetUp();
        platform::ui::Motion::setInstant(true);
        // The sheet and the flow take their client from this instance, so it is set before either
        // sends anything. It is a raw pointer: the fixture keeps ownership of alice.
        BackendClient::setInstanceForTests(alice.get());
        // noticeMs() hands out a reference to a shared value, so this assignment outlives the test
        // unless TearDown resets it to 1500.
        TableCheckoutFlow::noticeMs() = 50;
    }
    void signInAlice() {
        env.fake().prefs["auth_store_id"] = store.toStdString();
        app::SessionData who;
        who.userId = people.alice;
        who.userName = QStringLiteral("Alice");
        who.storeId = store;
        who.role = QStringLiteral("owner");
        who.isOwner = true;
        env.container().notifier(app::sessionProvider).setSession(who);
    }
    // The overrides are undone before the base class tears down. The dialog step must go because a
    // test's lambda captures locals by reference, and those are already gone when this runs.
    void TearDown() override {
        TableCheckoutFlow::dialogStep() = nullptr;
        TableCheckoutFlow::noticeMs() = 1500;
        app::bill_printer::StationPrinterDispatcher::thermal().port = 9100;
        BackendClient::setInstanceForTests(env.client());
        platform::ui::Motion::setInstant(false);
        CheckoutLive::TearDown();
    }
};

} // namespace

TEST_F(SessionSheetPay, PayingFromTheSessionSheetWritesTheSaleAndFreesTheTable) {
    signInAlice();

    // Stock 10 and a default line price of 45,000: the three lines below come to 45,000 + 45,000 +
    // 90,000 = 180,000. The finished line ("xong") is billed like the waiting one.
    const QString tra = product(QStringLiteral("Trà đào"), 10);
    line({.product = tra});
    line({.product = tra, .status = QStringLiteral("xong")});
    line({.product = tra, .name = QStringLiteral("Bánh"), .price = 90000});
    const QString k = customer();
    TableCheckoutResult answer;
    answer.customerId = k;
    answer.surcharge = 20000;
    double offered = 0;
    // Stands in for the checkout dialog: it records the items total it was handed and answers at
    // once, so no dialog has to be operated. It refers to offered and answer, which must live
    // until the payment ends.
    TableCheckoutFlow::dialogStep() = [&](QWidget *, double itemsTotal, QList<ShownRow>, QString,
                                          BanZoneModel) -> QCoro::Task<std::optional<TableCheckoutResult>> {
        offered = itemsTotal;
        co_return answer;
    };

    testsupport::NavigatorWindow window;
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    BanTableModel t;
    t.id = table;
    t.storeId = store;
    t.name = QStringLiteral("Bàn 5");
    BanSessionModel s;
    s.id = session;
    s.tableId = table;
    BanZoneModel z;
    z.name = QStringLiteral("Sân vườn");
    z.colorValue = 0xFF0EA5E9;
    TableSessionSheet::open(page, t, s, z, false);
    TableSessionSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The sheet appears and loads its rows asynchronously, so it is looked up again on each
        // poll, and the total of 180,000 tells that the three lines have arrived.
        sheet = window.findChild<TableSessionSheet *>();
        return sheet && sheet->total() == 180000 && sheet->payButton()->isVisible();
    }));
    // Today's figures on the home page follow the sale.
    std::optional<double> revenue;
    platform::Subscription stats = env.container().listen(app::todayStatsProvider, [&](const auto &v) {
        // States without a value leave revenue empty, which keeps "not loaded yet" apart from a
        // loaded 0.
        if (v.hasValue()) revenue = v.value().revenue;
    });
    // Waiting for a loaded 0 before paying proves that the 200,000 seen at the end comes from this
    // sale.
    ASSERT_TRUE(waitUntil([&] { return revenue == 0.0; }));
    sheet->payButton()->click();
    // The sheet closing is the sign of success; after this, sheet points to a deleted widget. On a
    // timeout the snack text tells why the payment stopped.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<TableSessionSheet *>() == nullptr; }))
        << platform::ui::Snack::currentText(&window).toStdString();

    // The dialog is offered the items alone. The surcharge of 20,000 joins later, giving 200,000
    // on the session and 20 points at 10,000 đ a point.
    EXPECT_EQ(offered, 180000);
    EXPECT_EQ(sessionStatus(), QStringLiteral("closed/200000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT total || '/' || loyalty_pts_earned || '/' || source_type FROM"
                                    " public.orders WHERE store_id = $1"),
                     {store}),
              QStringLiteral("200000/20/ban"));
    EXPECT_EQ(stockOf(tra), 7); // two teas and the cake (same product in this fixture)
    EXPECT_TRUE(waitUntil([&] { return revenue == 200000.0; }));
}

TEST_F(SessionSheetPay, PayingAgainWithOtherChoicesAfterALostAnswerShowsThePaymentStoredAndWritesOnce) {
    signInAlice();
    const QString tra = product(QStringLiteral("Trà đào"), 10);
    line({.product = tra, .quantity = QStringLiteral("2")});
    // The app's client talks to the back end through this proxy, which can pass a request on and
    // still drop its answer.
    testsupport::TcpProxy proxy(be->port());
    auto relayed = device(people.aliceToken, proxy.url());
    BackendClient::setInstanceForTests(relayed.get());
    // Longer than the fixture's 50 ms, so the notice stays up while its label is read and the
    // screenshot is taken.
    TableCheckoutFlow::noticeMs() = 1000;
    testsupport::NavigatorWindow window;
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    BanTableModel t;
    t.id = table;
    t.storeId = store;
    t.name = QStringLiteral("Bàn 5");
    BanSessionModel s;
    s.id = session;
    s.tableId = table;
    // One flow object serves both attempts, because the pending order id that links them is kept
    // on it.
    auto *flow = new TableCheckoutFlow(page, t, s, BanZoneModel{});

    // Cash: the sale lands, its answer is lost.
    proxy.loseAnswersTo("/rpc/checkout_table_session");
    testsupport::runSync(flow->checkout(TableCheckoutResult{}, {}, 90000));
    EXPECT_TRUE(platform::ui::Snack::currentText(&window).startsWith(QStringLiteral("Lỗi thanh toán: ")));
    EXPECT_TRUE(platform::ui::Snack::currentText(&window).endsWith(app::rows::outcomeUnknownNotice()));
    // The id is kept because the outcome is unknown. It must be present here, since the next line
    // dereferences it.
    ASSERT_TRUE(flow->pendingOrderId());
    const QString id = *flow->pendingOrderId();
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("id = $1"), {id}), 1);

    // Paid again by transfer with a surcharge: the notice tells the cash payment stored, nothing more is written.
    proxy.keepAnswers();
    // Method and total (90,000 + 10,000) both differ from the stored cash sale, so the notice text
    // reveals which payment it describes.
    TableCheckoutResult transfer;
    transfer.pay = QStringLiteral("transfer");
    transfer.surcharge = 10000;
    // The task is held instead of run to its end, so the notice can be examined while the flow is
    // still showing it.
    QCoro::Task<> again = flow->checkout(transfer, {}, 90000);
    QLabel *stored = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (stored = window.findChild<QLabel *>(QStringLiteral("storedText"))) != nullptr; }));
    EXPECT_EQ(stored->text(), QStringLiteral("Bàn đã được thanh toán trước đó với tổng 90.000 đ (Tiền mặt)."));
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("paidNotice")), nullptr);
    testsupport::saveScreenshot(&window, QStringLiteral("table_checkout_stored_before"));
    ASSERT_TRUE(waitUntil([&] { return again.isReady(); }));
    // With the stored payment known, nothing is pending any more.
    EXPECT_FALSE(flow->pendingOrderId());

    // Counted by store and not by id, so a second order under a new id would show as well.
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("store_id = $1"), {store}), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT payment_method || '/' || total FROM public.orders WHERE id = $1"), {id}),
              QStringLiteral("cash/90000"));
    // string_agg joins the income rows with commas, so a second one would lengthen the text and
    // fail the comparison.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(fund_type || '/' || amount, ',') FROM public.finance_records"
                                    " WHERE reference_id = $1"),
                     {id}),
              QStringLiteral("cash/90000"));
    // 10 − 2 = 8; a second write would have left 6.
    EXPECT_EQ(stockOf(tra), 8);
    EXPECT_EQ(sessionStatus(), QStringLiteral("closed/90000"));
}

// The cashier's printer refuses the connection (a loopback address where nothing listens) and the print dialog the
// receipt falls back to is cancelled: the cashier reads which station and printer did not print, over the paid
// notice; the sale is written once and the table is free.
TEST_F(SessionSheetPay, AReceiptThePrinterRefusesIsSaidAndTheSaleIsWrittenOnce) {
    signInAlice();
    testsupport::LoopbackPrinter elsewhere(QStringLiteral("127.31.6.1")); // only its port: nothing listens at .9
    ASSERT_TRUE(elsewhere.server.isListening()) << "loopback address unavailable";
    app::bill_printer::StationPrinterDispatcher::thermal().port = elsewhere.port();
    app::bill_printer::StationPrintersState printers = app::bill_printer::StationPrintersState::initial();
    printers.cashier = {QStringLiteral("127.31.6.9"), QStringLiteral("network"), true};
    printers.autoOpenDrawer = false;
    // Stored before the checkout starts, so that the receipt is sent to the refusing address.
    setting(app::bill_printer::printerSettingsKey(), printers.toJsonText());
    // The print dialog that follows the refused connection answers "cancel", which gives the
    // notice its ending about the cancelled print job.
    env.fake().printDialogAccepts = false;
    const QString tra = product(QStringLiteral("Trà đào"), 10);
    line({.product = tra});
    testsupport::NavigatorWindow window;
    window.show();
    auto *page = new QWidget;
    window.nav->push(page);
    BanTableModel t;
    t.id = table;
    t.name = QStringLiteral("Bàn 5");
    BanSessionModel s;
    s.id = session;
    s.tableId = table;
    auto *flow = new TableCheckoutFlow(page, t, s, BanZoneModel{});

    testsupport::LogCapture log;
    QCoro::Task<> paying = flow->checkout(TableCheckoutResult{}, {}, 45000);
    // The store's first sale of the day, hence 001. The number is needed before the task ends, to
    // check the notice while it is up.
    const QString number = QStringLiteral("VL-") + today() + QStringLiteral("-001");
    ASSERT_TRUE(waitUntil([&] { return platform::ui::Snack::currentText(&window).startsWith("Lỗi in"); }));
    const QString notice = platform::ui::Snack::currentText(&window);
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Lỗi in hoá đơn ") + number +
                                  QStringLiteral(": Thu Ngân: Không kết nối được: ")))
        << notice.toStdString();
    EXPECT_TRUE(notice.endsWith(QStringLiteral(" (127.31.6.9:%1) — đã huỷ lệnh in hoa_don_").arg(elsewhere.port()) +
                                number))
        << notice.toStdString();
    EXPECT_TRUE(platform::ui::Snack::current(&window)->isWindow()) << "above the paid notice and the sheet";
    EXPECT_EQ(log.count("[Checkout Print] ❌ Lỗi in hóa đơn thanh toán bàn: Thu Ngân: Không kết nối được: "), 1);
    ASSERT_TRUE(waitUntil([&] { return paying.isReady(); }));

    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("store_id = $1"), {store}), 1);
    EXPECT_EQ(count(QStringLiteral("finance_records"), QStringLiteral("store_id = $1"), {store}), 1);
    EXPECT_EQ(stockOf(tra), 9);
    EXPECT_EQ(sessionStatus(), QStringLiteral("closed/45000"));
    // The listening printer shares the port but not the address, so an empty buffer shows the
    // receipt did not go there instead.
    EXPECT_TRUE(elsewhere.received.isEmpty());
}
