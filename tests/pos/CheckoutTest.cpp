// The checkout sheet offscreen: methods, wallet split, points, the voucher picker, the confirmation with its
// automatic print and success view, refusals and a slow back end; and the customer picker of the cart.
#include "PosScreenFixture.h"

#include "core/providers/DashboardProviders.h"
#include "modules/pos/screens/CheckoutSheet.h"
#include "modules/pos/screens/CustomerPickerRow.h"
#include "modules/pos/screens/CartPanel.h"
#include "platform/async/Completer.h"
#include "platform/ui/Motion.h"
#include "shared/widgets/VoucherPicker.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace app;
using namespace app::pos;
using namespace posscreen;
using testsupport::waitUntil;

namespace {

// Builds one coupon row as JSON, active and with no end date unless told otherwise. The text in
// `extra` is parsed as a JSON object and merged last, so its keys replace the defaults:
// {"is_active":false} switches the coupon off. With the default empty `extra` the row stays as
// built.
Json coupon(const char *id, const char *code, const char *type, double value, double minimum,
            const QString &extra = {}) {
    Json c = {{"id", id},          {"store_id", kStore.toStdString()},
              {"code", code},      {"discount_type", type},
              {"value", value},    {"min_order_amount", minimum},
              {"is_active", true}, {"created_at", "2026-03-01T00:00:00+00:00"}};
    if (!extra.isEmpty()) c.update(Json::parse(extra.toStdString()));
    return c;
}

// Fixture of the checkout tests: it opens sheets over one shared page and reads back what they
// show, what the cart holds and what was sent to the fake printer.
class Checkout : public PosScreenTest {
protected:
    explicit Checkout(QSize size = {420, 860}) : PosScreenTest(size) {
        // Both functions hand out a reference to a shared setting. googletest builds a new fixture
        // for each test, so setting them here undoes the 100 ms that the slow sale test leaves
        // behind.
        CheckoutSheet::saleNoticeMs() = 15000;
        CheckoutSheet::settingWaitMs() = 2000;
    }
    // A page to open sheets over.
    QWidget *page() {
        // Made and pushed on first use, then reused, so a test that opens several sheets stacks
        // them over the same page.
        if (!m_page) {
            m_page = new QWidget;
            window.nav->push(m_page);
        }
        return m_page;
    }
    CheckoutSheet *openCheckout() {
        CheckoutSheet::open(page());
        return opened<CheckoutSheet>();
    }
    // A missing label gives a null string instead of a crash, so a comparison with the expected
    // text simply fails and the test goes on.
    QString value(CheckoutSheet *sheet, const QString &name) {
        QLabel *l = named<QLabel>(sheet, name);
        return l ? l->text() : QString();
    }
    // The plain `auto` return type makes this a copy of the jobs so far. A wait has to call it
    // again on each try, as a kept result would not grow.
    auto printed() { return env.fake().printJobs; }

private:
    QWidget *m_page = nullptr;
};

// The application's default window.
class WideCheckout : public Checkout {
protected:
    WideCheckout() : Checkout({1280, 800}) {}
};

} // namespace

TEST_F(Checkout, AShortWalletBlocksTheConfirmation) {
    // One item costs 25,000, so eight make 200,000.
    cart().addProduct(p(1), 8); // 200,000
    // The figures after the name are the bonus cap in percent, the bonus expiry (none here), the
    // points, the bonus balance and the real balance. The bonus may pay 15 % of 200,000, which is
    // 30,000 of the 50,000 held.
    cart().setCustomer(QStringLiteral("k1"), QStringLiteral("Lan Anh"), 15, {}, 300, 50000, 100000);
    CheckoutSheet *sheet = openCheckout();
    ASSERT_NE(named(sheet, QStringLiteral("method_wallet")), nullptr);
    EXPECT_EQ(value(sheet, QStringLiteral("walletBalances")), QString::fromUtf8("Ví: 100.000 đ thật + 50.000 đ bonus"));
    tap(named(sheet, QStringLiteral("method_wallet")));
    EXPECT_EQ(cartState().paymentMethod, QStringLiteral("wallet"));
    // Bonus 30,000 (15 %), real 100,000, 70,000 missing.
    EXPECT_EQ(value(sheet, QStringLiteral("walletShort")), QStringLiteral("70.000 đ"));
    EXPECT_EQ(sheet->confirmButton()->text(),
              QString::fromUtf8("⚠️ Ví không đủ — cần thêm tiền mặt"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    EXPECT_EQ(named(sheet, QStringLiteral("pointsBox")), nullptr); // no points with the wallet
    shot(QStringLiteral("pos_checkout_wallet_short"));

    // An expired bonus counts as 0; a shortfall below 1 đ does not block.
    CartState s = cartState();
    // The expiry lies one minute in the past, so the whole sum must come from the real balance:
    // 200,000 - 199,999.5 leaves 0.5 đ missing.
    s.walletBonusExpiresAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    s.walletRealAvailable = 199999.5;
    // The state is replaced while the sheet is open, so the button has to follow the cart and not
    // the figures it was opened with.
    cart().setState(s);
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    EXPECT_FALSE(CheckoutSheet::_isWalletInsufficient(cartState()));
}

TEST_F(Checkout, PointsAndTheVoucherPickerChangeTheTotals) {
    // Five coupons, of which two may be listed. The first takes 10 % but at most 5,000; the second
    // needs an order of 100,000; the other three are switched off, ended in 2020 or starting in
    // 2099.
    data().coupons = Json::array({coupon("c1", "SALE10", "percent", 10, 0, R"({"max_discount_amount":5000})"),
                                  coupon("c2", "BIG", "fixed", 20000, 100000),
                                  coupon("c3", "OFF", "fixed", 1000, 0, R"({"is_active":false})"),
                                  coupon("c4", "OLD", "fixed", 1000, 0, R"({"end_date":"2020-01-01T00:00:00Z"})"),
                                  coupon("c5", "SOON", "fixed", 1000, 0, R"({"start_date":"2099-01-01T00:00:00Z"})")});
    cart().addProduct(p(0), 2); // 58,000
    cart().setCustomer(QStringLiteral("k1"), QStringLiteral("Lan Anh"), 15, {}, 120, 0, 0);
    CheckoutSheet *sheet = openCheckout();
    EXPECT_EQ(named<QLabel>(named(sheet, QStringLiteral("pointsBox")), QStringLiteral("pointsHint"))->text(),
              QString::fromUtf8("Có thể dùng tối đa 120 điểm"));
    // Switching on takes the whole balance of 120 points, and a point is worth 1 đ, hence the -120
    // đ below.
    tap(named<ToggleSwitch>(sheet, QStringLiteral("pointsSwitch")));
    EXPECT_EQ(cartState().loyaltyPtsUsed, 120);
    EXPECT_EQ(value(sheet, QStringLiteral("pointsValue")), QStringLiteral("-120 đ"));

    tap(named<QPushButton>(sheet, QStringLiteral("chooseVoucher")));
    auto *picker = opened<VoucherPicker>();
    ASSERT_TRUE(waitUntil([&] { return !picker->isLoading(); }));
    QStringList listed;
    // A row marked `discarded` can still be a child of the picker after it has been replaced, so
    // it is left out of the list. The accessible name of a row is its coupon code.
    for (QWidget *row : picker->findChildren<QWidget *>(QStringLiteral("voucherRow")))
        if (!row->property("discarded").toBool()) listed << row->accessibleName();
    EXPECT_EQ(listed, (QStringList{"SALE10", "BIG"})); // not switched off, expired or not yet started
    QPushButton *big = nullptr;
    for (QWidget *row : picker->findChildren<QWidget *>(QStringLiteral("voucherRow")))
        if (row->accessibleName() == QStringLiteral("BIG"))
            big = row->findChild<QPushButton *>(QStringLiteral("applyVoucher"));
    // The coupon is listed although the cart of 58,000 is too small for it; it just cannot be
    // applied.
    EXPECT_FALSE(big->isEnabled()); // minimum 100,000 not reached
    shot(QStringLiteral("pos_checkout_vouchers"));
    for (QWidget *row : picker->findChildren<QWidget *>(QStringLiteral("voucherRow")))
        if (row->accessibleName() == QStringLiteral("SALE10"))
            tap(row->findChild<QPushButton *>(QStringLiteral("applyVoucher")));
    ASSERT_TRUE(closed<VoucherPicker>());
    // 10 % of 58,000 would be 5,800, which the coupon's maximum cuts to 5,000. With the 120 points
    // the total becomes 58,000 - 5,000 - 120 = 52,880.
    EXPECT_EQ(value(sheet, QStringLiteral("discountValue")), QStringLiteral("-5.000 đ"));
    EXPECT_EQ(value(sheet, QStringLiteral("totalValue")), QStringLiteral("52.880 đ"));
    EXPECT_EQ(sheet->confirmButton()->text(), QString::fromUtf8("Xác nhận • 52.880 đ"));
    tap(named<QPushButton>(sheet, QStringLiteral("removeVoucher")));
    EXPECT_EQ(cartState().appliedCoupon, std::nullopt);
}

TEST_F(WideCheckout, TheVoucherPickerOpensShowingItsListAndApplyButtons) {
    // The coupons arrive while the sheet rises (read as it opens), with its animations running.
    platform::ui::Motion::setInstant(false);
    // The loader below captures a copy of this completer, while the test completes the original.
    // That works because copies share one future.
    const platform::Completer<QList<CouponModel>> coupons;
    QWidget *host = page();
    ASSERT_TRUE(waitUntil([&] { return host->isVisible(); }));
    VoucherPicker::open(host, [coupons] { return coupons.future(); }, 58000, {});
    // Taken before the list is there, so that completing the future below meets a picker that is
    // still loading.
    auto *picker = live<VoucherPicker>(); // opened now, rising
    ASSERT_TRUE(picker);
    // A scroll area places its content under its viewport, so the steps up are viewport, scroll
    // area and panel. The name check that follows guards this chain: a wrapper added to the sheet
    // would make it stop at another widget.
    QWidget *panel = picker->parentWidget()->parentWidget()->parentWidget();
    ASSERT_EQ(panel->objectName(), QStringLiteral("bottomSheetPanel"));
    QList<CouponModel> list;
    for (const Json &c : {coupon("c1", "SALE10", "percent", 10, 0), coupon("c2", "BIG", "fixed", 20000, 100000),
                          coupon("c3", "TET", "fixed", 5000, 0)})
        list << CouponModel::fromMap(c);
    coupons.complete(list);
    ASSERT_TRUE(waitUntil([&] { return !picker->isLoading(); }));
    // What the application's loop does at once: the loading ring goes, the new rows settle.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();

    // Every row's "Áp dụng" ends inside the window and the sheet's visible area, without dragging or scrolling.
    auto *scroll = qobject_cast<QScrollArea *>(picker->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // True once three live buttons lie wholly inside both areas. The viewport alone is not enough,
    // since a rising sheet can hold the button in view while the sheet itself is still partly
    // below the window. Whether a button is enabled does not matter here: the coupon with a
    // minimum of 100,000 counts as well.
    const auto shown = [&] {
        int rows = 0;
        for (auto *apply : picker->findChildren<QPushButton *>(QStringLiteral("applyVoucher"))) {
            if (apply->parentWidget()->property("discarded").toBool()) continue;
            const QRect inSheet(apply->mapTo(scroll->viewport(), QPoint(0, 0)), apply->size());
            const QRect inWindow(apply->mapTo(&window, QPoint(0, 0)), apply->size());
            if (!apply->isVisible() || !scroll->viewport()->rect().contains(inSheet) ||
                !window.rect().contains(inWindow))
                return false;
            ++rows;
        }
        // The count keeps an empty or half built list from passing.
        return rows == 3;
    };
    ASSERT_TRUE(waitUntil(shown)) << "sheet at " << panel->y() << ", " << panel->height() << " px tall";
    // The buttons came into view through the sheet's own size and place, not because something
    // scrolled the list down to them.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    shot(QStringLiteral("pos_voucher_picker_1280x800"));
}

TEST_F(Checkout, AConfirmedSalePrintsOnceShowsTheNumberAndEmptiesTheCart) {
    cart().addProduct(p(0), 2);
    cart().addProduct(p(1));
    cart().setPaymentMethod(QStringLiteral("card"));
    CheckoutSheet *sheet = openCheckout();
    // Two at 29,000 and one at 25,000 make 83,000.
    EXPECT_EQ(sheet->confirmButton()->text(), QString::fromUtf8("Xác nhận • 83.000 đ"));
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return sheet->isSuccess(); }));
    // The total sent is the one the cashier saw on the button, and the order id in the same call
    // is kept to check the receipt's name below.
    const Json args = sent(QStringLiteral("/rpc/complete_counter_sale"))[0].json();
    EXPECT_EQ(args["p_expected_total"], 83000);
    EXPECT_EQ(args["p_payment_method"], "card");
    const QString orderId = QString::fromStdString(args["p_order_id"].get<std::string>());
    // Waited for apart from the success view, as the number may arrive after it.
    ASSERT_TRUE(waitUntil([&] { return sheet->shownNumber() == data().orderNumber; }));
    EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("successNumber"))->text(),
              QStringLiteral("Đơn ") + data().orderNumber);
    EXPECT_TRUE(cartState().isEmpty());
    // Emptying the cart also puts the payment method back from card to cash.
    EXPECT_EQ(cartState().paymentMethod, QStringLiteral("cash"));

    // The automatic receipt: once, with the number the books use (not the id's first characters).
    ASSERT_TRUE(waitUntil([&] { return printed().size() == 1; }));
    // A second automatic print would come late, if at all, so the count is read again after a
    // pause.
    testsupport::settle(200);
    ASSERT_EQ(printed().size(), 1);
    EXPECT_TRUE(printed()[0].name.contains(data().orderNumber)) << printed()[0].name.toStdString();
    EXPECT_FALSE(printed()[0].name.contains(orderId.left(8))) << printed()[0].name.toStdString();
    EXPECT_TRUE(printed()[0].pdf.startsWith("%PDF"));
    shot(QStringLiteral("pos_checkout_success"));

    // "In hoá đơn" prints the number read back.
    ASSERT_TRUE(sheet->printButton()->isVisible());
    EXPECT_EQ(sheet->bill()->code, data().orderNumber);
    EXPECT_EQ(sheet->bill()->paymentMethod, QStringLiteral("card"));
    // Printing by hand adds a job to the automatic one, so the count goes from one to two.
    tap(sheet->printButton());
    ASSERT_TRUE(waitUntil([&] { return printed().size() == 2; }));
    EXPECT_TRUE(printed()[1].name.contains(data().orderNumber)) << printed()[1].name.toStdString();
    tap(sheet->newOrderButton());
    EXPECT_TRUE(closed<CheckoutSheet>());
}

TEST_F(Checkout, ACompletedSaleReadsTodaysFiguresAgain) {
    const QString figures = QStringLiteral("/rpc/dashboard_sales_stats");
    // The subscription is held to the end of the test so that the figures have a listener when the
    // sale is done. The first read is awaited before the sale, which makes the second request the
    // sale's own doing.
    platform::Subscription stats = env.container().listen(todayStatsProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return sent(figures).size() == 1; }));
    cart().addProduct(p(0));
    CheckoutSheet *sheet = openCheckout();
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return sheet->isSuccess(); }));
    ASSERT_TRUE(waitUntil([&] { return sent(figures).size() == 2; }));
    EXPECT_EQ(sent(figures)[1].json()["p_store_id"], kStore.toStdString());
    ASSERT_TRUE(waitUntil([&] { return printed().size() == 1; })); // the receipt ends before the next test
}

TEST_F(Checkout, NothingPrintsAutomaticallyInPrintServerMode) {
    data().printerModule = false;
    bill_printer::StationPrintersState s = bill_printer::StationPrintersState::initial();
    s.autoPrintServer = true;
    // The setting is stored under a key that ends in the store's id, and before the sheet opens,
    // so that the sale finds the print server mode already on.
    env.fake().prefs[("vl_station_printers_global@" + kStore).toStdString()] = s.toJsonText().toStdString();
    cart().addProduct(p(0));
    cart().setCustomer(QStringLiteral("k1"), QStringLiteral("Lan Anh"), 15, {}, 0, 50000, 100000);
    cart().setPaymentMethod(QStringLiteral("wallet"));
    CheckoutSheet *sheet = openCheckout();
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return sheet->shownNumber() == data().orderNumber; }));
    // The two parts make up the sale: 24,000 real and 5,000 bonus are 29,000.
    EXPECT_EQ(sheet->bill()->paymentMethod, QString::fromUtf8("Ví (24000đ thật + 5000đ bonus)"));
    EXPECT_FALSE(sheet->printButton()->isVisible()); // the printing module is off
    // Nothing can be waited for when no print is expected, so the test gives an unwanted one half
    // a second to show up.
    testsupport::settle(500);
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(Checkout, ARefusedSaleKeepsTheCartAndTheNextConfirmIsANewOrder) {
    data().saleRefusal = QString::fromUtf8("Voucher \"SALE10\" đã bị tắt");
    cart().addProduct(p(0));
    CheckoutSheet *sheet = openCheckout();
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QString::fromUtf8("Lỗi: Voucher \"SALE10\" đã bị tắt"));
    EXPECT_FALSE(sheet->isSuccess());
    // The cart and the button are left ready, so the cashier can confirm again without entering
    // the sale anew.
    EXPECT_EQ(cartState().lines.size(), 1);
    EXPECT_FALSE(cartState().isProcessing);
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    // Kept before the second confirm, to compare the two order ids.
    const Json first = sent(QStringLiteral("/rpc/complete_counter_sale"))[0].json();
    data().saleRefusal.clear();
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return sheet->isSuccess(); }));
    // Nothing was written under the refused id: the next confirm is a sale of its own.
    EXPECT_NE(sent(QStringLiteral("/rpc/complete_counter_sale"))[1].json()["p_order_id"], first["p_order_id"]);
}

TEST_F(Checkout, ASlowSaleShowsTheNoticeAndALateSuccessStillFinishes) {
    // The notice is due after 100 ms and the answer after 600, so the message shows while the sale
    // is still under way.
    CheckoutSheet::saleNoticeMs() = 100;
    data().saleDelayMs = 600;
    cart().addProduct(p(0));
    CheckoutSheet *sheet = openCheckout();
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QString::fromUtf8("Kết nối mạng chậm hoặc không ổn định. Vui lòng kiểm tra và thử lại!"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled()); // the sale is still running
    ASSERT_TRUE(waitUntil([&] { return sheet->isSuccess(); }));
    EXPECT_TRUE(waitUntil([&] { return printed().size() == 1; }));
    // The notice neither cancels the sale nor sends it again: one request leads to one order and
    // one receipt.
    EXPECT_EQ(sent(QStringLiteral("/rpc/complete_counter_sale")).size(), 1);
}

TEST_F(Checkout, TheCustomerPickerFindsOneCustomerByTheExactPhone) {
    auto *panel = new CartPanel(false);
    window.nav->push(panel);
    CustomerPickerRow *row = panel->customerRow();
    const auto lookups = [&] { return int(sent(QStringLiteral("/customers")).size()); };

    // The spaces are trimmed before the length is checked. Eight characters are too few to ask the
    // back end, nine as below are enough.
    row->phoneField()->setText(QStringLiteral("  09012345 ")); // 8 characters
    row->_lookup();
    testsupport::settle(100);
    EXPECT_EQ(lookups(), 0);

    row->phoneField()->setText(QStringLiteral(" 090123456 "));
    row->_lookup();
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QString::fromUtf8("Không tìm thấy khách hàng"));
    // The phone is matched whole and without its spaces, and deleted customers are left out by the
    // query itself.
    EXPECT_TRUE(sent(QStringLiteral("/customers"))[0].query.contains(QStringLiteral("phone=eq.090123456")));
    EXPECT_TRUE(sent(QStringLiteral("/customers"))[0].query.contains(QStringLiteral("is_deleted=eq.false")));

    // Two customers for one phone count as an error, and neither is put in the cart.
    data().customers =
        Json::parse(R"([{"id":"k1","name":"Lan","loyalty_pts":1},{"id":"k2","name":"Mai","loyalty_pts":2}])");
    row->_lookup();
    // The wait looks for the error's prefix because the message of the lookup before may still be
    // showing.
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: ")); }));
    EXPECT_EQ(cartState().customerId, std::nullopt);

    // A row with awkward values: an empty name, fractions where whole numbers are kept and a date
    // that cannot be read.
    data().customers = Json::parse(R"([{"id":"k1","name":"","loyalty_pts":120.7,"real_balance":100000,
        "bonus_balance":50000,"bonus_cap_pct":12.9,"bonus_expires_at":"not a date"}])");
    cart().setLoyaltyPtsUsed(0);
    row->_lookup();
    ASSERT_TRUE(waitUntil([&] { return cartState().customerId.has_value(); }));
    const CartState s = cartState();
    EXPECT_EQ(s.customerName, QStringLiteral("090123456")); // no name: the phone searched
    // Fractions are cut, not rounded: 12.9 becomes 12, and the 120.7 points show as 120 on the
    // card.
    EXPECT_EQ(s.walletBonusCapPct, 12);
    EXPECT_FALSE(s.walletBonusExpiresAt.isValid());
    EXPECT_EQ(s.loyaltyPtsUsed, 0);
    // An unreadable expiry counts as none, so the bonus stays in the sum: 100,000 + 50,000 =
    // 150,000.
    EXPECT_EQ(row->cardText(), QString::fromUtf8("090123456 | 120 điểm | Ví: 150.000 đ"));
    shot(QStringLiteral("pos_customer_picker"));

    tap(row->findChild<QWidget *>(QStringLiteral("customerClear")));
    EXPECT_EQ(cartState().customerId, std::nullopt);
    // Clearing the customer brings the cap back to 15, so the 12 of the last customer does not
    // reach the next one.
    EXPECT_EQ(cartState().walletBonusCapPct, 15);
    EXPECT_EQ(row->phoneField()->text(), QString());
}
