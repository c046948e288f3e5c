// The member's checklist on the real back end: today's logs made once, completing by a tap, by a long press with
// a note (a tap outside completes nothing), with a proof photo (bucket, drive, or neither), refused writes shown
// in red, overdue cards, and the shift handover.
#include "OpsScreens.h"

#include "core/services/photos/DriveService.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsStaffRules.h"
#include "modules/ops/screens/OpsScreen.h"
#include "modules/ops/screens/staff/HandoverSheet.h"
#include "support/RelayedClient.h"
#include "modules/ops/screens/staff/OpsStaffScreen.h"
#include "platform/ui/PullToRefresh.h"
#include "shared/widgets/BusyButton.h"
#include "support/FakeDrive.h"
#include "support/QtPrinters.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace opslive;
using namespace app::ops;
using testsupport::waitUntil;

namespace {

class MyTasks : public OpsScreenTest {
protected:
    OpsStaffScreen *openList(int width = 420) {
        auto *page = open<OpsScreen>(width);
        EXPECT_FALSE(page->inner()->isManagerView());
        auto *list = qobject_cast<OpsStaffScreen *>(page->inner()->content());
        EXPECT_TRUE(list);
        return list;
    }
    TaskCard *cardOf(OpsStaffScreen *list, const QString &title) {
        TaskCard *card = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (card = list->cardFor(title)) != nullptr && card->isVisible(); }))
            << title.toStdString();
        return card;
    }
    QString statusOf(const QString &title) {
        return db().scalar(QStringLiteral("SELECT coalesce(max(l.status), '(none)') FROM public.ops_daily_logs l JOIN"
                                          " public.ops_task_templates t ON t.id = l.template_id WHERE t.title = $1"
                                          " AND t.store_id = $2"),
                           {title, shop});
    }
    QString columnOf(const QString &column, const QString &title) {
        return db().scalar(QStringLiteral("SELECT coalesce(l.%1, '(none)') FROM public.ops_daily_logs l JOIN"
                                          " public.ops_task_templates t ON t.id = l.template_id WHERE t.title = $1"
                                          " AND t.store_id = $2")
                               .arg(column),
                           {title, shop});
    }
    int binhsLogs() {
        return count(QStringLiteral("SELECT count(*) FROM public.ops_daily_logs WHERE store_id = $1 AND staff_id = $2"),
                     {shop, w.binh});
    }
    // Presses the card for `ms` (a long press once past TaskCard::longPressMs); for a press that must start nothing.
    void press(TaskCard *target, int ms) {
        ASSERT_TRUE(target);
        const QPointer<TaskCard> card(target);
        const QPoint at(card->width() / 3, 12);
        QTest::mousePress(card, Qt::LeftButton, {}, at);
        testsupport::settle(ms);
        if (card) QTest::mouseRelease(card, Qt::LeftButton, {}, at);
    }
    // Holds the card pressed until its long press has asked for a note, then lets go.
    void longPress(TaskCard *target) {
        ASSERT_TRUE(target);
        const QPointer<TaskCard> card(target);
        const QPoint at(card->width() / 3, 12);
        QTest::mousePress(card, Qt::LeftButton, {}, at);
        EXPECT_TRUE(waitUntil([&] { return find<QPlainTextEdit>(QStringLiteral("noteField")) != nullptr; }));
        if (card) QTest::mouseRelease(card, Qt::LeftButton, {}, at);
    }
    // Waits until the list shows the task completed (the re-read has arrived).
    void doneOnScreen(OpsStaffScreen *list, const QString &title) {
        EXPECT_TRUE(waitUntil([&] {
            TaskCard *c = list->cardFor(title);
            return c && c->isCompleted() && c->isVisible();
        })) << title.toStdString();
    }
    QPlainTextEdit *noteField() {
        QPlainTextEdit *field = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (field = find<QPlainTextEdit>(QStringLiteral("noteField"))) != nullptr; }));
        return field;
    }
};

} // namespace

TEST_F(MyTasks, OpeningMakesTodaysLogsOnceATapCompletesAndCardsTurnOverdue) {
    addTemplate(QStringLiteral("Lau bàn"), QStringLiteral("09:00"), serving,
                QStringLiteral("Lau mặt bàn. Xếp ghế gọn; Kiểm tra 1.5 lít nước"));
    addTemplate(QStringLiteral("Đổ rác"), QStringLiteral("Cuối ca"));
    addTemplate(QStringLiteral("Kiểm tra gas"), QStringLiteral("08:00"), kitchen); // not a waiter's
    setNow(QTime(9, 15));
    signInBinh();
    OpsStaffScreen *list = openList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 2; }));
    EXPECT_EQ(binhsLogs(), 2);
    EXPECT_GE(list->ensureRuns(), 1); // again once the shifts are known (the current shift may change the tasks)
    EXPECT_FALSE(find(QStringLiteral("overdueBanner"))); // 09:15: not yet
    EXPECT_EQ(find<QLabel>(QStringLiteral("headerDate"))->text(), viLongDate(today()));
    QStringList groups;
    for (QWidget *h : list->findChildren<QWidget *>(QStringLiteral("timeGroupHeader")))
        groups << h->property("groupKey").toString();
    EXPECT_EQ(groups, QStringList({"09:00", "Cuối ca"}));

    // A pull past the top makes the day's logs again: nothing new.
    testsupport::settle(300);
    const int runs = list->ensureRuns();
    list->pull()->trigger();
    ASSERT_TRUE(waitUntil([&] { return list->ensureRuns() == runs + 1 && !list->pull()->isRefreshing(); }));
    EXPECT_EQ(binhsLogs(), 2);
    QTest::keyClick(window, Qt::Key_F5); // F5 refreshes like a pull
    ASSERT_TRUE(waitUntil([&] { return list->ensureRuns() == runs + 2 && !list->pull()->isRefreshing(); }));

    // 09:16: the 09:00 task is overdue at the next drawing.
    setNow(QTime(9, 16));
    env.container().invalidate(opsMyLogsProvider);
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("overdueBanner")) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("overdueText"))->text(), "1 công việc đã quá giờ mục tiêu");
    TaskCard *wipe = cardOf(list, QStringLiteral("Lau bàn"));
    EXPECT_TRUE(wipe->isOverdue());
    EXPECT_TRUE(wipe->texts().contains("Quá giờ!"));

    // A tap on the card shows the description as bullets ("1.5" stays whole).
    click(wipe);
    ASSERT_TRUE(waitUntil([&] { return wipe->bulletsView() != nullptr; }));
    EXPECT_EQ(wipe->bulletsView()->bullets(), QStringList({"Lau mặt bàn", "Xếp ghế gọn", "Kiểm tra 1.5 lít nước"}));
    shot(QStringLiteral("ops_my_tasks_narrow"));

    click(wipe->completeButton());
    doneOnScreen(list, QStringLiteral("Lau bàn"));
    EXPECT_EQ(statusOf(QStringLiteral("Lau bàn")), "completed");
    EXPECT_EQ(statusOf(QStringLiteral("Đổ rác")), "pending");
    EXPECT_TRUE(list->cardFor(QStringLiteral("Lau bàn"))->isExpanded()); // the card keeps its state
    EXPECT_FALSE(list->cardFor(QStringLiteral("Lau bàn"))->completeButton());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("progressCount"))->text().contains(QStringLiteral(">1</span>")));

    window->resize(1000, 860);
    shot(QStringLiteral("ops_my_tasks_wide"));
}

TEST_F(MyTasks, APressHeldWhileTheListIsDrawnAgainGoesOnToAskForANote) {
    addTemplate(QStringLiteral("Kiểm tra toilet"), QStringLiteral("10:00"));
    addTemplate(QStringLiteral("Lau kính"), QStringLiteral("11:00"));
    signInBinh();
    OpsStaffScreen *list = openList();
    ASSERT_TRUE(list);
    TaskCard::longPressMs() = 2000; // held across the redraw below (a busy machine may take longer: checked below)
    const QPointer<TaskCard> held = cardOf(list, QStringLiteral("Kiểm tra toilet"));
    ASSERT_TRUE(held);
    const QPoint at(held->width() / 3, 12);
    QTest::mousePress(held, Qt::LeftButton, {}, at);

    // Meanwhile another device completes the other task: the list is drawn again with it done.
    db().query(QStringLiteral("UPDATE public.ops_daily_logs l SET status = 'completed', completed_at = now() FROM"
                              " public.ops_task_templates t WHERE t.id = l.template_id AND t.title = $1 AND"
                              " t.store_id = $2 RETURNING l.id"),
               {QStringLiteral("Lau kính"), shop});
    env.container().invalidate(opsMyLogsProvider);
    doneOnScreen(list, QStringLiteral("Lau kính"));
    // The pressed card is still the one under the finger, and its press asks for a note.
    EXPECT_EQ(list->cardFor(QStringLiteral("Kiểm tra toilet")), held.data());
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->property("discarded").toBool());
    EXPECT_TRUE(waitUntil([&] { return find<QPlainTextEdit>(QStringLiteral("noteField")) != nullptr; }));
    if (held) QTest::mouseRelease(held, Qt::LeftButton, {}, at);
    click(button(QStringLiteral("Bỏ qua")));
    doneOnScreen(list, QStringLiteral("Kiểm tra toilet"));
}

TEST_F(MyTasks, ALongPressAsksForANoteAndATapOutsideCompletesNothing) {
    addTemplate(QStringLiteral("Kiểm tra toilet"), QStringLiteral("10:00"));
    addTemplate(QStringLiteral("Lau kính"), QStringLiteral("11:00"));
    addTemplate(QStringLiteral("Tưới cây"), QStringLiteral("12:00"));
    signInBinh();
    OpsStaffScreen *list = openList();
    ASSERT_TRUE(list);

    longPress(cardOf(list, QStringLiteral("Kiểm tra toilet")));
    QPlainTextEdit *field = noteField();
    ASSERT_TRUE(field);
    EXPECT_TRUE(waitUntil([&] { return field->hasFocus(); })); // given on the turn after the dialog opens
    field->insertPlainText(QStringLiteral("  Toilet bị tắc, đã báo quản lý  ")); // typed (keyClicks takes ASCII only)
    shot(QStringLiteral("ops_note_dialog"));
    click(button(QStringLiteral("Hoàn thành")));
    doneOnScreen(list, QStringLiteral("Kiểm tra toilet"));
    EXPECT_EQ(columnOf("notes", QStringLiteral("Kiểm tra toilet")), "Toilet bị tắc, đã báo quản lý");
    EXPECT_TRUE(cardOf(list, QStringLiteral("Kiểm tra toilet"))->texts().contains("Toilet bị tắc, đã báo quản lý"));

    // A tap outside the dialog (on the scrim) closes it and completes nothing; "Bỏ qua" completes without a note.
    longPress(cardOf(list, QStringLiteral("Lau kính")));
    ASSERT_TRUE(noteField());
    QTest::mouseClick(window->nav->currentRoute(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(waitUntil([&] { return !find<QPlainTextEdit>(QStringLiteral("noteField")); }));
    testsupport::settle(300);
    EXPECT_EQ(statusOf(QStringLiteral("Lau kính")), "pending");
    longPress(cardOf(list, QStringLiteral("Lau kính")));
    ASSERT_TRUE(noteField());
    QTest::keyClick(noteField(), Qt::Key_Escape); // from the focused field up to the navigator
    ASSERT_TRUE(waitUntil([&] { return !find<QPlainTextEdit>(QStringLiteral("noteField")); }));
    longPress(cardOf(list, QStringLiteral("Lau kính")));
    ASSERT_TRUE(noteField());
    click(button(QStringLiteral("Bỏ qua")));
    doneOnScreen(list, QStringLiteral("Lau kính"));
    EXPECT_EQ(statusOf(QStringLiteral("Lau kính")), "completed");
    EXPECT_EQ(columnOf("notes", QStringLiteral("Lau kính")), "(none)");

    // A refused write shows "Lỗi: …" in red and leaves the card pending.
    longPress(cardOf(list, QStringLiteral("Tưới cây")));
    ASSERT_TRUE(noteField());
    noteField()->setPlainText(QString(2001, QLatin1Char('x')));
    click(button(QStringLiteral("Hoàn thành")));
    EXPECT_TRUE(snackIs(QStringLiteral("Lỗi: Ghi chú quá dài (tối đa 2000 ký tự)")));
    EXPECT_EQ(statusOf(QStringLiteral("Tưới cây")), "pending");
    TaskCard *refused = cardOf(list, QStringLiteral("Tưới cây")); // drawn again with the snack, shown next turn
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->isCompleted());
}

TEST_F(MyTasks, TapsOnACardWhoseCompletionRunsAreIgnored) {
    addTemplate(QStringLiteral("Kiểm tra máy lạnh"), QStringLiteral("10:00"));
    // Bình's device reaches the back end through a relay that can hold a request and go away.
    testsupport::RelayedClient relayed(db().mintUserToken(w.binh), shop);
    signIn(relayed.client, w.binh, QStringLiteral("Bình"), QStringLiteral("Phục vụ"), false);
    OpsStaffScreen *list = openList();
    ASSERT_TRUE(list);
    TaskCard *card = cardOf(list, QStringLiteral("Kiểm tra máy lạnh"));
    ASSERT_TRUE(card);

    // The completion is taken and never answered, then the connection drops.
    relayed.proxy.holdRequestsTo("/rpc/complete_ops_task");
    click(card->completeButton());
    ASSERT_TRUE(waitUntil([&] {
        TaskCard *c = list->cardFor(QStringLiteral("Kiểm tra máy lạnh"));
        return c && c->isBusy() && c->isVisible();
    }));
    TaskCard *busy = list->cardFor(QStringLiteral("Kiểm tra máy lạnh"));
    click(busy->completeButton());
    press(busy, 300);
    testsupport::settle(100);
    EXPECT_EQ(relayed.proxy.requestsTo("/rpc/complete_ops_task"), 1);
    EXPECT_FALSE(find<QPlainTextEdit>(QStringLiteral("noteField")));

    // The connection drops (and a new one is refused): the failure is shown and the card is open again.
    relayed.proxy.setRefusing(true);
    relayed.proxy.dropAll();
    EXPECT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: ")); }));
    relayed.proxy.setRefusing(false);
    relayed.proxy.holdRequestsTo({});
    ASSERT_TRUE(waitUntil([&] {
        TaskCard *c = list->cardFor(QStringLiteral("Kiểm tra máy lạnh"));
        return c && !c->isBusy() && !c->isCompleted();
    }));
    EXPECT_EQ(statusOf(QStringLiteral("Kiểm tra máy lạnh")), "pending");
    delete window; // the page goes before its relayed client
    window = nullptr;
}

namespace {

class PhotoTasks : public MyTasks {
protected:
    void SetUp() override {
        MyTasks::SetUp();
        photo = writePhoto(dir);
    }
    void TearDown() override {
        qunsetenv("VELICO_DRIVE_API_URL");
        MyTasks::TearDown();
    }
    // Picks `file` (the computer has no camera) for the task's proof.
    QString completeWithPhoto(OpsStaffScreen *list, const QString &title, const QString &file) {
        env.fake().nextImage = file;       // one answer per pick
        platform::ui::Snack::hide(window); // the message of the task before
        click(cardOf(list, title)->completeButton());
        QString message;
        // Unchecked: the caller compares the message, whatever it is.
        (void)waitUntil([&] {
            message = snack();
            return message.startsWith(QStringLiteral("✅")) || message.startsWith(QStringLiteral("Lỗi"));
        });
        doneOnScreen(list, title);
        return message;
    }

    testsupport::FakeDrive drive;
    QTemporaryDir dir;
    QString photo;
};

} // namespace

TEST_F(PhotoTasks, ACameraLessComputerPicksAFileAndTheMessageSaysWhereThePhotoWent) {
    addTemplate(QStringLiteral("Chụp tủ lạnh"), QStringLiteral("10:00"), {}, {}, true);
    addTemplate(QStringLiteral("Chụp kho"), QStringLiteral("10:30"), {}, {}, true);
    addTemplate(QStringLiteral("Chụp quầy"), QStringLiteral("11:00"), {}, {}, true);
    env.fake().cameraAvailable = false;
    signInBinh();
    OpsStaffScreen *list = openList();
    ASSERT_TRUE(list);

    // No drive for the shop: the bucket.
    EXPECT_EQ(completeWithPhoto(list, QStringLiteral("Chụp tủ lạnh"), photo), "✅ Hoàn thành · Ảnh lưu Cloud");
    EXPECT_EQ(statusOf(QStringLiteral("Chụp tủ lạnh")), "completed");
    const Json pick = env.fake().lastArgs(QStringLiteral("pickImage")); // the camera first, then a file
    EXPECT_EQ(pick["source"], "gallery");
    EXPECT_EQ(pick["maxWidth"], 800);
    EXPECT_EQ(pick["imageQuality"], 50);
    EXPECT_EQ(env.fake().count(QStringLiteral("pickImage")), 2);
    EXPECT_TRUE(columnOf("proof_photo_url", QStringLiteral("Chụp tủ lạnh"))
                    .contains(QStringLiteral("/ops-photos/ops_proofs/")));

    // The shop's drive takes it.
    useFakeDrive(drive, shop);
    EXPECT_EQ(completeWithPhoto(list, QStringLiteral("Chụp kho"), photo), "✅ Hoàn thành · Ảnh lưu Google Drive");
    EXPECT_TRUE(columnOf("proof_photo_url", QStringLiteral("Chụp kho")).contains(QStringLiteral("/file/d/")));

    // Neither can store it (the picked file cannot be read): completed without a link.
    EXPECT_EQ(completeWithPhoto(list, QStringLiteral("Chụp quầy"), dir.filePath(QStringLiteral("gone.jpg"))),
              "✅ Hoàn thành (lưu ảnh thất bại)");
    EXPECT_EQ(statusOf(QStringLiteral("Chụp quầy")), "completed");
    EXPECT_EQ(columnOf("proof_photo_url", QStringLiteral("Chụp quầy")), "(none)");
}

TEST_F(MyTasks, TheHandoverIsSavedAndAFailedOneKeepsItsTexts) {
    addTemplate(QStringLiteral("Mở cửa"), QStringLiteral("07:00"));
    addTemplate(QStringLiteral("Đóng cửa"), QStringLiteral("Cuối ca"));
    // Bình's device reaches the back end through a relay that can go away or lose answers.
    testsupport::RelayedClient relayed(db().mintUserToken(w.binh), shop);
    signIn(relayed.client, w.binh, QStringLiteral("Bình"), QStringLiteral("Phục vụ"), false);
    OpsStaffScreen *list = openList();
    ASSERT_TRUE(list);
    click(cardOf(list, QStringLiteral("Mở cửa"))->completeButton());
    doneOnScreen(list, QStringLiteral("Mở cửa"));
    const auto handovers = [&] {
        return count(QStringLiteral("SELECT count(*) FROM public.ops_shift_handovers WHERE store_id = $1"), {shop});
    };

    click(findShown(QStringLiteral("handoverButton")));
    HandoverSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = find<HandoverSheet>(QStringLiteral("handoverSheet"))) != nullptr; }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("handoverNotice"))->text(), "1 công việc chưa xong sẽ được ghi nhận");
    sheet->issuesField()->insertPlainText(QStringLiteral("  Máy pha cà phê hỏng nút steam  "));
    sheet->notesField()->insertPlainText(QStringLiteral("   "));
    shot(QStringLiteral("ops_handover_sheet"));
    click(sheet->submitButton());
    EXPECT_TRUE(snackIs(QStringLiteral("📋 Bàn giao ca đã lưu!")));
    ASSERT_EQ(handovers(), 1);
    const Json row =
        db().query(QStringLiteral("SELECT issues, notes, pending_tasks, created_by::text AS by,"
                                  " handover_date::text AS day FROM public.ops_shift_handovers WHERE store_id = $1"),
                   {shop})[0];
    EXPECT_EQ(row["issues"], "Máy pha cà phê hỏng nút steam");
    EXPECT_TRUE(row["notes"].is_null());
    EXPECT_EQ(row["by"], w.binh.toStdString());
    EXPECT_EQ(row["day"], today().toString(Qt::ISODate).toStdString());
    ASSERT_EQ(row["pending_tasks"].size(), 1u);
    EXPECT_EQ(QString::fromStdString(row["pending_tasks"][0].get<std::string>()),
              db().scalar(QStringLiteral("SELECT l.id FROM public.ops_daily_logs l JOIN public.ops_task_templates t"
                                         " ON t.id = l.template_id WHERE t.title = 'Đóng cửa' AND t.store_id = $1"),
                          {shop}));

    // The back end cannot be reached: "Lỗi: …", the sheet stays with its texts; once it can, one more row.
    click(findShown(QStringLiteral("handoverButton")));
    ASSERT_TRUE(waitUntil([&] { return (sheet = find<HandoverSheet>(QStringLiteral("handoverSheet"))) != nullptr; }));
    sheet->notesField()->insertPlainText(QStringLiteral("Bàn 5 đặt lúc 3pm"));
    relayed.proxy.setRefusing(true);
    relayed.proxy.dropAll();
    click(sheet->submitButton());
    EXPECT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: ")); }));
    relayed.proxy.setRefusing(false);
    ASSERT_TRUE(waitUntil([&] { return !sheet->submitButton()->isBusy(); }));
    EXPECT_EQ(sheet, find<HandoverSheet>(QStringLiteral("handoverSheet")));
    EXPECT_EQ(sheet->notesField()->toPlainText(), "Bàn 5 đặt lúc 3pm");
    EXPECT_EQ(handovers(), 1);
    click(sheet->submitButton());
    EXPECT_TRUE(snackIs(QStringLiteral("📋 Bàn giao ca đã lưu!")));
    EXPECT_EQ(handovers(), 2);

    // The answer is lost after the write, then the notes are changed: never saved as the new notes.
    click(findShown(QStringLiteral("handoverButton")));
    ASSERT_TRUE(waitUntil([&] { return (sheet = find<HandoverSheet>(QStringLiteral("handoverSheet"))) != nullptr; }));
    sheet->notesField()->insertPlainText(QStringLiteral("Hết sữa"));
    relayed.proxy.loseAnswersTo("POST /rest/v1/ops_shift_handovers");
    click(sheet->submitButton());
    ASSERT_TRUE(waitUntil([&] { return !sheet->submitButton()->isBusy() && sheet->saveNotice()->isVisible(); }));
    EXPECT_EQ(sheet->saveNotice()->text(), app::rows::outcomeUnknownNotice());
    EXPECT_EQ(handovers(), 3);
    relayed.proxy.keepAnswers();
    sheet->notesField()->insertPlainText(QStringLiteral(" tươi"));
    click(sheet->submitButton());
    const QString stored = QStringLiteral("Bàn giao đã được lưu trước đó với nội dung khác. Xác nhận lần nữa sẽ ghi "
                                          "một bàn giao mới.");
    ASSERT_TRUE(waitUntil([&] { return !sheet->submitButton()->isBusy() && sheet->saveNotice()->text() == stored; }));
    EXPECT_EQ(sheet, find<HandoverSheet>(QStringLiteral("handoverSheet")));
    EXPECT_EQ(handovers(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(notes, '|' ORDER BY notes) FROM public.ops_shift_handovers"
                                         " WHERE store_id = $1"),
                          {shop}),
              QStringLiteral("Bàn 5 đặt lúc 3pm|Hết sữa"));
    platform::ui::Snack::hide(window); // the sheet under the message
    shot(QStringLiteral("ops_handover_stored_earlier"));
    click(sheet->submitButton());
    EXPECT_TRUE(snackIs(QStringLiteral("📋 Bàn giao ca đã lưu!")));
    EXPECT_EQ(handovers(), 4);
    delete window;
    window = nullptr;
}

TEST_F(MyTasks, TheDefaultRolesChecklistAndTasksSetMeanwhileShowWhenTheListIsShownOrActivatedAgain) {
    // Chi joined by the shop's code: the default role, which stands for the general staff role a new shop has
    // (here in place of "Phục vụ", which it would stand for first).
    db().query(QStringLiteral("UPDATE public.store_members SET role = 'waiter' WHERE store_id = $1 AND user_id = $2"
                              " RETURNING id"),
               {shop, w.chi});
    db().query(QStringLiteral("DELETE FROM public.store_roles WHERE id = $1 RETURNING id"), {serving});
    const QString general = db().scalar(QStringLiteral("INSERT INTO public.store_roles (store_id, name, color) VALUES"
                                                       " ($1, 'Nhân viên', '#065F46') RETURNING id"),
                                        {shop});
    addTemplate(QStringLiteral("Lau bàn"), {}, general);
    addTemplate(QStringLiteral("Pha chế"), {}, kitchen);
    signIn(*w.chiClient, w.chi, QStringLiteral("Chi"), QStringLiteral("waiter"), false);
    auto *page = open<OpsScreen>();
    auto *list = qobject_cast<OpsStaffScreen *>(page->inner()->content());
    ASSERT_TRUE(list);
    cardOf(list, QStringLiteral("Lau bàn"));
    EXPECT_EQ(list->cardFor(QStringLiteral("Pha chế")), nullptr);

    // Chi leaves the page; the owner, on her own device, sets a new task for the role.
    page->hide();
    const Json row = {{"id", newId().toStdString()},
                      {"store_id", shop.toStdString()},
                      {"title", "Đổ rác"},
                      {"store_role_id", general.toStdString()}};
    testsupport::runSync(w.lanClient->from(QStringLiteral("ops_task_templates")).insert(row).execute());
    page->show();
    cardOf(list, QStringLiteral("Đổ rác"));
    EXPECT_EQ(statusOf(QStringLiteral("Đổ rác")), "pending");
    shot(QStringLiteral("ops_my_tasks_shown_again"));

    // Another window is active meanwhile (the list stays shown); the owner sets one more task; this window is
    // activated again.
    QWidget other;
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    Json another = row;
    another["id"] = newId().toStdString();
    another["title"] = "Tưới cây";
    testsupport::runSync(w.lanClient->from(QStringLiteral("ops_task_templates")).insert(another).execute());
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    cardOf(list, QStringLiteral("Tưới cây"));
    EXPECT_EQ(statusOf(QStringLiteral("Tưới cây")), "pending");
}

TEST_F(MyTasks, TheCurrentShiftFollowsTheClockOnEveryViewAndAtEachShiftChange) {
    // The store's three shifts and one task, the night shift's.
    QString night;
    for (const auto &[name, from, to] : {std::tuple{"Ca sáng", 6, 14}, {"Ca chiều", 14, 22}, {"Ca tối", 22, 6}})
        night = db().scalar(QStringLiteral("INSERT INTO public.store_shift_configs (store_id, name, start_hour,"
                                           " start_minute, end_hour, end_minute, color, sort_order, is_active) VALUES"
                                           " ($1, $2, $3::int, 0, $4::int, 0, '#0EA5E9', $3::int, true) RETURNING id"),
                            {shop, QString::fromUtf8(name), QString::number(from), QString::number(to)});
    db().query(QStringLiteral("UPDATE public.ops_task_templates SET shift_config_id = $2 WHERE id = $1 RETURNING id"),
               {addTemplate(QStringLiteral("Khoá cửa")), night});
    setNow(QTime(5, 58));
    signInBinh();
    OpsStaffScreen *list = openList();
    ASSERT_TRUE(list);
    const auto shows = [&](const char *shift, const QStringList &titles) {
        QStringList cards;
        for (TaskCard *c : list->cards()) cards << c->tmpl().title;
        cards.sort();
        auto *chip = find<QLabel>(QStringLiteral("shiftChip"));
        return chip && chip->text() == QString::fromUtf8(shift) && cards == titles;
    };
    ASSERT_TRUE(waitUntil([&] { return shows("Ca tối • 22:00 – 06:00", {"Khoá cửa"}); }));

    // 06:02 while the list stays open: the next view shows the morning shift and its tasks (none).
    setNow(QTime(6, 2));
    window->hide();
    window->show();
    ASSERT_TRUE(waitUntil([&] { return shows("Ca sáng • 06:00 – 14:00", {}); }));

    // The clock runs into the afternoon shift, which brings no task either: the header follows all the same.
    const qint64 offset = QDateTime::currentDateTime().msecsTo(QDateTime(today(), QTime(13, 59, 58, 500)));
    OpsClock::setClockForTests([offset] { return QDateTime::currentDateTime().addMSecs(offset); });
    window->hide();
    window->show();
    ASSERT_TRUE(waitUntil([&] { return shows("Ca sáng • 06:00 – 14:00", {}); }));
    ASSERT_TRUE(waitUntil([&] { return shows("Ca chiều • 14:00 – 22:00", {}); }, 10000));
}

// A long checklist changed by the member's other device (a task above done with a note): the task under the finger
// stays where it is.
TEST_F(MyTasks, ATaskDoneOnAnotherDeviceLeavesTheTaskUnderTheFingerInPlace) {
    for (int i = 1; i <= 24; ++i)
        addTemplate(QStringLiteral("Việc %1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("08:%1").arg(i, 2, 10, QLatin1Char('0')));
    setNow(QTime(7, 0));
    signInBinh();
    OpsStaffScreen *list = openList();
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 24; })) << list->cards().size() << " cards";
    QScrollArea *area = list->scrollArea();
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 600; }));
    bar->setValue(bar->maximum() / 2);
    const QPoint point(area->viewport()->width() / 2, area->viewport()->height() / 2);
    const auto titleAt = [&]() -> QString {
        for (QWidget *w = area->viewport()->childAt(point); w; w = w->parentWidget())
            if (auto *card = qobject_cast<TaskCard *>(w)) return card->tmpl().title;
        return {};
    };
    QCursor::setPos(area->viewport()->mapToGlobal(point));
    const QString title = titleAt();
    ASSERT_FALSE(title.isEmpty());
    const int top = list->cardFor(title)->mapTo(area->viewport(), QPoint(0, 0)).y();

    const QString log =
        db().scalar(QStringLiteral("SELECT l.id FROM public.ops_daily_logs l JOIN public.ops_task_templates t"
                                   " ON t.id = l.template_id WHERE t.title = 'Việc 02' AND t.store_id = $1"),
                    {shop});
    Json args = Json::object();
    args["p_log_id"] = log.toStdString();
    args["p_notes"] = "Đã lau cả bàn ngoài hiên, thay khăn mới, báo quản lý hết nước lau";
    testsupport::runSync(w.binhTablet->rpc(QStringLiteral("complete_ops_task"), args).execute());
    ASSERT_TRUE(waitUntil([&] {
        TaskCard *done = list->cardFor(QStringLiteral("Việc 02"));
        return done && done->isCompleted();
    }));
    EXPECT_EQ(titleAt().toStdString(), title.toStdString());
    EXPECT_EQ(list->cardFor(title)->mapTo(area->viewport(), QPoint(0, 0)).y(), top);
    QCursor::setPos(QPoint(-100, -100));
}
