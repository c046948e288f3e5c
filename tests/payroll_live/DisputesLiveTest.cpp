// The member's dispute sheet and the managers' dispute section, offscreen.
#include "PayrollLiveHelpers.h"
#include "PayrollScreenLive.h"

#include "modules/tinhluong/providers/TinhLuongProviders.h"
#include "modules/tinhluong/widgets/DisputeSection.h"
#include "modules/tinhluong/widgets/DisputeSheet.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace payrolllive;
using namespace app::tinhluong;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Sets up June with one generated record each for Bình and Chi. Tests then act as the member or as
// a manager, drive the widgets and check the table with SQL. The changes counter shows how often
// the section reported a handled dispute.
class DisputesLive : public PayrollScreenLive {
protected:
    void SetUp() override {
        PayrollScreenLive::SetUp();
        // A static value that all sheets in the process share. It is shortened so the tests do not
        // sit through the confirmation, and TearDown puts 1200 back for tests that run later.
        DisputeSheet::confirmationMs = 50;
        shift(p.binh, local(2025, 6, 2, 8), local(2025, 6, 2, 16));
        shift(p.chi, local(2025, 6, 2, 8), local(2025, 6, 2, 16));
        june = period(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"), QStringLiteral("Tháng 6/2025"));
        runSync(repo.generateForPeriod(june));
        const QList<PayrollRecordModel> records = runSync(repo.fetchRecords(june.id));
        // The conditional picks which member variable is assigned. Whatever is not Bình's goes to
        // chi, so this holds only while the two shifts above are the only ones in the period.
        for (const PayrollRecordModel &r : records) (r.userId == p.binh ? binh : chi) = r;
    }
    // The shared delay is restored before the base class takes its own setup down.
    void TearDown() override {
        DisputeSheet::confirmationMs = 1200;
        PayrollScreenLive::TearDown();
    }
    // A dispute written with superuser SQL (no trigger), `minutesAgo` old.
    QString seedDispute(const QString &status, const QString &field, const QString &message, const QString &reply,
                        int minutesAgo) {
        // nullif turns an empty reply into NULL, which is how a dispute without an answer is
        // stored. The age sets created_at, so a test controls the order of the list: a smaller
        // minutesAgo comes first. Store, record and user are always Bình's. Returns the new row's
        // id.
        return scalar(
            QStringLiteral("INSERT INTO public.payroll_disputes (store_id, record_id, user_id, staff_name, field,"
                           " message, status, reply, created_at) VALUES ($1, $2, $3, 'Bình', $4, $5, $6,"
                           " nullif($7, ''), now() - make_interval(mins => $8::int)) RETURNING id"),
            {store, binh.id, p.binh, field, message, status, reply, QString::number(minutesAgo)});
    }
    // The section is a child of the page and its callback counts into changes. The stretch below
    // takes up the spare height, so the section keeps its natural size in the pictures.
    DisputeSection *openSection() {
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        auto *section = new DisputeSection(
            binh.id, [this] { ++changes; }, page);
        col->addWidget(section);
        col->addStretch(1);
        show(page);
        return section;
    }

    PayrollPeriodModel june;
    PayrollRecordModel binh, chi;
    int changes = 0;
};

} // namespace

TEST_F(DisputesLive, AMemberSendsADisputeAboutTheirPayslip) {
    actAs(p.binh, store, true);
    QWidget *page = show(new QWidget);
    int sent = 0;
    // The callback holds a reference to sent, so the counter has to live as long as the sheet can
    // still call it.
    DisputeSheet *sheet = DisputeSheet::open(page, binh, [&sent] { ++sent; });
    QApplication::processEvents();
    // Chosen when the sheet opens, so a member can send without picking a field; the row read back
    // below has "other" for that reason.
    EXPECT_EQ(sheet->selectedField(), "other");
    EXPECT_EQ(find<QLabel>(QStringLiteral("disputeStaffName"))->text(), "Bình");
    shot(QStringLiteral("payroll_dispute_sheet"));

    // A blank description is refused under the field, and nothing is written.
    sheet->setMessage(QStringLiteral("   "));
    click(find<QPushButton>(QStringLiteral("disputeSend")));
    // The blank text is stopped before any request starts, so the sheet does not enter its sending
    // state.
    EXPECT_FALSE(sheet->isSending());
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Vui lòng mô tả vấn đề trước khi gửi"));
    shot(QStringLiteral("payroll_dispute_empty"));
    // Gives a request sent by mistake time to reach the database; counting at once could find 0
    // too early.
    testsupport::settle(200);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.payroll_disputes WHERE record_id = $1"), {binh.id}), 0);

    // The outer spaces are cut before storing, as the row read back below shows.
    sheet->setMessage(QStringLiteral("  Thiếu giờ ngày 2/6  "));
    EXPECT_EQ(sheet->errorText(), QString()); // cleared at the next edit
    click(find<QPushButton>(QStringLiteral("disputeSend")));
    ASSERT_TRUE(waitUntil([&] { return sheet->isSent(); }));
    shot(QStringLiteral("payroll_dispute_sent"));
    // Waited for separately, because the sheet being in its sent state does not mean that the
    // callback has run.
    ASSERT_TRUE(waitUntil([&] { return sent == 1; }));
    const Json row = db().query(QStringLiteral("SELECT field, message, status, staff_name FROM public.payroll_disputes"
                                               " WHERE record_id = $1"),
                                {binh.id});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row.at(0).at("field"), "other");
    EXPECT_EQ(row.at(0).at("message"), "Thiếu giờ ngày 2/6");
    EXPECT_EQ(row.at(0).at("status"), "open");

    // Another member's payslip is refused; the text stays.
    DisputeSheet *other = DisputeSheet::open(page, chi, [&sent] { ++sent; });
    QApplication::processEvents();
    other->selectField(QStringLiteral("deduction"));
    other->setMessage(QStringLiteral("Sai"));
    // Acting as Bình with Chi's record: the sheet lets it through and the server refuses, so the
    // error has to come back and be shown.
    other->submit();
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi gửi khiếu nại: ")); }));
    EXPECT_EQ(snack(), "Lỗi gửi khiếu nại: Bạn chỉ gửi được khiếu nại về phiếu lương của mình");
    EXPECT_FALSE(other->isSending());
    EXPECT_EQ(visible<QPlainTextEdit>(QStringLiteral("disputeMessage"))->toPlainText(), "Sai");
    shot(QStringLiteral("payroll_dispute_refused"));
    // Still 1 from the first sheet: a refused dispute must not call back.
    EXPECT_EQ(sent, 1);
}

// Three disputes of different ages and states test the list, then a reply that comes too late, a
// reply that succeeds and a dismissal. Each step relies on the state the one before it left
// behind, so their order cannot be changed.
TEST_F(DisputesLive, ManagersAnswerOrDismissOpenDisputes) {
    seedDispute(QStringLiteral("resolved"), QStringLiteral("total_hours"), QStringLiteral("Thiếu giờ"),
                QStringLiteral("Đã cộng bù 1 giờ"), 30);
    seedDispute(QStringLiteral("dismissed"), QStringLiteral("bonus"), QStringLiteral("Thưởng?"), QString(), 20);
    const QString open =
        seedDispute(QStringLiteral("open"), QStringLiteral("deduction"), QStringLiteral("Trừ sai"), QString(), 10);
    actAs(p.lan, store, true);
    DisputeSection *section = openSection();
    ASSERT_TRUE(waitUntil([&] { return section->isVisible() && find<QLabel>(QStringLiteral("disputeOpenBadge")); }));
    // The badge counts open disputes only, 1 of the 3.
    EXPECT_EQ(find<QLabel>(QStringLiteral("disputeOpenBadge"))->text(), "1 mới");
    const QList<DisputeTile *> tiles = section->findChildren<DisputeTile *>();
    // Asserted because the tiles are read by index. Ages of 10, 20 and 30 minutes put the open one
    // at 0, the dismissed one at 1 and the resolved one at 2.
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_TRUE(tiles[0]->isOpen()); // newest first
    EXPECT_EQ(section->findChildren<QPushButton *>(QStringLiteral("disputeReply")).size(), 1);
    EXPECT_EQ(tiles[1]->findChild<QLabel *>(QStringLiteral("disputeSubject"))->text(), "bonus");
    EXPECT_EQ(tiles[2]->findChild<QLabel *>(QStringLiteral("disputeState"))->text(), "Đã xử lý");
    EXPECT_TRUE(tiles[2]->findChild<QFrame *>(QStringLiteral("disputeReplyBox")));
    // The dismissed dispute was seeded with an empty reply, stored as NULL, so it has no box.
    EXPECT_FALSE(tiles[1]->findChild<QFrame *>(QStringLiteral("disputeReplyBox")));
    shot(QStringLiteral("payroll_dispute_section"));

    // Another manager answers first; this page still shows it open, and its reply is refused.
    runSync(PayrollDisputeRepository(&device(p.thu, store)).answerDispute(open, QStringLiteral("Thu đã xử lý")));
    // The section has not read the list again since the other manager's answer, so this tile still
    // offers a reply.
    tiles[0]->_showReply();
    QApplication::processEvents();
    QPlainTextEdit *field = visible<QPlainTextEdit>(QStringLiteral("disputeReplyField"));
    ASSERT_TRUE(field);
    shot(QStringLiteral("payroll_dispute_reply_dialog"));
    click(visible<QPushButton>(QStringLiteral("disputeReplySend"))); // empty: refused under the field
    EXPECT_TRUE(visible<QPlainTextEdit>(QStringLiteral("disputeReplyField")));
    ASSERT_TRUE(visible<QLabel>(QStringLiteral("disputeReplyError")));
    EXPECT_EQ(visible<QLabel>(QStringLiteral("disputeReplyError"))->text(),
              QStringLiteral("Vui lòng nhập nội dung trả lời"));
    shot(QStringLiteral("payroll_dispute_reply_empty"));
    field->setPlainText(QStringLiteral("  Lan trả lời  "));
    click(visible<QPushButton>(QStringLiteral("disputeReplySend")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Lỗi: Khiếu nại đã được xử lý"); }));
    // The first answer stands; the late one must not overwrite it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT reply FROM public.payroll_disputes WHERE id = $1"), {open}),
              "Thu đã xử lý");
    // The callback reports successful handling only. The dialog stays open after the refusal,
    // which is why it is cancelled next.
    EXPECT_EQ(changes, 0);

    click(visible<QPushButton>(QStringLiteral("disputeReplyCancel")));
    ASSERT_TRUE(waitUntil([&] { return !visible<QPlainTextEdit>(QStringLiteral("disputeReplyField")); }));

    // A dispute sent later shows when the page reads the list again; a reply resolves it.
    const QString second =
        seedDispute(QStringLiteral("open"), QStringLiteral("overtime"), QStringLiteral("Thiếu OT"), QString(), 1);
    // The row was inserted by SQL, so nothing has told the section about it; invalidating the
    // provider makes it read the list again.
    env.container().invalidate(payrollDisputesProvider(binh.id));
    // Searches anew at each call, because reading the list again can replace the tiles and make
    // old pointers useless. Hidden tiles are left out.
    const auto openTiles = [&] {
        QList<DisputeTile *> out;
        for (DisputeTile *t : section->findChildren<DisputeTile *>())
            if (t->isVisible() && t->isOpen()) out << t;
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return openTiles().size() == 1; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("disputeOpenBadge"))->text(), "1 mới");
    openTiles().first()->_showReply();
    QApplication::processEvents();
    visible<QPlainTextEdit>(QStringLiteral("disputeReplyField"))->setPlainText(QStringLiteral("  Đã cộng OT  "));
    click(visible<QPushButton>(QStringLiteral("disputeReplySend")));
    // The first successful reply is the first change counted, since the refused one left the
    // counter at 0.
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_FALSE(visible<QPlainTextEdit>(QStringLiteral("disputeReplyField")));
    const Json resolved = db().query(QStringLiteral("SELECT status, reply, resolved_at IS NOT NULL AS stamped"
                                                    " FROM public.payroll_disputes WHERE id = $1"),
                                     {second});
    EXPECT_EQ(resolved.at(0).at("status"), "resolved");
    EXPECT_EQ(resolved.at(0).at("reply"), "Đã cộng OT");
    EXPECT_EQ(resolved.at(0).at("stamped"), true);
    // Four disputes exist by now: two seeded as closed, the one answered by the other manager and
    // this one. findChildren also returns hidden tiles, so the count may be higher.
    ASSERT_TRUE(waitUntil([&] { return openTiles().isEmpty() && section->findChildren<DisputeTile *>().size() >= 4; }));

    // "Bỏ qua" dismisses at once, without a reply.
    const QString third =
        seedDispute(QStringLiteral("open"), QStringLiteral("other"), QStringLiteral("Khác"), QString(), 0);
    env.container().invalidate(payrollDisputesProvider(binh.id));
    ASSERT_TRUE(waitUntil([&] { return openTiles().size() == 1; }));
    click(openTiles().first()->findChild<QPushButton *>(QStringLiteral("disputeDismiss")));
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }));
    // In SQL joining a text with NULL gives NULL, so coalesce is needed; "dismissed-" means the
    // state is set and no reply was stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status || coalesce(reply, '-') FROM public.payroll_disputes WHERE id = $1"),
                     {third}),
              "dismissed-");
    // With nothing open the badge is gone altogether, rather than showing 0.
    ASSERT_TRUE(waitUntil([&] { return openTiles().isEmpty() && !find<QLabel>(QStringLiteral("disputeOpenBadge")); }));
    shot(QStringLiteral("payroll_dispute_section_handled"));
}

// One manager answers and another dismisses the same dispute. Which of them wins is left open;
// exactly one may succeed, and the row must carry that one's result in full.
TEST_F(DisputesLive, TwoManagersAtOnceGiveOneAnswer) {
    const QString open =
        seedDispute(QStringLiteral("open"), QStringLiteral("other"), QStringLiteral("Sai"), QString(), 0);
    actAs(p.lan, store);
    // The first repository uses the current session, Lan's; the second is given Quang's own
    // client, so the two requests come from different users.
    PayrollDisputeRepository disputes, quangsDevice(&device(p.quang, store));
    // Both tasks are created before either is waited for.
    auto fromLan = disputes.answerDispute(open, QStringLiteral("Lan"));
    auto fromQuang = quangsDevice.dismissDispute(open);
    int done = 0;
    QStringList refusals;
    for (auto *task : {&fromLan, &fromQuang}) {
        try {
            // A task can be run only once, so it is moved out through the pointer; a refusal comes
            // out of runSync as an exception and is collected below.
            runSync(std::move(*task));
            ++done;
        } catch (const std::exception &e) {
            refusals << platform::errorText(e);
        }
    }
    EXPECT_EQ(done, 1);
    // The loser gets the same message as a manager who answers after the dispute was handled, not
    // a technical error.
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Khiếu nại đã được xử lý")});
    const QString state =
        scalar(QStringLiteral("SELECT status || '/' || coalesce(reply, '-') FROM public.payroll_disputes"
                              " WHERE id = $1"),
               {open});
    // State and reply are compared as a pair, so a mixture such as a dismissed dispute carrying
    // Lan's reply would fail.
    EXPECT_TRUE(state == QLatin1String("resolved/Lan") || state == QLatin1String("dismissed/-")) << state.toStdString();
}
