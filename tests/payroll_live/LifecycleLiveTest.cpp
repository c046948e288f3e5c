// Review, approval and payment of a period, and the cash-book expense booked once.
#include "PayrollLiveHelpers.h"
#include "PayrollWorld.h"

using namespace payrolllive;
using namespace app::tinhluong;
using testsupport::runSync;

namespace {

QString idOf(const Json &row) { return QString::fromStdString(row.at("id").get<std::string>()); }

} // namespace

// One period goes through its whole life, and each step needs the state left by the one before:
// draft, review, approval, a first payment, then the last two payments racing to close it.
TEST_F(PayrollLive, PayingTheLastTwoAtOnceBooksOneExpense) {
    // The final 1 sets a single expected work day, so one 8-hour shift leaves no absence or
    // overtime and net pay equals the salary. The three salaries add up to 13,000,000.
    config(p.binh, QStringLiteral("Bình"), QStringLiteral("M2"), 5000000, 0, 0, 1);
    config(p.chi, QStringLiteral("Chi"), QStringLiteral("M2"), 4200000, 0, 0, 1);
    config(p.quang, QStringLiteral("Quang"), QStringLiteral("M2"), 3800000, 0, 0, 1);
    for (const QString &member : {p.binh, p.chi, p.quang}) shift(member, local(2026, 2, 9, 8), local(2026, 2, 9, 16));
    const PayrollPeriodModel feb =
        period(QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28"), QStringLiteral("Tháng 2/2026"));
    ASSERT_EQ(runSync(repo.generateForPeriod(feb)), 3);
    const QString binh = idOf(recordOf(feb.id, p.binh)), chi = idOf(recordOf(feb.id, p.chi)),
                  quang = idOf(recordOf(feb.id, p.quang));

    EXPECT_EQ(failureOf([&] { runSync(repo.markRecordPaid(binh, QStringLiteral("cash"))); }),
              "Chỉ trả lương khi kỳ lương đã được duyệt");
    // Approval cannot skip the review: the only way forward from draft here is through
    // pending_review.
    EXPECT_EQ(failureOf([&] { runSync(repo.updatePeriodStatus(feb.id, QStringLiteral("approved"))); }),
              "Kỳ lương đang ở trạng thái Nháp, không thể chuyển sang Đã duyệt");
    EXPECT_EQ(runSync(repo.updatePeriodStatus(feb.id, QStringLiteral("pending_review"))).status, "pending_review");
    // Items may still change while the period waits for review.
    runSync(repo.addItem(binh, QStringLiteral("deduction"), QStringLiteral("Tạm ứng"), 300000));
    // deleteItem answers with the recomputed record, or with nothing when the item does not exist.
    // The subquery can pick the item by record alone because Bình has just the one.
    const std::optional<PayrollRecordModel> undone = runSync(
        repo.deleteItem(scalar(QStringLiteral("SELECT id FROM public.payroll_items WHERE record_id = $1"), {binh})));
    ASSERT_TRUE(undone);
    // The advance had lowered the net pay to 4,700,000, and removing it brings back the full
    // 5,000,000. The amounts booked further down depend on this.
    EXPECT_EQ(undone->netPay, 5000000);
    const PayrollPeriodModel approved = runSync(repo.updatePeriodStatus(feb.id, QStringLiteral("approved")));
    EXPECT_TRUE(approved.isApproved());
    EXPECT_TRUE(approved.lockedAt);
    // A repeated approval changes nothing.
    EXPECT_EQ(runSync(repo.updatePeriodStatus(feb.id, QStringLiteral("approved"))).lockedAt, approved.lockedAt);

    // Locked: no items, no generation.
    EXPECT_EQ(failureOf([&] { runSync(repo.addItem(binh, QStringLiteral("bonus"), QStringLiteral("Thưởng"), 1000)); }),
              "Phiếu lương đã khoá, không thể sửa");
    // Generation is allowed in draft only, so approval blocks it even though all records are still
    // unpaid.
    EXPECT_EQ(failureOf([&] { runSync(repo.generateForPeriod(feb)); }),
              "Chỉ tạo bảng lương cho kỳ lương ở trạng thái Nháp");

    // A member who sees the period's id on their payslip cannot book its expense ahead of the payment.
    Json preBook{{"p_id", testsupport::newUuid().toStdString()},
                 {"p_store_id", store.toStdString()},
                 {"p_type", "expense"},
                 {"p_amount", 1},
                 {"p_description", "Chi lương"},
                 {"p_reference_id", feb.id.toStdString()},
                 {"p_fund_type", "bank"},
                 {"p_recorded_at", nullptr},
                 {"p_once", true}};
    // The failure is recorded inside the try, right after the call, so a booking that goes through
    // fails the test. Only BackendError is caught, which lets the status and the message be
    // checked.
    try {
        runSync(call(&device(p.binh, store), QStringLiteral("book_finance_record"), preBook));
        ADD_FAILURE() << "a member booked an automatic row";
    } catch (const platform::backend::BackendError &e) {
        EXPECT_EQ(e.status(), 403);
        EXPECT_EQ(e.message(), QString::fromUtf8("Bạn không có quyền thực hiện thao tác này."));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.finance_records WHERE store_id = $1"), {store}), 0);

    const PaymentOutcome first = runSync(repo.markRecordPaid(binh, QStringLiteral("cash")));
    EXPECT_TRUE(first.record.isPaid());
    // Two records are still unpaid, so the period stays approved and no expense exists yet. The
    // books change only when the last record is paid.
    EXPECT_FALSE(first.periodClosed);
    EXPECT_TRUE(first.period.isApproved());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.finance_records WHERE store_id = $1"), {store}), 0);

    // The last two from two devices at the same moment (Thu's on a client of its own).
    app::tinhluong::TinhLuongRepository thuDevice(&device(p.thu, store));
    // Both payments are started before either is awaited. Each could see the other's record as
    // unpaid, or both could see themselves as last, and the checks below rule out both outcomes.
    auto a = repo.markRecordPaid(chi, QStringLiteral("transfer"));
    auto b = thuDevice.markRecordPaid(quang, QStringLiteral("momo"));
    const PaymentOutcome pa = runSync(std::move(a));
    const PaymentOutcome pb = runSync(std::move(b));
    // Unequal booleans mean that exactly one of the two closed the period. Which one is left open,
    // since either device may win.
    EXPECT_NE(pa.periodClosed, pb.periodClosed);
    // Either answer may report the booking, so this asks only for at least one. That it happened
    // once is proved by the rows read next.
    EXPECT_TRUE(pa.expenseBooked || pb.expenseBooked);
    // Booked per fund paid from: Bình's cash in the cash fund, Chi's transfer and Quang's MoMo in the bank fund.
    const Json expense = db().query(QStringLiteral("SELECT type, amount::bigint AS amount, description, reference_id,"
                                                   " fund_type, is_auto FROM public.finance_records"
                                                   " WHERE store_id = $1 ORDER BY fund_type DESC"),
                                    {store});
    // Two rows, one per fund and not one per payment. The descending order puts cash before bank,
    // which the fixed indexes rely on.
    ASSERT_EQ(expense.size(), 2u);
    EXPECT_EQ(expense.at(0).at("fund_type"), "cash");
    EXPECT_EQ(expense.at(0).at("amount"), 5000000);
    EXPECT_EQ(expense.at(1).at("fund_type"), "bank");
    // 4,200,000 by transfer + 3,800,000 by MoMo = 8,000,000 in the bank fund. With the 5,000,000
    // in cash, this matches the period's total of 13,000,000.
    EXPECT_EQ(expense.at(1).at("amount"), 8000000);
    for (const Json &row : expense) {
        EXPECT_EQ(row.at("type"), "expense");
        EXPECT_EQ(row.at("description"), "Chi lương: Tháng 2/2026");
        EXPECT_EQ(row.at("reference_id"), feb.id.toStdString());
        EXPECT_EQ(row.at("is_auto"), true);
    }
    const Json closed =
        db().query(QStringLiteral("SELECT status, total_amount, paid_at IS NOT NULL AS paid,"
                                  " locked_at = paid_at AS relocked FROM public.payroll_periods WHERE id = $1"),
                   {feb.id});
    EXPECT_EQ(closed.at(0).at("status"), "paid");
    EXPECT_EQ(closed.at(0).at("total_amount").get<qint64>(), 13000000);
    EXPECT_EQ(closed.at(0).at("paid"), true);
    // Closing moves the lock time to the moment of payment, so the locked_at set at approval no
    // longer stands.
    EXPECT_EQ(closed.at(0).at("relocked"), true);
    EXPECT_EQ(recordOf(feb.id, p.quang).at("payment_method"), "momo");

    // Paying again changes nothing.
    const PaymentOutcome again = runSync(repo.markRecordPaid(quang, QStringLiteral("cash")));
    // The repeat names another method, cash, and is answered without an error. It neither closes
    // the period again nor replaces the stored momo, and the expense rows stay at two.
    EXPECT_FALSE(again.periodClosed);
    EXPECT_EQ(recordOf(feb.id, p.quang).at("payment_method"), "momo");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.finance_records WHERE store_id = $1"), {store}), 2);
    EXPECT_EQ(failureOf([&] { runSync(repo.updatePeriodStatus(feb.id, QStringLiteral("draft"))); }),
              "Kỳ lương đang ở trạng thái Đã trả, không thể chuyển sang Nháp");
}

// A fund nothing was paid from books nothing; the funds add up to the whole.
TEST_F(PayrollLive, APeriodPaidAllByTransferBooksOneBankExpense) {
    config(p.binh, QStringLiteral("Bình"), QStringLiteral("M2"), 5000000, 0, 0, 1);
    config(p.chi, QStringLiteral("Chi"), QStringLiteral("M2"), 4200000, 0, 0, 1);
    for (const QString &member : {p.binh, p.chi}) shift(member, local(2026, 4, 6, 8), local(2026, 4, 6, 16));
    const PayrollPeriodModel apr =
        period(QStringLiteral("2026-04-01"), QStringLiteral("2026-04-30"), QStringLiteral("Tháng 4/2026"));
    ASSERT_EQ(runSync(repo.generateForPeriod(apr)), 2);
    runSync(repo.updatePeriodStatus(apr.id, QStringLiteral("pending_review")));
    runSync(repo.updatePeriodStatus(apr.id, QStringLiteral("approved")));
    runSync(repo.markRecordPaid(idOf(recordOf(apr.id, p.binh)), QStringLiteral("transfer")));
    // This is the period's last unpaid record, so the one call both closes the period and books
    // the expense. Payments need the approval above, which in turn needs the review step.
    EXPECT_TRUE(runSync(repo.markRecordPaid(idOf(recordOf(apr.id, p.chi)), QStringLiteral("transfer"))).expenseBooked);
    // The whole result is compared, so a cash row of 0 would fail as well. The amount is 5,000,000
    // + 4,200,000, cast to bigint so that it compares as a whole number.
    EXPECT_EQ(db().query(QStringLiteral("SELECT fund_type, amount::bigint AS amount FROM public.finance_records"
                                        " WHERE store_id = $1"),
                         {store}),
              Json::parse(R"([{"fund_type":"bank","amount":9200000}])"));
    // A row under any other fund would be missing from the filtered sum and make the two sides
    // differ. PostgreSQL writes a true boolean as t.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(amount) FILTER (WHERE fund_type IN ('cash', 'bank'))"
                                    " = sum(amount) FROM public.finance_records WHERE store_id = $1"),
                     {store}),
              "t");
}

TEST_F(PayrollLive, ItemsMoveTheRecordAndThePeriodTotal) {
    config(p.binh, QStringLiteral("Bình"), QStringLiteral("M2"), 5000000, 0, 0, 1);
    shift(p.binh, local(2026, 3, 2, 8), local(2026, 3, 2, 16));
    const PayrollPeriodModel mar =
        period(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"), QStringLiteral("T3"));
    ASSERT_EQ(runSync(repo.generateForPeriod(mar)), 1);
    const QString id = idOf(recordOf(mar.id, p.binh));
    // The caller chooses the item's id, which is what lets a retry be recognised as the same
    // request.
    const QString itemId = testsupport::newUuid();
    EXPECT_EQ(runSync(repo.addItem(id, QStringLiteral("bonus"), QStringLiteral("Thưởng"), 200000, std::nullopt, itemId))
                  .outcome,
              app::rows::SaveOutcome::Written);
    // The same id again (a retry) adds nothing and answers whether it asks for what was stored.
    const Json first{{"p_id", itemId.toStdString()}, {"p_record_id", id.toStdString()}, {"p_item_type", "bonus"},
                     {"p_label", "Thưởng"}, {"p_amount", 200000}, {"p_note", nullptr}};
    // In jsonb's key order (shorter keys first).
    const Json stored{{"note", nullptr}, {"label", "Thưởng"}, {"amount", 200000}, {"item_type", "bonus"},
                      {"record_id", id.toStdString()}};
    // Each entry changes one argument of the first request. An equal amount or an empty note in
    // place of null still counts as the same request, while a different amount, label, type or
    // real note does not.
    const struct {
        const char *argument;
        Json value;
        bool same;
    } retries[] = {{"p_amount", 200000, true},       {"p_note", "", true},        {"p_amount", 300000, false},
                   {"p_label", "Thưởng Tết", false}, {"p_item_type", "allowance", false}, {"p_note", "ghi chú", false}};
    for (const auto &r : retries) {
        // A fresh copy for each round keeps one entry's change from leaking into the next.
        Json args = first;
        args[r.argument] = r.value;
        // The server function is called directly, because the test needs its raw answer with
        // created, same and stored.
        const Json answer = runSync(call(&device(p.lan, store), QStringLiteral("add_payroll_item"), args));
        EXPECT_EQ(answer.value("created", true), false) << r.argument;
        // The fallback is the opposite of what is expected, so an answer without the key fails
        // instead of passing by accident. The check on created does the same.
        EXPECT_EQ(answer.value("same", !r.same), r.same) << r.argument << ' ' << r.value.dump();
        EXPECT_EQ(answer.value("stored", Json()), stored) << r.argument;
        // Even the retry asking for 300,000 leaves the allowance at 200,000: what was stored first
        // wins and the difference is only reported.
        EXPECT_EQ(answer.value("record", Json()).value("allowance_total", Json()), 200000) << r.argument;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_items WHERE record_id = $1"), {id}), 1);
    const PayrollRecordModel after =
        runSync(repo.addItem(id, QStringLiteral("deduction"), QStringLiteral("Trừ"), 50000, QStringLiteral("ghi chú")))
            .record;
    EXPECT_EQ(after.allowanceTotal, 200000);
    // 5,000,000 + 200,000 − 50,000 = 5,150,000. The deduction item is already inside the gross
    // figure, while allowance_total keeps the bonus alone.
    EXPECT_EQ(after.grossPay, 5150000);
    EXPECT_EQ(after.netPay, 5150000);
    EXPECT_EQ(runSync(repo.fetchItems(id)).size(), 2);
    EXPECT_EQ(runSync(repo.fetchItems(id)).first().label, "Trừ"); // newest first
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_amount FROM public.payroll_periods WHERE id = $1"), {mar.id}),
              "5150000");
    EXPECT_EQ(failureOf([&] { runSync(repo.addItem(id, QStringLiteral("bonus"), QStringLiteral("x"), 0)); }),
              "Số tiền phải lớn hơn 0");
    EXPECT_EQ(failureOf([&] { runSync(repo.addItem(id, QStringLiteral("gift"), QStringLiteral("x"), 10)); }),
              "Loại khoản không hợp lệ");
    // An unknown id gives an empty result and not an error, so deleting an item twice does no
    // harm.
    EXPECT_FALSE(runSync(repo.deleteItem(testsupport::newUuid())));
    // Recomputing the total gives the figure already stored, which shows that the two added items
    // had kept it current and that the refused ones changed nothing.
    EXPECT_EQ(runSync(repo.updatePeriodTotal(mar.id)), 5150000);
}
