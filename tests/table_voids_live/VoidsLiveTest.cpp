// Cancelling and reducing sent dishes, cancelling a table and transferring one, on the real back end: every
// effect written together from the stored rows, approvals decided by the back end, nothing written on a refusal.
#include "VoidsWorld.h"

#include "support/MemberClient.h"
#include "support/StoreDigest.h"
#include "support/TcpProxy.h"

#include <QDateTime>
#include <functional>

using namespace voidslive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The default reason of these tests. The expected stock notes below spell the same words out
// inside their literals ("Lý do: Khách đổi ý"), and so does the raw JSON call of the decrease
// test, so a change here has to be made there as well. It carries no responsibility commitment,
// which is why the forced-close test can also use it as a reason that must be refused once a dish
// is cooking.
const QString kReason = QStringLiteral("Khách đổi ý");

// Runs the task to its end and hands back the exception itself, or null when the task succeeds.
// closeNeedsApproval and closeFindsCooking judge a std::exception_ptr, so the error has to stay
// whole here and not be broken down into the status, code and message of a Refusal.
std::exception_ptr failureOf(QCoro::Task<> task) {
    try {
        runSync(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Gives the transfer a result, true once it went through; a refused transfer throws out of the
// co_await and never reaches the co_return. The ids are taken by value because the coroutine may
// still be suspended after the caller's expression has ended, while the repository is only pointed
// to and has to outlive the task.
QCoro::Task<bool> transferred(const app::ban::BanRepository *repo, QString session, QString target) {
    co_await repo->transferSession(session, target);
    co_return true;
}

// Follows one ticket with two dishes until both are cancelled, then a dish nobody has started and
// one already finished. The stock figures build on each other: both products start at 10, Phở
// drops to 8 with the first cancellation and stays there, Trà stays at 10 without the loss and
// drops to 9 with it. A step added in between shifts the later expectations.
TEST_F(Voids, CancellingASentDishFollowsTheKitchenAndBooksItsLossWhenAsked) {
    const QString session = sessionAt(QStringLiteral("Bàn 5"));
    const QString pho = product(QStringLiteral("Phở"));
    const QString tra = product(QStringLiteral("Trà"));
    const QString phoLine = line(session, pho, QStringLiteral("Phở"), QStringLiteral("2"));
    const QString traLine = line(session, tra, QStringLiteral("Trà"));
    const QString cooking = send(session, {phoLine, traLine});
    setTicket(cooking, "dang_lam");

    // An owner approves their own cancellation; the other dish keeps the ticket going.
    const QString first = newId();
    // The last two arguments are the loss flag and the approval id. Without an approval id the
    // back end names the caller as approver if her role allows it, which is why approvedById is
    // alice here; the same call by carol is refused in the waiter's test.
    const app::ban::VoidOutcome outcome = runSync(alice.cancelSessionItem(first, {phoLine}, kReason, true, std::nullopt));
    EXPECT_EQ(outcome.id, first);
    EXPECT_EQ(outcome.approvedById, w.alice);
    EXPECT_EQ(column("ban_session_items", "kitchen_status", phoLine), "huy");
    EXPECT_EQ(column("kitchen_tickets", "status", cooking), "dang_lam") << "Trà is still open";
    EXPECT_EQ(stock(pho), "8");
    // There is no ORDER BY, so at(0) relies on this being the only movement of the product so far.
    // The delta is the whole quantity of the line, 2, as a negative number, and reference_id
    // points to the session and not to the dish.
    const Json movement = query(QStringLiteral("SELECT delta, reason, note, reference_id FROM public.stock_movements"
                                               " WHERE product_id = $1"),
                                {pho})
                              .at(0);
    EXPECT_EQ(movement["delta"], -2);
    EXPECT_EQ(movement["reason"], "loss");
    EXPECT_EQ(movement["note"], "Hao hụt hủy món: \"Phở\" tại Bàn \"Bàn 5\" (Lý do: Khách đổi ý)");
    EXPECT_EQ(movement["reference_id"], session.toStdString());
    const Json notice = query(QStringLiteral("SELECT * FROM public.ban_session_void_logs WHERE session_id = $1"),
                              {session})
                            .at(0);
    EXPECT_EQ(notice["action"], "cancel");
    // A cancellation is noted as a fall to zero, here from 2 to 0. A decrease uses the same two
    // columns with a new quantity of at least 1.
    EXPECT_EQ(notice["old_qty"], 2);
    EXPECT_EQ(notice["new_qty"], 0);
    EXPECT_EQ(notice["table_label"], "Bàn 5");
    EXPECT_EQ(notice["staff_name"], "Alice");
    const Json row = audit(first);
    EXPECT_EQ(row["void_type"], "void_item");
    EXPECT_EQ(row["label"], "Bàn 5 (Món: Phở)");
    EXPECT_EQ(row["reference_id"], phoLine.toStdString());
    EXPECT_EQ(row["requested_by_user_id"], w.alice.toStdString());
    EXPECT_EQ(row["approved_by_user_id"], w.alice.toStdString());
    // The quantity taken off times the unit price: 2 × 10000 = 20000. The single entry of
    // details_json below repeats that sum as its subtotal.
    EXPECT_EQ(row["amount"], 20000);
    const Json details = row["details_json"];
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]["product_name"], "Phở");
    EXPECT_EQ(details[0]["quantity"], 2);
    EXPECT_EQ(details[0]["subtotal"], 20000);
    EXPECT_EQ(details[0]["deducted_as_loss"], true);

    // Unticked loss: no stock; the last open dish cancels the ticket.
    runSync(alice.cancelSessionItem(newId(), {traLine}, kReason, false, std::nullopt));
    EXPECT_EQ(stock(tra), "10");
    EXPECT_EQ(column("kitchen_tickets", "status", cooking), "huy");
    EXPECT_EQ(column("kitchen_tickets", "done_at IS NOT NULL", cooking), "true");

    // Sent but not started: the ticket still waiting is cancelled too; a finished dish is refused and nothing is
    // written.
    const QString waiting = line(session, tra, QStringLiteral("Trà"));
    const QString waitingTicket = send(session, {waiting});
    // The kitchen has not started this dish, yet the loss is asked for and therefore booked: Trà
    // goes from 10 to 9. Whether stock is taken depends on the flag, not on the kitchen's
    // progress.
    runSync(alice.cancelSessionItem(newId(), {waiting}, kReason, true, std::nullopt));
    EXPECT_EQ(stock(tra), "9");
    EXPECT_EQ(column("kitchen_tickets", "status", waitingTicket), "huy");
    const QString finished = line(session, pho, QStringLiteral("Phở"));
    setTicket(send(session, {finished}), "xong");
    // Counted just before the refused call, so that the comparison after it shows whether the
    // refusal left a notice behind. The stock of 8 checked at the end is still the result of the
    // first cancellation.
    const int notices = voidRows(session);
    const Refusal refused = refusalOf(alice.cancelSessionItem(newId(), {finished}, kReason, true, std::nullopt));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.message, "⚠️ Món \"Phở\" bếp đã xong, không thể xoá.");
    EXPECT_EQ(column("ban_session_items", "kitchen_status", finished), "xong");
    EXPECT_EQ(voidRows(session), notices);
    EXPECT_EQ(stock(pho), "8");
}

// Two cups of a dish with a recipe of 20 grams each take 2 × 20 = 40 grams of beans, from 1000
// down to 960. The coffee product keeps its own 10, because with a recipe the loss goes to the
// ingredients instead of the dish.
TEST_F(Voids, WastageOfADishWithARecipeTakesItsIngredients) {
    const QString session = sessionAt(QStringLiteral("Bàn 6"));
    const QString coffee = product(QStringLiteral("Cà phê"));
    const QString beans = product(QStringLiteral("Hạt cà phê"), QStringLiteral("1000"));
    // The unit has to match the recipe's 'gram' for the plain sum 1000 - 40 to hold. With a cost
    // of 200 a gram the wasted beans are worth 8000, so the check for no finance record at the end
    // is made on waste that has a value.
    query(QStringLiteral("UPDATE public.products SET unit = 'gram', cost_price_latest = 200 WHERE id = $1 RETURNING id"),
          {beans});
    const QString recipe = newId();
    query(QStringLiteral("INSERT INTO public.recipes (id, store_id, name, pos_product_id) VALUES ($1, $2, 'Cà phê', $3)"
                         " RETURNING id"),
          {recipe, w.s1, coffee});
    query(QStringLiteral("INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, quantity, unit)"
                         " VALUES ($1, $2, 20, 'gram') RETURNING id"),
          {recipe, beans});
    const QString cup = line(session, coffee, QStringLiteral("Cà phê"), QStringLiteral("2"));
    setTicket(send(session, {cup}), "dang_lam");

    runSync(alice.cancelSessionItem(newId(), {cup}, kReason, true, std::nullopt));
    EXPECT_EQ(stock(beans), "960");
    EXPECT_EQ(stock(coffee), "10") << "the dish itself is not counted";
    // The movement belongs to the beans, but its note names the dish and how many were cancelled
    // ("x 2"), so the reader of the stock history can tell where the grams went. The note for a
    // dish booked on its own stock, in the test above, has no such count.
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM public.stock_movements WHERE product_id = $1"), {beans}),
              "Hao hụt hủy món: \"Cà phê\" x 2 tại Bàn \"Bàn 6\" (Lý do: Khách đổi ý)");
    // The beans were booked when received: their waste is no second cash-book expense.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.finance_records WHERE store_id = $1"
                                   " AND reference_id = $2"),
                    {w.s1, session}),
              0);
}

// A sent dish cancelled or decreased with the loss on books what it takes off, whether or not the kitchen has
// started it: through its recipe's ingredients, or the product's own stock with a "loss" movement. Off: nothing.
TEST_F(Voids, ASentDishBooksItsLossWhenAskedWhetherOrNotTheKitchenStartedIt) {
    const QString session = sessionAt(QStringLiteral("Bàn 16"));
    const QString milk = product(QStringLiteral("Sữa đặc"), QStringLiteral("1000"));
    query(QStringLiteral("UPDATE public.products SET unit = 'gram' WHERE id = $1 RETURNING id"), {milk});
    // Makes a product with a recipe of 30 grams of the shared milk per portion. Since the recipes
    // all draw on the same milk, the cases below measure its stock before and after the void
    // instead of expecting a fixed figure.
    const auto dishWithRecipe = [&](const QString &name) {
        const QString dish = product(name);
        const QString recipe = newId();
        query(QStringLiteral("INSERT INTO public.recipes (id, store_id, name, pos_product_id) VALUES ($1, $2, $3, $4)"
                             " RETURNING id"),
              {recipe, w.s1, name, dish});
        query(QStringLiteral("INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, quantity, unit)"
                             " VALUES ($1, $2, 30, 'gram') RETURNING id"),
              {recipe, milk});
        return dish;
    };
    // The loss movements of a product: "count/sum of deltas".
    const auto losses = [&](const QString &productId) {
        // A product without loss movements has no sum, so coalesce turns the null into 0 and the
        // text reads "0/0"; without it the whole concatenation would be null. trim_scale drops
        // trailing zeros, so the result compares as "1/-3" whatever scale the column has.
        return scalar(QStringLiteral("SELECT count(*) || '/' || coalesce(trim_scale(sum(delta)), 0)"
                                     " FROM public.stock_movements WHERE product_id = $1 AND reason = 'loss'"),
                      {productId});
    };
    enum Path { Cancel, Reduce };
    // Each case sends 3 portions. Cancel takes off all 3 and Reduce goes down to 1, so it takes
    // off 2: that gives 7 or 8 of the dish's own 10, or 3 × 30 = 90 and 2 × 30 = 60 grams of milk.
    // The last case decreases a finished dish, which is allowed although cancelling a finished
    // dish is refused.
    const struct {
        const char *name;
        Path path;
        const char *status; // the kitchen's state of the dish when it is voided
        bool recipe;
        bool loss;
        const char *dishStock;  // the dish's own stock after the void (it starts at 10)
        const char *dishLosses; // its loss movements
        int milkTaken;          // grams of the recipe's ingredient taken
    } cases[] = {
        {"Bánh mì", Cancel, "da_gui", false, true, "7", "1/-3", 0},
        {"Bánh bao", Cancel, "da_gui", false, false, "10", "0/0", 0},
        {"Cà phê sữa", Cancel, "da_gui", true, true, "10", "0/0", 90},
        {"Bạc xỉu", Cancel, "da_gui", true, false, "10", "0/0", 0},
        {"Xôi", Reduce, "da_gui", false, true, "8", "1/-2", 0},
        {"Xôi gà", Reduce, "da_gui", false, false, "10", "0/0", 0},
        {"Trà sữa", Reduce, "da_gui", true, true, "10", "0/0", 60},
        {"Sữa chua", Reduce, "xong", false, true, "8", "1/-2", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString dish = c.recipe ? dishWithRecipe(name) : product(name);
        const QString dishLine = line(session, dish, name, QStringLiteral("3"));
        const QString ticket = send(session, {dishLine});
        // Sending already leaves the dish at "da_gui", so the ticket is only moved for the other
        // states. The assertion after it ends the whole test and not just this case, because the
        // expectations below mean nothing if the dish is voided from another state.
        if (QLatin1String(c.status) != QLatin1String("da_gui")) setTicket(ticket, c.status);
        ASSERT_EQ(column("ban_session_items", "kitchen_status", dishLine), c.status);
        // Earlier cases may already have taken milk, so only the difference belongs to this case.
        // For "Trà sữa" the stock goes from 910 to 850, which gives the expected 60.
        const QString milkBefore = stock(milk);
        const QString request = newId();
        if (c.path == Cancel)
            runSync(alice.cancelSessionItem(request, {dishLine}, kReason, c.loss, std::nullopt));
        else
            runSync(alice.reduceSentItem(request, {dishLine}, 1, kReason, c.loss, std::nullopt));
        EXPECT_EQ(stock(dish), c.dishStock);
        EXPECT_EQ(losses(dish), c.dishLosses);
        EXPECT_EQ(milkBefore.toInt() - stock(milk).toInt(), c.milkTaken);
        // The audit row keeps the flag as it was asked for, also where the loss went to the
        // ingredients and the dish's own stock did not move.
        EXPECT_EQ(audit(request)["details_json"][0]["deducted_as_loss"], c.loss);
    }
    // Only "Cà phê sữa" with 90 and "Trà sữa" with 60 reach the milk, which makes two movements
    // and -150 together. The earliest of them is the cancellation of 3 portions, so the note read
    // next must name "Cà phê sữa" x 3.
    EXPECT_EQ(losses(milk), "2/-150") << "one movement per recipe booking";
    EXPECT_EQ(scalar(QStringLiteral("SELECT note FROM public.stock_movements WHERE product_id = $1"
                                    " ORDER BY created_at LIMIT 1"),
                     {milk}),
              "Hao hụt hủy món: \"Cà phê sữa\" x 3 tại Bàn \"Bàn 16\" (Lý do: Khách đổi ý)");
}

// A waiter's cancellation goes through once with an approval id and fails without one, with a used
// one and with an old one. Dish a is spent on the accepted request; dish b stays open for the
// refusals, so that they can only come from the approval and not from the state of the dish.
TEST_F(Voids, AWaiterNeedsAManagersApprovalIdWhichWorksOnce) {
    const QString session = sessionAt(QStringLiteral("Bàn 7"));
    const QString pho = product(QStringLiteral("Phở"));
    const QString a = line(session, pho, QStringLiteral("Phở"));
    const QString b = line(session, pho, QStringLiteral("Phở"), QStringLiteral("3"));
    send(session, {a, b});

    const Refusal alone = refusalOf(carol.cancelSessionItem(newId(), {a}, kReason, true, std::nullopt));
    EXPECT_EQ(alone.code, "42501");
    EXPECT_EQ(voidRows(session), 0);

    // The id stands for alice's approval given on carol's device, so the void names two people:
    // carol as the one who asked, alice as the one who approved. An empty id would turn the steps
    // below into checks of something else, hence the assertion.
    const QString approval = approvalOnCarolsDevice();
    ASSERT_FALSE(approval.isEmpty());
    const QString request = newId();
    const app::ban::VoidOutcome outcome = runSync(carol.cancelSessionItem(request, {a}, kReason, true, approval));
    EXPECT_EQ(outcome.approvedById, w.alice);
    EXPECT_EQ(outcome.approvedByName, "Alice");
    const Json row = audit(request);
    EXPECT_EQ(row["requested_by_user_id"], w.carol.toStdString());
    EXPECT_EQ(row["requested_by_name"], "Carol");
    EXPECT_EQ(row["approved_by_name"], "Alice");
    EXPECT_EQ(scalar(QStringLiteral("SELECT staff_name FROM public.ban_session_void_logs WHERE session_id = $1"),
                     {session}),
              "Carol");
    // A retry of the same request after a lost answer gets the first answer.
    EXPECT_EQ(runSync(carol.cancelSessionItem(request, {a}, kReason, true, approval)).id, request);

    EXPECT_EQ(refusalOf(carol.cancelSessionItem(newId(), {b}, kReason, true, approval)).code, "42501")
        << "an approval id works once";
    const QString stale = approvalOnCarolsDevice();
    // Makes a fresh approval six minutes old by moving its creation time back, so the test need
    // not wait. It is never used before that, so the refusal below is due to its age alone.
    query(QStringLiteral("UPDATE private.manager_approvals SET created_at = now() - interval '6 minutes'"
                         " WHERE id = $1 RETURNING id"),
          {stale});
    EXPECT_EQ(refusalOf(carol.cancelSessionItem(newId(), {b}, kReason, true, stale)).code, "42501")
        << "nor after a few minutes";
    EXPECT_EQ(column("ban_session_items", "kitchen_status", b), "da_gui");

    // No device writes an approver of its own choosing.
    platform::backend::QueryBuilder forged = w.carolClient->from(QStringLiteral("void_audit_logs"));
    forged.insert(Json{{"id", newId().toStdString()},
                       {"store_id", w.s1.toStdString()},
                       {"void_type", "void_item"},
                       {"requested_by_user_id", w.carol.toStdString()},
                       {"approved_by_user_id", w.alice.toStdString()},
                       {"approved_by_name", "Alice"}});
    EXPECT_EQ(refusalOf(forged.execute()).code, "42501");
    platform::backend::QueryBuilder notice = w.carolClient->from(QStringLiteral("ban_session_void_logs"));
    notice.insert(Json{{"store_id", w.s1.toStdString()}, {"session_id", session.toStdString()}, {"staff_name", "Alice"}});
    EXPECT_EQ(refusalOf(notice.execute()).code, "42501");
    // The one notice is from the accepted cancellation of dish a. Neither its retry, the refused
    // requests nor the direct inserts added another.
    EXPECT_EQ(voidRows(session), 1);
}

// The number passed to a decrease is the new quantity, not how many to take off. What is taken off
// is worked out from the row stored at that moment, so the steps change the stored quantity in
// turn: 3 to 1, raised to 5, then down to 4.
TEST_F(Voids, ReducingASentDishActsOnTheStoredQuantity) {
    const QString session = sessionAt(QStringLiteral("Bàn 8"));
    const QString pho = product(QStringLiteral("Phở"));
    const QString three = line(session, pho, QStringLiteral("Phở"), QStringLiteral("3"));
    const QString ticket = send(session, {three});
    setTicket(ticket, "dang_lam");

    // The owner approves her own decrease.
    const QString request = newId();
    // From 3 down to 1 takes off 2, so the amount is 2 × 10000 = 20000 and the stock goes from 10
    // to 8. The remaining portion keeps a subtotal of 10000.
    const app::ban::VoidOutcome outcome = runSync(alice.reduceSentItem(request, {three}, 1, kReason, true, std::nullopt));
    EXPECT_EQ(outcome.amount, 20000);
    EXPECT_EQ(column("ban_session_items", "quantity", three), "1");
    EXPECT_EQ(column("ban_session_items", "subtotal", three), "10000");
    // The kitchen's copy of the line has to shrink together with the session's, or the kitchen
    // would go on cooking 3 portions. Both of its quantity columns are read in one go.
    EXPECT_EQ(scalar(QStringLiteral("SELECT quantity || '/' || qty FROM public.kitchen_ticket_items"
                                    " WHERE session_item_id = $1"),
                     {three}),
              "1/1")
        << "qty follows quantity";
    EXPECT_EQ(stock(pho), "8");
    const Json notice = query(QStringLiteral("SELECT * FROM public.ban_session_void_logs WHERE session_id = $1"),
                              {session})
                            .at(0);
    EXPECT_EQ(notice["action"], "reduce_qty");
    EXPECT_EQ(notice["old_qty"], 3);
    EXPECT_EQ(notice["new_qty"], 1);
    const Json row = audit(request);
    EXPECT_EQ(row["label"], "Bàn 8 (Giảm món: Phở)");
    EXPECT_EQ(row["approved_by_user_id"], w.alice.toStdString());
    EXPECT_EQ(row["details_json"][0]["quantity"], 2);
    EXPECT_EQ(row["details_json"][0]["subtotal"], 20000);

    // The line already stands at 1, so as a new request this would be refused for not being lower.
    // It passes because the request id is known and the stored answer is given back.
    runSync(alice.reduceSentItem(request, {three}, 1, kReason, true, std::nullopt));
    EXPECT_EQ(voidRows(session), 1) << "a retried request writes nothing more";
    EXPECT_EQ(stock(pho), "8");

    // Another device raised the line meanwhile: the decrease starts from the stored 5.
    query(QStringLiteral("UPDATE public.ban_session_items SET quantity = 5 WHERE id = $1 RETURNING id"), {three});
    runSync(alice.reduceSentItem(newId(), {three}, 4, kReason, false, std::nullopt));
    EXPECT_EQ(scalar(QStringLiteral("SELECT old_qty::text FROM public.ban_session_void_logs WHERE session_id = $1"
                                    " ORDER BY created_at DESC LIMIT 1"),
                     {session}),
              "5");
    // The stored quantity is 4 now. Asking for 4 again conflicts with that state and gives 409
    // with the stored number in the message, while 0 is no valid quantity whatever is stored and
    // gives 400: taking off everything is a cancellation, not a decrease.
    const struct {
        int to;
        int status;
        const char *message;
    } refused[] = {
        {4, 409, "Số lượng mới phải nhỏ hơn số lượng hiện tại (4)"},
        {0, 400, "Số lượng mới phải là số nguyên từ 1 trở lên"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message);
        const Refusal r = refusalOf(alice.reduceSentItem(newId(), {three}, c.to, kReason, true, std::nullopt));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
    }
    // One notice for 3 to 1 and one for 5 to 4; the retry and the two refused requests left none.
    EXPECT_EQ(voidRows(session), 2);

    // One shown line of two sent rows: taken from the newest row first.
    const QString older = line(session, pho, QStringLiteral("Phở"), QStringLiteral("2"));
    const QString newer = line(session, pho, QStringLiteral("Phở"));
    send(session, {older, newer});
    // The new quantity counts for the rows together: 2 + 1 = 3 down to 2 takes off 1. The newer
    // row holds exactly 1, so it is cancelled whole and the older one keeps its 2. The line is
    // created in that order on purpose, since the age of the rows decides which one gives way. One
    // portion lost brings the stock from 8 to 7.
    runSync(alice.reduceSentItem(newId(), {older, newer}, 2, kReason, true, std::nullopt));
    EXPECT_EQ(column("ban_session_items", "kitchen_status", newer), "huy");
    EXPECT_EQ(column("ban_session_items", "quantity", older), "2");
    EXPECT_EQ(stock(pho), "7") << "not started: the loss is booked all the same";
}

TEST_F(Voids, DecreasingASentDishNeedsAManagersApprovalAsCancellingItDoes) {
    const QString session = sessionAt(QStringLiteral("Bàn 14"));
    const QString pho = product(QStringLiteral("Phở"));
    const QString three = line(session, pho, QStringLiteral("Phở"), QStringLiteral("3"));
    setTicket(send(session, {three}), "dang_lam");
    // Puts what a decrease touches into one text: the session's quantity, the kitchen's quantity,
    // the stock and the number of void notices of the session. "3/3/10/0" is the untouched start.
    // A single comparison then shows that the four moved together, or that none of them did.
    const auto state = [&] {
        return scalar(QStringLiteral("SELECT trim_scale(i.quantity) || '/' || trim_scale(k.quantity) || '/'"
                                     " || trim_scale(p.stock_qty)"
                                     " || '/' || (SELECT count(*) FROM public.ban_session_void_logs WHERE session_id = $3)"
                                     " FROM public.ban_session_items i"
                                     " JOIN public.kitchen_ticket_items k ON k.session_item_id = i.id"
                                     " JOIN public.products p ON p.id = $2 WHERE i.id = $1"),
                      {three, pho, session});
    };
    const QString untouched = state();
    ASSERT_EQ(untouched, "3/3/10/0");

    // A waiter's own requests: the old five-argument call, a null approval, an approval id nobody issued.
    Json call{{"p_request_id", newId().toStdString()},
              {"p_item_ids", Json::array({three.toStdString()})},
              {"p_new_qty", 2},
              {"p_reason", "Khách đổi ý"},
              {"p_deduct_loss", true}};
    // Works on a copy, so `call` itself stays without the approval key. The array below holds
    // finished copies too, and later changes to `call` do not reach them.
    const auto approved = [&call](Json approvalId) {
        Json args = call;
        args["p_approval_id"] = std::move(approvalId);
        return args;
    };
    // The three requests share one request id and each gets the same 403. A refused request
    // therefore does not use up its id: otherwise the second one would be turned down with 409 as
    // an id already taken.
    const Json withoutApproval[] = {call, approved(nullptr), approved(newId().toStdString())};
    for (const Json &args : withoutApproval) {
        SCOPED_TRACE(args.dump());
        const Refusal r = refusalOf(callAs(w.carolClient.get(), QStringLiteral("reduce_sent_item"), args));
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(r.code, "42501");
        EXPECT_EQ(r.message, "Cần quản lý duyệt thao tác này (mã duyệt không hợp lệ hoặc đã dùng)");
    }
    EXPECT_EQ(state(), untouched) << "nothing written: quantity, ticket line, stock, void notice";
    // A null Json stands for no audit row under that id.
    EXPECT_EQ(audit(QString::fromStdString(call["p_request_id"].get<std::string>())), Json());

    // With alice's PIN typed on carol's device the decrease lands; alice is named the approver.
    const QString approval = approvalOnCarolsDevice();
    const QString request = newId();
    // From 3 to 2 takes off one portion in each place: both quantities read 2, the stock 9, and
    // the first notice appears, which gives "2/2/9/1".
    const app::ban::VoidOutcome outcome = runSync(carol.reduceSentItem(request, {three}, 2, kReason, true, approval));
    EXPECT_EQ(outcome.approvedById, w.alice);
    EXPECT_EQ(outcome.approvedByName, "Alice");
    EXPECT_EQ(state(), "2/2/9/1");
    Json row = audit(request);
    EXPECT_EQ(row["requested_by_user_id"], w.carol.toStdString());
    EXPECT_EQ(row["approved_by_user_id"], w.alice.toStdString());
    EXPECT_EQ(row["approved_by_name"], "Alice");

    // The same request again (its answer was lost) gets the first answer, though its approval is used;
    // another request under that id, or the used approval on a new request, is refused.
    EXPECT_EQ(runSync(carol.reduceSentItem(request, {three}, 2, kReason, true, approval)).id, request);
    // The id was used for a decrease to 2, so asking for 1 under it is another request and gets
    // 409. The next call has a new id with the used approval and gets 42501 instead: the id is
    // checked first, the approval only for a request not seen before.
    const Refusal otherQuantity = refusalOf(carol.reduceSentItem(request, {three}, 1, kReason, true, approval));
    EXPECT_EQ(otherQuantity.status, 409);
    EXPECT_EQ(otherQuantity.message, "Mã yêu cầu đã được dùng cho thao tác khác");
    EXPECT_EQ(refusalOf(carol.reduceSentItem(newId(), {three}, 1, kReason, true, approval)).code, "42501");
    // Uses up an id on a cancellation, to show that ids are shared between the kinds of void. The
    // cancelled line also uses the Phở product, but its loss flag is off, so the stock stays at 9
    // and only the count of notices rises, from 1 to 2.
    const QString cancelRequest = newId();
    const QString other = line(session, pho, QStringLiteral("Trà"));
    send(session, {other});
    runSync(alice.cancelSessionItem(cancelRequest, {other}, kReason, false, std::nullopt));
    EXPECT_EQ(refusalOf(alice.reduceSentItem(cancelRequest, {three}, 1, kReason, true, std::nullopt)).status, 409)
        << "a cancellation's id is no decrease";
    EXPECT_EQ(state(), "2/2/9/2");

    // The owner approves herself, also through the old five-argument call.
    call["p_request_id"] = newId().toStdString();
    call["p_new_qty"] = 1;
    const Json answer = runSync(callAs(w.aliceClient.get(), QStringLiteral("reduce_sent_item"), call));
    EXPECT_EQ(answer.value("approved_by_user_id", std::string()), w.alice.toStdString());
    row = audit(QString::fromStdString(call["p_request_id"].get<std::string>()));
    EXPECT_EQ(row["requested_by_user_id"], w.alice.toStdString());
    EXPECT_EQ(state(), "1/1/8/3");
}

// Four tables in turn: one with only unsent dishes, the same one again once it is cancelled, an
// empty one, and one whose dishes are in different states of cooking. Together they show which
// dishes get a notice, which count towards the amount and what happens to the tickets.
TEST_F(Voids, CancellingATableEndsEverythingInOneGo) {
    const QString pho = product(QStringLiteral("Phở"));

    // All unsent, by the owner: no notices, the audit row holds the whole amount.
    const QString plain = sessionAt(QStringLiteral("Bàn 9"));
    line(plain, pho, QStringLiteral("Phở"), QStringLiteral("2"));
    line(plain, pho, QStringLiteral("Phở"));
    const QString plainRequest = newId();
    runSync(alice.cancelTableSession(plainRequest, plain, QStringLiteral("Mở nhầm bàn"), std::nullopt));
    EXPECT_EQ(column("ban_sessions", "status", plain), "cancelled");
    EXPECT_EQ(column("ban_sessions", "closed_at IS NOT NULL", plain), "true");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ban_session_items WHERE session_id = $1"
                                   " AND kitchen_status <> 'huy'"),
                    {plain}),
              0);
    // Notices are for dishes that were sent. These two never were, so only the audit row tells of
    // them, with 2 × 10000 + 10000 = 30000.
    EXPECT_EQ(voidRows(plain), 0);
    Json row = audit(plainRequest);
    EXPECT_EQ(row["void_type"], "cancel_table");
    EXPECT_EQ(row["reference_id"], plain.toStdString());
    EXPECT_EQ(row["label"], "Bàn 9");
    EXPECT_EQ(row["amount"], 30000);
    EXPECT_EQ(row["approved_by_user_id"], w.alice.toStdString());
    // A new request id, so the refusal comes from the state of the table and not from the id.
    // Under plainRequest the same call would be answered with the first result.
    const Refusal again = refusalOf(alice.cancelTableSession(newId(), plain, QStringLiteral("Khác"), std::nullopt));
    EXPECT_EQ(again.message, "Bàn này đã được thanh toán hoặc huỷ trên thiết bị khác.");

    // No items: amount 0, no details.
    const QString empty = sessionAt(QStringLiteral("Bàn 10"));
    const QString emptyRequest = newId();
    runSync(alice.cancelTableSession(emptyRequest, empty, QStringLiteral("Khách đổi ý"), std::nullopt));
    row = audit(emptyRequest);
    EXPECT_EQ(row["amount"], 0);
    // An empty array and not null, so whoever reads the details can go through them without a
    // special case.
    EXPECT_EQ(row["details_json"], Json::array());

    // Cooking, by a waiter with a manager's PIN: the plain reason is refused (the kitchen started meanwhile),
    // the responsibility text goes through; notices for sent dishes only.
    const QString cooking = sessionAt(QStringLiteral("Bàn 11"));
    // One line for each state: Phở finished, Bún sent and waiting, Chè cancelled, Trà not sent.
    // Phở and Bún were sent and get notices; these two and Trà make up the amount; Chè counts for
    // neither. They go out on separate tickets so that the finished and the waiting one can be
    // told apart afterwards.
    const QString done = line(cooking, pho, QStringLiteral("Phở"));
    const QString waiting = line(cooking, pho, QStringLiteral("Bún"), QStringLiteral("2"));
    const QString gone = line(cooking, pho, QStringLiteral("Chè"));
    line(cooking, pho, QStringLiteral("Trà"));
    const QString finishedTicket = send(cooking, {done});
    setTicket(finishedTicket, "xong");
    const QString waitingTicket = send(cooking, {waiting});
    query(QStringLiteral("UPDATE public.ban_session_items SET kitchen_status = 'huy' WHERE id = $1 RETURNING id"), {gone});
    const QString approval = approvalOnCarolsDevice();
    // Refused for its reason although the approval is good. The same approval id is then accepted
    // a few lines below, so a refusal must not use it up: the manager need not type the PIN again
    // after the waiter corrects the reason.
    const Refusal plainRoad = refusalOf(carol.cancelTableSession(newId(), cooking, QStringLiteral("Khác"), approval));
    EXPECT_EQ(plainRoad.status, 409);
    EXPECT_EQ(column("ban_sessions", "status", cooking), "open") << "nothing written";

    const QString reason = QStringLiteral("[HAO PHÍ - Khách bỏ trốn / bùng bill] Đã ký cam kết chịu trách nhiệm");
    const QString request = newId();
    runSync(carol.cancelTableSession(request, cooking, reason, approval));
    // A finished ticket stays finished, as the work was done; only the waiting one is cancelled.
    // Its done_at stays empty, unlike the ticket in the first test, which was already being cooked
    // when its last dish was cancelled.
    EXPECT_EQ(column("kitchen_tickets", "status", finishedTicket), "xong");
    EXPECT_EQ(column("kitchen_tickets", "status", waitingTicket), "huy");
    EXPECT_EQ(column("kitchen_tickets", "done_at IS NULL", waitingTicket), "true");
    const Json notices = query(QStringLiteral("SELECT product_name, old_qty, reason, staff_name FROM"
                                              " public.ban_session_void_logs WHERE session_id = $1 ORDER BY product_name"),
                               {cooking});
    // Sorted by product name, so Bún comes first and Phở second. The content is printed on a
    // failure because the count alone would not tell which dish is missing or too many.
    ASSERT_EQ(notices.size(), 2u) << notices.dump();
    EXPECT_EQ(notices[0]["product_name"], "Bún");
    EXPECT_EQ(notices[0]["old_qty"], 2);
    EXPECT_EQ(notices[0]["reason"], ("Huỷ bàn: " + reason).toStdString());
    // The notices of a cancelled table name the approver, whereas the notice of a single cancelled
    // dish names the person who asked for it, as the waiter's test shows with Carol.
    EXPECT_EQ(notices[0]["staff_name"], "Alice") << "the approver";
    row = audit(request);
    // Phở 10000, Bún 2 × 10000 and Trà 10000 make 40000. The unsent Trà is part of the amount and
    // of the three details, though it gets no notice.
    EXPECT_EQ(row["amount"], 40000) << "the cancelled Chè is left out";
    EXPECT_EQ(row["requested_by_user_id"], w.carol.toStdString());
    EXPECT_EQ(row["approved_by_user_id"], w.alice.toStdString());
    EXPECT_EQ(row["details_json"].size(), 3u);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.stock_movements WHERE reference_id = $1"), {cooking}), 0)
        << "a table cancellation books no stock";
}

// Everything the table service and its voids keep for S1, as one digest.
QString voidsDigest(const QString &store) {
    // Taken before and after a call, two equal digests mean that none of the listed tables changed
    // for the store. Stock changes show through public.products. A void that comes to write to
    // another table needs that table added here, or the "nothing written" checks will not notice
    // it.
    return testsupport::storeDigest(
        store, testsupport::storeTables({"public.ban_sessions", "public.ban_session_items", "public.kitchen_tickets",
                                         "public.ban_session_void_logs", "public.void_audit_logs", "public.products"}));
}

// Uses up two ids, one on a dish and one on a table, and then tries them in two ways: the same
// request again, which must give the first answer, and requests that differ in one respect or are
// of another kind, which must be refused. The digest taken after the first two voids has to hold
// to the end.
TEST_F(Voids, AUsedRequestIdAnswersOnlyTheVoidItWasUsedFor) {
    const QString session = sessionAt(QStringLiteral("Bàn 15"));
    const QString pho = product(QStringLiteral("Phở"));
    const QString a = line(session, pho, QStringLiteral("Phở"), QStringLiteral("2"));
    const QString b = line(session, pho, QStringLiteral("Bún"));
    setTicket(send(session, {a, b}), "dang_lam");
    const QString otherSession = sessionAt(QStringLiteral("Bàn 16"));
    const QString c = line(otherSession, pho, QStringLiteral("Chè"));
    send(otherSession, {c});

    // A dish cancelled under `item`, a table cancelled under `table`.
    const QString item = newId();
    const app::ban::VoidOutcome first = runSync(alice.cancelSessionItem(item, {a}, kReason, true, std::nullopt));
    const QString cancelled = sessionAt(QStringLiteral("Bàn 17"));
    line(cancelled, pho, QStringLiteral("Trà"));
    const QString table = newId();
    const app::ban::VoidOutcome tableFirst =
        runSync(alice.cancelTableSession(table, cancelled, QStringLiteral("Mở nhầm bàn"), std::nullopt));
    const QString stored = voidsDigest(w.s1);

    // The same request again (a lost answer, the device's retry), its reason typed with blanks: the first answer.
    const app::ban::VoidOutcome again =
        runSync(alice.cancelSessionItem(item, {a}, QStringLiteral(" ") + kReason + QStringLiteral(" "), true,
                                        std::nullopt));
    EXPECT_EQ(again.id, item);
    EXPECT_EQ(again.amount, first.amount);
    EXPECT_EQ(again.approvedById, w.alice);
    const app::ban::VoidOutcome tableAgain =
        runSync(alice.cancelTableSession(table, cancelled, QStringLiteral("Mở nhầm bàn"), std::nullopt));
    EXPECT_EQ(tableAgain.id, table);
    EXPECT_EQ(tableAgain.amount, tableFirst.amount);
    EXPECT_EQ(voidsDigest(w.s1), stored) << "a repeated request writes nothing";

    // Any other request under a used id: refused, nothing written, never answered as carried out.
    const struct {
        const char *what;
        std::function<Refusal()> call;
    } others[] = {
        {"another dish", [&] { return refusalOf(alice.cancelSessionItem(item, {b}, kReason, true, std::nullopt)); }},
        {"another reason",
         [&] { return refusalOf(alice.cancelSessionItem(item, {a}, QStringLiteral("Sai món"), true, std::nullopt)); }},
        {"without the loss", [&] { return refusalOf(alice.cancelSessionItem(item, {a}, kReason, false, std::nullopt)); }},
        {"another caller", [&] { return refusalOf(carol.cancelSessionItem(item, {a}, kReason, true, std::nullopt)); }},
        {"a dish of another table",
         [&] { return refusalOf(alice.cancelSessionItem(item, {c}, kReason, true, std::nullopt)); }},
        {"a table under a dish's id",
         [&] { return refusalOf(alice.cancelTableSession(item, session, kReason, std::nullopt)); }},
        {"a decrease under a dish's id",
         [&] { return refusalOf(alice.reduceSentItem(item, {b}, 1, kReason, true, std::nullopt)); }},
        {"another table",
         [&] { return refusalOf(alice.cancelTableSession(table, otherSession, QStringLiteral("Mở nhầm bàn"),
                                                         std::nullopt)); }},
        {"another table reason",
         [&] { return refusalOf(alice.cancelTableSession(table, cancelled, QStringLiteral("Khác"), std::nullopt)); }},
        {"another table caller",
         [&] { return refusalOf(carol.cancelTableSession(table, cancelled, QStringLiteral("Mở nhầm bàn"),
                                                         std::nullopt)); }},
        {"a dish under a table's id",
         [&] { return refusalOf(alice.cancelSessionItem(table, {c}, kReason, false, std::nullopt)); }},
    };
    for (const auto &o : others) {
        SCOPED_TRACE(o.what);
        const Refusal r = o.call();
        EXPECT_EQ(r.status, 409);
        // Other refusals also give 409, for instance a decrease of b to 1 when it already stands
        // at 1, so only the message proves that the used id was the cause. Carol's calls carry no
        // approval and still get this answer, which again puts the check of the id before that of
        // the approval.
        EXPECT_EQ(r.message, "Mã yêu cầu đã được dùng cho thao tác khác");
        EXPECT_EQ(voidsDigest(w.s1), stored) << "nothing written";
    }
    // The dishes and tables named in the refused requests are as they were: the other table is
    // open and Bún is still being cooked.
    EXPECT_EQ(column("ban_sessions", "status", otherSession), "open");
    EXPECT_EQ(column("ban_session_items", "kitchen_status", b), "dang_lam");
}

// Today's "Huỷ Bàn / Huỷ Bill" of S1 as the report reads it.
struct VoidStats {
    int count = 0;
    double amount = 0;
};
VoidStats voidStatsToday() {
    // The period reaches from a day before to a day after the present moment, in UTC. A void
    // written between two readings thus falls well inside both periods, whatever the store's own
    // time zone or a small difference between the clocks of test and database.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Json stats = runSync(callAs(World::get().aliceClient.get(), QStringLiteral("dashboard_void_stats"),
                                      Json{{"p_store_id", World::get().s1.toStdString()},
                                           {"p_from", now.addDays(-1).toString(Qt::ISODate).toStdString()},
                                           {"p_to", now.addDays(1).toString(Qt::ISODate).toStdString()}}));
    return {stats.value("count", 0), stats.value("amount", 0.0)};
}

// Closing a table that still holds dishes is refused step by step: without an approval, with a
// waiter's own word, and without the commitment while a dish is cooking. Only the call that has
// both approval and commitment goes through, and what it leaves is compared with what a cancelled
// table leaves: status, notices, audit row, report and stock.
TEST_F(Voids, TheForcedCloseOfATableHoldingDishesIsATableCancellationApprovedAsOne) {
    const QString pho = product(QStringLiteral("Phở"));
    const QString session = sessionAt(QStringLiteral("Bàn 20"));
    const QString waiting = line(session, pho, QStringLiteral("Phở"), QStringLiteral("2"));
    const QString cooking = line(session, pho, QStringLiteral("Bún"));
    line(session, pho, QStringLiteral("Trà"));
    const QString gone = line(session, pho, QStringLiteral("Chè"));
    const QString waitingTicket = send(session, {waiting});
    const QString cookingTicket = send(session, {cooking});
    query(QStringLiteral("UPDATE public.ban_session_items SET kitchen_status = 'huy' WHERE id = $1 RETURNING id"),
          {gone});
    // The refusal says whether the kitchen has started a dish: sent is not started.
    const std::exception_ptr sentOnly = failureOf(carol.closeSession(session));
    EXPECT_TRUE(app::ban::closeNeedsApproval(sentOnly));
    EXPECT_FALSE(app::ban::closeFindsCooking(sentOnly));
    setTicket(cookingTicket, "dang_lam");
    EXPECT_TRUE(app::ban::closeFindsCooking(failureOf(carol.closeSession(session))));
    // Both readings are taken after the ticket was moved on, as that change is part of the digest.
    // They serve as the starting point for the refusals and for the report's growth further down.
    const VoidStats statsBefore = voidStatsToday();
    const QString stored = voidsDigest(w.s1);

    // Without an approval nobody closes it, the owner included; nothing written.
    for (app::ban::BanRepository *device : {&carol, &alice}) {
        const Refusal r = tableslive::refusalOf(device->closeSession(session));
        EXPECT_EQ(r.status, 428);
        EXPECT_EQ(r.code, "PT428");
        EXPECT_EQ(r.message, "Bàn còn món chưa thanh toán, cần quản lý duyệt để đóng.");
    }
    const QString commitment = QStringLiteral("[HAO PHÍ - Bếp làm sai món / hỏng đồ] Đã ký cam kết chịu trách nhiệm");
    EXPECT_EQ(refusalOf(carol.closeSessionApproved(newId(), session, std::nullopt, commitment)).code, "42501")
        << "a waiter's own word is no approval";
    EXPECT_EQ(voidsDigest(w.s1), stored) << "nothing written";

    // The kitchen has started a dish: without the responsibility commitment nobody closes it, nothing written.
    const QString request = newId();
    const QString approval = approvalOnCarolsDevice();
    // First no reason at all, then an ordinary one. Both are refused alike, so any text will not
    // do once the kitchen has started: it has to be the commitment.
    for (const std::optional<QString> &reason : {std::optional<QString>(), std::optional<QString>(kReason)}) {
        const Refusal r = refusalOf(carol.closeSessionApproved(newId(), session, approval, reason));
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.message, "Bếp đã bắt đầu làm món của bàn này, vui lòng đóng lại để xác nhận hao phí.");
    }
    EXPECT_EQ(voidsDigest(w.s1), stored) << "nothing written";

    // With alice's PIN on carol's device and the commitment: closed as a cancelled table.
    const QString reason = commitment + " (Đóng session khi còn món chưa thanh toán)";
    const app::ban::VoidOutcome outcome = runSync(carol.closeSessionApproved(request, session, approval, commitment));
    EXPECT_EQ(outcome.id, request);
    EXPECT_EQ(outcome.amount, 40000) << "the cancelled Chè is left out";
    EXPECT_EQ(outcome.approvedByName, "Alice");
    // The session ends as "cancelled" and not "closed", and closed_by names carol, who made the
    // call. Alice appears as the approver in the audit row and as the staff name in the notices.
    EXPECT_EQ(column("ban_sessions", "status || '/' || closed_by", session), "cancelled/" + w.carol);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ban_session_items WHERE session_id = $1"
                                   " AND kitchen_status <> 'huy'"),
                    {session}),
              0);
    EXPECT_EQ(column("kitchen_tickets", "status", waitingTicket), "huy");
    EXPECT_EQ(column("kitchen_tickets", "status", cookingTicket), "huy");
    const Json notices =
        query(QStringLiteral("SELECT product_name, reason, staff_name FROM public.ban_session_void_logs"
                             " WHERE session_id = $1 ORDER BY product_name"),
              {session});
    ASSERT_EQ(notices.size(), 2u) << "one per sent dish: " << notices.dump();
    EXPECT_EQ(notices[0]["product_name"], "Bún");
    EXPECT_EQ(notices[1]["product_name"], "Phở");
    EXPECT_EQ(notices[0]["reason"], ("Huỷ bàn: " + reason).toStdString());
    EXPECT_EQ(notices[0]["staff_name"], "Alice");
    const Json row = audit(request);
    EXPECT_EQ(row["void_type"], "cancel_table");
    EXPECT_EQ(row["reference_id"], session.toStdString());
    EXPECT_EQ(row["label"], "Bàn 20");
    EXPECT_EQ(row["requested_by_user_id"], w.carol.toStdString());
    EXPECT_EQ(row["approved_by_user_id"], w.alice.toStdString());
    EXPECT_EQ(row["reason"], reason.toStdString());
    // Phở 2 × 10000, Bún 10000 and Trà 10000 are the three details that make up the 40000. Trà was
    // never sent, so it is missing from the two notices.
    EXPECT_EQ(row["details_json"].size(), 3u);
    const VoidStats statsAfter = voidStatsToday();
    EXPECT_EQ(statsAfter.count, statsBefore.count + 1) << "counted by the report's \"Huỷ Bàn / Huỷ Bill\"";
    EXPECT_EQ(statsAfter.amount, statsBefore.amount + 40000);
    EXPECT_EQ(stock(pho), "10") << "no stock booked";

    // The same request again answers the first outcome; another request under its id is refused.
    const QString closed = voidsDigest(w.s1);
    const app::ban::VoidOutcome again = runSync(carol.closeSessionApproved(request, session, approval, commitment));
    EXPECT_EQ(again.id, request);
    EXPECT_EQ(again.amount, 40000);
    EXPECT_EQ(voidsDigest(w.s1), closed) << "a repeated request writes nothing";
    const QString other = sessionAt(QStringLiteral("Bàn 21"));
    line(other, pho, QStringLiteral("Phở"));
    const QString cancelledTable = sessionAt(QStringLiteral("Bàn 22"));
    line(cancelledTable, pho, QStringLiteral("Phở"));
    const QString tableRequest = newId();
    runSync(alice.cancelTableSession(tableRequest, cancelledTable, kReason, std::nullopt));
    // Taken again after the two extra tables were set up and one of them cancelled, so that the
    // checks in the loop see only what the refused calls do.
    const QString withOthers = voidsDigest(w.s1);
    // These calls leave out the approval, the commitment or both, yet the answer has to be the one
    // about the used id. The id is therefore compared with its first use before the other
    // conditions are looked at.
    const struct {
        const char *what;
        std::function<Refusal()> call;
    } others[] = {
        {"another caller", [&] { return refusalOf(alice.closeSessionApproved(request, session, std::nullopt)); }},
        {"another table", [&] { return refusalOf(carol.closeSessionApproved(request, other, std::nullopt)); }},
        {"a table cancellation under its id",
         [&] { return refusalOf(carol.cancelTableSession(request, session, kReason, std::nullopt)); }},
        {"a forced close under a cancellation's id",
         [&] { return refusalOf(alice.closeSessionApproved(tableRequest, other, std::nullopt)); }},
    };
    for (const auto &o : others) {
        SCOPED_TRACE(o.what);
        const Refusal r = o.call();
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.message, "Mã yêu cầu đã được dùng cho thao tác khác");
        EXPECT_EQ(voidsDigest(w.s1), withOthers) << "nothing written";
    }
}

// Tables and takeaway orders are closed through the same function but ask for different rights.
// Carol, a waiter, may close the tables and not the takeaway; the stock keeper is refused at the
// tables and may close the takeaway. With nothing left to pay on a table no approval is needed.
TEST_F(Voids, AnEmptyTableClosesAsItIsForTheTablesMembersAndTheCounterClosesItsTakeaway) {
    const QString pho = product(QStringLiteral("Phở"));
    const testsupport::JoinedMember keeper = testsupport::memberWithRole(w.s1, QStringLiteral("Kho"), "stock");
    // The repository only holds a pointer to the member's client, so `keeper` has to be declared
    // before it and stay alive as long as it is used.
    const app::ban::BanRepository keeperDevice{keeper.client.get(), fast};
    // Nothing on it, and only a dish cancelled with a manager's approval.
    const QString empty = sessionAt(QStringLiteral("Bàn 23"));
    const QString cancelledOnly = sessionAt(QStringLiteral("Bàn 24"));
    const QString dish = line(cancelledOnly, pho, QStringLiteral("Phở"));
    const QString ticket = send(cancelledOnly, {dish});
    runSync(alice.cancelSessionItem(newId(), {dish}, kReason, false, std::nullopt));
    for (const QString &session : {empty, cancelledOnly}) {
        SCOPED_TRACE(session.toStdString());
        const QString before = voidsDigest(w.s1);
        const Refusal keeperRefused = tableslive::refusalOf(keeperDevice.closeSession(session));
        EXPECT_EQ(keeperRefused.status, 403) << "a stock keeper does not open the tables";
        EXPECT_EQ(keeperRefused.message, "Bạn không có quyền đóng bàn của quán này");
        EXPECT_EQ(voidsDigest(w.s1), before);

        // Counts the audit rows of the whole table, not just this session's, so an extra row shows
        // up whatever it refers to.
        const int voids = count(QStringLiteral("SELECT count(*) FROM public.void_audit_logs"));
        runSync(carol.closeSession(session));
        // "closed" and not "cancelled": with no open dish this is an ordinary end with a total of
        // 0. The cancelled Phở on the second table adds nothing to that total.
        EXPECT_EQ(column("ban_sessions", "status || '/' || total_amount || '/' || closed_by", session),
                  "closed/0/" + w.carol);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.void_audit_logs")), voids) << "no void record";
    }
    EXPECT_EQ(column("kitchen_tickets", "status", ticket), "huy") << "as its cancellation left it";

    // The counter's takeaway: closed by a counter member (the stock keeper opens the counter) with its dishes
    // and tickets as they are; a waiter, who does not open the counter, is refused.
    const QString bread = seedPricedProduct(w.s1, QStringLiteral("Bánh mì"), 15000);
    // The caller chooses the ids of the session and the ticket and sends them along, so the test
    // can look both up afterwards without reading them from the answer.
    const QString takeaway = newId();
    const QString takeawayTicket = newId();
    runSync(callAs(w.aliceClient.get(), QStringLiteral("send_takeaway_to_kitchen"),
                   Json{{"p_store_id", w.s1.toStdString()},
                        {"p_session_id", takeaway.toStdString()},
                        {"p_ticket_id", takeawayTicket.toStdString()},
                        {"p_lines", Json::array({Json{{"product_id", bread.toStdString()},
                                                      {"product_name", "Bánh mì"},
                                                      {"quantity", 2},
                                                      {"unit_price", 15000}}})},
                        {"p_order_note", nullptr}}));
    const Json closeArgs{{"p_session_id", takeaway.toStdString()}};
    const Refusal waiterRefused =
        refusalOf(callAs(w.carolClient.get(), QStringLiteral("close_table_session"), closeArgs));
    EXPECT_EQ(waiterRefused.status, 403);
    EXPECT_EQ(waiterRefused.message, "Bạn không có quyền đóng đơn mang đi của quán này");
    runSync(callAs(keeper.client.get(), QStringLiteral("close_table_session"), closeArgs));
    // 2 × 15000 = 30000 stays as the order's total, and the ticket remains "cho". Closing a
    // takeaway must not cancel its tickets, since the kitchen still has to make the food; for a
    // table with open dishes the same step would have needed an approval.
    EXPECT_EQ(column("ban_sessions", "status || '/' || total_amount || '/' || closed_by", takeaway),
              "closed/30000/" + keeper.id);
    EXPECT_EQ(column("kitchen_tickets", "status", takeawayTicket), "cho");
    EXPECT_EQ(voidRows(takeaway), 0);
}

TEST_F(Voids, TheDevicesOwnRetryAfterALostAnswerGetsTheFirstOutcome) {
    const QString session = sessionAt(QStringLiteral("Bàn 18"));
    const QString pho = product(QStringLiteral("Phở"));
    const QString dish = line(session, pho, QStringLiteral("Phở"));
    const QString other = line(session, pho, QStringLiteral("Bún"));
    send(session, {dish, other});

    // Carol's device behind a relay that loses the first answer of each void; her repository sends it again.
    testsupport::TcpProxy proxy(db().port());
    // A client of its own that reaches the back end through the relay. It has to carry carol's
    // token and the store header itself, or the back end would not treat its calls as hers.
    BackendClient relayed(QUrl(proxy.url()), QString::fromUtf8(db().anonKey()));
    relayed.setAccessToken(QString::fromUtf8(w.carolToken));
    relayed.setHeader("x-store-id", w.s1.toUtf8());
    const app::ban::BanRepository device(&relayed, fast);

    // The approval is used by the first try: the retry is answered from the stored void.
    const QString request = newId();
    // Set before the call, for one answer to this path only. The request itself gets through and
    // is carried out; what the device misses is the answer, so its second try meets a void that is
    // already stored and an approval already used.
    proxy.loseAnswersTo("/rpc/cancel_session_item", 1);
    const app::ban::VoidOutcome cancelled =
        runSync(device.cancelSessionItem(request, {dish}, kReason, false, approvalOnCarolsDevice()));
    // Shows that an answer really was lost. Without this check the test would also pass if the
    // first answer had arrived and no second try had been made.
    EXPECT_EQ(proxy.lostAnswers(), 1);
    EXPECT_EQ(cancelled.id, request);
    EXPECT_EQ(cancelled.approvedById, w.alice);
    EXPECT_EQ(voidRows(session), 1);

    const QString tableRequest = newId();
    proxy.loseAnswersTo("/rpc/cancel_table_session", 1);
    const app::ban::VoidOutcome table =
        runSync(device.cancelTableSession(tableRequest, session, QStringLiteral("Mở nhầm bàn"),
                                          approvalOnCarolsDevice()));
    // The relay's count goes on from the first void: one answer lost there and one here make 2.
    EXPECT_EQ(proxy.lostAnswers(), 2);
    EXPECT_EQ(table.id, tableRequest);
    EXPECT_EQ(table.approvedByName, "Alice");
    EXPECT_EQ(column("ban_sessions", "status", session), "cancelled");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.void_audit_logs WHERE id IN ($1, $2)"),
                    {request, tableRequest}),
              2);
    // The cancelled Phở has its notice from the first void and gets none from the table; Bún,
    // still open, gets its notice with the table. A second try that had written again would have
    // made it more than 2.
    EXPECT_EQ(voidRows(session), 2) << "the dish's notice and the table's for the other sent dish, once each";
}

// Two devices go for one free table at once, and either may win. The test therefore fixes no
// winner but asks for one open session on the table in both outcomes, and then checks that the
// loser's side fits the winner's.
TEST_F(Voids, ATransferOntoATableOpenedMeanwhileOnAnotherDeviceIsRefused) {
    const QString session = sessionAt(QStringLiteral("Bàn 12"));
    const QString zone = seedZone(w.s1, QStringLiteral("Sân"));
    const QString target = seedTable(w.s1, zone, QStringLiteral("Bàn 13"));
    // Both at the same moment: one party ends up on the table.
    auto opening = start(carol.openSession(target, 3));
    auto moving = start(transferred(&alice, session, target));
    ASSERT_TRUE(waitUntil([&] { return opening->done && moving->done; }));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ban_sessions WHERE table_id = $1 AND status = 'open'"),
                    {target}),
              1);
    // The transfer lost, so the party stays at its old table. The transfer is tried once more, now
    // that the other party is seated for certain, to read the message a waiter gets in that case.
    if (moving->err) {
        EXPECT_EQ(refusalOf(alice.transferSession(session, target)).message,
                  "⚠️ Bàn Bàn 13 đang có khách, không thể chuyển sang.");
        EXPECT_EQ(column("ban_sessions", "table_id", session), tableId);
    } else {
        // The transfer won. The opening then must not fail or add a second session: it returns the
        // one that has just moved onto the table, recognised by its id.
        EXPECT_EQ(opening->out->id, session) << "the opening found the party already there";
    }
}

} // namespace
