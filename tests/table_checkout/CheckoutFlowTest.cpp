// Paying a table from its session sheet: the permission, the sale with its notice, sound and closing sheet, and a
// failure that keeps the order id for the next try.
#include "CheckoutScreenFixture.h"

#include "modules/ban/checkout/TableCheckoutFlow.h"

using namespace app;
using namespace app::ban;
using namespace checkoutscreen;
using testsupport::waitUntil;

namespace {

// Swaps the checkout dialog for a step that hands back `answer` at once, so these tests cover what
// the flow does around the dialog: the permission check before it, then the sale, notice, sound,
// receipt and closing sheet after it. The session sheet is a bare frame, since the flow is only
// expected to close it.
class CheckoutFlow : public CheckoutScreen {
protected:
    CheckoutFlow() {
        TableCheckoutFlow::noticeMs() = 50;
        TableCheckoutFlow::dialogStep() = [this](QWidget *, double, QList<ShownRow>, QString,
                                                 BanZoneModel) -> QCoro::Task<std::optional<TableCheckoutResult>> {
            ++asked;
            co_return answer;
        };
    }
    ~CheckoutFlow() override {
        // Both hooks are static and outlive the fixture. The dialog step captures `this`, so
        // leaving it installed would let a later test call into a destroyed object.
        TableCheckoutFlow::noticeMs() = 1500;
        TableCheckoutFlow::dialogStep() = nullptr;
    }
    // A stand-in session sheet, open over the page, with its checkout.
    TableCheckoutFlow *openSessionSheet() {
        // `sheet` is a QPointer and turns null when the frame is destroyed; the tests wait for
        // that to know that the sheet has closed.
        sheet = new QFrame;
        sheet->setObjectName(QStringLiteral("standInSession"));
        platform::ui::showBottomSheet(page(), sheet);
        EXPECT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
        BanTableModel table;
        table.id = QStringLiteral("t1");
        table.name = QStringLiteral("Bàn 5");
        BanSessionModel session;
        session.id = QStringLiteral("s1");
        return new TableCheckoutFlow(sheet, table, session, zone());
    }
    int sales() { return int(server.sentTo(QStringLiteral("/rpc/checkout_table_session")).size()); }

    int asked = 0;
    // Inside this class the name hides the base method `answer(r)`. The server's handler was set
    // up in the base class, so it still calls that method.
    std::optional<TableCheckoutResult> answer = TableCheckoutResult{};
    QPointer<QFrame> sheet;
};

} // namespace

TEST_F(CheckoutFlow, WithoutThePaymentRightTheDialogDoesNotOpen) {
    // Replaces the owner's session that the base constructor signed in, before the flow is made.
    signIn(QStringLiteral("waiter"), false);
    TableCheckoutFlow *flow = openSessionSheet();
    flow->openCheckout({shownRow(QStringLiteral("Lẩu"), 180000, 1)}, 180000);
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Bạn không có quyền \"Thanh toán\"."));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(sales(), 0);
}

TEST_F(CheckoutFlow, ASaleShowsItsNoticePlaysTheSoundAndClosesTheSheet) {
    answer->surcharge = 20000;
    TableCheckoutFlow::noticeMs() = 2000; // long enough to be seen before the sheet closes
    TableCheckoutFlow *flow = openSessionSheet();
    flow->openCheckout({shownRow(QStringLiteral("Lẩu"), 180000, 1)}, 180000);
    ASSERT_TRUE(waitUntil([&] { return named(&window, QStringLiteral("paidNotice")) != nullptr; }));
    shot(QStringLiteral("checkout_paid_notice"));
    // 180,000 of items plus the 20,000 surcharge.
    EXPECT_EQ(text(&window, QStringLiteral("paidAmount")), QStringLiteral("200.000 đ")); // with the surcharge
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
    ASSERT_EQ(sales(), 1);
    const Json args = server.sentTo(QStringLiteral("/rpc/checkout_table_session"))[0].json();
    EXPECT_EQ(args["p_session_id"], "s1");
    // The expected total covers the items alone and the surcharge travels in its own argument. The
    // fixture's server adds the two, so adding the surcharge here as well would count it twice.
    EXPECT_EQ(args["p_expected_total"], 180000);
    EXPECT_EQ(args["p_surcharge"], 20000);
    bool played = false;
    for (const auto &p : env.fake().played) played |= p.path.endsWith(QStringLiteral("payment_success.mp3"));
    EXPECT_TRUE(played);
    EXPECT_EQ(env.fake().printJobs.size(), 1); // the receipt: "autoPrintCheckout" is on
}

TEST_F(CheckoutFlow, ARefusedSaleKeepsTheSheetAndTheNextTryIsANewOrder) {
    // From here the fixture's server answers the sale with a 409 and this message, until the text
    // is cleared.
    saleRefusal = QStringLiteral("Món của bàn vừa thay đổi, vui lòng kiểm tra lại.");
    TableCheckoutFlow *flow = openSessionSheet();
    const QList<ShownRow> lines = {shownRow(QStringLiteral("Lẩu"), 180000, 1)};
    flow->openCheckout(lines, 180000);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi thanh toán: ")); }));
    EXPECT_EQ(snack(), QStringLiteral("Lỗi thanh toán: Món của bàn vừa thay đổi, vui lòng kiểm tra lại."));
    EXPECT_TRUE(sheet);
    // The message may show while the flow is still finishing, so the second try waits until it is
    // idle.
    ASSERT_TRUE(waitUntil([&] { return !flow->isBusy(); }));
    EXPECT_FALSE(flow->pendingOrderId()); // nothing was written under it

    saleRefusal.clear();
    flow->openCheckout(lines, 180000);
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
    const auto calls = server.sentTo(QStringLiteral("/rpc/checkout_table_session"));
    ASSERT_EQ(calls.size(), 2);
    // The refusal dropped the pending order id, so the second request must carry a fresh one.
    EXPECT_NE(calls[0].json()["p_order_id"], calls[1].json()["p_order_id"]);
}
