// The member's own payslips: only theirs, only this store's, through sign-outs on one device; the card's figures,
// the dispute area and the detail sheet.
#include "ScreensLive.h"

#include "modules/tinhluong/TinhLuongRouteScreen.h"
#include "modules/tinhluong/screens/MyPayslipScreen.h"

#include <QPushButton>

using namespace payrollscreens;
using namespace app::tinhluong;

namespace {

// Checks which payslips a member gets when accounts and stores change under one open screen. The
// test fills two periods of one store and one of a second store, then signs in and out without
// rebuilding the window, so the screen itself has to drop the previous member's cards.
// periodsShown turns the visible cards into short strings, which lets whole lists be compared and
// makes any leftover or foreign payslip fail the check.
class MyPayslipsLive : public ScreensLive {
protected:
    // Joins period name and net pay with a slash, in the order the cards are found, for example
    // Tháng 7/2025/1.500.000đ. Each card must have both labels, as they are used unchecked.
    QStringList periodsShown() const {
        QStringList out;
        for (QFrame *card : allVisible<QFrame>(QStringLiteral("myPayslipCard")))
            out << card->findChild<QLabel *>(QStringLiteral("myPayslipPeriod"))->text() + QLatin1Char('/') +
                       card->findChild<QLabel *>(QStringLiteral("myNet"))->text();
        return out;
    }
    // Clears the session and lets the open screen react before the next sign-in; the window is
    // kept on purpose.
    void signOut() {
        env.container().notifier(app::sessionProvider).clear();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(MyPayslipsLive, EachMemberSeesOnlyTheirOwnInThisStore) {
    const QString draft = sqlPeriod(QStringLiteral("Tháng 7/2025"), QStringLiteral("2025-07-01"),
                                    QStringLiteral("2025-07-31"), QStringLiteral("draft"));
    const QString paid = sqlPeriod(QStringLiteral("Tháng 6/2025"), QStringLiteral("2025-06-01"),
                                   QStringLiteral("2025-06-30"), QStringLiteral("paid"));
    sqlRecord(paid, p.binh, QStringLiteral("Bình"), 4000000);
    sqlRecord(draft, p.binh, QStringLiteral("Bình"), 1500000);
    sqlRecord(draft, p.chi, QStringLiteral("Chi Bình"), 2000000); // her name holds his
    // The period id alone is enough here, as Bình's is the only record in the paid period. Its two
    // absent days and one late arrival are read back from the card below.
    db().exec(QStringLiteral("UPDATE public.payroll_records SET payment_status = 'paid', absent_days = 2,"
                             " salary_mode = 'M2', deduction_late = 50000, late_count = 1 WHERE period_id = '%1'")
                  .arg(paid));
    // An hourly record with absent days stored before they were left out of hourly pay: shown as none.
    db().exec(QStringLiteral("UPDATE public.payroll_records SET absent_days = 25 WHERE period_id = '%1'").arg(draft));
    // Twenty minutes worked, no overtime: hours with one decimal.
    db().exec(QStringLiteral("UPDATE public.payroll_records SET total_seconds = 1200, overtime_seconds = 0"
                             " WHERE period_id = '%1' AND user_id = '%2'")
                  .arg(draft, p.binh));
    // Moves June's record back a day, so that creation times agree with the order expected below,
    // July before June.
    db().exec(QStringLiteral("UPDATE public.payroll_records SET created_at = now() - interval '1 day'"
                             " WHERE period_id = '%1'")
                  .arg(paid));
    // Bình also works in store B.
    db().exec(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ('%1', '%2', 'waiter')")
                  .arg(p.binh, p.storeB));
    const QString storeBPeriod =
        scalar(QStringLiteral("INSERT INTO public.payroll_periods (id, store_id, name, from_date, to_date) VALUES"
                              " (gen_random_uuid(), $1, 'Kỳ quán B', '2025-07-01', '2025-07-31') RETURNING id"),
               {p.storeB});
    // The amount differs from his two records in the first store, so a payslip shown in the wrong
    // store is easy to tell.
    sqlRecord(storeBPeriod, p.binh, QStringLiteral("Bình"), 9000000, p.storeB);

    actAs(p.binh, store, true);
    show(new app::TinhLuongRouteScreen);
    ASSERT_TRUE(waitUntil([&] { return periodsShown().size() == 2; }));
    EXPECT_EQ(periodsShown(),
              (QStringList{QStringLiteral("Tháng 7/2025/1.500.000đ"), QStringLiteral("Tháng 6/2025/4.000.000đ")}));
    const QList<QFrame *> cards = allVisible<QFrame>(QStringLiteral("myPayslipCard"));
    EXPECT_EQ(cards[1]->findChild<QLabel *>(QStringLiteral("myPayslipStatus"))->text(), "Đã trả");
    EXPECT_EQ(cards[1]->findChild<QLabel *>(QStringLiteral("myAbsent"))->text(), "2ngày");
    // The record holds 25 absent days, yet the hourly card must show 0.
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("myAbsent"))->text(), "0ngày");
    EXPECT_EQ(cards[1]->findChild<QLabel *>(QStringLiteral("myLate"))->text(), "1lần");
    // 1200 seconds divided by 3600 is 0.33 hours, shown as 0.3h.
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("myHours"))->text(), "0.3h");
    EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("myOvertime"))->text(), "0.0h");
    EXPECT_EQ(cards[1]->findChild<QLabel *>(QStringLiteral("myHours"))->text(), "8.0h");
    // The paid payslip offers no dispute, while the draft one does once its dispute area has
    // loaded.
    EXPECT_FALSE(cards[1]->findChild<QPushButton *>(QStringLiteral("myDisputeButton")));
    ASSERT_TRUE(waitUntil([&] { return cards[0]->findChild<QPushButton *>(QStringLiteral("myDisputeButton")); }));
    shots(QStringLiteral("payroll_my_payslips"));
    tap(cards[1]);
    ASSERT_TRUE(await<QWidget>(QStringLiteral("payslipDetailSheet")));
    EXPECT_EQ(textOf(QStringLiteral("detailAbsent")), "2 ngày");
    EXPECT_TRUE(await<QLabel>(QStringLiteral("detailNoDisputes")));
    shots(QStringLiteral("payroll_my_payslip_sheet"));
    // The detail sheet is closed before signing out, so the next member starts from the bare list.
    window->nav->maybePop();

    // Signed out, then Chi on the same device: her payslip only.
    signOut();
    actAs(p.chi, store, true);
    // The whole list is compared, so one remaining card of Bình's would keep this wait from ending
    // well.
    ASSERT_TRUE(waitUntil([&] { return periodsShown() == QStringList{QStringLiteral("Tháng 7/2025/2.000.000đ")}; }));

    // Bình again, now in store B: only that store's payslip.
    signOut();
    actAs(p.binh, p.storeB, true);
    ASSERT_TRUE(waitUntil([&] { return periodsShown() == QStringList{QStringLiteral("Kỳ quán B/9.000.000đ")}; }));

    // A member with nothing here.
    signOut();
    actAs(p.quang, store, true);
    // The empty label is awaited first; without it, a list still loading would also count as
    // having no cards.
    ASSERT_TRUE(await<QLabel>(QStringLiteral("myPayslipEmpty")));
    EXPECT_TRUE(periodsShown().isEmpty());
    shots(QStringLiteral("payroll_my_payslips_empty"));
}
