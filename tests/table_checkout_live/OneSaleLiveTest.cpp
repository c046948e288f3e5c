// One table, one sale: two devices paying at once, a retry after a lost answer, a failure in the last write, and
// the refusals that leave the table open.
#include "CheckoutWorld.h"

#include "support/TcpProxy.h"

using namespace checkoutlive;
using testsupport::waitUntil;

namespace {

// The refusal texts are compared word for word. This one answers a session that is already closed,
// the next one a total that no longer matches the stored lines.
const QString kTaken = QStringLiteral("Bàn này đã được thanh toán hoặc huỷ trên thiết bị khác.");
const QString kChanged = QStringLiteral("Món của bàn vừa thay đổi, vui lòng kiểm tra lại.");

// Starts a task and returns at once, where runSync would wait for it to end. That lets two
// checkouts be under way together. The shared state tells when the task is done and holds its
// exception, if any.
template <typename T>
std::shared_ptr<testsupport::detail::RunState<T>> started(QCoro::Task<T> task) {
    auto st = std::make_shared<testsupport::detail::RunState<T>>();
    testsupport::detail::drive<T>(std::move(task), st);
    return st;
}

// Needs an error that is set: rethrowing an empty exception pointer is undefined.
QString messageOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::backend::BackendError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

TEST_F(CheckoutLive, TwoDevicesPayingOneTableAtOnceWriteOneSale) {
    const QString tra = product(QStringLiteral("Trà đào"), 10);
    line({.product = tra, .quantity = QStringLiteral("2")});
    const QString k = customer(0);
    TableCheckoutRequest first = request(90000);
    first.customerId = k;
    // The copy has the same table, customer and total but gets its own order id. With the same id
    // it would count as a retry of the first order and not as a rival sale.
    TableCheckoutRequest second = first;
    second.orderId = testsupport::newUuid();
    // These have names because the tasks started below run on after their own statements and still
    // need the repositories.
    const TableCheckoutRepository byAlice(alice.get()), byCarol(carol.get());
    auto a = started(byAlice.checkout(first));
    auto b = started(byCarol.checkout(second));
    // Neither result may be read before both tasks are done, so a timeout ends the test here.
    ASSERT_TRUE(waitUntil([&] { return a->done && b->done; }, 30000));

    EXPECT_NE(bool(a->err), bool(b->err)); // exactly one went through
    EXPECT_EQ(messageOf(a->err ? a->err : b->err), kTaken);
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("store_id = $1"), {store}), 1);
    // One movement of two pieces: 10 - 2 = 8. A second sale would leave 6.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("store_id = $1"), {store}), 1);
    EXPECT_EQ(stockOf(tra), 8);
    // One sale of 90,000 earns 9 points and counts one visit; had both gone through, this would
    // read "18/2".
    EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts || '/' || visit_count FROM public.customers WHERE id = $1"),
                     {k}),
              QStringLiteral("9/1"));
}

TEST_F(CheckoutLive, ARetryWithTheSameOrderIdAfterALostAnswerWritesOnce) {
    const QString tra = product(QStringLiteral("Trà đào"), 10);
    line({.product = tra});
    // Sits between the client and the back end. While it loses answers, requests still get
    // through, so the sale is written but the device never hears of it.
    testsupport::TcpProxy proxy(be->port());
    auto relayed = device(people.carolToken, proxy.url());
    const TableCheckoutRequest r = request(45000);

    proxy.setLosingAnswers(true);
    // The device sees an error here even though the order exists, which is why the error alone
    // cannot tell it whether the table was paid.
    EXPECT_FALSE(refusal(r, relayed.get()).isEmpty());
    EXPECT_GE(proxy.lostAnswers(), 1);
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("id = $1"), {r.orderId}), 1); // it did land

    proxy.setLosingAnswers(false);
    // The request is sent again unchanged. Its order id lets the back end find the sale already
    // made and answer with it, so created is false and the order number is still the first one.
    const TableSale again = checkout(r, relayed.get());
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.orderId, r.orderId);
    EXPECT_TRUE(again.orderNumber.endsWith(QStringLiteral("-001")));
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("store_id = $1"), {store}), 1);
    EXPECT_EQ(count(QStringLiteral("finance_records"), QStringLiteral("reference_id = $1"), {r.orderId}), 1);
    EXPECT_EQ(stockOf(tra), 9);
}

TEST_F(CheckoutLive, AFailureInTheLastWriteLeavesNothingAndTheTableOpen) {
    const QString tra = product(QStringLiteral("Trà đào"), 10);
    line({.product = tra});
    // Starting from balances above zero makes a partial write visible: using 10 points would bring
    // the 50 down to 40.
    const QString k = customer(50, 9);
    // Closing the session is the sale's last write: refuse it.
    be->exec(QStringLiteral("CREATE FUNCTION public.t_refuse_close() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                            " RAISE EXCEPTION 'boom'; END $$;"
                            " CREATE TRIGGER t_refuse_close BEFORE UPDATE ON public.ban_sessions FOR EACH ROW"
                            " EXECUTE FUNCTION public.t_refuse_close();"));
    TableCheckoutRequest r = request(45000);
    r.customerId = k;
    r.pointsUsed = 10;
    // The answer is only kept here and checked after the trigger is dropped, so the clean-up comes
    // before any assertion.
    const QString failed = refusal(r);
    be->exec(QStringLiteral("DROP TRIGGER t_refuse_close ON public.ban_sessions;"
                            " DROP FUNCTION public.t_refuse_close();"));
    EXPECT_FALSE(failed.isEmpty());

    // The store is new and the test seeds none of these tables, so zero means that the sale's
    // earlier writes were undone as well.
    for (const char *t : {"orders", "order_items", "stock_movements", "finance_records", "loyalty_transactions",
                          "staff_members"})
        EXPECT_EQ(count(QString::fromLatin1(t), QStringLiteral("store_id = $1"), {store}), 0) << t;
    EXPECT_EQ(stockOf(tra), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT loyalty_pts || '/' || stamp_count || '/' || visit_count FROM"
                                    " public.customers WHERE id = $1"),
                     {k}),
              QStringLiteral("50/9/0"));
    EXPECT_EQ(sessionStatus(), QStringLiteral("open/0"));
    // The same order goes through afterwards, with the day's first number.
    EXPECT_TRUE(checkout(r).orderNumber.endsWith(QStringLiteral("-001")));
}

TEST_F(CheckoutLive, RefusalsWriteNothingAndKeepTheTableOpen) {
    // Has no product, so neither menu nor stock plays a part in these refusals.
    line({.price = 45000});
    const QString k = customer(5);
    auto bob = device(people.bobToken);
    // device() gave Bob's client this test's store. Pointing it at his own makes him a valid owner
    // there who asks for a session his store does not have.
    bob->setHeader("x-store-id", people.s2.toUtf8());
    struct Case {
        const char *name;
        // Changes one thing in a request that would otherwise go through, so each refusal has a
        // single cause.
        std::function<void(TableCheckoutRequest &)> change;
        // Null means Alice, the store's owner.
        BackendClient *as;
        QString message;
    };
    const Case cases[] = {
        {"lines changed meanwhile", [](TableCheckoutRequest &r) { r.itemsTotal = 40000; }, nullptr, kChanged},
        {"points the customer does not have",
         [&](TableCheckoutRequest &r) {
             r.customerId = k;
             // One more than the 5 points seeded above, the smallest amount that has to be
             // refused.
             r.pointsUsed = 6;
         },
         nullptr, QStringLiteral("Khách chỉ còn 5 điểm, vui lòng kiểm tra lại")},
        {"a voucher that is not there", [](TableCheckoutRequest &r) { r.couponCode = QStringLiteral("NOPE"); }, nullptr,
         QStringLiteral("Voucher không còn tồn tại, vui lòng chọn lại")},
        {"a method the table does not take", [](TableCheckoutRequest &r) { r.paymentMethod = QStringLiteral("wallet"); },
         nullptr, QStringLiteral("Phương thức thanh toán không hợp lệ")},
        {"another store's owner", [](TableCheckoutRequest &) {}, bob.get(), QStringLiteral("Không tìm thấy phiên bàn")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableCheckoutRequest r = request(45000);
        c.change(r);
        EXPECT_EQ(refusal(r, c.as), c.message);
    }
    // Checked once after the loop: the cases share one session, so a write by any of them would
    // show here.
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("store_id = $1"), {store}), 0);
    EXPECT_EQ(sessionStatus(), QStringLiteral("open/0"));

    // Once paid, a later checkout of the same session (another device, another order id) is refused.
    checkout(request(45000));
    // request() makes a new order id, so this is a second sale and is refused; the same id would
    // have returned the first sale instead.
    EXPECT_EQ(refusal(request(45000), carol.get()), kTaken);
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("store_id = $1"), {store}), 1);
}
