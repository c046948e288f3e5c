// A pay run on the screens: the payroll tab, a new period, generation, review, approval and payment.
#include "ScreensLive.h"

#include "modules/tinhluong/screens/CreatePeriodSheet.h"
#include "modules/tinhluong/screens/PeriodDetailScreen.h"
#include "modules/tinhluong/screens/TinhLuongScreen.h"

#include "support/RelayedClient.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>

using namespace payrollscreens;
using namespace app::tinhluong;

namespace {

// Takes pay periods through the payroll tab, the create sheet, the period page and the pay sheet,
// comparing what is shown with what the database holds. The tests sign in as Lan, mostly set a
// fixed today, and act through taps, while the repository or plain SQL plays another device
// changing data behind the page. A period moves from draft to pending review to approved, and
// becomes paid with its last record. Pages read their data again after a change, so results are
// mostly awaited, not read at once.
class PayRunLive : public ScreensLive {
protected:
    // Opens the period card named `name` on the payroll tab (the period page on top).
    PeriodDetailScreen *openPeriodCard(const QString &name) {
        // Set inside the wait, which searches the cards anew on each turn because the list may
        // still be loading. If several cards share the name, the last one is taken.
        QWidget *card = nullptr;
        if (!waitUntil([&] {
                for (QWidget *c : allVisible<QWidget>(QStringLiteral("periodCard")))
                    if (c->findChild<QLabel *>(QStringLiteral("periodName"))->text() == name) card = c;
                return card != nullptr;
            }))
            ADD_FAILURE() << "no period card \"" << name.toStdString() << "\" among "
                          << allVisible<QWidget>(QStringLiteral("periodCard")).size() << " shown";
        tap(card);
        return await<PeriodDetailScreen>(QStringLiteral("periodDetailScreen"));
    }
};

} // namespace

// Follows one period from an empty tab to its last payment. Each stage needs the one before it:
// records need shifts and salary settings, payment needs approval, and the expenses need the
// payments.
TEST_F(PayRunLive, FromANewPeriodToThePaidSalaries) {
    // The three salaries add up to 5,000,000 + 4,200,000 + 3,800,000 = 13,000,000, the total
    // expected on the page, in the funds and on the tab.
    config(p.binh, QStringLiteral("Bình"), QStringLiteral("M2"), 5000000, 0, 0, 1);
    config(p.chi, QStringLiteral("Chi"), QStringLiteral("M2"), 4200000, 0, 0, 1);
    config(p.quang, QStringLiteral("Quang"), QStringLiteral("M2"), 3800000, 0, 0, 1);
    // One shift each, on 9 February 2028 from 8 to 16, gives generation a record to make for each
    // of the three members.
    for (const QString &member : {p.binh, p.chi, p.quang}) shift(member, local(2028, 2, 9, 8), local(2028, 2, 9, 16));
    actAs(p.lan, store, true);
    today(QDate(2028, 2, 15));

    auto *screen = show(new TinhLuongScreen);
    // Awaiting the empty label shows the list has been read, so the figures below are final and
    // not placeholders.
    ASSERT_TRUE(await<QLabel>(QStringLiteral("periodsEmpty")));
    EXPECT_EQ(textOf(QStringLiteral("newestPeriodName")), "—");
    EXPECT_EQ(textOf(QStringLiteral("newestPeriodTotal")), "0đ");
    EXPECT_EQ(textOf(QStringLiteral("paidPill")), "0/0 kỳ đã trả");
    shots(QStringLiteral("payroll_tab_empty"));

    // The create sheet proposes this month.
    tap(visible<QPushButton>(QStringLiteral("actionCreatePeriod")));
    auto *sheet = await<CreatePeriodSheet>(QStringLiteral("createPeriodSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(visible<QPushButton>(QStringLiteral("periodFrom"))->text(), "01/02/2028");
    // 2028 is a leap year, so the proposed month ends on the 29th.
    EXPECT_EQ(visible<QPushButton>(QStringLiteral("periodTo"))->text(), "29/02/2028");
    EXPECT_EQ(visible<QLineEdit>(QStringLiteral("periodName"))->text(), "Tháng 2/2028");
    shots(QStringLiteral("payroll_create_sheet"));
    // A typed name stays when a first day is picked; a first day after the last is refused with the entries kept.
    QLineEdit *nameField = visible<QLineEdit>(QStringLiteral("periodName"));
    // With the whole text selected, the insert replaces the proposed name instead of adding to it.
    nameField->selectAll();
    nameField->insert(QStringLiteral("Lương tháng hai"));
    // The last day is still 29 February, so 1 March makes the range run backwards. The name must
    // not turn into March's.
    sheet->setFromDate(QDate(2028, 3, 1));
    EXPECT_EQ(sheet->name(), "Lương tháng hai");
    tap(visible<QPushButton>(QStringLiteral("createPeriod")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lỗi: Ngày bắt đầu không được sau ngày kết thúc"); }));
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("createPeriod"))->isEnabled());
    EXPECT_EQ(sheet->name(), "Lương tháng hai");
    // A cleared name is given the picked month's again.
    nameField->selectAll();
    // Deletes the selected text in one key press and leaves the field empty, which lets the next
    // picked day fill the name again.
    QTest::keyClick(nameField, Qt::Key_Backspace);
    sheet->setFromDate(QDate(2028, 2, 1));
    EXPECT_EQ(sheet->name(), "Tháng 2/2028");
    tap(visible<QPushButton>(QStringLiteral("createPeriod")));
    ASSERT_TRUE(waitUntil([&] { return !visible<CreatePeriodSheet>(QStringLiteral("createPeriodSheet")); }));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("periodCard")).size() == 1; }));
    EXPECT_EQ(textOf(QStringLiteral("paidPill")), "0/1 kỳ đã trả");
    // Exactly one row: the refused attempt before it stored nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_periods WHERE store_id = $1"), {store}), 1);

    // Generation from the time clock's shifts and the salary settings.
    PeriodDetailScreen *page = openPeriodCard(QStringLiteral("Tháng 2/2028"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(await<QLabel>(QStringLiteral("recordsEmpty")));
    EXPECT_EQ(visible<QPushButton>(QStringLiteral("periodStep"))->text(), "Gửi duyệt");
    shots(QStringLiteral("payroll_period_draft_empty"));
    tap(visible<QPushButton>(QStringLiteral("openGeneration")));
    auto *generation = await<GenerationSheet>(QStringLiteral("generationSheet"));
    ASSERT_TRUE(generation);
    shots(QStringLiteral("payroll_generation_sheet"));
    tap(visible<QPushButton>(QStringLiteral("generateRecords")));
    ASSERT_TRUE(waitUntil([&] { return generation->message() == QStringLiteral("Đã tạo 3 phiếu lương ✅"); }));
    shots(QStringLiteral("payroll_generation_done"));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("recordCard")).size() == 3; }));
    EXPECT_EQ(textOf(QStringLiteral("periodSummaryTotal")), "13.000.000đ");
    EXPECT_EQ(textOf(QStringLiteral("periodSummaryCount")), "3 nhân viên");
    // Salaries can be paid only once the period is approved, so a draft offers no pay button.
    EXPECT_TRUE(allVisible<QPushButton>(QStringLiteral("recordPay")).isEmpty());
    shots(QStringLiteral("payroll_period_draft"));

    // "Gửi duyệt" closes the page; "Duyệt" too.
    tap(visible<QPushButton>(QStringLiteral("periodStep")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Đã gửi duyệt ✅"); }));
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == 1; }));
    // The accepted step closed the earlier page, so the old pointer is replaced by the page opened
    // now.
    page = openPeriodCard(QStringLiteral("Tháng 2/2028"));
    // The card may still carry the period as listed before it was sent; the page reads where it is.
    tapWhenShown(QStringLiteral("periodStep"), [](const QList<QWidget *> &step) {
        // value(0) gives null for an empty list and the cast keeps it null, so the condition is
        // simply not met until the button exists.
        auto *button = qobject_cast<QPushButton *>(step.value(0));
        return button && button->text() == QStringLiteral("Duyệt") && button->isEnabled();
    });
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Đã duyệt ✅"); }));
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == 1; }));

    // Approved: "Trả" on every record, no step.
    page = openPeriodCard(QStringLiteral("Tháng 2/2028"));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QPushButton>(QStringLiteral("recordPay")).size() == 3; }));
    EXPECT_FALSE(visible<QPushButton>(QStringLiteral("periodStep")));
    shots(QStringLiteral("payroll_period_approved"));
    // One method for each round of the loop, so both the cash fund and the bank fund receive
    // payments.
    const QStringList methods = {QStringLiteral("pay_cash"), QStringLiteral("pay_transfer"),
                                 QStringLiteral("pay_momo")};
    // Copied before the loop, so the records can be looked up by id without going through the page
    // again.
    const QString periodId = page->period().id;
    for (int i = 0; i < 3; ++i) {
        // The page as read again after the last payment: its records loaded, the unpaid ones offered.
        tapWhenShown(QStringLiteral("recordPay"), [&](const QList<QWidget *> &offered) {
            // The number of unpaid records falls 3, 2, 1 as i goes 0, 1, 2. Waiting for that
            // number and for enabled buttons keeps the tap off a button drawn before the last
            // payment was read.
            return env.loaded(payrollRecordsProvider(periodId)) && offered.size() == 3 - i &&
                   std::all_of(offered.begin(), offered.end(), [](QWidget *w) { return w->isEnabled(); });
        });
        ASSERT_TRUE(await<QWidget>(QStringLiteral("paySheet")));
        if (i == 0) shots(QStringLiteral("payroll_pay_sheet"));
        tap(visible<QPushButton>(methods[i]));
        // Only the start is compared, because the name that follows depends on whose record was
        // paid.
        ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Đã trả lương ")); }));
        ASSERT_TRUE(waitUntil([&] { return allVisible<QLabel>(QStringLiteral("recordPaid")).size() == i + 1; }));
        // The next round waits for a message with the same start, so one left over from this
        // payment would satisfy it too early.
        platform::ui::Snack::hide(window.get());
    }
    // The page follows its period: paid with its last record.
    EXPECT_TRUE(waitUntil([&] { return textOf(QStringLiteral("periodSummaryStatus")) == QStringLiteral("Đã trả"); }))
        << textOf(QStringLiteral("periodSummaryStatus")).toStdString();
    shots(QStringLiteral("payroll_period_paid"));

    // One expense per fund paid from: the cash payment in the cash fund, transfer and MoMo in the bank fund.
    const Json expense =
        db().query(QStringLiteral("SELECT f.fund_type, f.amount::bigint AS amount, f.description,"
                                  " (SELECT sum(net_pay) FROM public.payroll_records r WHERE r.store_id = f.store_id"
                                  "   AND (r.payment_method = 'cash') = (f.fund_type = 'cash'))::bigint AS paid"
                                  " FROM public.finance_records f WHERE f.store_id = $1 ORDER BY f.fund_type DESC"),
                   {store});
    // Three payments give two rows, as transfer and MoMo share the bank fund. Descending order
    // puts cash before bank, which the fixed indexes below rely on.
    ASSERT_EQ(expense.size(), 2u);
    EXPECT_EQ(expense.at(0).at("fund_type"), "cash");
    EXPECT_EQ(expense.at(1).at("fund_type"), "bank");
    for (const Json &row : expense) {
        // The query computes paid from the net pay of the records whose method belongs to that
        // fund, so each expense is checked against its own payments.
        EXPECT_EQ(row.at("amount"), row.at("paid"));
        EXPECT_EQ(row.at("description"), "Chi lương: Tháng 2/2028");
    }
    // The two funds together must hold the full 13,000,000, so no payment is missing or counted
    // twice.
    EXPECT_EQ(expense.at(0).at("amount").get<qint64>() + expense.at(1).at("amount").get<qint64>(), 13000000);

    // The list reads the periods again once the page's return reaches it (a later turn): the figures are awaited.
    window->nav->maybePop();
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == 1 && env.loaded(payrollPeriodsProvider); }));
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("paidPill")) == QStringLiteral("1/1 kỳ đã trả"); }));
    EXPECT_TRUE(waitUntil([&] { return textOf(QStringLiteral("newestPeriodTotal")) == "13.000.000đ"; }))
        << textOf(QStringLiteral("newestPeriodTotal")).toStdString();
    shots(QStringLiteral("payroll_tab_paid"));
    EXPECT_FALSE(screen->sidePanelShown());
    // The side panel is hidden at the starting width and appears at 701. The events have to run
    // before its state is read.
    window->resize(701, 860);
    QApplication::processEvents();
    EXPECT_TRUE(screen->sidePanelShown());
    EXPECT_TRUE(waitUntil([&] { return textOf(QStringLiteral("sidePaid")) == "1"; }))
        << textOf(QStringLiteral("sidePaid")).toStdString();
    // Without open disputes the side panel shows no dispute figure.
    EXPECT_FALSE(visible<QLabel>(QStringLiteral("sideDisputes")));
}

// Lets an open page fall behind the database twice, once for a status step and once for a payment.
// In both cases the server's message must be shown and the page must then catch up with the stored
// status.
TEST_F(PayRunLive, StepsRefusedByTheServerShowItsMessage) {
    juneWithRecords();
    actAs(p.lan, store, true);
    // As listed, with its total: the page has nothing to correct, and reads the period only when it opens.
    const PayrollPeriodModel june = runSync(repo.fetchPeriods()).value(0);
    show(new PeriodDetailScreen(june));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("recordCard")).size() == 2; }));
    // The page's own reads have to finish before the status is changed. Otherwise it could pick up
    // the new status, and there would be no refusal to see.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(payrollPeriodsProvider); }));
    // Another device moves the period on meanwhile (no feed here: only the refusal tells).
    runSync(repo.updatePeriodStatus(june.id, QStringLiteral("pending_review")));
    runSync(repo.updatePeriodStatus(june.id, QStringLiteral("approved")));
    tap(visible<QPushButton>(QStringLiteral("periodStep")));
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: ")); }))
        << snack().toStdString() << " | step " << visible<QPushButton>(QStringLiteral("periodStep")) << " | "
        << scalar(QStringLiteral("SELECT status FROM public.payroll_periods WHERE id = $1"), {june.id}).toStdString();
    // The page asks for pending review, but the period is already approved, so the message names
    // both states.
    EXPECT_EQ(snack(), "Lỗi: Kỳ lương đang ở trạng thái Đã duyệt, không thể chuyển sang Chờ duyệt");
    // The page then reads where the period is: approved, its records to pay.
    EXPECT_TRUE(waitUntil([&] {
        return textOf(QStringLiteral("periodSummaryStatus")) == QStringLiteral("Đã duyệt") &&
               allVisible<QPushButton>(QStringLiteral("recordPay")).size() == 2;
    })) << textOf(QStringLiteral("periodSummaryStatus")).toStdString();
    EXPECT_FALSE(visible<QPushButton>(QStringLiteral("periodStep")));
    // An accepted step closes the page; a refused one leaves it open.
    EXPECT_EQ(window->nav->depth(), 1);
    shots(QStringLiteral("payroll_period_step_refused"));

    // A payment the server refuses: the period was put back to review behind this page's back.
    PayrollPeriodModel approved = june;
    approved.status = QStringLiteral("approved");
    window.reset();
    show(new PeriodDetailScreen(approved));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QPushButton>(QStringLiteral("recordPay")).size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return env.loaded(payrollPeriodsProvider); }));
    // Plain SQL is used because the server refuses to move an approved period back to pending
    // review, as the message above shows.
    db().exec(
        QStringLiteral("UPDATE public.payroll_periods SET status = 'pending_review' WHERE id = '%1'").arg(june.id));
    tapWhenShown(QStringLiteral("recordPay"), [](const QList<QWidget *> &offered) { return offered.size() == 2; });
    ASSERT_TRUE(await<QWidget>(QStringLiteral("paySheet")));
    tap(visible<QPushButton>(QStringLiteral("pay_cash")));
    // The pay sheet could be opened from the outdated page; the refusal comes only when the
    // payment is sent.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lỗi: Chỉ trả lương khi kỳ lương đã được duyệt"); }));
    // Read again: pending review, nothing to pay, "Duyệt" offered.
    ASSERT_TRUE(waitUntil([&] {
        return textOf(QStringLiteral("periodSummaryStatus")) == QStringLiteral("Chờ duyệt") &&
               allVisible<QPushButton>(QStringLiteral("recordPay")).isEmpty();
    })) << textOf(QStringLiteral("periodSummaryStatus")).toStdString();
    EXPECT_EQ(visible<QPushButton>(QStringLiteral("periodStep"))->text(), "Duyệt");
    // Looks past the screen: the refused payment must not have marked a record as paid in the
    // database.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_records WHERE period_id = $1"
                                   " AND payment_status = 'paid'"),
                    {june.id}),
              0);
    shots(QStringLiteral("payroll_pay_refused"));
}

// A period whose days meet another's is refused by the back end; the sheet says why and keeps what was typed.
TEST_F(PayRunLive, AnOverlappingPeriodIsRefusedOnTheSheet) {
    actAs(p.lan, store, true);
    // Stored before the tab is shown, so it is the one card listed and the period that the new one
    // collides with.
    period(QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"), QStringLiteral("Tháng 12/2026"));
    today(QDate(2026, 12, 15));
    show(new TinhLuongScreen);
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("periodCard")).size() == 1; }));
    tap(visible<QPushButton>(QStringLiteral("actionCreatePeriod")));
    auto *sheet = await<CreatePeriodSheet>(QStringLiteral("createPeriodSheet"));
    ASSERT_TRUE(sheet);
    QLineEdit *nameField = visible<QLineEdit>(QStringLiteral("periodName"));
    nameField->selectAll();
    nameField->insert(QStringLiteral("Tuần 14–20/12"));
    // 14 to 20 December lies wholly within the stored 1 to 31 December, so the range is valid in
    // itself but overlaps.
    sheet->setFromDate(QDate(2026, 12, 14));
    sheet->setToDate(QDate(2026, 12, 20));
    tap(visible<QPushButton>(QStringLiteral("createPeriod")));
    ASSERT_TRUE(waitUntil([&] {
        return snack() ==
               QStringLiteral("Lỗi: Kỳ lương trùng thời gian với kỳ \"Tháng 12/2026\" (01/12/2026 – 31/12/2026)");
    }));
    // A refusal keeps the sheet open with its button enabled, so the dates can be changed and sent
    // again.
    EXPECT_TRUE(visible<CreatePeriodSheet>(QStringLiteral("createPeriodSheet")));
    EXPECT_EQ(sheet->name(), QStringLiteral("Tuần 14–20/12"));
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("createPeriod"))->isEnabled());
    shots(QStringLiteral("payroll_create_overlap_refused"));

    // The next days are free: the typed name stays through the picks and the period is made.
    sheet->setFromDate(QDate(2027, 1, 1));
    sheet->setToDate(QDate(2027, 1, 7));
    // The typed name stays although it no longer matches the dates; only a name that was not typed
    // follows the picks.
    EXPECT_EQ(sheet->name(), QStringLiteral("Tuần 14–20/12"));
    tap(visible<QPushButton>(QStringLiteral("createPeriod")));
    ASSERT_TRUE(waitUntil([&] { return !visible<CreatePeriodSheet>(QStringLiteral("createPeriodSheet")); }));
    // The period stored at the start and the one just made; the refused attempt added none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_periods WHERE store_id = $1"), {store}), 2);
}

// Covers three edges: a period without shifts, a period past draft without records, and a today
// beyond the date picker's range. The window is rebuilt between them, so each page starts from its
// own data.
TEST_F(PayRunLive, GenerationWithoutShiftsSaysSoAndTheDateRangeHoldsItsEnds) {
    actAs(p.lan, store, true);
    const PayrollPeriodModel empty =
        period(QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31"), QStringLiteral("Tháng 1/2025"));
    show(new PeriodDetailScreen(empty));
    tap(await<QPushButton>(QStringLiteral("openGeneration")));
    auto *generation = await<GenerationSheet>(QStringLiteral("generationSheet"));
    ASSERT_TRUE(generation);
    tap(visible<QPushButton>(QStringLiteral("generateRecords")));
    // Waits for any message first, so that a wrong one fails the comparison below with its text
    // shown.
    ASSERT_TRUE(waitUntil([&] { return !generation->message().isEmpty(); }));
    EXPECT_EQ(generation->message(), "Không có dữ liệu chấm công trong kỳ này.");
    // Finding nothing is not final: generation can be tried again from the same sheet.
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("generateRecords"))->isEnabled());

    // A non-draft period without records offers no generation.
    runSync(repo.updatePeriodStatus(empty.id, QStringLiteral("pending_review")));
    // The repository call changes the stored period only; this copy is given the same status so
    // that the page opens with it.
    PayrollPeriodModel pending = empty;
    pending.status = QStringLiteral("pending_review");
    window.reset();
    show(new PeriodDetailScreen(pending));
    ASSERT_TRUE(await<QLabel>(QStringLiteral("recordsEmpty")));
    EXPECT_FALSE(visible<QPushButton>(QStringLiteral("openGeneration")));
    EXPECT_EQ(visible<QPushButton>(QStringLiteral("periodStep"))->text(), "Duyệt");

    // Today after the picker's last day: the new period still takes today's month; the picker opens at its end.
    today(QDate(2031, 5, 20));
    window.reset();
    show(new TinhLuongScreen);
    tap(await<QPushButton>(QStringLiteral("actionCreatePeriod")));
    auto *sheet = await<CreatePeriodSheet>(QStringLiteral("createPeriodSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->name(), "Tháng 5/2031");
    sheet->pickFrom();
    auto *calendar = await<QCalendarWidget>(QStringLiteral("pickerCalendar"));
    ASSERT_TRUE(calendar);
    // Today, 20 May 2031, is past the picker's last day, so the selection is pulled back to 1
    // January 2030.
    EXPECT_EQ(calendar->selectedDate(), QDate(2030, 1, 1));
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 1, 1));
    shots(QStringLiteral("payroll_create_date_picker"));
    tap(visible<QPushButton>(QStringLiteral("pickerConfirm")));
    // Confirming without choosing a day takes the one preselected by the picker.
    ASSERT_TRUE(waitUntil([&] { return sheet->fromDate() == QDate(2030, 1, 1); }));
    // The name was not typed, so it follows the new first day, while the last day keeps the 31 May
    // 2031 proposed at the start.
    EXPECT_EQ(sheet->name(), "Tháng 1/2030");
    EXPECT_EQ(sheet->toDate(), QDate(2031, 5, 31));
}

// Covers a create request that reaches the database although its answer is lost. Sent again
// unchanged, it must end with the one stored period; sent again with another name, it must point
// to the stored period and neither rename it nor add a second.
TEST_F(PayRunLive, ARetryAfterALostAnswerNeverCreatesTheEditedPeriod) {
    actAs(p.lan, store, true);
    today(QDate(2028, 5, 10));
    // Made after the sign-in and before the tab is shown, so the screen's requests go through the
    // proxy that can drop answers.
    testsupport::RelayedClient relayed(db().mintUserToken(p.lan), store);
    show(new TinhLuongScreen);
    // Gives the store's periods as JSON text sorted by first day, so one string comparison covers
    // their names, number and order.
    const auto periods = [&] {
        return db().query(QStringLiteral("SELECT name, from_date::text AS f FROM public.payroll_periods"
                                         " WHERE store_id = $1 ORDER BY from_date"),
                          {store})
            .dump();
    };
    // Sends the open sheet while the proxy drops the answer, and waits until the sheet is idle and
    // says the outcome is unknown. Answers are let through again at the end, so the caller's next
    // attempt gets a reply.
    const auto lostCreate = [&](CreatePeriodSheet *sheet) {
        relayed.proxy.loseAnswersTo("POST /rest/v1/payroll_periods");
        tap(visible<QPushButton>(QStringLiteral("createPeriod")));
        EXPECT_TRUE(waitUntil([&] { return !sheet->isBusy() && sheet->saveNotice()->isVisible(); }));
        EXPECT_EQ(sheet->saveNotice()->text(), app::rows::outcomeUnknownNotice());
        relayed.proxy.keepAnswers();
    };

    // Created again unchanged: the period that landed, once, and the sheet closes.
    tap(await<QPushButton>(QStringLiteral("actionCreatePeriod")));
    auto *sheet = await<CreatePeriodSheet>(QStringLiteral("createPeriodSheet"));
    ASSERT_TRUE(sheet);
    lostCreate(sheet);
    // The row is there although the sheet got no answer, which is what makes the next attempt a
    // repeat.
    EXPECT_EQ(periods(), R"([{"name":"Tháng 5/2028","f":"2028-05-01"}])");
    tap(visible<QPushButton>(QStringLiteral("createPeriod")));
    ASSERT_TRUE(waitUntil([&] { return !visible<CreatePeriodSheet>(QStringLiteral("createPeriodSheet")); }));
    EXPECT_EQ(periods(), R"([{"name":"Tháng 5/2028","f":"2028-05-01"}])");

    // Renamed before creating again: the stored period is named, listed, and not renamed.
    tap(await<QPushButton>(QStringLiteral("actionCreatePeriod")));
    sheet = await<CreatePeriodSheet>(QStringLiteral("createPeriodSheet"));
    ASSERT_TRUE(sheet);
    // June does not overlap the May period stored above, so the dates themselves give no reason
    // for a refusal. The untouched name follows the pick and is stored as Tháng 6/2028.
    sheet->setFromDate(QDate(2028, 6, 1));
    sheet->setToDate(QDate(2028, 6, 30));
    lostCreate(sheet);
    // Changed only after the first request has landed, so the sheet and the stored row now differ
    // in name.
    visible<QLineEdit>(QStringLiteral("periodName"))->setText(QStringLiteral("Lương tháng sáu"));
    tap(visible<QPushButton>(QStringLiteral("createPeriod")));
    const QString stored = QStringLiteral("Kỳ lương đã được lưu trước đó với tên \"Tháng 6/2028\" (01/06/2028 – "
                                          "30/06/2028). Kỳ lương đó đã có trong danh sách; kỳ mới không được trùng ngày với nó.");
    // The notice already shows the text about the unknown outcome, so the wait is for the exact
    // new text and not just for a visible notice.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy() && sheet->saveNotice()->text() == stored; }))
        << sheet->saveNotice()->text().toStdString();
    // Comparing with the earlier pointer shows that the same sheet is still open, not a new one.
    EXPECT_EQ(visible<CreatePeriodSheet>(QStringLiteral("createPeriodSheet")), sheet);
    EXPECT_EQ(snack(), stored);
    // June keeps the name it was first sent with, and the edited name appears nowhere.
    EXPECT_EQ(periods(), R"([{"name":"Tháng 5/2028","f":"2028-05-01"},{"name":"Tháng 6/2028","f":"2028-06-01"}])");
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("periodCard")).size() == 2; }));
    platform::ui::Snack::hide(window.get()); // the sheet under the message
    shot(QStringLiteral("payroll_create_stored_earlier"));
    // The relayed client is a local and goes away when this body ends, while the window belongs to
    // the fixture and would outlive it. Dropping the window here keeps the screens from being left
    // without their client.
    window.reset();
}
