// A member disputes a payslip, the manager answers inside the record, the member reads the answer.
#include "ScreensLive.h"

#include "modules/tinhluong/screens/MyPayslipScreen.h"
#include "modules/tinhluong/screens/PeriodDetailScreen.h"
#include "modules/tinhluong/screens/RecordDetailScreen.h"
#include "modules/tinhluong/screens/TinhLuongScreen.h"
#include "modules/tinhluong/widgets/DisputeSection.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace payrollscreens;
using namespace app::tinhluong;

// Walks one dispute through the real screens in three sign-ins on the same store, finding widgets
// by object name and waiting for them to appear. The parts build on each other in order: the
// dispute submitted by the member is what raises the manager's banner, badge and reply button, and
// her reply is what the member's card and detail show at the end. ASSERT guards results that later
// lines use; EXPECT checks wording and lets the run go on.
TEST_F(ScreensLive, ADisputeTravelsFromTheMemberToTheManagerAndBack) {
    const PayrollPeriodModel june = juneWithRecords();

    // Bình sees only his payslip and disputes it.
    actAs(p.binh, store, true);
    show(new MyPayslipScreen);
    // The period holds two records, as the manager's page shows further down, so a single card
    // here means the other member's payslip is left out.
    ASSERT_TRUE(waitUntil([&] { return allVisible<QFrame>(QStringLiteral("myPayslipCard")).size() == 1; }));
    QPushButton *dispute = await<QPushButton>(QStringLiteral("myDisputeButton"));
    ASSERT_TRUE(dispute);
    EXPECT_EQ(dispute->text(), "Phản hồi / Khiếu nại");
    tap(dispute);
    auto *sheet = await<DisputeSheet>(QStringLiteral("disputeSheet"));
    ASSERT_TRUE(sheet);
    shots(QStringLiteral("payroll_my_dispute_sheet"));
    sheet->selectField(QStringLiteral("total_hours"));
    sheet->setMessage(QStringLiteral("Thiếu 1 giờ ngày 2/6"));
    sheet->submit();
    ASSERT_TRUE(await<QLabel>(QStringLiteral("myDisputeWaiting")));
    // The waiting label stands in place of the button, so the card offers no second dispute while
    // the first is open.
    EXPECT_FALSE(visible<QPushButton>(QStringLiteral("myDisputeButton")));
    shots(QStringLiteral("payroll_my_payslips_waiting"));

    // Lan: the banner, the record's badge, the dispute inside the record; her reply resolves it.
    actAs(p.lan, store, true);
    // Bình's window is destroyed before Lan's screen is shown, so none of his widgets are left to
    // be found by name.
    window.reset();
    auto *tab = show(new TinhLuongScreen);
    ASSERT_TRUE(await<QPushButton>(QStringLiteral("disputeBanner")));
    EXPECT_EQ(textOf(QStringLiteral("disputeBannerText")), "1 khiếu nại chưa xử lý");
    tap(visible<QPushButton>(QStringLiteral("disputeBanner")));
    EXPECT_EQ(snack(), "⚠️ Có 1 khiếu nại. Mở phiếu lương để trả lời.");
    shots(QStringLiteral("payroll_tab_dispute_banner"));
    // The wider window brings up the side panel with its dispute count. The text is read at once,
    // without a wait, so the resize has to be processed first.
    window->resize(701, 860);
    QApplication::processEvents();
    EXPECT_EQ(textOf(QStringLiteral("sideDisputes")), "1");
    window->resize(420, 860);

    tab->openPeriod(june);
    ASSERT_TRUE(waitUntil([&] { return allVisible<QWidget>(QStringLiteral("recordCard")).size() == 2; }));
    // Stays null when no card carries the name, which the assert after the loop turns into a
    // failure before the pointer is used.
    QWidget *binhCard = nullptr;
    for (QWidget *c : allVisible<QWidget>(QStringLiteral("recordCard")))
        if (c->findChild<QLabel *>(QStringLiteral("recordName"))->text() == QStringLiteral("Bình")) binhCard = c;
    ASSERT_TRUE(binhCard);
    // findChild also returns hidden widgets, so finding the badge proves nothing; its visibility
    // is what is awaited.
    ASSERT_TRUE(
        waitUntil([&] { return binhCard->findChild<QLabel *>(QStringLiteral("recordDisputeBadge"))->isVisible(); }));
    EXPECT_EQ(binhCard->findChild<QLabel *>(QStringLiteral("recordDisputeBadge"))->text(), "1");
    EXPECT_EQ(binhCard->findChild<QLabel *>(QStringLiteral("recordDisputeChip"))->text(), "🚨 1 khiếu nại");
    shots(QStringLiteral("payroll_period_dispute_badge"));
    tap(binhCard);
    ASSERT_TRUE(await<RecordDetailScreen>(QStringLiteral("recordDetailScreen")));
    ASSERT_TRUE(await<QPushButton>(QStringLiteral("disputeReply")));
    shots(QStringLiteral("payroll_record_dispute"));
    tap(visible<QPushButton>(QStringLiteral("disputeReply")));
    QPlainTextEdit *field = await<QPlainTextEdit>(QStringLiteral("disputeReplyField"));
    ASSERT_TRUE(field);
    field->setPlainText(QStringLiteral("Đã cộng bù 1 giờ"));
    shots(QStringLiteral("payroll_record_reply_dialog"));
    tap(visible<QPushButton>(QStringLiteral("disputeReplySend")));
    // The vanished reply button is the page's sign that the answer was taken. Going back before
    // that would let the checks below run too early.
    ASSERT_TRUE(waitUntil([&] { return !visible<QPushButton>(QStringLiteral("disputeReply")); }));
    // Back on the period, then the tab: the badge and the banner are gone.
    window->nav->maybePop();
    // Tab, period page and record page make a depth of 3, so the first pop leaves 2 and the second
    // leaves 1.
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return allVisible<QLabel>(QStringLiteral("recordDisputeBadge")).isEmpty(); }));
    window->nav->maybePop();
    // The open count must be loaded first; while it is still being read, a missing banner would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == 1 && env.loaded(openDisputesCountProvider); }));
    EXPECT_FALSE(visible<QPushButton>(QStringLiteral("disputeBanner")));

    // Bình reads the answer; a closed dispute offers a new one.
    actAs(p.binh, store, true);
    window.reset();
    show(new MyPayslipScreen);
    // The button is null until the card is drawn, so presence and the new wording are awaited
    // together.
    ASSERT_TRUE(waitUntil([&] {
        QPushButton *again = visible<QPushButton>(QStringLiteral("myDisputeButton"));
        return again && again->text() == QStringLiteral("Gửi khiếu nại mới");
    }));
    tap(allVisible<QFrame>(QStringLiteral("myPayslipCard")).value(0));
    ASSERT_TRUE(await<QLabel>(QStringLiteral("managerReply")));
    EXPECT_EQ(textOf(QStringLiteral("managerReply")), "Đã cộng bù 1 giờ");
    EXPECT_EQ(textOf(QStringLiteral("replyState")), "Đã xử lý");
    // The total_hours key picked in the sheet comes back as this topic wording.
    EXPECT_EQ(textOf(QStringLiteral("replyTopic")), "Giờ làm sai");
    shots(QStringLiteral("payroll_my_payslip_detail"));
}
