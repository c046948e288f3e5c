// The floor's flows driven like a user on the real back end: opening a free table into its session sheet,
// working the sheet's rows, and zone and table editing with and without "ban.manage_structure".
#include "FloorScreenWorld.h"

#include "modules/ban/screens/floor/FloorSheets.h"
#include "modules/ban/kitchen_send/KitchenRoundSender.h"
#include "modules/ban/kitchen_send/SendKitchenButton.h"
#include "modules/ban/screens/floor/FloorWidgets.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace floorlive;
using app::ban::OpenTableSheet;
using app::ban::TableFormSheet;
using app::ban::TableSessionSheet;
using app::ban::ZoneFormSheet;
using testsupport::runSync;
using testsupport::saveScreenshot;
using testsupport::waitUntil;

namespace {

// Walks the floor's main flows on a live back end: seating guests, editing a session's lines,
// sending them to the kitchen, and managing zones and tables. A test seeds its zone and tables,
// opens the window, acts through cards, sheets or the screen's own calls, then compares what is
// shown with what SQL finds stored. The second user, alice, and direct SQL updates play another
// device, so several checks wait for a change that this window did not make. The add-items hook
// and the notice's duration are static settings shared between tests and have to be put back after
// use.
class FloorFlows : public FloorPage {
protected:
    // The hook is static and may hold a lambda that refers to a finished test's local variable.
    // Clearing it here also covers a test that left early on a failed ASSERT.
    void TearDown() override {
        TableSessionSheet::addItemsStep() = nullptr;
        FloorPage::TearDown();
    }
    // Presses the action button of the confirmation on show.
    bool answerConfirm(const QString &label) {
        // Only visible dialogs count, as a closed one may still be among the window's children.
        // False means the dialog is not up yet, so the call can be polled.
        for (platform::ui::AlertDialog *d : window.findChildren<platform::ui::AlertDialog *>())
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (d->isVisible() && b->text() == label) {
                    b->click();
                    // Returning right after the click ends the walk over both lists, whose widgets
                    // the click may have closed, and makes a polled call press just once.
                    return true;
                }
        return false;
    }
    QString snack() const { return platform::ui::Snack::currentText(screen); }
};

TEST_F(FloorFlows, OpeningAFreeTableLeadsToItsSessionSheet) {
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"));
    const QString tableId = seedTable(store, zone, QString::fromUtf8("Bàn 1"));
    int addItemsCalls = 0;
    // Takes the place of the add-items sheet and finishes at once, so that the session sheet
    // beneath stays free to inspect and the flow can run on to its end.
    TableSessionSheet::addItemsStep() = [&addItemsCalls](QWidget *, app::ban::BanSessionModel) -> QCoro::Task<> {
        ++addItemsCalls;
        co_return;
    };
    open({420, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 1; }));
    card(QString::fromUtf8("Bàn 1"))->tap();
    // No events are processed between the two taps, so the second arrives before the first one's
    // sheet has had time to appear.
    card(QString::fromUtf8("Bàn 1"))->tap();
    ASSERT_TRUE(waitUntil([&] { return shown<OpenTableSheet>() != nullptr; }));
    EXPECT_TRUE(screen->isOpeningTable());
    EXPECT_EQ(window.findChildren<OpenTableSheet *>().size(), 1) << "a second tap starts no second flow";
    OpenTableSheet *sheet = shown<OpenTableSheet>();
    // One step down has to land on 1, the floor of the counter. The nine steps up then give 1 + 9
    // = 10.
    sheet->minus();
    EXPECT_EQ(sheet->guests(), 1) << "never below 1";
    for (int i = 0; i < 9; ++i) sheet->plus();
    EXPECT_EQ(sheet->guests(), 10) << "past the capacity";
    saveScreenshot(&window, "floor_open_table_sheet");
    sheet->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<TableSessionSheet>() != nullptr; }));
    // The count is cast to text since scalar() compares as a string. It shows that the number
    // chosen in the sheet, beyond the table's capacity, is what gets stored.
    EXPECT_EQ(
        scalar("SELECT guest_count::text FROM public.ban_sessions WHERE table_id = $1 AND status = 'open'", {tableId}),
        "10");
    ASSERT_TRUE(waitUntil([&] { return addItemsCalls == 1; })) << "the add-items sheet opens at once";
    TableSessionSheet *session = shown<TableSessionSheet>();
    ASSERT_TRUE(waitUntil([&] { return session->isEmptyStateShown(); }));
    ASSERT_TRUE(waitUntil([&] { return card(QString::fromUtf8("Bàn 1"))->isOccupied(); }));
    saveScreenshot(&window, "floor_session_empty");
    platform::ui::closeSheet(session);
    // The flag raised by the tap covers the whole flow, session sheet included, and must drop once
    // that sheet is closed.
    ASSERT_TRUE(waitUntil([&] { return !screen->isOpeningTable(); }));
}

// The stored lines are 2 and 1 of the same dish, shown as one row of 3. At 10.000 đ each that is
// the 30.000 đ expected at first.
TEST_F(FloorFlows, TheSessionSheetGroupsStepsAndNotes) {
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"));
    const QString tableId = seedTable(store, zone, QString::fromUtf8("Bàn 2"));
    const QString sessionId = openSession(tableId, 2);
    const QString product = seedProduct(store, QString::fromUtf8("Phở bò"));
    LineSeed two;
    two.quantity = QStringLiteral("2");
    seedLine(store, sessionId, product, QString::fromUtf8("Phở bò"), two);
    seedLine(store, sessionId, product, QString::fromUtf8("Phở bò"));
    open({420, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 1 && card(QString::fromUtf8("Bàn 2"))->isOccupied(); }));
    card(QString::fromUtf8("Bàn 2"))->tap();
    ASSERT_TRUE(
        waitUntil([&] { return shown<TableSessionSheet>() && shown<TableSessionSheet>()->rows().size() == 1; }));
    TableSessionSheet *sheet = shown<TableSessionSheet>();
    EXPECT_EQ(sheet->rows().first().storedIds.size(), 2) << "equal unsent rows show as one";
    EXPECT_EQ(sheet->totalText(), QString::fromUtf8("30.000 đ"));

    // Taps before the list reloads all count.
    const app::ban::ShownRow row = sheet->rows().first();
    // The three steps share one copy of the row, taken when it showed 3. They must add up as 3 + 1
    // + 1 − 1 = 4; if each wrote the copy's quantity plus its own step, the last would leave 2.
    sheet->stepQuantity(row, 1);
    sheet->stepQuantity(row, 1);
    sheet->stepQuantity(row, -1);
    // The three steps travel at once: the sheet can show 40.000 đ between them (after one plus), so wait for the
    // stored sum and the shown total to agree on the end state.
    ASSERT_TRUE(waitUntil([&] {
        return scalar("SELECT sum(quantity)::text FROM public.ban_session_items WHERE session_id = $1", {sessionId}) ==
                   "4" &&
               sheet->totalText() == QString::fromUtf8("40.000 đ");
    })) << sheet->totalText().toStdString();

    const QString rowId = sheet->rows().first().storedIds.first();
    sheet->toggleQuickNote(sheet->rows().first(), QString::fromUtf8("Không đá"));
    // The second note is added before the first has surely come back from the back end, and both
    // must end up in the stored text, joined in the order of the taps.
    sheet->toggleQuickNote(sheet->rows().first(), QString::fromUtf8("Ít cay"));
    ASSERT_TRUE(waitUntil([&] {
        return scalar("SELECT coalesce(note, '') FROM public.ban_session_items WHERE id = $1", {rowId}) ==
               QString::fromUtf8("Không đá, Ít cay");
    }));
    // The field shows the stored note (a read already on its way may bring an older one first).
    ASSERT_TRUE(waitUntil([&] {
        // The field is fetched anew on each poll, because a reload may redraw the row and there
        // may be no field for a moment.
        return sheet->noteField(rowId) && sheet->noteField(rowId)->text() == QString::fromUtf8("Không đá, Ít cay");
    })) << (sheet->noteField(rowId) ? sheet->noteField(rowId)->text().toStdString() : std::string("no field"));
    // Another device changes the note: a field not being edited follows it.
    query("UPDATE public.ban_session_items SET note = 'Thêm rau' WHERE id = $1 RETURNING id", {rowId});
    // Only a change pushed from the back end can bring this text in, as nothing in this window
    // asks for it.
    ASSERT_TRUE(waitUntil(
        [&] { return sheet->noteField(rowId) && sheet->noteField(rowId)->text() == QString::fromUtf8("Thêm rau"); }));
    saveScreenshot(&window, "floor_session_rows");

    for (const app::ban::ShownRow &r : sheet->rows()) sheet->removeRow(r);
    ASSERT_TRUE(waitUntil([&] { return sheet->isEmptyStateShown(); }));
    // The shown row stood for two stored ones, so removing it has to delete both.
    EXPECT_EQ(scalar("SELECT count(*) FROM public.ban_session_items WHERE session_id = $1", {sessionId}), "0");
}

// Two dishes, one seeded as sent and one not, stand side by side so that the same sheet shows both
// kinds of row. The unsent one is later sent by alice and must change over while the sheet is
// open.
TEST_F(FloorFlows, ASentLineIsReadOnlyAndTheBackEndKeepsItsNote) {
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"));
    const QString tableId = seedTable(store, zone, QString::fromUtf8("Bàn 3"));
    const QString sessionId = openSession(tableId, 2);
    const QString pho = seedProduct(store, QString::fromUtf8("Phở bò"));
    const QString tra = seedProduct(store, QString::fromUtf8("Trà đá"));
    const QString unsentId = seedLine(store, sessionId, pho, QString::fromUtf8("Phở bò"));
    LineSeed sentLine;
    sentLine.status = QStringLiteral("da_gui");
    sentLine.note = QString::fromUtf8("Ít đá");
    const QString sentId = seedLine(store, sessionId, tra, QString::fromUtf8("Trà đá"), sentLine);
    open({420, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 1 && card(QString::fromUtf8("Bàn 3"))->isOccupied(); }));
    card(QString::fromUtf8("Bàn 3"))->tap();
    ASSERT_TRUE(
        waitUntil([&] { return shown<TableSessionSheet>() && shown<TableSessionSheet>()->rows().size() == 2; }));
    TableSessionSheet *sheet = shown<TableSessionSheet>();
    // Finds a row's widget by its stored id. It searches again on each call, since a pointer kept
    // across a reload may belong to a row already replaced; null means that no visible row has the
    // id.
    auto rowCard = [&](const QString &id) -> QWidget * {
        for (QWidget *w : sheet->findChildren<QWidget *>(QStringLiteral("sessionRow")))
            if (w->property("rowId").toString() == id && w->isVisible()) return w;
        return nullptr;
    };
    auto labelsOf = [](QWidget *w, const QString &name) {
        QStringList out;
        for (QLabel *l : w->findChildren<QLabel *>(name)) out << l->text();
        return out;
    };
    // The session's model can hold both rows before their widgets are visible, so the widgets are
    // awaited before the pointers are used.
    ASSERT_TRUE(waitUntil([&] { return rowCard(sentId) && rowCard(unsentId); }));

    // The sent line: its state and its note as text, no field and no quick notes.
    QWidget *sent = rowCard(sentId);
    EXPECT_EQ(labelsOf(sent, QStringLiteral("rowStatus")), QStringList{QString::fromUtf8("Đã gửi")});
    EXPECT_EQ(labelsOf(sent, QStringLiteral("rowNoteText")), QStringList{QString::fromUtf8("Ít đá")});
    // No editable field is offered for this line; its note appears only as the label checked
    // above.
    EXPECT_EQ(sheet->noteField(sentId), nullptr);
    EXPECT_TRUE(sent->findChildren<QLineEdit *>().isEmpty());
    EXPECT_TRUE(sent->findChildren<QPushButton *>(QStringLiteral("quickNote")).isEmpty());
    // The unsent line keeps its field and chips.
    QWidget *unsent = rowCard(unsentId);
    EXPECT_NE(sheet->noteField(unsentId), nullptr);
    EXPECT_EQ(unsent->findChildren<QPushButton *>(QStringLiteral("quickNote")).size(), 11);
    saveScreenshot(&window, "floor_session_sent_line_read_only");

    // A stray chip on the sent line changes nothing; a device that still writes its note is refused.
    app::ban::ShownRow sentRow;
    // The row is picked by the id it stores, so the test does not depend on the order of the list.
    for (const app::ban::ShownRow &r : sheet->rows())
        if (r.storedIds.contains(sentId)) sentRow = r;
    sheet->toggleQuickNote(sentRow, QString::fromUtf8("Không tiêu"));
    // This goes past the missing field straight to the write, as a device with an outdated view
    // would, and the refusal has to come from the back end.
    sheet->saveNote(sentId, QString::fromUtf8("Không tiêu"));
    ASSERT_TRUE(waitUntil([&] { return snack().contains(QString::fromUtf8("Món đã gửi bếp")); }))
        << snack().toStdString();
    // The prefix "Lỗi: " marks a write that was tried and refused. The notice for a note overtaken
    // by another device's send has the same wording without it.
    EXPECT_EQ(snack(), QString::fromUtf8("Lỗi: Món đã gửi bếp: không sửa được ghi chú."));
    EXPECT_EQ(scalar("SELECT note FROM public.ban_session_items WHERE id = $1", {sentId}), QString::fromUtf8("Ít đá"));

    // The unsent line's chip still writes its note.
    app::ban::ShownRow unsentRow;
    for (const app::ban::ShownRow &r : sheet->rows())
        if (r.storedIds.contains(unsentId)) unsentRow = r;
    // The same chip that did nothing on the sent row must work here, which shows that the row's
    // state made the difference.
    sheet->toggleQuickNote(unsentRow, QString::fromUtf8("Không tiêu"));
    ASSERT_TRUE(waitUntil([&] {
        return scalar("SELECT coalesce(note, '') FROM public.ban_session_items WHERE id = $1", {unsentId}) ==
               QString::fromUtf8("Không tiêu");
    }));

    // Another device sends it to the kitchen: here it turns read-only, with the note the kitchen got.
    runSync(alice.sendKitchenRound(newId(), sessionId, {unsentId}, QString::fromUtf8("Bàn 3"),
                                   QString::fromUtf8("Trong nhà")));
    // The reload swaps the row's content, so widget, field and label are all read again on each
    // poll. The wait ends only when the field is gone and the note shows as text.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *row = rowCard(unsentId);
        return row && sheet->noteField(unsentId) == nullptr &&
               labelsOf(row, QStringLiteral("rowNoteText")) == QStringList{QString::fromUtf8("Không tiêu")};
    }));
    EXPECT_TRUE(rowCard(unsentId)->findChildren<QPushButton *>(QStringLiteral("quickNote")).isEmpty());
}

// Two unsent lines take the two ways a typed but unsaved note can end: the soup's is overtaken by
// alice's send, the tea's leaves with this device's own.
TEST_F(FloorFlows, ANoteTypedWhileAnotherDeviceSendsTheLineSaysItDidNotGo) {
    // Set before the screen opens, so that the sheet is built with the kitchen module already on.
    env.container().overrideWith(app::ban::kitchenModuleActiveProvider,
                                 platform::state::Provider<bool>([](platform::state::Ref) { return true; }));
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"));
    const QString tableId = seedTable(store, zone, QString::fromUtf8("Bàn 4"));
    const QString sessionId = openSession(tableId, 2);
    const QString soup =
        seedLine(store, sessionId, seedProduct(store, QString::fromUtf8("Phở bò")), QString::fromUtf8("Phở bò"));
    const QString tea =
        seedLine(store, sessionId, seedProduct(store, QString::fromUtf8("Trà đá")), QString::fromUtf8("Trà đá"));
    open({420, 800});
    // A field gets keyboard focus only in an active window; without this the wait for hasFocus()
    // could run out.
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 1 && card(QString::fromUtf8("Bàn 4"))->isOccupied(); }));
    card(QString::fromUtf8("Bàn 4"))->tap();
    ASSERT_TRUE(
        waitUntil([&] { return shown<TableSessionSheet>() && shown<TableSessionSheet>()->rows().size() == 2; }));
    TableSessionSheet *sheet = shown<TableSessionSheet>();
    // An ASSERT inside a lambda leaves only the lambda. That is why the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE, which stops the test as well.
    const auto typeNote = [&](const QString &line, const QString &note) {
        QLineEdit *field = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (field = sheet->noteField(line)) && field->isVisible(); }));
        field->setFocus();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        // Key by key, as typed (keyClicks takes only ASCII).
        for (const QChar c : note)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        ASSERT_EQ(field->text(), note);
    };
    const auto ticketNote = [&](const QString &line) {
        return scalar(
            "SELECT coalesce(free_note, '<none>') FROM public.kitchen_ticket_items WHERE session_item_id = $1", {line});
    };
    const QString told = QString::fromUtf8("Món đã gửi bếp: không sửa được ghi chú.");

    // A note typed for the soup, the focus still in its field; another device sends the soup meanwhile.
    ASSERT_NO_FATAL_FAILURE(typeNote(soup, QString::fromUtf8("Ít hành")));
    runSync(
        alice.sendKitchenRound(newId(), sessionId, {soup}, QString::fromUtf8("Bàn 4"), QString::fromUtf8("Trong nhà")));
    // Compared whole, not with contains(): a refused write would put "Lỗi: " in front of the same
    // sentence and must not pass here.
    ASSERT_TRUE(waitUntil([&] { return snack() == told; })) << snack().toStdString();
    EXPECT_EQ(sheet->noteField(soup), nullptr) << "the sent line is read-only";
    saveScreenshot(&window, "floor_session_note_overtaken");
    EXPECT_EQ(ticketNote(soup), "<none>") << "the kitchen got the soup without the note";
    EXPECT_EQ(scalar("SELECT coalesce(note, '<none>') FROM public.ban_session_items WHERE id = $1", {soup}), "<none>");
    // Leaves 300 ms for a late write of the note to fail and replace the notice, which the check
    // after it would then catch.
    testsupport::settle(300);
    EXPECT_EQ(snack(), told) << "said once, not followed by a refused write";

    // A note typed here goes with this device's own send, and nothing is said about it.
    ASSERT_NO_FATAL_FAILURE(typeNote(tea, QString::fromUtf8("Không đá")));
    // Pressed with the focus still in the tea's field, so the send itself has to pick up the text
    // that was typed but not yet saved.
    sheet->sendButton()->press();
    ASSERT_TRUE(waitUntil([&] { return ticketNote(tea) == QString::fromUtf8("Không đá"); }))
        << ticketNote(tea).toStdString();
    ASSERT_TRUE(waitUntil([&] { return sheet->noteField(tea) == nullptr; }));
    // The round is the second of this session, alice's send of the soup having been the first.
    ASSERT_TRUE(waitUntil([&] { return snack().contains(QString::fromUtf8("Đã gửi bếp Đợt 2")); }))
        << snack().toStdString();
    // A wrong "already sent" notice could follow the success, as the line turns read-only while
    // its field was being edited; the pause gives it time to show.
    testsupport::settle(300);
    EXPECT_TRUE(snack().contains(QString::fromUtf8("Đã gửi bếp Đợt 2"))) << snack().toStdString();
}

// The notice of a round sent lies over nothing of the sheet while it shows — none of its actions, not its total —
// in a small window and the laptops' ones, whether the sheet's lines scroll or not, also once the sheet has drawn
// its lines again as sent.
TEST_F(FloorFlows, TheKitchenSendNoticeCoversNothingOfTheSheet) {
    // The notice stays on show through every check, however busy the machine.
    app::ban::KitchenRoundSender::sentMs() = 600000;
    // The duration is static, so the guard puts it back to 3000 ms even when an ASSERT leaves the
    // test early.
    const auto restore = qScopeGuard([] { app::ban::KitchenRoundSender::sentMs() = 3000; });
    env.container().overrideWith(app::ban::kitchenModuleActiveProvider,
                                 platform::state::Provider<bool>([](platform::state::Ref) { return true; }));
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"));
    // Seven dishes for the longest case of 7 lines; dishes and products are read with the same
    // index.
    const QString dishes[] = {QString::fromUtf8("Phở bò"),   QString::fromUtf8("Trà đá"),
                              QString::fromUtf8("Bánh mì"),  QString::fromUtf8("Cà phê sữa đá"),
                              QString::fromUtf8("Nước cam"), QString::fromUtf8("Chè ba màu"),
                              QString::fromUtf8("Bún chả")};
    QStringList products;
    for (const QString &dish : dishes) products << seedProduct(store, dish);
    // A table a case, its lines all unsent.
    QStringList tables, sessions;
    // Eight tables for 4 window sizes × 2 line counts. A fresh session for each case keeps its
    // send at round 1.
    for (int i = 0; i < 8; ++i) {
        tables << QStringLiteral("Bàn %1").arg(i + 1);
        sessions << openSession(seedTable(store, zone, tables.last()), 2);
    }
    open({800, 600});
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 8; }));
    // What the notice lies over in the sheet's layer, if anything.
    TableSessionSheet *sheet = nullptr;
    // Lists the widgets of the sheet's layer that the notice covers. The sheet is captured by
    // reference, so each call looks at the one opened last.
    const auto covered = [&] {
        QStringList out;
        QWidget *layer = sheet;
        while (layer && layer->objectName() != QStringLiteral("bottomSheetLayer")) layer = layer->parentWidget();
        // A missing layer is reported as an entry, since an empty list would read as "nothing
        // covered" and let the check pass.
        if (!layer) return QStringList{QStringLiteral("no sheet")};
        for (const testsupport::FitProblem &p : testsupport::textFitProblems(layer))
            if (p.kind == testsupport::FitProblem::Covered && p.detail.contains(QStringLiteral("velicoSnack")))
                out << p.toString();
        return out;
    };
    int round = 0;
    for (const QSize size : {QSize(800, 600), QSize(1280, 690), QSize(1366, 738), QSize(500, 700)})
        for (const int lines : {2, 7}) {
            SCOPED_TRACE(
                QStringLiteral("%1×%2, %3 lines").arg(size.width()).arg(size.height()).arg(lines).toStdString());
            window.resize(size);
            const QString table = tables.at(round);
            // The lines are stored while the floor is already open, so the card turns occupied
            // through the live update awaited next.
            for (int i = 0; i < lines; ++i) seedLine(store, sessions.at(round), products[i], dishes[i]);
            ASSERT_TRUE(waitUntil([&] { return card(table) && card(table)->isOccupied(); }));
            card(table)->tap();
            ASSERT_TRUE(waitUntil([&] {
                sheet = shown<TableSessionSheet>();
                // Waits until the button counts every seeded line, so that the press sends the
                // whole set and the count can later fall to 0.
                return sheet && sheet->sendButton()->unsentCount() == lines;
            }));
            sheet->sendButton()->press();
            // Moved on only after the table and the session of this case have been used; it runs
            // from 0 to 7 over the eight cases.
            ++round;
            const QString told = QString::fromUtf8("Đã gửi bếp Đợt 1");
            ASSERT_TRUE(waitUntil([&] { return snack().contains(told); })) << snack().toStdString();
            EXPECT_TRUE(covered().isEmpty()) << covered().join(QLatin1Char('\n')).toStdString();
            // The lines drawn as sent, the notice still on show.
            ASSERT_TRUE(waitUntil(
                [&] { return sheet->sendButton()->unsentCount() == 0 && !sheet->sendButton()->isSending(); }));
            // Placed again once the sheet has settled: the notice then covers nothing (it goes only when hidden).
            EXPECT_TRUE(waitUntil([&] { return snack().contains(told) && covered().isEmpty(); }))
                << snack().toStdString() << "\n"
                << covered().join(QLatin1Char('\n')).toStdString();
            saveScreenshot(
                &window,
                QStringLiteral("floor_session_sent_notice_%1x%2_%3").arg(size.width()).arg(size.height()).arg(lines));
            // With its ten minutes the notice would outlast the case and could be taken for the
            // next one's, so it is hidden and its end awaited.
            platform::ui::Snack::hide(&window);
            platform::ui::closeSheet(sheet);
            ASSERT_TRUE(
                waitUntil([&] { return !shown<TableSessionSheet>() && !platform::ui::Snack::current(&window); }));
        }
}

TEST_F(FloorFlows, ZoneAndTableEditingNeedThePermission) {
    query("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'waiter') RETURNING id",
          {w.carol, store});
    // The back end must see carol's token as well as the app her role. Switching one without the
    // other would mix two users in a single check.
    client->setAccessToken(QString::fromLatin1(w.carolToken)); // carol signs in on this device
    signIn(w.carol, QStringLiteral("waiter"), false);
    open({420, 800});
    screen->addZone();
    ASSERT_TRUE(waitUntil([&] { return snack() == QString::fromUtf8("Bạn không có quyền \"Thêm khu vực\"."); }));
    // The notice has already been shown at this point, so the refusal is decided and an immediate
    // look is enough to tell that no form opened.
    EXPECT_FALSE(shown<ZoneFormSheet>());
    screen->addTable(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return snack() == QString::fromUtf8("Bạn không có quyền \"Thêm bàn\"."); }));
    EXPECT_FALSE(shown<TableFormSheet>());
}

TEST_F(FloorFlows, AddingZonesAndBatchesOfTablesAndRemovingAnOccupiedOne) {
    const QString top = seedZone(store, QString::fromUtf8("Cũ"), 4);
    for (int i = 0; i < 5; ++i) seedTable(store, top, QStringLiteral("T%1").arg(i));
    // Gives the last table a known place, 4, from which the batch added later must count on: 5, 6,
    // 7.
    query("UPDATE public.ban_dining_tables SET sort_order = 4 WHERE name = 'T4' AND store_id = $1 RETURNING id",
          {store});
    open({420, 800});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 5; }));

    screen->addZone();
    ASSERT_TRUE(waitUntil([&] { return shown<ZoneFormSheet>() != nullptr; }));
    ZoneFormSheet *zoneForm = shown<ZoneFormSheet>();
    // Three spaces are text but not a name, so the form has to judge the trimmed value. No row is
    // written and the form stays for the next try.
    zoneForm->nameField()->setText(QStringLiteral("   "));
    zoneForm->submit();
    EXPECT_TRUE(shown<ZoneFormSheet>()) << "a blank name does nothing";
    zoneForm->nameField()->setText(QString::fromUtf8("  Sân thượng "));
    zoneForm->chooseColor(0xFF22C55E);
    zoneForm->chooseIcon(0xE838);
    saveScreenshot(&window, "floor_zone_form");
    zoneForm->submit();
    ASSERT_TRUE(waitUntil([&] {
        return scalar("SELECT count(*) FROM public.ban_zones WHERE store_id = $1 AND name = $2",
                      {store, QString::fromUtf8("Sân thượng")}) == "1";
    }));
    // The new zone follows the seeded one at 4 + 1 = 5, the colour loses its alpha byte
    // (0xFF22C55E becomes "#22C55E"), and the icon is stored in decimal: 0xE838 = 59448. Finding
    // the row by its trimmed name shows that the outer spaces are gone.
    EXPECT_EQ(scalar("SELECT sort_order || ' ' || color || ' ' || icon_code FROM public.ban_zones WHERE name = $1 AND "
                     "store_id = $2",
                     {QString::fromUtf8("Sân thượng"), store}),
              "5 #22C55E 59448");

    screen->addTable(top);
    ASSERT_TRUE(waitUntil([&] { return shown<TableFormSheet>() != nullptr; }));
    TableFormSheet *tableForm = shown<TableFormSheet>();
    EXPECT_EQ(tableForm->chosenZoneId(), top);
    tableForm->nameField()->setText(QString::fromUtf8("Bàn"));
    // A batch turns one name into numbered ones starting at 1, and the preview must list the names
    // that the submit then stores.
    tableForm->setBatchCount(3);
    EXPECT_EQ(tableForm->preview(), QString::fromUtf8("Sẽ tạo: \"Bàn 1\", \"Bàn 2\", \"Bàn 3\""));
    saveScreenshot(&window, "floor_table_form");
    tableForm->submit();
    ASSERT_TRUE(waitUntil([&] {
        // One string holds names and places together, so a missing, extra or misplaced table makes
        // it differ. The LIKE pattern leaves out the T tables of the same zone.
        return scalar(
                   "SELECT string_agg(name || '=' || sort_order, ',' ORDER BY sort_order) FROM public.ban_dining_tables"
                   " WHERE zone_id = $1 AND name LIKE 'Bàn %'",
                   {top}) == QString::fromUtf8("Bàn 1=5,Bàn 2=6,Bàn 3=7");
    }));

    // Removing a table another device has just opened: asked first, then refused by the back end.
    const QString t0 = scalar("SELECT id FROM public.ban_dining_tables WHERE name = 'T0' AND store_id = $1", {store});
    // Copied from the card while the table is still free; this is the older view that the removal
    // below starts from.
    app::ban::BanTableModel table;
    for (app::ban::TableCard *c : screen->cards())
        if (c->table().id == t0) table = c->table();
    openSession(t0);
    // Passing no session keeps this device's view at "free" although the table has just been
    // opened, so the refusal has to come from the back end.
    screen->showTableOptions(table, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::TableOptionsSheet>() != nullptr; }));
    shown<app::ban::TableOptionsSheet>()->row()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<TableFormSheet>() != nullptr; }));
    shown<TableFormSheet>()->remove();
    // Polled because the dialog opens some time after remove(). The poll that finds the button
    // also presses it and so ends the wait.
    ASSERT_TRUE(waitUntil([&] { return answerConfirm(QString::fromUtf8("Xoá bàn")); }));
    ASSERT_TRUE(waitUntil([&] { return snack() == QString::fromUtf8("Lỗi: Bàn đang có khách, không thể xoá."); }))
        << snack().toStdString();
    // PostgreSQL gives a true boolean as "t" in text form: the table is still there and still
    // active after the refused removal.
    EXPECT_EQ(scalar("SELECT is_active FROM public.ban_dining_tables WHERE id = $1", {t0}), "t");
}

} // namespace
