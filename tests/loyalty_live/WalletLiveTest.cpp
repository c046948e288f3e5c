// The wallet against a real back end: top-ups with their movements and cash-book income, retries, payments by
// the split rule, refusals, concurrent devices, other stores and the columns clients may not write.
#include "LoyaltyLiveFixture.h"

#include "modules/loyalty/screens/TopUpSheet.h"
#include "modules/loyalty/widgets/LoyaltyWidgets.h"
#include "modules/loyalty/widgets/SheetFlow.h"
#include "platform/backend/BackendError.h"
#include "platform/ui/Snack.h"
#include "support/HttpClient.h"
#include "support/NavigatorWindow.h"
#include "support/RelayedClient.h"
#include "support/Screenshot.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace app;
using namespace loyaltylive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Makes a new operation id on every call. To test a retry, keep the returned object and send it
// twice; calling this again with equal values is a second top-up.
WalletTopUp topUp(const QString &customerId, double amount, double bonus, std::optional<int> months = 12) {
    return WalletTopUp{testsupport::newUuid(), customerId, QStringLiteral("Lan Anh"), amount, bonus, months};
}

// The order id is what identifies a payment: sending the same one again repeats the first split,
// so tests pass a new id for every separate payment.
Json spendArgs(const QString &customerId, const QString &orderId, double bill) {
    return Json{{"p_customer_id", customerId.toStdString()}, {"p_order_id", orderId.toStdString()},
                {"p_bill_total", bill}};
}

// The back end's own message of a refused call (empty when it succeeds).
QString refusalText(QCoro::Task<Json> task) {
    // Handles the raw JSON calls. Anything but a BackendError passes through and fails the test,
    // so an empty text does mean that the call succeeded.
    try {
        runSync(std::move(task));
    } catch (const platform::backend::BackendError &e) {
        return e.message();
    }
    return {};
}

// wallet_spend as a sale's own function calls it (the service key stands in for it; members cannot).
WalletUsage spend(platform::backend::BackendClient &server, const QString &customerId, const QString &orderId,
                  double bill) {
    // The client must hold the service key, as members are refused this function. The answer is
    // turned into a WalletUsage so that it can be compared directly with computeWalletUsage; a
    // field absent from the answer reads as 0.
    const Json r = runSync(server.rpc(QStringLiteral("wallet_spend"), spendArgs(customerId, orderId, bill)).execute());
    WalletUsage u;
    u.bonusUsed = r.value("bonusUsed", 0.0);
    u.realUsed = r.value("realUsed", 0.0);
    u.paid = r.value("paid", 0.0);
    u.cashNeeded = r.value("cashNeeded", 0.0);
    return u;
}

// The wallet's sheets on screen: the theme and instant motion.
class WalletSheetLive : public LoyaltyLive {
protected:
    WalletSheetLive() : LoyaltyLive({.theme = true, .instantMotion = true}) {}
};

} // namespace

// Follows one top-up through everything it writes: the customer's balances and bonus term, the two
// movements and the cash-book entry.
TEST_F(LoyaltyLive, TopUpWritesBalancesMovementsAndTheRealAmountAsIncome) {
    // The bonus sent has to be what the store's packages give, or the top-up is refused. With the
    // defaults, 500,000 đ earns 15 %, hence 75,000.
    defaultPackages(store);
    const QString c = customer(store);
    const WalletBalances b = runSync(repo->topUpWallet(topUp(c, 500000, 75000, 6)));
    EXPECT_EQ(b.realBalance, 500000);
    EXPECT_EQ(b.bonusBalance, 75000);
    // total_topup counts the 500,000 paid in and leaves out the bonus.
    EXPECT_EQ(column(c, "real_balance::text || '/' || bonus_balance::text || '/' || total_topup::text"),
              QStringLiteral("500000/75000/500000"));
    // 6 months: 180 days from the server's now.
    EXPECT_EQ(column(c, "round(extract(epoch FROM bonus_expires_at - now()) / 86400)::text"), QStringLiteral("180"));

    // Sorting by type in descending order puts topup_real ahead of topup_bonus and so fixes the
    // order for the comparison. Both rows carry the balances after the whole top-up, 500,000 and
    // 75,000, and not a state between the two.
    const Json moves =
        be->query(QStringLiteral("SELECT type, amount::float8 AS amount, balance_after::float8 AS balance_after,"
                                 " bonus_after::float8 AS bonus_after, note, order_id FROM public.balance_transactions"
                                 " WHERE customer_id = $1 ORDER BY type DESC"),
                  {c});
    EXPECT_EQ(moves, Json::parse(R"([
        {"type":"topup_real","amount":500000,"balance_after":500000,"bonus_after":75000,"note":"Nạp tiền","order_id":null},
        {"type":"topup_bonus","amount":75000,"balance_after":500000,"bonus_after":75000,"note":"Thưởng +75000đ","order_id":null}])"));
    const Json income =
        be->query(QStringLiteral("SELECT type, amount::float8 AS amount, description, reference_id, is_auto, fund_type"
                                 " FROM public.finance_records WHERE store_id = $1"),
                  {store});
    // The income is the real amount, with the bonus mentioned in the description alone. The raw
    // string uses the delimiter j because the description ends in a parenthesis followed by a
    // quote, which would close a plain raw string early.
    EXPECT_EQ(
        income,
        Json::parse(
            R"j([{"type":"income","amount":500000,"description":"Nạp ví: Lan Anh (tặng thêm 75000đ bonus)","reference_id":")j" +
            c.toStdString() + R"j(","is_auto":true,"fund_type":"cash"}])j"));
}

TEST_F(LoyaltyLive, TopUpWithoutBonusOrNameOrTerm) {
    // The existing expiry date is there to be kept: a top-up without a term must leave it as it
    // was, which the last check reads back.
    const QString c = customer(store, {.expiresAt = QStringLiteral("2030-01-01T00:00:00Z")});
    WalletTopUp t = topUp(c, 100000, 0, std::nullopt);
    t.customerName.clear();
    runSync(repo->topUpWallet(t));
    // A zero bonus writes no movement of its own, so there is one row where a top-up with a bonus
    // has two.
    EXPECT_EQ(count("balance_transactions", "customer_id = $1", {c}), 1);
    // An empty name is replaced by a general word for customer in the cash book, so the
    // description doesn't end after the colon.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT description FROM public.finance_records WHERE store_id = $1"), {store}),
              QString::fromUtf8("Nạp ví: Khách hàng"));
    EXPECT_EQ(column(c, "bonus_expires_at = '2030-01-01T00:00:00Z'"), QStringLiteral("t")); // no term: kept
}

TEST_F(LoyaltyLive, TopUpIsAllOrNothing) {
    defaultPackages(store);
    const QString c = customer(store);
    // The cash book refuses this one booking: the balances and movements must not stay behind.
    be->exec(QStringLiteral("ALTER TABLE public.finance_records ADD CONSTRAINT refuse_boom"
                            " CHECK (description NOT LIKE 'Nạp ví: Boom%') NOT VALID"));
    // A valid amount with its 5 % bonus, so the top-up gets past the package check and fails at
    // the cash book, once the other writes of the same operation are at stake. The name Boom is
    // what matches the temporary constraint.
    WalletTopUp t = topUp(c, 100000, 5000);
    t.customerName = QStringLiteral("Boom");
    // The error is kept in a variable and checked after the constraint is dropped. The constraint
    // sits on a table that other tests write to, so it should be gone before anything is judged.
    const QString error = failureText(repo->topUpWallet(t));
    be->exec(QStringLiteral("ALTER TABLE public.finance_records DROP CONSTRAINT refuse_boom"));
    EXPECT_FALSE(error.isEmpty());
    // Balances, movements and income are all checked, since a partial write could leave a trace in
    // any one of them.
    EXPECT_EQ(column(c, "real_balance::text || '/' || bonus_balance::text"), QStringLiteral("0/0"));
    EXPECT_EQ(count("balance_transactions", "customer_id = $1", {c}), 0);
    EXPECT_EQ(count("finance_records", "store_id = $1", {store}), 0);
}

TEST_F(LoyaltyLive, OneOperationIdSentTwiceCountsOnce) {
    defaultPackages(store);
    const QString c = customer(store);
    // This object is sent twice and so carries one operation id; the top-up in between has an id
    // of its own.
    const WalletTopUp t = topUp(c, 200000, 20000);
    const WalletBalances first = runSync(repo->topUpWallet(t));
    runSync(repo->topUpWallet(topUp(c, 100000, 0))); // another top-up in between, without the bonus
    const WalletBalances again = runSync(repo->topUpWallet(t));
    // The repeat answers with the balance of its first run, 200,000, although the wallet holds
    // 300,000 by then. A caller can't take the answer to a retry as the current balance.
    EXPECT_EQ(again.realBalance, first.realBalance); // the first answer
    EXPECT_EQ(column(c, "real_balance::text || '/' || bonus_balance::text"), QStringLiteral("300000/20000"));
    EXPECT_EQ(count("finance_records", "store_id = $1", {store}), 2);
    // Two movements for the top-up with a bonus and one for the top-up without; the repeat adds
    // none.
    EXPECT_EQ(count("balance_transactions", "customer_id = $1", {c}), 3);
}

// Plays the case where the server has stored a top-up but the device never hears of it. The sheet
// has to repeat the same operation on the next confirm, and may claim success only for the amount
// that was really stored.
TEST_F(WalletSheetLive, ATopUpRetriedAfterALostAnswerNeverTopsUpTheEditedAmount) {
    using loyalty::TopUpSheet;
    LoyaltyCustomerModel lanAnh;
    lanAnh.id = customer(store);
    lanAnh.name = QStringLiteral("Lan Anh");
    // The relay lets a request reach the back end and withholds its answer, which is how the test
    // gets a top-up that has landed while the sheet shows an unknown outcome.
    testsupport::RelayedClient relayed(people->lanToken, store);
    testsupport::NavigatorWindow window;
    window.show();
    window.nav->push(new QWidget);
    const auto shown = [&]() -> TopUpSheet * {
        for (auto *s : window.findChildren<TopUpSheet *>())
            if (s->isVisible()) return s;
        return nullptr;
    };
    const auto snack = [&] { return platform::ui::Snack::currentText(&window); };
    // Three numbers in one text: real balance, movement rows and income rows. A double booking
    // would show in all of them, so 500000/1/1 means one top-up of 500,000 that landed once.
    const auto wallet = [&] {
        return column(lanAnh.id, "real_balance::bigint::text") + QLatin1Char('/') +
               QString::number(count("balance_transactions", "customer_id = $1", {lanAnh.id})) + QLatin1Char('/') +
               QString::number(count("finance_records", "store_id = $1", {store}));
    };
    // Opens a sheet, sends one top-up whose answer is lost, and returns the sheet still open,
    // ready to be confirmed again. It is opened without packages, in line with a store that has
    // none, so no bonus is involved.
    const auto lostTopUp = [&](const QString &amount) {
        loyalty::openSheet(window.nav->currentRoute(), new TopUpSheet(lanAnh, {}));
        TopUpSheet *sheet = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // lambda that returns the sheet.
        EXPECT_TRUE(waitUntil([&] { return (sheet = shown()) != nullptr; }));
        sheet->amountField()->setText(amount);
        // Has to be set before the click, or the answer could arrive first.
        relayed.proxy.loseAnswersTo("/rpc/wallet_top_up");
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        // The button being enabled again and the notice being visible together mark the end of the
        // failed attempt. Checking the button alone could succeed before the request has even
        // started.
        EXPECT_TRUE(waitUntil([&] { return sheet->confirmButton()->isEnabled() && sheet->saveNotice()->isVisible(); }));
        EXPECT_EQ(sheet->saveNotice()->text(), rows::outcomeUnknownNotice());
        // Answers pass again from here on, so the confirm that follows gets its reply.
        relayed.proxy.keepAnswers();
        return sheet;
    };

    // Confirmed again unchanged: the top-up that landed, once.
    TopUpSheet *sheet = lostTopUp(QStringLiteral("500000"));
    // Shows that the top-up was stored although the sheet couldn't know it. Without this check,
    // the retry below might be the first one to land, and the test would prove nothing about
    // repeats.
    EXPECT_EQ(wallet(), QStringLiteral("500000/1/1")) << "the first attempt landed";
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown() == nullptr; }));
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã nạp 500k cho Lan Anh"));
    // Unchanged after the second confirm, so the sheet sent the same operation again and not a new
    // one.
    EXPECT_EQ(wallet(), QStringLiteral("500000/1/1"));

    // Changed before confirming again: no success for the new amount; the sheet says what was topped up.
    sheet = lostTopUp(QStringLiteral("100000"));
    sheet->amountField()->setText(QStringLiteral("200000"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    const QString stored = QString::fromUtf8("Lần nạp đã được lưu trước đó với số tiền 100k. Số dư ví đã cập nhật; "
                                             "xác nhận lần nữa sẽ nạp thêm một lần mới.");
    // Waits for the exact text, as a notice is already visible from the lost answer and its
    // visibility would say nothing.
    ASSERT_TRUE(waitUntil([&] { return sheet->confirmButton()->isEnabled() && sheet->saveNotice()->text() == stored; }))
        << sheet->saveNotice()->text().toStdString();
    EXPECT_EQ(shown(), sheet);
    EXPECT_EQ(snack(), stored);
    // 500,000 plus the 100,000 that landed first; the edited 200,000 has not been added, and there
    // is one more movement and one more income row.
    EXPECT_EQ(wallet(), QStringLiteral("600000/2/2"));
    platform::ui::Snack::hide(&window); // the sheet under the message
    testsupport::saveScreenshot(&window, QStringLiteral("wallet_topup_stored_earlier"));

    // Confirming again is a new top-up of the typed amount.
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown() == nullptr; }));
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã nạp 200k cho Lan Anh"));
    // 600,000 + 200,000: once the sheet has reported the stored amount, the next confirm counts as
    // an operation of its own.
    EXPECT_EQ(wallet(), QStringLiteral("800000/3/3"));
}

// Sends one operation id repeatedly with a single argument changed each time. The answer's same
// flag tells the app whether the retry asked for what was stored, which lets the sheet above tell
// a plain repeat from an edited one.
TEST_F(LoyaltyLive, ARepeatedOperationIdSaysWhetherItAsksForWhatWasToppedUp) {
    defaultPackages(store);
    const QString c = customer(store);
    const QString op = testsupport::newUuid();
    const Json first{{"p_op_id", op.toStdString()}, {"p_customer_id", c.toStdString()}, {"p_customer_name", "Lan Anh"},
                     {"p_amount", 200000}, {"p_bonus", 20000}, {"p_months", 12}};
    auto member = device(people->lanToken, store);
    const Json written = runSync(member->rpc(QStringLiteral("wallet_top_up"), first).execute());
    EXPECT_EQ(written.value("created", false), true);
    EXPECT_EQ(written.value("same", false), true);
    // In jsonb's key order (shorter keys first).
    const Json stored{{"bonus", 20000}, {"amount", 200000}, {"months", 12}, {"customer_id", c.toStdString()}};
    // The customer's name doesn't count towards sameness, and 200000 equals 200000.0. Amount,
    // bonus and term do count. A null term differs from 12 months, while a null bonus resolves to
    // the packages' 10 % of 200,000, which is the stored 20,000.
    const struct {
        const char *argument;
        Json value;
        bool same;
    } retries[] = {{"p_amount", 200000, true},        {"p_amount", 200000.0, true}, {"p_customer_name", "Khác", true},
                   {"p_amount", 300000, false},       {"p_bonus", 0, false},        {"p_months", 6, false},
                   {"p_months", nullptr, false},
                   {"p_bonus", nullptr, true}}; // no bonus named: the packages', which is what was topped up
    for (const auto &r : retries) {
        // Starts again from the first request, so each retry differs from it in one argument at
        // most.
        Json args = first;
        args[r.argument] = r.value;
        const Json answer = runSync(member->rpc(QStringLiteral("wallet_top_up"), args).execute());
        EXPECT_EQ(answer.value("created", true), false) << r.argument;
        // The fallback is the opposite of the expected value, so an answer without the field fails
        // and can't pass by accident. The created check above uses the same device.
        EXPECT_EQ(answer.value("same", !r.same), r.same) << r.argument << ' ' << r.value.dump();
        EXPECT_EQ(answer.value("stored", Json()), stored) << r.argument;
        EXPECT_EQ(answer.value("real_balance", Json()), 200000) << r.argument; // the first answer's balances
    }
    // After all the retries the wallet still holds the first top-up alone, including those that
    // asked for 300,000 or another bonus.
    EXPECT_EQ(column(c, "real_balance::text || '/' || bonus_balance::text"), QStringLiteral("200000/20000"));
    EXPECT_EQ(count("balance_transactions", "customer_id = $1", {c}), 2);
    EXPECT_EQ(count("finance_records", "store_id = $1", {store}), 1);
}

TEST_F(LoyaltyLive, RefusalsWriteNothingAndSpeakVietnamese) {
    defaultPackages(store);
    // The balances are non-zero so that the spending cases have something to take: 60,000 in
    // total, short of a bill of 100,000 but enough for one of 1,000.
    const QString c = customer(store, {.real = 50000, .bonus = 10000});
    // In the last two rows the bonus disagrees with the packages. 150,000 đ earns 5 %, so 7,500
    // and not 15,000, and the message names the right figure; 1 đ reaches no package, so the
    // message says there is no bonus.
    const struct {
        WalletTopUp t;
        const char *error;
    } topUps[] = {
        {topUp(c, 0, 0), "Số tiền nạp phải lớn hơn 0"},
        {topUp(c, -5, 0), "Số tiền nạp phải lớn hơn 0"},
        {topUp(c, 100, -1), "Tiền thưởng không hợp lệ"},
        {topUp(c, 100, 0, 7), "Thời hạn thưởng không hợp lệ"},
        {topUp(testsupport::newUuid(), 100, 0), "Không tìm thấy khách hàng"},
        // A bonus other than the store's packages give (a sheet opened before a package changed).
        {topUp(c, 150000, 15000),
         "Gói nạp của quán vừa thay đổi: số tiền này được thưởng 7.500 đ. Vui lòng mở lại để nạp."},
        {topUp(c, 1, 5000000), "Gói nạp của quán vừa thay đổi: số tiền này không có thưởng. Vui lòng mở lại để nạp."},
    };
    for (const auto &r : topUps) EXPECT_EQ(failureText(repo->topUpWallet(r.t)), QString::fromUtf8(r.error));
    // Spending is tried with the service key first, so that these refusals come from the balance
    // and the customer id and not from a missing right.
    auto server = device(be->serviceKey(), store);
    EXPECT_EQ(refusalText(server->rpc(QStringLiteral("wallet_spend"), spendArgs(c, testsupport::newUuid(), 100000))
                              .execute()),
              QString::fromUtf8("Số dư ví không đủ để thanh toán"));
    EXPECT_EQ(refusalText(server->rpc(QStringLiteral("wallet_spend"),
                                      spendArgs(testsupport::newUuid(), testsupport::newUuid(), 1))
                              .execute()),
              QString::fromUtf8("Không tìm thấy khách"));
    // No signed-in user spends a wallet outside a sale, even an amount the wallet covers.
    for (const QByteArray &token : {people->lanToken, people->hoaToken, people->minhToken}) {
        auto member = device(token, store);
        try {
            runSync(member->rpc(QStringLiteral("wallet_spend"), spendArgs(c, testsupport::newUuid(), 1000)).execute());
            // Reached only when the call returns normally, which is the failure here.
            ADD_FAILURE() << "a member spent a wallet without a sale";
        } catch (const platform::backend::BackendError &e) {
            EXPECT_EQ(e.status(), 403);
            EXPECT_EQ(e.message(), QString::fromUtf8("Bạn không có quyền thực hiện thao tác này."));
        }
    }
    EXPECT_EQ(column(c, "real_balance::text || '/' || bonus_balance::text"), QStringLiteral("50000/10000"));
    EXPECT_EQ(count("balance_transactions", "customer_id = $1", {c}), 0);
    EXPECT_EQ(count("finance_records", "store_id = $1", {store}), 0);

    // Comes last because it changes who is acting and leaves no store selected; the checks above
    // are then already done.
    actAs(people->lanToken, std::nullopt);
    EXPECT_EQ(failureText(repo->topUpWallet(topUp(c, 100, 0))), QString::fromUtf8("Chưa chọn quán"));
}

// Checks the back end's split against the app's own computeWalletUsage, so that the amount shown
// before paying and the amount taken can't drift apart.
TEST_F(LoyaltyLive, PaymentsSplitAsTheRuleRowByRow) {
    const struct {
        double bill, real, bonus;
        bool expired;
        // With a 15 % cap, 100,000 takes 15,000 bonus and 85,000 real, leaving 115,000/35,000. For
        // 99,999 the share of 14,999.85 is cut to 14,999, so one more đồng of bonus stays. A bonus
        // of 5,000 runs out first and real money covers the other 95,000; an expired bonus is not
        // touched.
        const char *after; // real / bonus after
    } cases[] = {
        {100000, 200000, 50000, false, "115000/35000"}, {99999, 200000, 50000, false, "115000/35001"},
        {100000, 200000, 5000, false, "105000/0"},      {100000, 100000, 50000, true, "0/50000"},
        {0, 60000, 50000, false, "60000/50000"},
    };
    auto server = device(be->serviceKey(), store);
    for (const auto &k : cases) {
        // One second in the past is enough to count as expired. An empty text leaves the customer
        // without an expiry date.
        const QString expiry =
            k.expired ? QDateTime::currentDateTimeUtc().addSecs(-1).toString(Qt::ISODateWithMs) : QString();
        const QString c = customer(store, {.real = k.real, .bonus = k.bonus, .expiresAt = expiry});
        const QString before = column(c, "updated_at::text");
        const QString order = testsupport::newUuid();
        const WalletUsage used = spend(*server, c, order, k.bill);
        EXPECT_EQ(used, computeWalletUsage(15, k.expired, k.bill, k.bonus, k.real)) << k.bill;
        EXPECT_EQ(column(c, "real_balance::text || '/' || bonus_balance::text"), QString::fromLatin1(k.after));
        // Holds for the bill of 0 too: the customer row is touched even when neither balance
        // changes.
        EXPECT_NE(column(c, "updated_at::text"), before);
        // A movement is expected for each balance that was really used: two for a normal split,
        // one with an expired bonus, none for a bill of 0.
        const int moves = (used.realUsed > 0) + (used.bonusUsed > 0);
        EXPECT_EQ(count("balance_transactions", "customer_id = $1 AND order_id = $2", {c, order}), moves);
        // The same order again: nothing more is taken and the first split comes back.
        EXPECT_EQ(spend(*server, c, order, k.bill), used);
        EXPECT_EQ(column(c, "real_balance::text || '/' || bonus_balance::text"), QString::fromLatin1(k.after));
    }
    // A cap of 12.9 counts as 12 whole percent: 100,000 gives 12,000 of bonus, where 12.9 % would
    // have given 12,900.
    const QString capped = customer(store, {.real = 100000, .bonus = 100000, .capPct = QStringLiteral("12.9")});
    EXPECT_EQ(spend(*server, capped, testsupport::newUuid(), 100000).bonusUsed, 12000);
}

TEST_F(LoyaltyLive, ConcurrentTopUpsAndPaymentsFromTwoDevicesAddUp) {
    package(store, QStringLiteral("Gói nhỏ"), 10000, 10);
    // The starting balance far exceeds the 20 payments of 5,000, so no payment can fail for lack
    // of money, whatever order the calls arrive in.
    const QString c = customer(store, {.real = 1000000});
    auto lanDevice = device(people->lanToken, store);
    auto server = device(be->serviceKey(), store); // the sales' own calls of wallet_spend
    // All 40 calls are started before the first is waited for, so they overlap at the back end.
    // Waiting inside the loop would run them one after another and test nothing concurrent.
    std::vector<QCoro::Task<Json>> calls;
    for (int i = 0; i < 20; ++i) {
        Json up = Json::object({{"p_op_id", testsupport::newUuid().toStdString()},
                                {"p_customer_id", c.toStdString()},
                                {"p_customer_name", "Lan Anh"},
                                {"p_amount", 10000},
                                {"p_bonus", 1000},
                                {"p_months", nullptr}});
        calls.push_back(lanDevice->rpc(QStringLiteral("wallet_top_up"), std::move(up)).execute());
        Json pay = Json::object({{"p_customer_id", c.toStdString()},
                                 {"p_order_id", testsupport::newUuid().toStdString()},
                                 {"p_bill_total", 5000}});
        calls.push_back(server->rpc(QStringLiteral("wallet_spend"), std::move(pay)).execute());
    }
    for (auto &call : calls) runSync(std::move(call), 60000);
    // Each payment of 5,000 takes its 15 % (750) from the bonus while there is bonus to take.
    const double bonusTaken =
        be->scalar(QStringLiteral("SELECT coalesce(sum(amount), 0) FROM public.balance_transactions"
                                  " WHERE customer_id = $1 AND type = 'spend_bonus'"),
                   {c})
            .toDouble();
    // If every payment found its 750, the bonus taken would be 15,000, leaving 1,000,000 + 200,000
    // − 85,000 = 1,115,000 real and 20,000 − 15,000 = 5,000 bonus. A lost update would break one
    // of these sums.
    EXPECT_EQ(column(c, "real_balance::float8::text"),
              QString::number(1000000 + 20 * 10000 - (20 * 5000 - bonusTaken), 'f', 0));
    EXPECT_EQ(column(c, "bonus_balance::float8::text"), QString::number(20 * 1000 - bonusTaken, 'f', 0));
    EXPECT_EQ(column(c, "total_topup::text"), QStringLiteral("200000"));
    EXPECT_EQ(count("finance_records", "store_id = $1", {store}), 20);
    // Two movements, real and bonus, for each of the 20 top-ups.
    EXPECT_EQ(count("balance_transactions", "customer_id = $1 AND type LIKE 'topup%'", {c}), 40);
}

TEST_F(LoyaltyLive, AnotherStoresMemberCannotTopUpOrReadItsCustomers) {
    const QString c = customer(store, {.real = 100000});
    actAs(people->minhToken, people->minhStore);
    // The same message as for an id that doesn't exist, so the answer doesn't tell another store's
    // member that the customer is there.
    EXPECT_EQ(failureText(repo->topUpWallet(topUp(c, 100000, 0))), QString::fromUtf8("Không tìm thấy khách hàng"));
    // Reading behaves differently from topping up: the row is filtered out and the answer is an
    // empty list, not an error.
    EXPECT_TRUE(
        runSync(env.client()->from(QStringLiteral("customers")).select().eq("id", c.toStdString()).execute()).empty());
    EXPECT_EQ(column(c, "real_balance::text"), QStringLiteral("100000"));
    EXPECT_EQ(count("balance_transactions", "customer_id = $1", {c}), 0);
}

TEST_F(LoyaltyLive, WalletColumnsAndMovementsCannotBeWrittenThroughRest) {
    const QString c = customer(store);
    // The parameter hides the fixture's column() inside this lambda. A non-empty text means that
    // the update was refused.
    auto patch = [&](const char *column) {
        Json values = Json::object({{column, 999999}});
        return failureText(
            env.client()->from(QStringLiteral("customers")).update(values).eq("id", c.toStdString()).execute());
    };
    // The columns are sent one at a time, so that the refusal of one can't hide that another is
    // writable.
    for (const char *col : {"real_balance", "bonus_balance", "total_topup", "bonus_cap_pct"})
        EXPECT_FALSE(patch(col).isEmpty()) << col;
    // Kept apart from the loop because this column needs a timestamp: the number used there would
    // be refused for its type and prove nothing about the right to write it.
    Json expiry = Json::object({{"bonus_expires_at", "2099-01-01T00:00:00Z"}});
    EXPECT_FALSE(
        failureText(env.client()->from(QStringLiteral("customers")).update(expiry).eq("id", c.toStdString()).execute())
            .isEmpty());
    // An update rule alone would not cover this: a customer could be created with money already in
    // the wallet.
    Json fresh = Json::object({{"id", testsupport::newUuid().toStdString()},
                               {"store_id", store.toStdString()},
                               {"name", "X"},
                               {"real_balance", 1000000}});
    EXPECT_FALSE(failureText(env.client()->from(QStringLiteral("customers")).insert(fresh).execute()).isEmpty());
    Json move = Json::object({{"store_id", store.toStdString()},
                              {"customer_id", c.toStdString()},
                              {"type", "topup_real"},
                              {"amount", 5},
                              {"balance_after", 5},
                              {"bonus_after", 0}});
    EXPECT_FALSE(
        failureText(env.client()->from(QStringLiteral("balance_transactions")).insert(move).execute()).isEmpty());
    // Read from the database afterwards, so the test doesn't rest on the error texts alone.
    EXPECT_EQ(column(c, "real_balance::text || '/' || bonus_balance::text || '/' || total_topup::text"),
              QStringLiteral("0/0/0"));
    // Name, phone and the like stay writable.
    Json name = Json::object({{"name", "Đổi tên"}, {"phone", "0909"}});
    // The counterpart to the refusals: the same kind of update on the same customer goes through
    // for ordinary columns, so what was refused above was the columns and not the request as a
    // whole.
    runSync(env.client()->from(QStringLiteral("customers")).update(name).eq("id", c.toStdString()).execute());
    EXPECT_EQ(column(c, "name"), QString::fromUtf8("Đổi tên"));
}
