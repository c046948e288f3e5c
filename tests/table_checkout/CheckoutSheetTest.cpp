// The checkout dialog offscreen: cash with quick amounts and change, the customer and points, vouchers, the
// VietQR box, the question before a short cash confirmation, and the result it closes with.
#include "CheckoutScreenFixture.h"

#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "shared/widgets/NetworkImage.h"
#include "shared/widgets/VoucherPicker.h"

using namespace app;
using namespace app::ban;
using namespace checkoutscreen;
using testsupport::waitUntil;

// Follows one due of 95,000 through the cash part: a quick amount above it, a typed amount below
// it, then a surcharge that raises it.
TEST_F(CheckoutScreen, CashShowsQuickAmountsAndTheChange) {
    TableCheckoutSheet *sheet = openSheet(95000);
    EXPECT_EQ(text(sheet, QStringLiteral("checkoutTitle")), QStringLiteral("Thu tiền — Bàn 5"));
    EXPECT_EQ(text(sheet, QStringLiteral("dueValue")), QStringLiteral("95.000 đ"));
    EXPECT_EQ(chips(sheet), (QStringList{"95.000 đ", "100.000 đ", "200.000 đ", "500.000 đ"}));
    // With no cash entered there is nothing to compare, so the box is absent rather than showing
    // zero.
    EXPECT_EQ(named(sheet, QStringLiteral("changeBox")), nullptr);

    // Chips from an earlier build may still be among the children, so only one that is not
    // discarded is tapped.
    for (QPushButton *chip : sheet->findChildren<QPushButton *>(QStringLiteral("quickCash")))
        if (chip->text() == QStringLiteral("100.000 đ") && !chip->property("discarded").toBool()) tap(chip);
    // The chip fills the field with a grouped number, without the currency sign.
    EXPECT_EQ(sheet->cashField()->text(), QStringLiteral("100.000"));
    EXPECT_EQ(text(sheet, QStringLiteral("changeLabel")), QStringLiteral("TIỀN THỐI LẠI:"));
    EXPECT_EQ(text(sheet, QStringLiteral("changeValue")), QStringLiteral("5.000 đ"));
    shot(QStringLiteral("checkout_cash_change"));

    // Replaces the 100.000 from the chip. 95,000 less 50,000 leaves 45,000 missing, so the same
    // box changes its label instead of showing a negative change.
    type(sheet->cashField(), QStringLiteral("50000"));
    EXPECT_EQ(text(sheet, QStringLiteral("changeLabel")), QStringLiteral("Còn thiếu:"));
    EXPECT_EQ(text(sheet, QStringLiteral("changeValue")), QStringLiteral("45.000 đ"));

    // A surcharge adds to the due; the chips follow it.
    type(sheet->surchargeField(), QStringLiteral("20000"));
    // 95,000 plus 20,000. The first chip is the exact due, so it has to move along with it.
    EXPECT_EQ(text(sheet, QStringLiteral("dueValue")), QStringLiteral("115.000 đ"));
    EXPECT_EQ(chips(sheet).first(), QStringLiteral("115.000 đ"));
}

// 50,000 in cash against 95,000 due must not close the dialog by itself; both answers to the
// question are tried in turn.
TEST_F(CheckoutScreen, ACashConfirmationBelowTheDueAsksOnceThenCloses) {
    TableCheckoutSheet *sheet = openSheet(95000);
    type(sheet->cashField(), QStringLiteral("50000"));
    tap(sheet->confirmButton());
    auto *question = opened<platform::ui::AlertDialog>();
    ASSERT_TRUE(question);
    EXPECT_FALSE(done);
    // "Huỷ" keeps the dialog open; asking again and accepting closes it with the result.
    for (QPushButton *b : question->findChildren<QPushButton *>())
        if (b->text() != QStringLiteral("Xác nhận")) {
            // A button other than the accepting one counts as the refusal, and one press is
            // enough.
            tap(b);
            break;
        }
    // The refused question must be gone first, or the next search for an alert could return the
    // old one.
    ASSERT_TRUE(waitUntil([&] { return live<platform::ui::AlertDialog>() == nullptr; }));
    EXPECT_FALSE(done);
    tap(sheet->confirmButton());
    // Being asked a second time shows that the earlier refusal is not remembered as an answer.
    question = opened<platform::ui::AlertDialog>();
    for (QPushButton *b : question->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Xác nhận")) tap(b);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(closedWith);
    // The result does not say how much cash was handed over; a short payment, once accepted, looks
    // like a full one.
    EXPECT_EQ(closedWith->toMap(), Json::parse(R"({"pay":"cash","customerId":null,"ptsUsed":0,"discount":0,
                                                    "couponCode":null,"surcharge":0})"));
}

// Takes points first and a voucher second, so the points already used must be worked out again
// when the voucher arrives.
TEST_F(CheckoutScreen, TheCustomerPointsAndVouchersMakeTheDiscount) {
    // One voucher for each case: GIAM10 applies, BIG needs 500,000 of items, OFF is inactive and
    // OLD ended in 2020. GIAM10's cap of 20,000 stays out of play, since 10 % of 150,000 is only
    // 15,000.
    coupons = Json::array({couponRow("k1", "GIAM10", "percent", 10, 0, R"({"max_discount_amount":20000})"),
                           couponRow("k2", "BIG", "fixed", 50000, 500000),
                           couponRow("k3", "OFF", "fixed", 1000, 0, R"({"is_active":false})"),
                           couponRow("k4", "OLD", "fixed", 1000, 0, R"({"end_date":"2020-01-01T00:00:00Z"})")});
    TableCheckoutSheet *sheet = openSheet(150000);

    // Eight characters ask nothing; nine do.
    type(sheet->phoneField(), QStringLiteral("09012345"));
    tap(sheet->searchButton());
    // No event marks a request that is not sent, so the test lets some time pass before checking
    // that none arrived.
    testsupport::settle(100);
    EXPECT_TRUE(server.sentTo(QStringLiteral("/customers")).isEmpty());
    type(sheet->phoneField(), QStringLiteral("0901234567"));
    tap(sheet->searchButton());
    // The lookup is asynchronous, and the customer line and points below exist only once it has
    // answered.
    ASSERT_TRUE(waitUntil([&] { return sheet->customerId().has_value(); }));
    EXPECT_EQ(text(sheet, QStringLiteral("customerLine")), QStringLiteral("Khách hàng: Lan Anh   Đang có: 400 điểm"));
    EXPECT_EQ(text(sheet, QStringLiteral("pointsLine")), QStringLiteral("Chưa dùng điểm"));

    // "Dùng tất cả": 150 of 400 points pay the whole 150,000.
    tap(named<QPushButton>(sheet, QStringLiteral("pointsToggle")));
    EXPECT_EQ(text(sheet, QStringLiteral("pointsLine")), QStringLiteral("Đã dùng: 150 điểm (giảm 150.000 đ)"));
    EXPECT_EQ(text(sheet, QStringLiteral("dueValue")), QStringLiteral("0 đ"));

    // The picker lists the live vouchers; one whose minimum is not reached cannot be applied.
    tap(named<QPushButton>(sheet, QStringLiteral("voucherButton")));
    auto *picker = opened<VoucherPicker>();
    // The picker opens before its vouchers have arrived, so the rows are read only after loading
    // ends.
    ASSERT_TRUE(waitUntil([&] { return !picker->isLoading(); }));
    QStringList listed;
    QPushButton *apply10 = nullptr, *applyBig = nullptr;
    for (QWidget *row : picker->findChildren<QWidget *>(QStringLiteral("voucherRow"))) {
        if (row->property("discarded").toBool()) continue;
        listed << row->accessibleName();
        auto *apply = row->findChild<QPushButton *>(QStringLiteral("applyVoucher"));
        (row->accessibleName() == QStringLiteral("BIG") ? applyBig : apply10) = apply;
    }
    // Checks the filter and the order, and also that `apply10` is GIAM10's button: the loop gives
    // it whichever row is not BIG, so a third row could have taken its place.
    EXPECT_EQ(listed, (QStringList{"GIAM10", "BIG"}));
    ASSERT_TRUE(applyBig && apply10);
    // 150,000 of items is below BIG's minimum of 500,000; it stays listed but cannot be pressed.
    EXPECT_FALSE(applyBig->isEnabled());
    shot(QStringLiteral("checkout_vouchers"));
    tap(apply10);
    // The voucher reaches the sheet through the closing picker, so the lines are read once it is
    // gone.
    ASSERT_TRUE(waitUntil([&] { return live<VoucherPicker>() == nullptr; }));

    // 10 % of 150,000 is 15,000; the points shrink to the 135 that the voucher leaves room for.
    EXPECT_EQ(text(sheet, QStringLiteral("voucherLine")), QStringLiteral("Mã: GIAM10 (Giảm 15.000 đ)"));
    EXPECT_EQ(text(sheet, QStringLiteral("pointsLine")), QStringLiteral("Đã dùng: 135 điểm (giảm 135.000 đ)"));
    EXPECT_EQ(text(sheet, QStringLiteral("dueValue")), QStringLiteral("0 đ"));
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(closedWith);
    // `discount` holds voucher and points together: 15,000 plus 135 points at 1,000 đ makes
    // 150,000. The remaining 265 points stay with the customer.
    EXPECT_EQ(closedWith->toMap(),
              Json::parse(R"({"pay":"cash","customerId":"c0000000-0000-4000-8000-000000000001","ptsUsed":135,
                              "discount":150000,"couponCode":"GIAM10","surcharge":0})"));
}

// The server answers this number with an empty list, which is a successful reply without a match
// and not an error.
TEST_F(CheckoutScreen, AnUnknownPhoneSaysSoAndClearsTheCustomer) {
    TableCheckoutSheet *sheet = openSheet(50000);
    type(sheet->phoneField(), QStringLiteral("0999999999"));
    tap(sheet->searchButton());
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Không tìm thấy khách hàng"); }));
    EXPECT_FALSE(sheet->customerId());
    EXPECT_EQ(named(sheet, QStringLiteral("customerBox")), nullptr);
    // The search must be usable again afterwards, so that the number can be corrected.
    EXPECT_TRUE(sheet->searchButton()->isEnabled());
}

// A customer is found first, because only then does the failing second lookup show that the old
// one is cleared. Otherwise the sale could be booked to a person whose number is no longer in the
// field.
TEST_F(CheckoutScreen, AFailedLookupShowsTheErrorAndLeavesNoCustomer) {
    TableCheckoutSheet *sheet = openSheet(50000);
    type(sheet->phoneField(), QStringLiteral("0901234567"));
    tap(sheet->searchButton());
    ASSERT_TRUE(waitUntil([&] { return sheet->customerId().has_value(); }));
    // The fixture answers this number with a 503.
    type(sheet->phoneField(), QStringLiteral("0500000000"));
    tap(sheet->searchButton());
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: ")); }));
    EXPECT_FALSE(sheet->customerId()); // the earlier customer is not kept
    EXPECT_TRUE(sheet->searchButton()->isEnabled());
}

// The bank details come from a QR block of the receipt template, so the template is applied before
// the sheet opens.
TEST_F(CheckoutScreen, TransferShowsTheVietQrCodeOfTheReceiptTemplate) {
    bill_printer::BillBlockTemplate t = bill_printer::BillBlockTemplate::defaultTemplate();
    t.blocks << bill_printer::BillBlock::make(bill_printer::BillBlockType::qrCode,
                                              Json{{"bankBin", "970436"}, {"accountNo", "0123456789"},
                                                   {"accountName", "Nguyen Van Lan"}});
    testsupport::runSync(env.container().notifier(bill_printer::billTemplateProvider).applyPreset(t));
    // A picture cached by an earlier test could otherwise satisfy the check without a request to
    // this test's server.
    NetworkImage::clearCache();
    TableCheckoutSheet *sheet = openSheet(260000);
    tap(named(sheet, QStringLiteral("payTile_transfer")));
    EXPECT_EQ(sheet->method(), QStringLiteral("transfer"));
    EXPECT_FALSE(sheet->cashField()->isVisible());
    auto *image = named<NetworkImage>(sheet, QStringLiteral("qrImage"));
    ASSERT_TRUE(image);
    // The picture arrives over HTTP from the fixture's server, so the widget exists before it has
    // anything to draw.
    ASSERT_TRUE(waitUntil([&] { return image->hasPicture(); }));
    EXPECT_TRUE(image->url().contains(QStringLiteral("970436-0123456789")));
    // The amount in the code is the due, here 260,000 without discount or surcharge, so the
    // customer need not type it.
    EXPECT_TRUE(image->url().contains(QStringLiteral("amount=260000")));
    // Only the end of the line is compared, which leaves the bank's display name open.
    EXPECT_TRUE(text(sheet, QStringLiteral("qrBank")).endsWith(QStringLiteral(" • STK: 0123456789")));
    // The template holds the name in mixed case; the sheet shows it in capitals.
    EXPECT_EQ(text(sheet, QStringLiteral("qrOwner")), QStringLiteral("NGUYEN VAN LAN"));
    shot(QStringLiteral("checkout_qr"));
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(closedWith->pay, QStringLiteral("transfer"));
}

TEST_F(CheckoutScreen, TransferWithoutABankSetUpSaysSoAndStillConfirms) {
    bill_printer::BillBlockTemplate t = bill_printer::BillBlockTemplate::defaultTemplate();
    // Takes out whatever QR blocks the default template brings, so that no bank details are left
    // to find.
    t.blocks.removeIf([](const bill_printer::BillBlock &b) { return b.type == bill_printer::BillBlockType::qrCode; });
    testsupport::runSync(env.container().notifier(bill_printer::billTemplateProvider).applyPreset(t));
    TableCheckoutSheet *sheet = openSheet(45000);
    tap(named(sheet, QStringLiteral("payTile_transfer")));
    EXPECT_TRUE(text(sheet, QStringLiteral("qrNotice")).startsWith(QStringLiteral("Chưa thiết lập thông tin ngân hàng")));
    // The missing code only costs the customer the picture: a transfer can still be confirmed, and
    // without a question, since no cash is counted.
    tap(sheet->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(closedWith->pay, QStringLiteral("transfer"));
}

// Uses the initial printer setup from the fixture. Printing is a side step that leaves the dialog
// open, and closing it afterwards hands back no result, so no payment follows from an interim
// bill.
TEST_F(CheckoutScreen, TheInterimBillPrintsOnTheCashierStationOrSaysWhyNot) {
    TableCheckoutSheet *sheet = openSheet(300000);
    tap(sheet->printButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Đã gửi lệnh in tạm tính"));
    EXPECT_EQ(env.fake().printJobs.size(), 1);
    EXPECT_FALSE(done); // the dialog stays open

    tap(named(sheet, QStringLiteral("checkoutClose")));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // `done` is set but the result is empty, which tells closing apart from confirming.
    EXPECT_FALSE(closedWith);
}

TEST_F(CheckoutScreen, AnInterimBillTheCashierPrinterDidNotTakeSaysWhyAndShowsNoSuccess) {
    bill_printer::StationPrintersState s = bill_printer::StationPrintersState::initial();
    // An enabled cashier station that names a system printer which is not found, so the direct
    // print fails and the print dialog is the last resort.
    s.cashier = bill_printer::PrinterConfig{QStringLiteral("Quầy"), QStringLiteral("system"), true};
    // Overwrites the setup that the constructor stored under the same key.
    env.fake().prefs[("vl_station_printers_global@" + kStore).toStdString()] = s.toJsonText().toStdString();
    env.fake().printDialogAccepts = false; // the dialog a failed direct print falls back to is cancelled
    TableCheckoutSheet *sheet = openSheet(300000);
    tap(sheet->printButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    // The message passes on the station, the printer's name and the cancelled job, so staff can
    // see which device to look at. Since the first message shown is the error, no success message
    // came before it.
    EXPECT_EQ(snack(), QStringLiteral("Lỗi in tạm tính: Thu Ngân: Không tìm thấy máy in \"Quầy\" — đã huỷ lệnh in "
                                      "hoa_don_TẠM TÍNH"));
    EXPECT_TRUE(env.fake().printJobs.isEmpty());
}

// Here the station itself is off, so the reason is that setting and not a printer, and nothing
// reaches the print queue.
TEST_F(CheckoutScreen, WithTheCashierStationOffTheInterimBillSaysSo) {
    bill_printer::StationPrintersState off = bill_printer::StationPrintersState::initial();
    off.cashier.enabled = false;
    env.fake().prefs[("vl_station_printers_global@" + kStore).toStdString()] = off.toJsonText().toStdString();
    TableCheckoutSheet *sheet = openSheet(300000);
    tap(sheet->printButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Lỗi in tạm tính: Máy in thu ngân chưa được bật"));
    EXPECT_TRUE(env.fake().printJobs.isEmpty());
}
