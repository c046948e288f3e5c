// The cancellation and transfer dialogs, and the side panel's forced close, driven like a user from the floor on
// the real back end; today's void figures on the home card and the report after them.
#include "FloorScreenWorld.h"

#include "core/providers/DashboardProviders.h"
#include "core/repositories/KitchenRepository.h"
#include "core/services/SupabaseService.h"
#include "core/services/UserAuthService.h"
#include "modules/ban/screens/floor/BanRightPanel.h"
#include "modules/ban/screens/floor/FloorSheets.h"
#include "modules/ban/screens/session/TableSessionSheet.h"
#include "modules/ban/screens/voids/ManagerApproval.h"
#include "modules/ban/screens/voids/ReasonDialog.h"
#include "modules/ban/screens/voids/TransferTableSheet.h"
#include "modules/dashboard/screens/DashboardScreen.h"
#include "modules/dashboard/widgets/DashboardCards.h"
#include "modules/reports/screens/ReportRightPanel.h"
#include "modules/reports/screens/ReportScreen.h"
#include "modules/reports/voids/VoidAuditTab.h"
#include "platform/ui/Dialogs.h"
#include "support/WidgetProbe.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

using namespace floorlive;
using app::ban::ReasonDialog;
using app::ban::TableSessionSheet;
using app::ban::TransferTableSheet;
using testsupport::runSync;
using testsupport::saveScreenshot;
using testsupport::waitUntil;

namespace {

// Seeds a store through the back end, then works the floor page as a user would and checks both
// the screen and the stored rows. tableWith comes first, because openSheet and panelRow wait for a
// table that already has its session. Both of them open the page only when none is open yet, so
// the first one called fixes the width for the whole test: 420 for the session sheet, 1100 for the
// side panel. A test that changes the signed-in user does so before either of them.
class VoidScreens : public FloorPage {
protected:
    // A table with an open session and one line per (name, quantity, status); answers the session id.
    QString tableWith(const QString &name, const QList<std::tuple<QString, QString, QString>> &lines) {
        // The zone is seeded once and then shared, so the tables of one test stand in the same
        // zone. The transfer tests count on this when they compare the zone chips and the offered
        // tables.
        if (zone.isEmpty()) zone = seedZone(store, QStringLiteral("Trong nhà"));
        const QString table = seedTable(store, zone, name);
        const QString session = openSession(table);
        for (const auto &[product, quantity, status] : lines) {
            LineSeed seed;
            seed.quantity = quantity;
            seed.status = status;
            // The stock checks find a product by its name and store, so the lines within one test
            // carry different names.
            seedLine(store, session, seedProduct(store, product), product, seed);
        }
        return session;
    }
    // Taps the table's card and answers its sheet once the sheet holds exactly the given number of
    // rows. GoogleTest allows fatal assertions only in functions that return void, which is why
    // the waits here use EXPECT.
    TableSessionSheet *openSheet(const QString &tableName, int rows) {
        if (!screen) open({420, 860});
        // The session was written straight to the back end, so the card has to show it before the
        // tap; what is wanted is the sheet of a served table.
        EXPECT_TRUE(waitUntil([&] { return card(tableName) && card(tableName)->isOccupied(); }));
        card(tableName)->tap();
        EXPECT_TRUE(
            waitUntil([&] { return shown<TableSessionSheet>() && shown<TableSessionSheet>()->rows().size() == rows; }));
        return shown<TableSessionSheet>();
    }
    // The shown row of a product (rows added in the same millisecond have no fixed order).
    static app::ban::ShownRow rowOf(TableSessionSheet *sheet, const QString &product) {
        for (const app::ban::ShownRow &r : sheet->rows())
            if (r.item.productName == product) return r;
        // Marks the test as failed without stopping it; the caller goes on with an empty row.
        ADD_FAILURE() << "no row " << product.toStdString();
        return {};
    }
    // Presses a button of the question on show.
    bool press(const QString &label) {
        // Answers false when no question is on show or when it has no visible, enabled button with
        // exactly this label. Callers assert on the answer, so a press also proves which question
        // was being asked.
        platform::ui::AlertDialog *dialog = shown<platform::ui::AlertDialog>();
        if (!dialog) return false;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->isVisible() && b->isEnabled() && b->text() == label) {
                b->click();
                // Leaves the loop right after the click, because the click's handlers run at once
                // and may already have closed the dialog whose buttons are being walked.
                return true;
            }
        return false;
    }
    QString snack() { return platform::ui::Snack::currentText(&window); }
    // Carol, a waiter of the store, signed in on this device; alice's quick PIN approves for her.
    QString carolWaitsTables() {
        // The membership has to exist before carol signs in, and the false owner flag is what
        // makes her need somebody else's approval in the tests below.
        query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner)"
                             " VALUES ($1, $2, 'Phục vụ', false) RETURNING id"),
              {w.carol, store});
        const QString pin = QStringLiteral("1357");
        const QString phone = scalar(QStringLiteral("SELECT phone FROM public.user_accounts WHERE id = $1"), {w.alice});
        // The hash is made from the phone and the PIN together, so it takes alice's own phone, and
        // the call goes through alice's client so that the PIN is stored for her and not for
        // carol.
        runSync(callAs(w.aliceClient.get(), QStringLiteral("set_quick_pin"),
                       Json{{"p_pin_hash", app::UserAuthService::_hashPassword(phone, pin).toStdString()}}));
        // From here on the page's requests carry carol's token, which is why the void records name
        // her as the one who asked.
        client->setAccessToken(QString::fromLatin1(w.carolToken));
        signIn(w.carol, QString::fromUtf8("Phục vụ"), false);
        return pin;
    }
    // The side panel's row of a served table, once the wide floor shows it.
    app::ban::ActiveTableRow *panelRow(const QString &tableName) {
        if (!screen) open({1100, 860});
        app::ban::ActiveTableRow *found = nullptr;
        if (!waitUntil([&] {
                // Cleared on every poll: the panel may rebuild its rows between two polls, and a
                // pointer kept from an earlier one could point to a row that is gone.
                found = nullptr;
                if (screen->rightPanel())
                    for (app::ban::ActiveTableRow *r : screen->rightPanel()->rows())
                        if (r->table().name == tableName) found = r;
                return found != nullptr;
            }))
            ADD_FAILURE() << "the side panel shows no row of " << tableName.toStdString() << " ("
                          << (screen->rightPanel() ? screen->rightPanel()->rows().size() : 0) << " rows)";
        return found;
    }
    // The row's close button and the forced close's question, answered "Đóng session".
    void forceClose(const QString &tableName) {
        // A failed ASSERT leaves only this helper and not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on without the
        // question answered.
        app::ban::ActiveTableRow *row = panelRow(tableName);
        ASSERT_TRUE(row) << tableName.toStdString();
        row->closeButton()->click();
        ASSERT_TRUE(waitUntil([&] { return shown<platform::ui::AlertDialog>() != nullptr; }));
        const platform::ui::AlertDialog *question = shown<platform::ui::AlertDialog>();
        EXPECT_EQ(question->titleLabel()->text(), "Đóng session \"" + tableName + "\"?");
        // Only the fixed start and end of the message are compared; the part between them is left
        // open.
        EXPECT_TRUE(question->messageLabel()->text().startsWith("Session này đang mở "));
        EXPECT_TRUE(question->messageLabel()->text().endsWith(". Bạn có chắc muốn đóng không?"));
        ASSERT_TRUE(press(QStringLiteral("Đóng session")));
    }
    QString status(const QString &session) {
        return scalar(QStringLiteral("SELECT status FROM public.ban_sessions WHERE id = $1"), {session});
    }
    // Today's void count as this device's cell holds it (-1 while it reads); the test keeps the cell listened to.
    int voidCount() {
        // A cell that is being read again can still hold its former value, so a loading cell
        // counts as having none. The answer -1 equals no expected count, which keeps waitUntil
        // polling until the new figure is in.
        const auto v = env.container().read(app::todayVoidStatsProvider);
        return v.hasValue() && !v.isLoading() ? v.value().count : -1;
    }

    // Empty until the first tableWith, so a test that passes it to seedTable itself has to call
    // tableWith before that.
    QString zone;
};

// The owner cancels a dish the kitchen is working on: the loss box is offered, one reason is
// enough, and the whole quantity goes off the stock. The second dish only shows that the other row
// stays.
TEST_F(VoidScreens, CancellingADishTheKitchenIsCooking) {
    tableWith(QStringLiteral("Bàn 1"), {{"Phở bò", "2", "dang_lam"}, {"Trà đá", "1", "chua_gui"}});
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 1"), 2);
    sheet->removeRow(rowOf(sheet, QStringLiteral("Phở bò")));
    ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
    ReasonDialog *dialog = shown<ReasonDialog>();
    EXPECT_TRUE(dialog->checkBox() && dialog->checkBox()->isChecked())
        << "the kitchen is cooking: loss offered, ticked";
    // The ticked box alone does not unlock the button; a reason has to be chosen first.
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    dialog->choose(QStringLiteral("Khách đổi ý"));
    saveScreenshot(&window, "checkout_cancel_item");
    dialog->confirmButton()->click();
    // The snack reports the end of the cancellation, so the record and the stock are read only
    // after it has appeared.
    ASSERT_TRUE(waitUntil([&] { return snack() == "❌ Đã huỷ \"Phở bò\" — bếp đã được thông báo"; }))
        << snack().toStdString();
    EXPECT_EQ(scalar("SELECT count(*)::text FROM public.void_audit_logs WHERE store_id = $1", {store}), "1");
    ASSERT_TRUE(waitUntil([&] { return sheet->rows().size() == 1; }));
    // Both cooked portions are booked as lost, and the stock is allowed to fall below zero: the
    // result is -2, not 0.
    EXPECT_EQ(scalar("SELECT trim_scale(stock_qty)::text FROM public.products WHERE name = 'Phở bò' AND store_id = $1",
                     {store}),
              "-2");
}

// The kitchen starts a round on its own device while the sheet still holds the round's dishes as sent: the
// cancellation asks as for a dish being cooked (the loss box, ticked), and the void books the box's value. A dish
// the kitchen has not started shows no box and keeps the loss choice's start value.
TEST_F(VoidScreens, TheCancellationFollowsADishTheKitchenStartedOnAnotherDevice) {
    const QString session = tableWith(
        QStringLiteral("Bàn 6"), {{"Phở bò", "1", "chua_gui"}, {"Bún chả", "1", "chua_gui"}, {"Chè", "1", "chua_gui"}});
    // Reads a line's id from the back end; the rounds are sent by these ids, and the void records
    // are found by them again further down.
    const auto lineOf = [&](const char *name) {
        return scalar("SELECT id::text FROM public.ban_session_items WHERE session_id = $1 AND product_name = $2",
                      {session, QString::fromUtf8(name)});
    };
    const QString pho = lineOf("Phở bò"), bun = lineOf("Bún chả"), che = lineOf("Chè");
    // A second client stands for the kitchen's device, so its changes reach the sheet from outside
    // and not through the page's own client.
    std::unique_ptr<BackendClient> kitchenClient = clientOf(w.aliceToken, store);
    app::ban::BanRepository kitchen{kitchenClient.get(), fast};
    // The two dishes share one ticket and the third gets its own below, because the kitchen's
    // status is set for a whole ticket. Starting this one turns Phở bò and Bún chả to cooking and
    // leaves Chè as sent.
    const QString cooked = runSync(kitchen.sendKitchenRound(newId(), session, {pho, bun}, QStringLiteral("Bàn 6"),
                                                            QStringLiteral("Trong nhà")))
                               .ticketId;
    runSync(kitchen.sendKitchenRound(newId(), session, {che}, QStringLiteral("Bàn 6"), QStringLiteral("Trong nhà")));
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 6"), 3);
    // The copies taken next must say "sent", so the sheet first has to have heard of both rounds.
    ASSERT_TRUE(waitUntil([&] {
        for (const app::ban::ShownRow &r : sheet->rows())
            if (r.item.kitchenStatus != QStringLiteral("da_gui")) return false;
        return true;
    }));
    // These are copies, taken before the kitchen starts. Even if the sheet refreshes itself in the
    // meantime, removeRow is still handed a row that says "sent", which is the situation under
    // test.
    const app::ban::ShownRow phoShown = rowOf(sheet, QStringLiteral("Phở bò"));
    const app::ban::ShownRow bunShown = rowOf(sheet, QStringLiteral("Bún chả"));
    runSync(callAs(kitchenClient.get(), QStringLiteral("set_kitchen_ticket_status"),
                   Json{{"p_ticket_id", cooked.toStdString()}, {"p_status", "dang_lam"}}));

    // What the back end booked: the loss flag in the first entry of the record's details, as the
    // text "true" or "false". The record is found by the line's id, so one dish's record cannot
    // satisfy the wait for another.
    const auto lossBooked = [&](const QString &line) {
        return scalar("SELECT details_json->0->>'deducted_as_loss' FROM public.void_audit_logs WHERE reference_id = $1",
                      {line});
    };
    // What the device asked for, as opposed to what was booked. The void record has the same id as
    // the request that made it, which is what the join relies on.
    const auto lossAsked = [&](const QString &line) {
        return scalar("SELECT r.request->>'loss' FROM private.client_requests r JOIN public.void_audit_logs a"
                      " ON a.id = r.id AND r.kind = 'cancel_session_item' WHERE a.reference_id = $1",
                      {line});
    };
    // The first dish keeps the tick and must be booked as a loss; the second has it taken away and
    // must not be. Together they show that the booking follows the box and not the kitchen's
    // status alone.
    const struct {
        app::ban::ShownRow row; // as the sheet held it before the kitchen started
        QString line;
        bool untick;
        const char *booked;
    } cases[] = {{phoShown, pho, false, "true"}, {bunShown, bun, true, "false"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row.item.productName.toStdString());
        sheet->removeRow(c.row);
        ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
        ReasonDialog *dialog = shown<ReasonDialog>();
        QStringList texts;
        // The warning is looked for among the texts of all the dialog's labels, and the failure
        // message lists them.
        for (QLabel *l : dialog->findChildren<QLabel *>()) texts << l->text();
        EXPECT_TRUE(
            texts.contains(QStringLiteral("⚠️ Bếp đang làm món này!\nBếp sẽ thấy thông báo huỷ.")))
            << texts.join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(dialog->checkBox()) << "the kitchen is cooking it: the loss box";
        EXPECT_TRUE(dialog->checkBox()->isChecked());
        // The box starts ticked, so only a change made here can lead to a "false" in the record.
        if (c.untick) dialog->checkBox()->setChecked(false);
        dialog->choose(QStringLiteral("Khách đổi ý"));
        dialog->confirmButton()->click();
        ASSERT_TRUE(waitUntil([&] { return lossBooked(c.line) == c.booked; })) << lossBooked(c.line).toStdString();
    }
    // Three rows less the two cancelled ones: only Chè is left, and its ticket was never started.
    ASSERT_TRUE(waitUntil([&] { return sheet->rows().size() == 1; }));

    // Not started: no box, and the loss choice goes as it started, on: the sent dish is booked as a loss.
    sheet->removeRow(rowOf(sheet, QStringLiteral("Chè")));
    ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
    // With no box there is nothing on the screen that could change the loss choice, so the value
    // it started with is the one that is sent.
    EXPECT_EQ(shown<ReasonDialog>()->checkBox(), nullptr);
    shown<ReasonDialog>()->choose(QStringLiteral("Hết món"));
    shown<ReasonDialog>()->confirmButton()->click();
    // The request and the record are checked apart: the device asked for the loss by itself, and
    // the back end booked it, taking the one portion off the stock.
    ASSERT_TRUE(waitUntil([&] { return lossAsked(che) == "true"; })) << lossAsked(che).toStdString();
    EXPECT_EQ(lossBooked(che), "true");
    EXPECT_EQ(scalar("SELECT trim_scale(stock_qty)::text FROM public.products WHERE name = 'Chè' AND store_id = $1",
                     {store}),
              "-1");
}

TEST_F(VoidScreens, DecreasingASentDishAndAFinishedOne) {
    tableWith(QStringLiteral("Bàn 2"), {{"Bún chả", "3", "da_gui"}, {"Chè", "1", "xong"}});
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 2"), 2);
    saveScreenshot(&window, "checkout_cancel_sent_rows");
    // One step down from 3 asks for 2, and the dialog's summary line shows just that change before
    // anything is written.
    sheet->stepQuantity(rowOf(sheet, QStringLiteral("Bún chả")), -1);
    ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
    ReasonDialog *dialog = shown<ReasonDialog>();
    EXPECT_EQ(dialog->checkBox(), nullptr) << "not started: no loss box";
    EXPECT_EQ(dialog->findChild<QLabel *>("reasonSummaryLine")->text(), "3 → 2 phần");
    // "Không" changes nothing.
    dialog->cancelButton()->click();
    // The count is taken only once the dialog has gone, so that a write set off by closing it
    // would not be missed as easily.
    ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() == nullptr; }));
    EXPECT_EQ(scalar("SELECT count(*)::text FROM public.ban_session_void_logs WHERE store_id = $1", {store}), "0");

    sheet->stepQuantity(rowOf(sheet, QStringLiteral("Bún chả")), -1);
    ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
    shown<ReasonDialog>()->choose(QStringLiteral("Hết món"));
    saveScreenshot(&window, "checkout_cancel_decrease");
    shown<ReasonDialog>()->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return snack() == "✏️ \"Bún chả\": 3 → 2 phần"; })) << snack().toStdString();
    // Only the portion taken away is booked: 3 - 2 = 1, so the stock ends at -1 and not at -3.
    EXPECT_EQ(scalar("SELECT trim_scale(stock_qty)::text FROM public.products WHERE name = 'Bún chả' AND store_id = $1",
                     {store}),
              "-1")
        << "the kitchen had not started: the loss is booked all the same";
    // Checked after the snack, when the decrease is already done, so a PIN dialog can no longer be
    // on its way.
    EXPECT_EQ(shown<app::ban::ManagerPinDialog>(), nullptr) << "the owner approves herself";
    EXPECT_EQ(scalar("SELECT approved_by_user_id::text FROM public.void_audit_logs WHERE store_id = $1", {store}),
              w.alice);

    // A finished dish is turned away before any reason is asked: the snack is the whole answer,
    // and no dialog follows it.
    sheet->removeRow(rowOf(sheet, QStringLiteral("Chè")));
    ASSERT_TRUE(waitUntil([&] { return snack() == "⚠️ Món \"Chè\" bếp đã xong, không thể xoá."; }));
    EXPECT_EQ(shown<ReasonDialog>(), nullptr);
}

TEST_F(VoidScreens, AWaiterDecreasingASentDishNeedsAManagersPin) {
    const QString pin = carolWaitsTables();
    const QString session = tableWith(QStringLiteral("Bàn 2"), {{"Bún chả", "3", "da_gui"}});
    // The PIN check runs through the device's shared service, which has to be set up before the
    // dialog receives its digits.
    runSync(app::SupabaseService::initialize());
    // Resets the shared service from a destructor, so that it also happens when an ASSERT leaves
    // the test early and the next test does not find this one's service still set up.
    struct Reset {
        ~Reset() { app::SupabaseService::resetForTests(); }
    } reset;
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 2"), 1);
    // Takes one portion off and answers the reason, ending with the PIN dialog on show. It is used
    // twice, and like forceClose it needs ASSERT_NO_FATAL_FAILURE around the call.
    const auto tapMinus = [&] {
        QToolButton *minus = nullptr;
        // The sheet lays its rows out after they arrive: wait for the shown minus.
        ASSERT_TRUE(waitUntil([&] {
            // Buttons of this name may exist without being on show, so only a visible one is
            // accepted for the click.
            for (QToolButton *b : sheet->findChildren<QToolButton *>(QStringLiteral("sentMinus")))
                if (b->isVisible()) minus = b;
            return minus != nullptr;
        })) << "a sent row offers its minus: "
            << testsupport::noneShown<QToolButton>(sheet, QStringLiteral("sentMinus"));
        minus->click();
        ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
        shown<ReasonDialog>()->choose(QStringLiteral("Nhân viên nhập nhầm"));
        shown<ReasonDialog>()->confirmButton()->click();
        ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() != nullptr; }))
            << "a decrease asks the manager as a cancellation does";
    };
    // The line's quantity and the number of void records as one text, "3/0" before and "2/1"
    // after, so that a change of one without the other shows up in a single comparison.
    const auto written = [&] {
        return scalar("SELECT trim_scale(quantity)::text FROM public.ban_session_items WHERE session_id = $1",
                      {session}) +
               "/" + scalar("SELECT count(*)::text FROM public.void_audit_logs WHERE store_id = $1", {store});
    };

    // "Huỷ bỏ" on the PIN: nothing written.
    ASSERT_NO_FATAL_FAILURE(tapMinus());
    // The reason has already been confirmed at this point, so the unchanged "3/0" shows that
    // nothing is written before the manager has approved.
    shown<app::ban::ManagerPinDialog>()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() == nullptr; }));
    EXPECT_EQ(written(), "3/0");

    // Alice's PIN: the dish goes 3 → 2 and alice is the approver.
    ASSERT_NO_FATAL_FAILURE(tapMinus());
    saveScreenshot(&window, "checkout_decrease_pin");
    app::ban::ManagerPinDialog *dialog = shown<app::ban::ManagerPinDialog>();
    // The digits are entered one at a time and nothing is pressed after them: the last one submits
    // the PIN.
    for (const QChar c : pin) dialog->onDigit(QString(c));
    ASSERT_TRUE(waitUntil([&] { return snack() == "✏️ \"Bún chả\": 3 → 2 phần"; })) << snack().toStdString();
    EXPECT_EQ(written(), "2/1");
    // In SQL a NULL in any of the joined columns makes the whole text NULL, so this also fails
    // when the requester or the approver was not recorded.
    EXPECT_EQ(scalar("SELECT requested_by_user_id || '/' || approved_by_user_id || '/' || approved_by_name"
                     " FROM public.void_audit_logs WHERE store_id = $1",
                     {store}),
              w.carol + "/" + w.alice + "/Alice");
    // The stored quantity was checked above; here the open sheet has to take over the new quantity
    // by itself, with its row still there.
    ASSERT_TRUE(waitUntil([&] { return sheet->rows().size() == 1 && sheet->rows().first().item.quantity == 2; }));
    saveScreenshot(&window, "checkout_decrease_done");
}

// One finished dish is enough to send the table down the stricter road: a warning first, then a
// commitment that takes both a reason and a ticked box. The waiting dish beside it does not soften
// this.
TEST_F(VoidScreens, CancellingACookingTableTakesTheCommitment) {
    const QString session = tableWith(QStringLiteral("Bàn 3"), {{"Lẩu", "1", "xong"}, {"Rau", "2", "chua_gui"}});
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 3"), 2);
    sheet->cancelTable();
    ASSERT_TRUE(waitUntil([&] { return shown<platform::ui::AlertDialog>() != nullptr; }));
    saveScreenshot(&window, "checkout_cancel_table_warning");
    // The label tells the two roads apart. The plain question is answered with "Huỷ bàn", so this
    // press would fail if the warning had not been shown.
    ASSERT_TRUE(press(QStringLiteral("Tiếp tục")));
    ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
    ReasonDialog *commitment = shown<ReasonDialog>();
    commitment->choose(QStringLiteral("Khách bỏ trốn / bùng bill"));
    // Unlike the loss box of a dish, this box starts empty and must be ticked: the reason alone
    // does not unlock the button.
    EXPECT_FALSE(commitment->confirmButton()->isEnabled());
    commitment->checkBox()->setChecked(true);
    saveScreenshot(&window, "checkout_cancel_table_commitment");
    commitment->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<TableSessionSheet>() == nullptr; })) << "the sheet closes";
    EXPECT_EQ(scalar("SELECT status FROM public.ban_sessions WHERE id = $1", {session}), "cancelled");
    // A table's record refers to the session, where a dish's record refers to its line. The chosen
    // reason is stored inside the commitment's wording and not as it was picked.
    EXPECT_EQ(scalar("SELECT reason FROM public.void_audit_logs WHERE reference_id = $1", {session}),
              "[HAO PHÍ - Khách bỏ trốn / bùng bill] Đã ký cam kết chịu trách nhiệm");
    // The card is looked up again on each poll and tested for null first, because the floor may be
    // replacing its cards while the session ends.
    ASSERT_TRUE(
        waitUntil([&] { return card(QStringLiteral("Bàn 3")) && !card(QStringLiteral("Bàn 3"))->isOccupied(); }));
}

TEST_F(VoidScreens, CancellingATableNobodyCookedFor) {
    const QString session = tableWith(QStringLiteral("Bàn 4"), {{"Cơm", "1", "chua_gui"}});
    // Today's void count as the home shows it: a dish voided earlier is one of them.
    scalar("INSERT INTO public.void_audit_logs (id, store_id, void_type, amount) VALUES"
           " (gen_random_uuid(), $1, 'void_item', 9000) RETURNING id::text",
           {store});
    platform::Subscription voids = env.container().listen(app::todayVoidStatsProvider, [](const auto &) {});
    // The starting count has to be in before the table is cancelled. Otherwise a late first read
    // could already contain the cancellation, and the later 2 would say nothing about the device's
    // own update.
    ASSERT_TRUE(waitUntil([&] { return voidCount() == 1; }));
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 4"), 1);
    sheet->cancelTable();
    ASSERT_TRUE(waitUntil([&] { return shown<platform::ui::AlertDialog>() != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("Huỷ bàn")));
    ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
    ReasonDialog *reason = shown<ReasonDialog>();
    // The question before it has already been answered, and this dialog has no cancel button,
    // while the commitment for a cooking table does have one.
    EXPECT_EQ(reason->cancelButton(), nullptr);
    reason->choose(QStringLiteral("Mở nhầm bàn"));
    saveScreenshot(&window, "checkout_cancel_table_reason");
    reason->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<TableSessionSheet>() == nullptr; }));
    EXPECT_EQ(scalar("SELECT status FROM public.ban_sessions WHERE id = $1", {session}), "cancelled");
    // Counted on this device at once, with no reload.
    ASSERT_TRUE(waitUntil([&] { return voidCount() == 2; }));
    // The cancellation's own amount is read from its record, so the check holds whatever the dish
    // costs: the 9000 seeded above plus that amount.
    EXPECT_EQ(
        env.container().read(app::todayVoidStatsProvider).value().amount,
        9000 + scalar("SELECT amount::text FROM public.void_audit_logs WHERE reference_id = $1", {session}).toDouble());
}

// Today's void figures count every void record: a voided dish, a reduced one and the table's cancellation each
// count on this device at once, and the home card, the report's side panel and the void tab's "Hôm nay" show one
// number; another device of the store reads it too.
TEST_F(VoidScreens, TodaysVoidFiguresCountEveryVoidRecord) {
    tableWith(QStringLiteral("Bàn 5"), {{"Phở bò", "2", "dang_lam"}, {"Bún chả", "3", "da_gui"}});
    platform::Subscription voids = env.container().listen(app::todayVoidStatsProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return voidCount() == 0; }));
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 5"), 2);
    // Waits for the reason dialog and confirms it with the given reason. It answers a bool instead
    // of asserting, so the failure is reported at the step that called it.
    const auto answer = [&](const QString &reason) {
        if (!waitUntil([&] { return shown<ReasonDialog>() != nullptr; })) return false;
        shown<ReasonDialog>()->choose(reason);
        shown<ReasonDialog>()->confirmButton()->click();
        return true;
    };

    sheet->removeRow(rowOf(sheet, QStringLiteral("Phở bò")));
    ASSERT_TRUE(answer(QStringLiteral("Khách đổi ý")));
    // Each step waits for its own count before the next begins, which pins every increase to one
    // action: 0, 1, 2 and then 3.
    ASSERT_TRUE(waitUntil([&] { return voidCount() == 1; })) << "a voided dish";
    sheet->stepQuantity(rowOf(sheet, QStringLiteral("Bún chả")), -1);
    ASSERT_TRUE(answer(QStringLiteral("Hết món")));
    ASSERT_TRUE(waitUntil([&] { return voidCount() == 2; })) << "a reduced dish";
    sheet->cancelTable();
    ASSERT_TRUE(waitUntil([&] { return shown<platform::ui::AlertDialog>() != nullptr; }));
    // The cooking dish has been cancelled and no longer counts, and the other one was only sent.
    // The table therefore gets the plain question, not the warning.
    ASSERT_TRUE(press(QStringLiteral("Huỷ bàn")));
    ASSERT_TRUE(answer(QStringLiteral("Mở nhầm bàn")));
    ASSERT_TRUE(waitUntil([&] { return voidCount() == 3; })) << "the table's cancellation";
    // The types are sorted inside the query, so the text does not depend on the order in which the
    // records were written. A reduced dish is recorded as void_item, just like a fully cancelled
    // one.
    EXPECT_EQ(scalar("SELECT string_agg(void_type, ',' ORDER BY void_type) FROM public.void_audit_logs"
                     " WHERE store_id = $1",
                     {store}),
              "cancel_table,void_item,void_item");
    EXPECT_EQ(env.container().read(app::todayVoidStatsProvider).value().amount,
              scalar("SELECT sum(amount)::text FROM public.void_audit_logs WHERE store_id = $1", {store}).toDouble());

    // The home card.
    testsupport::NavigatorWindow home(QSize(420, 900));
    home.nav->addRoute(QStringLiteral("/home"), [](const platform::ui::RouteSettings &) -> QWidget * {
        return new app::dashboard::DashboardScreen;
    });
    home.nav->start(QStringLiteral("/home"));
    home.show();
    auto *dashboard = qobject_cast<app::dashboard::DashboardScreen *>(home.nav->currentRoute());
    ASSERT_TRUE(dashboard);
    EXPECT_TRUE(waitUntil([&] {
        // The card may not have this figure yet on the first polls, so the pointer is tested
        // before its value is read.
        const app::dashboard::TodayStat *stat = dashboard->todayCard()->stat(QStringLiteral("Huỷ Bàn / Huỷ Bill"));
        return stat && stat->value() == QStringLiteral("3 lượt");
    }));
    home.close();

    // The report's side panel and its void tab on "Hôm nay".
    testsupport::NavigatorWindow reports(QSize(1100, 900));
    reports.nav->addRoute(QStringLiteral("/home"),
                          [](const platform::ui::RouteSettings &) -> QWidget * { return new app::ReportScreen; });
    reports.nav->start(QStringLiteral("/home"));
    reports.show();
    auto *report = qobject_cast<app::ReportScreen *>(reports.nav->currentRoute());
    ASSERT_TRUE(report);
    EXPECT_TRUE(waitUntil([&] {
        return report->rightPanel()->isVisible() &&
               report->rightPanel()->rowTexts().contains(QStringLiteral("Hôm nay: 3 lượt"));
    })) << report->rightPanel()->rowTexts().join(QStringLiteral(" | ")).toStdString();
    // The tab is chosen by its position, and the cast below checks that the page there really is
    // the void tab. Changing the order of the tabs would fail there and not in the figures.
    report->selectTab(4);
    auto *voidTab = qobject_cast<app::VoidAuditTab *>(report->page());
    ASSERT_TRUE(voidTab);
    EXPECT_TRUE(waitUntil([&] { return voidTab->state() == app::ReportTab::State::content; }));
    EXPECT_EQ(voidTab->bannerCaption(), QStringLiteral("Tổng thất thoát do huỷ hôm nay"));
    EXPECT_EQ(voidTab->bannerCount(), QStringLiteral("3 lượt huỷ"));

    // Another device of the store reads the same figure.
    query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ($1, $2, 'Phục vụ')"
                         " RETURNING id"),
          {w.carol, store});
    const std::unique_ptr<BackendClient> otherDevice = clientOf(w.carolToken, store);
    // The figures are asked for a span of time, so the current day's bounds are worked out here
    // and passed along as text.
    const app::dashboard::DayBounds today = app::dashboard::todayBounds(QDateTime::currentDateTime());
    const Json figures = runSync(callAs(otherDevice.get(), QStringLiteral("dashboard_void_stats"),
                                        Json{{"p_store_id", store.toStdString()},
                                             {"p_from", app::dashboard::isoBound(today.start).toStdString()},
                                             {"p_to", app::dashboard::isoBound(today.end).toStdString()}}));
    // A missing "count" falls back to 0, which fails the comparison against 3 instead of going
    // unnoticed.
    EXPECT_EQ(figures.value("count", 0), 3);
}

// Follows forced closes from the side panel to the end: an empty table simply closes, while one
// with dishes needs a manager and is cancelled. A second device watches the kitchen's board and
// notices, to show that the cancellation gets there as well.
TEST_F(VoidScreens, AWaitersForcedCloseOfATableWithDishesAsksTheManagerAndCancelsTheTable) {
    const QString pin = carolWaitsTables();
    const QString session =
        tableWith(QStringLiteral("Bàn 1"), {{"Phở bò", "2", "chua_gui"}, {"Trà đá", "1", "chua_gui"}});
    // Without lines the table still gets an open session, so it appears in the side panel and can
    // be closed from there.
    const QString empty = tableWith(QStringLiteral("Bàn 2"), {});
    // Alice's device sends the soup to the kitchen; her kitchen display (another device) follows the store.
    const std::unique_ptr<BackendClient> kitchenDevice = clientOf(w.aliceToken, store);
    const app::ban::BanRepository waiterOfAlice{kitchenDevice.get(), fast};
    const QString soup =
        scalar("SELECT id FROM public.ban_session_items WHERE session_id = $1 AND product_name = 'Phở bò'", {session});
    const QString ticket =
        runSync(waiterOfAlice.sendKitchenRound(newId(), session, {soup}, "Bàn 1", "Trong nhà")).ticketId;
    app::KitchenRepository kitchen{app::KitchenFeedOptions{kitchenDevice.get(), {}, 600000}};
    // The feeds write into these two lists, so they are declared before the subscriptions: locals
    // are destroyed in reverse order, and the subscriptions end while the lists still exist.
    QList<app::TicketWithItems> board;
    QList<app::VoidNoticeModel> notices;
    platform::Subscription boardFeed =
        kitchen.watchActiveTickets(store).listen([&](QList<app::TicketWithItems> l) { board = l; });
    platform::Subscription noticeFeed =
        app::watchVoidNotices(store, {kitchenDevice.get(), {}, 600000}).listen([&](QList<app::VoidNoticeModel> l) {
            notices = l;
        });
    const auto onBoard = [&] {
        for (const app::TicketWithItems &t : board)
            if (t.ticket.id == ticket) return true;
        return false;
    };
    // The ticket has to be seen on the board first; otherwise its absence at the end would prove
    // nothing.
    ASSERT_TRUE(waitUntil(onBoard));
    runSync(app::SupabaseService::initialize());
    struct Reset {
        ~Reset() { app::SupabaseService::resetForTests(); }
    } reset;
    platform::Subscription voids = env.container().listen(app::todayVoidStatsProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return voidCount() == 0; }));

    // Nothing on the table: it closes as it did, without a PIN or a record.
    ASSERT_NO_FATAL_FAILURE(forceClose(QStringLiteral("Bàn 2")));
    // An empty table ends as "closed" and not as "cancelled"; the status keeps the two outcomes
    // apart.
    ASSERT_TRUE(waitUntil([&] { return status(empty) == "closed"; }));
    EXPECT_EQ(shown<app::ban::ManagerPinDialog>(), nullptr);

    // Dishes on it: the manager's PIN is asked; "Huỷ bỏ" leaves everything as it was.
    ASSERT_NO_FATAL_FAILURE(forceClose(QStringLiteral("Bàn 1")));
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() != nullptr; }));
    shown<app::ban::ManagerPinDialog>()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() == nullptr; }));
    EXPECT_EQ(status(session), "open");
    EXPECT_EQ(scalar("SELECT count(*)::text FROM public.void_audit_logs WHERE store_id = $1", {store}), "0");

    ASSERT_NO_FATAL_FAILURE(forceClose(QStringLiteral("Bàn 1")));
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() != nullptr; }));
    saveScreenshot(&window, "floor_force_close_pin");
    for (const QChar c : pin) shown<app::ban::ManagerPinDialog>()->onDigit(QString(c));
    ASSERT_TRUE(waitUntil([&] { return status(session) == "cancelled"; }));
    // One row answers who asked, who approved, why and how much. trim_scale drops the trailing
    // zeros of the amount, so it compares as 30000 whatever scale the column has.
    EXPECT_EQ(scalar("SELECT void_type || '/' || requested_by_user_id || '/' || approved_by_user_id || '/' || reason"
                     " || '/' || trim_scale(amount) FROM public.void_audit_logs WHERE reference_id = $1",
                     {session}),
              "cancel_table/" + w.carol + "/" + w.alice + "/Đóng session khi còn món chưa thanh toán/30000");
    ASSERT_TRUE(
        waitUntil([&] { return card(QStringLiteral("Bàn 1")) && !card(QStringLiteral("Bàn 1"))->isOccupied(); }));
    // Both tables are finished by now, the empty one and this one, so the panel is left without a
    // row.
    ASSERT_TRUE(waitUntil([&] { return screen->rightPanel()->rows().isEmpty(); })) << "the panel's row leaves";
    // One and not two: closing the empty table left no void record behind.
    ASSERT_TRUE(waitUntil([&] { return voidCount() == 1; })) << "today's void count on this device";
    saveScreenshot(&window, "floor_force_close_done");

    // The kitchen: the soup's ticket leaves the board and its cancellation notice arrives.
    ASSERT_TRUE(waitUntil([&] { return !onBoard(); }));
    EXPECT_EQ(scalar("SELECT status FROM public.kitchen_tickets WHERE id = $1", {ticket}), "huy");
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    // Only the soup had been sent to the kitchen. The notice gives the stored reason with "Huỷ
    // bàn: " in front, so the kitchen can tell a cancelled table from a single cancelled dish.
    EXPECT_EQ(notices.first().productName, "Phở bò");
    EXPECT_EQ(notices.first().reason, "Huỷ bàn: Đóng session khi còn món chưa thanh toán");
}

// Walks through each point at which a forced close of a cooking table can be abandoned, the
// warning, the PIN and the commitment, and then through the full path. The session must stay open,
// without a record, until the commitment is confirmed.
TEST_F(VoidScreens, AForcedCloseOfACookingTableAsksWhatCancellingItAsks) {
    const QString pin = carolWaitsTables();
    const QString session = tableWith(QStringLiteral("Bàn 4"), {{"Lẩu", "1", "dang_lam"}, {"Rau", "2", "chua_gui"}});
    runSync(app::SupabaseService::initialize());
    struct Reset {
        ~Reset() { app::SupabaseService::resetForTests(); }
    } reset;
    // The session's status and the number of void records as one text: "open/0" means that the
    // abandoned attempt left no trace.
    const auto written = [&] {
        return status(session) + "/" +
               scalar("SELECT count(*)::text FROM public.void_audit_logs WHERE store_id = $1", {store});
    };
    // The forced close's own question is an AlertDialog too, so the object name is needed to tell
    // them apart; without it, a wait could be satisfied by the question that was just answered.
    const auto warning = [&] {
        platform::ui::AlertDialog *d = shown<platform::ui::AlertDialog>();
        return d && d->objectName() == QStringLiteral("emergencyCancelDialog") ? d : nullptr;
    };
    // ReasonDialog also serves for ordinary reasons, so this one is recognised by its object name
    // as well.
    const auto commitment = [&] {
        ReasonDialog *d = shown<ReasonDialog>();
        return d && d->objectName() == QStringLiteral("commitmentDialog") ? d : nullptr;
    };
    // Through the warning's "Tiếp tục" and alice's PIN to the commitment.
    const auto toCommitment = [&] {
        ASSERT_NO_FATAL_FAILURE(forceClose(QStringLiteral("Bàn 4")));
        ASSERT_TRUE(waitUntil([&] { return warning() != nullptr; }));
        ASSERT_TRUE(press(QStringLiteral("Tiếp tục")));
        ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() != nullptr; }));
        for (const QChar c : pin) shown<app::ban::ManagerPinDialog>()->onDigit(QString(c));
        ASSERT_TRUE(waitUntil([&] { return commitment() != nullptr; }));
    };

    // "Không" on the warning: nothing more is asked, nothing written.
    ASSERT_NO_FATAL_FAILURE(forceClose(QStringLiteral("Bàn 4")));
    ASSERT_TRUE(waitUntil([&] { return warning() != nullptr; })) << "the emergency warning, as \"Huỷ bàn\" shows it";
    saveScreenshot(&window, "floor_force_close_cooking_warning");
    ASSERT_TRUE(press(QStringLiteral("Không")));
    ASSERT_TRUE(waitUntil([&] { return warning() == nullptr; }));
    // The warning stands before the PIN, so declining it must not bother the manager at all.
    EXPECT_EQ(shown<app::ban::ManagerPinDialog>(), nullptr);
    EXPECT_EQ(written(), "open/0");
    // "Huỷ bỏ" on the PIN.
    ASSERT_NO_FATAL_FAILURE(forceClose(QStringLiteral("Bàn 4")));
    ASSERT_TRUE(waitUntil([&] { return warning() != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("Tiếp tục")));
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() != nullptr; }));
    shown<app::ban::ManagerPinDialog>()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() == nullptr; }));
    // Without an approval the commitment is not shown either.
    EXPECT_EQ(commitment(), nullptr);
    EXPECT_EQ(written(), "open/0");
    // "Hủy" on the commitment.
    ASSERT_NO_FATAL_FAILURE(toCommitment());
    // The PIN has already been accepted here, and still nothing is written: the approval alone
    // does not cancel the table.
    commitment()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return commitment() == nullptr; }));
    EXPECT_EQ(written(), "open/0");

    // The commitment taken: closed as a cancelled table whose record carries it.
    ASSERT_NO_FATAL_FAILURE(toCommitment());
    ReasonDialog *dialog = commitment();
    dialog->choose(QStringLiteral("Khách bỏ trốn / bùng bill"));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << "not without the box ticked";
    dialog->checkBox()->setChecked(true);
    saveScreenshot(&window, "floor_force_close_cooking_commitment");
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return status(session) == "cancelled"; }));
    // The record keeps both texts: the commitment with its chosen reason, and after it, in
    // brackets, that the session was closed by force with dishes unpaid.
    EXPECT_EQ(scalar("SELECT requested_by_user_id || '/' || approved_by_user_id || '/' || reason"
                     " FROM public.void_audit_logs WHERE reference_id = $1",
                     {session}),
              w.carol + "/" + w.alice +
                  "/[HAO PHÍ - Khách bỏ trốn / bùng bill] Đã ký cam kết chịu trách nhiệm"
                  " (Đóng session khi còn món chưa thanh toán)");
    ASSERT_TRUE(waitUntil([&] { return screen->rightPanel()->rows().isEmpty(); })) << "the panel's row leaves";
}

// The dish was sent but not started, so there is no warning, and the owner's own approval replaces
// the PIN. After the one question the table is cancelled, with her as both requester and approver.
TEST_F(VoidScreens, AnOwnersForcedCloseOfATableWithDishesApprovesItself) {
    const QString session = tableWith(QStringLiteral("Bàn 3"), {{"Cơm", "1", "da_gui"}});
    ASSERT_NO_FATAL_FAILURE(forceClose(QStringLiteral("Bàn 3")));
    ASSERT_TRUE(waitUntil([&] { return status(session) == "cancelled"; }));
    EXPECT_EQ(shown<app::ban::ManagerPinDialog>(), nullptr) << "no PIN for the owner";
    EXPECT_EQ(scalar("SELECT requested_by_user_id || '/' || approved_by_user_id FROM public.void_audit_logs"
                     " WHERE reference_id = $1",
                     {session}),
              w.alice + "/" + w.alice);
}

// Covers one move from start to end on a single transfer sheet: an occupied table refused on the
// tap, a table taken in the meantime refused on confirming, and finally a free one.
TEST_F(VoidScreens, TransferringATableFromItsSheet) {
    const QString session = tableWith(QStringLiteral("Bàn 5"), {{"Cơm", "1", "chua_gui"}});
    // A session without dishes already makes a table occupied.
    tableWith(QStringLiteral("Bàn 6"), {});
    const QString free7 = seedTable(store, zone, QStringLiteral("Bàn 7"));
    const QString free10 = seedTable(store, zone, QStringLiteral("Bàn 10"));
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 5"), 1);
    // The transfer sheet works from a snapshot, so the floor has to know that Bàn 6 is occupied
    // before the sheet is opened.
    ASSERT_TRUE(
        waitUntil([&] { return card(QStringLiteral("Bàn 6")) && card(QStringLiteral("Bàn 6"))->isOccupied(); }));
    sheet->transfer();
    ASSERT_TRUE(waitUntil([&] { return shown<TransferTableSheet>() && shown<TransferTableSheet>()->isLoaded(); }));
    TransferTableSheet *transfer = shown<TransferTableSheet>();
    // The table itself is left out, the occupied one is still listed, and 7 comes before 10, as
    // the natural order wants.
    EXPECT_EQ(transfer->shownTableNames(), (QStringList{"Bàn 6", "Bàn 7", "Bàn 10"}));
    EXPECT_EQ(transfer->zoneChipNames(), (QStringList{"Tất cả", "Trong nhà"}));
    EXPECT_FALSE(transfer->confirmButton()->isEnabled());
    EXPECT_EQ(transfer->confirmButton()->text(), "Chọn bàn đích");

    // An occupied table cannot be chosen.
    const QString busy6 = scalar("SELECT table_id FROM public.ban_sessions WHERE store_id = $1 AND table_id <> $2"
                                 " AND status = 'open'",
                                 {store, scalar("SELECT table_id FROM public.ban_sessions WHERE id = $1", {session})});
    // The refusal is expected straight from the tap, with no wait, and it leaves nothing selected.
    transfer->tapTable(busy6);
    EXPECT_EQ(snack(), "⚠️ Bàn Bàn 6 đang có khách, không thể chuyển sang.");
    EXPECT_TRUE(transfer->selectedId().isEmpty());
    // Another device opens Bàn 7 after the sheet took its snapshot: the move is refused with the same warning.
    transfer->tapTable(free7);
    EXPECT_EQ(transfer->confirmButton()->text(), "Chuyển sang Bàn 7");
    saveScreenshot(&window, "checkout_transfer");
    // Written after the tap was accepted, so only the check made on confirming can notice that the
    // table is taken.
    openSession(free7);
    transfer->confirm();
    ASSERT_TRUE(waitUntil([&] {
        return snack() == "⚠️ Bàn Bàn 7 đang có khách, không thể chuyển sang.";
    })) << snack().toStdString();
    // The refused move clears the choice and frees the sheet, so that another table can be picked
    // without opening it again; the next step does just that.
    EXPECT_TRUE(transfer->selectedId().isEmpty());
    EXPECT_FALSE(transfer->isBusy());
    saveScreenshot(&window, "checkout_transfer_taken");

    transfer->tapTable(free10);
    transfer->confirm();
    ASSERT_TRUE(waitUntil([&] {
        return shown<TableSessionSheet>() == nullptr && shown<TransferTableSheet>() == nullptr;
    })) << "both sheets close";
    // The snack follows the sheet's close, on a later turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return snack() == "Chuyển bàn thành công!"; })) << snack().toStdString();
    // The same session now stands on the new table: the move changes its table and does not open a
    // second session.
    EXPECT_EQ(scalar("SELECT table_id FROM public.ban_sessions WHERE id = $1", {session}), free10);
    ASSERT_TRUE(
        waitUntil([&] { return card(QStringLiteral("Bàn 10")) && card(QStringLiteral("Bàn 10"))->isOccupied(); }));
}

// The same transfer, reached from the floor without the session sheet. The table has no dishes,
// which does not keep it from being moved.
TEST_F(VoidScreens, TransferringFromTheFloorsTableOptions) {
    const QString session = tableWith(QStringLiteral("Bàn 8"), {});
    const QString target = seedTable(store, zone, QStringLiteral("Bàn 9"));
    open({420, 860});
    ASSERT_TRUE(
        waitUntil([&] { return card(QStringLiteral("Bàn 8")) && card(QStringLiteral("Bàn 8"))->isOccupied(); }));
    const app::ban::BanTableModel table = card(QStringLiteral("Bàn 8"))->table();
    // Only the id and the table are filled in; the transfer has to manage with these two.
    app::ban::BanSessionModel opened;
    opened.id = session;
    opened.tableId = table.id;
    screen->showTableOptions(table, opened);
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::TableOptionsSheet>() != nullptr; }));
    EXPECT_EQ(shown<app::ban::TableOptionsSheet>()->row()->text(), "Chuyển bàn");
    shown<app::ban::TableOptionsSheet>()->row()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<TransferTableSheet>() && shown<TransferTableSheet>()->isLoaded(); }));
    // The only other table is on offer; the one being moved is not a target for itself.
    EXPECT_EQ(shown<TransferTableSheet>()->shownTableNames(), QStringList{"Bàn 9"});
    shown<TransferTableSheet>()->tapTable(target);
    shown<TransferTableSheet>()->confirm();
    ASSERT_TRUE(waitUntil([&] { return shown<TransferTableSheet>() == nullptr; }));
    // The snack follows the sheet's close, on a later turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return snack() == "Chuyển bàn thành công!"; })) << snack().toStdString();
    EXPECT_EQ(scalar("SELECT table_id FROM public.ban_sessions WHERE id = $1", {session}), target);
    ASSERT_TRUE(
        waitUntil([&] { return card(QStringLiteral("Bàn 9")) && card(QStringLiteral("Bàn 9"))->isOccupied(); }));
}

TEST_F(VoidScreens, AKitchenHeadWithoutTheOwnerFlagCancelsWithAManagersPin) {
    // "Chủ bếp" maps to "owner" by its words, but only the flag makes an owner: carol needs alice's PIN.
    query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner)"
                         " VALUES ($1, $2, 'Chủ bếp', false) RETURNING id"),
          {w.carol, store});
    const QString pin = QStringLiteral("2468");
    const QString phone = scalar(QStringLiteral("SELECT phone FROM public.user_accounts WHERE id = $1"), {w.alice});
    runSync(callAs(w.aliceClient.get(), QStringLiteral("set_quick_pin"),
                   Json{{"p_pin_hash", app::UserAuthService::_hashPassword(phone, pin).toStdString()}}));
    // The switch to carol comes after alice's PIN is stored and before the page opens, so the page
    // starts out as hers.
    client->setAccessToken(QString::fromLatin1(w.carolToken));
    signIn(w.carol, QString::fromUtf8("Chủ bếp"), false);
    const QString session = tableWith(QStringLiteral("Bàn 1"), {{"Phở bò", "1", "da_gui"}});
    // The device's own PIN check (UserAuthService) on the shared client.
    runSync(app::SupabaseService::initialize());
    struct Reset {
        ~Reset() { app::SupabaseService::resetForTests(); }
    } reset;
    TableSessionSheet *sheet = openSheet(QStringLiteral("Bàn 1"), 1);
    sheet->removeRow(rowOf(sheet, QStringLiteral("Phở bò")));
    ASSERT_TRUE(waitUntil([&] { return shown<ReasonDialog>() != nullptr; }));
    // The reason is asked before the approval, as it is for a waiter.
    shown<ReasonDialog>()->choose(QStringLiteral("Khách đổi ý"));
    shown<ReasonDialog>()->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<app::ban::ManagerPinDialog>() != nullptr; })) << "no self-approval";
    saveScreenshot(&window, "checkout_cancel_item_pin");
    app::ban::ManagerPinDialog *dialog = shown<app::ban::ManagerPinDialog>();
    for (const QChar c : pin) dialog->onDigit(QString(c));
    ASSERT_TRUE(waitUntil([&] { return snack() == "❌ Đã huỷ \"Phở bò\" — bếp đã được thông báo"; }))
        << snack().toStdString();
    // A cancelled dish is not deleted: its line stays in the session with the status "huy".
    EXPECT_EQ(scalar("SELECT kitchen_status FROM public.ban_session_items WHERE session_id = $1", {session}), "huy");
    EXPECT_EQ(scalar("SELECT requested_by_user_id || '/' || approved_by_user_id FROM public.void_audit_logs"
                     " WHERE store_id = $1",
                     {store}),
              w.carol + "/" + w.alice);
}

} // namespace
