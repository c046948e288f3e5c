// The designers against the real back end: restoring right after a save keeps the unsaved edits in the history
// and writes the store's row, deleting the open card, the hub's reset recording the template it replaces, and a
// store switch that leaves every screen on store B's templates and saves only B's rows.
#include "DesignerScreens.h"

#include "modules/bill_printer/history/BillTemplateHistoryService.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"
#include "modules/bill_printer/screens/BillPrinterHub.h"
#include "modules/bill_printer/screens/kitchen/KitchenTicketDesigner.h"
#include "modules/bill_printer/screens/receipt/BillDesignerV2.h"
#include "modules/bill_printer/screens/receipt/BillHistorySheet.h"

#include "support/AppEnvironment.h"
#include "support/EnterStore.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QLineEdit>

using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::waitUntil;
using History = BillTemplateHistoryService;

namespace {

// The members depend on their order. `env` takes its token from `w`, so `w` has to be declared
// first, and `screen` comes after `env` so that the window and its pages are destroyed while the
// container they use still exists.
class DesignersLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::letCarolPrint(w);
        // Template rows left by another test would decide what loads first, so both stores start
        // without any. The percent sign that ends each LIKE pattern is followed by a quote and not
        // a digit, so `arg` fills in only the two store ids.
        be->exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id IN ('%1', '%2') AND"
                                " (key LIKE 'vl_bill_template_%' OR key LIKE 'vl_kitchen_ticket_template_%')")
                     .arg(w.s1, w.s2));
    }
    void enter(const QString &store) {
        testsupport::enterStore(env.container(), {w.carol, QStringLiteral("Carol")}, store,
                                store == w.s1 ? QStringLiteral("Quán Một") : QStringLiteral("Quán Hai"));
    }
    QString row(const QString &store, const QString &key) {
        return be->scalar(QStringLiteral("SELECT coalesce((SELECT value FROM public.app_settings WHERE store_id = $1"
                                         " AND key = $2), '<none>')"),
                          {store, key});
    }
    BillTemplateNotifier &bill() { return env.container().notifier(billTemplateProvider); }
    // Waits for the current store's template. The tests call it after `enter` and before they
    // dereference `current()`.
    BillBlockTemplate loaded() { return runSync(env.container().future(billTemplateProvider)); }
    // The default template with only the paper size changed, so two templates can be told apart by
    // one field.
    static BillBlockTemplate paper(const char *size) {
        BillBlockTemplate t = BillBlockTemplate::defaultTemplate();
        t.paperSize = QString::fromLatin1(size);
        return t;
    }
    void openDesigner() {
        designer = new BillDesignerV2;
        screen.open(designer, {900, 900});
        // The first block card is drawn from the template, so its presence shows that the designer
        // is ready to be used.
        ASSERT_TRUE(screen.wait(QStringLiteral("blockCard_0")));
    }
    // The sheet appears before its snapshots have been read, so callers get it only after
    // `isLoaded` turns true. `wait` returns null when it times out, hence the check on the
    // pointer.
    BillHistorySheet *openHistory() {
        screen.click(QStringLiteral("designerHistory"));
        auto *sheet = screen.wait<BillHistorySheet>(QStringLiteral("billHistorySheet"));
        EXPECT_TRUE(waitUntil([&] { return sheet && sheet->isLoaded(); }));
        return sheet;
    }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    const testsupport::TwoStores &w = testsupport::TwoStores::seeded(QStringLiteral("PD"), '5');
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::live(), .token = w.carolToken, .theme = true, .instantMotion = true}};
    designertest::Screen screen;
    BillDesignerV2 *designer = nullptr;
};

} // namespace

TEST_F(DesignersLiveTest, ARestoreRightAfterASaveKeepsTheUnsavedEdits) {
    enter(w.s1);
    loaded();
    openDesigner();
    screen.click(QStringLiteral("designerSave"));
    ASSERT_TRUE(waitUntil([&] { return screen.snack() == "✅ Đã lưu thiết kế hoá đơn"; }));
    // A copy is taken because `current()` returns a pointer, and the edit on the next line could
    // otherwise show up in the value kept for comparison.
    const BillBlockTemplate saved = *bill().current();
    bill().setPaperSize("58mm"); // not saved
    const BillBlockTemplate edited = *bill().current();

    BillHistorySheet *sheet = openHistory();
    // The save has recorded one snapshot; the paper change has not been saved and adds none.
    ASSERT_EQ(sheet->snapshots().size(), 1);
    const QString label = sheet->snapshots().first().label;
    // The restore button belongs to the opened card, so the head has to be clicked first.
    screen.click(QStringLiteral("historyCardHead"));
    ASSERT_TRUE(screen.wait(QStringLiteral("historyRestore")));
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_history_open"));
    screen.click(QStringLiteral("historyRestore"));
    EXPECT_EQ(screen.dialog()->titleLabel()->text(), "Khôi phục bản lưu?");
    screen.answer(QStringLiteral("Khôi phục"));
    ASSERT_TRUE(screen.gone(QStringLiteral("billHistorySheet")));
    EXPECT_EQ(screen.snack(), QStringLiteral("✅ Đã khôi phục \"%1\"").arg(label));

    EXPECT_EQ(*bill().current(), saved);
    EXPECT_EQ(row(w.s1, "vl_bill_template_cashier"), saved.toJsonText());
    const QList<BillTemplateSnapshot> history = runSync(History::load(w.s1));
    // The second entry was added by the restore, which puts the template it is about to replace
    // into the history first.
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history[0].label.startsWith("Trước khôi phục "));
    // The change to 58mm paper was never saved to the store's row, so without this entry the
    // restore would have lost it.
    EXPECT_EQ(history[0].templ, edited);
}

TEST_F(DesignersLiveTest, DeletingTheOpenCardClosesIt) {
    enter(w.s1);
    loaded();
    // The older snapshot gets a fixed time and the newer one the real time, so the two do not
    // share a moment. The clock is set on the class, so it is put back before the second push.
    History::setClockForTests([] { return QDateTime(QDate(2026, 5, 1), QTime(8, 0)); });
    runSync(History::push(paper("58mm"), QStringLiteral("cũ"), w.s1));
    History::setClockForTests({});
    runSync(History::push(paper("a4"), QStringLiteral("mới"), w.s1));
    openDesigner();
    BillHistorySheet *sheet = openHistory();
    ASSERT_EQ(sheet->snapshots().size(), 2);
    // Both cards have a head with this name and the click goes to the first one found. The wait
    // that follows confirms that it opened the first snapshot.
    screen.click(QStringLiteral("historyCardHead"));
    ASSERT_TRUE(waitUntil([&] { return sheet->expandedId() == sheet->snapshots().first().id; }));
    screen.click(QStringLiteral("historyDelete"));
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded() && sheet->snapshots().size() == 1; }));
    // The id of the open card has to be cleared along with its snapshot, or it would go on naming
    // one that no longer exists.
    EXPECT_TRUE(sheet->expandedId().isEmpty());
    EXPECT_EQ(sheet->snapshots().first().label, "cũ");
    // The remaining card did not open in place of the deleted one, so no restore button is on
    // screen.
    EXPECT_FALSE(screen.find(QStringLiteral("historyRestore")));
}

TEST_F(DesignersLiveTest, TheHubsResetRecordsTheTemplateItReplaces) {
    enter(w.s1);
    loaded();
    // The reset brings back 80mm paper, so starting from A4 makes its effect visible both in the
    // row and in the history.
    ASSERT_TRUE(runSync(bill().applyPreset(paper("a4"))).storeWritten);
    const BillBlockTemplate before = *bill().current();
    screen.open(new BillPrinterHub, {900, 1000});
    screen.click(QStringLiteral("hubReset"));
    screen.answer(QStringLiteral("Đặt lại"));
    // The write may finish after the dialog has closed, so the test waits for the row itself. The
    // match depends on the JSON being stored without spaces.
    ASSERT_TRUE(waitUntil([&] { return row(w.s1, "vl_bill_template_cashier").contains(R"("paper":"80mm")"); }));
    EXPECT_EQ(bill().current()->paperSize, "80mm");
    const QList<BillTemplateSnapshot> history = runSync(History::load(w.s1));
    // Applying A4 through the notifier left no entry of its own, so the single one comes from the
    // reset.
    ASSERT_EQ(history.size(), 1);
    EXPECT_TRUE(history[0].label.startsWith("Trước khi đặt lại "));
    EXPECT_EQ(history[0].templ, before);
}

TEST_F(DesignersLiveTest, AfterASwitchEveryScreenIsOnStoreB) {
    // Each store's rows are saved by naming the store, before either is entered, and differ
    // between the two, so a value from the wrong store is recognised at once.
    ASSERT_TRUE(runSync(BillBlockTemplate::save(paper("58mm"), w.s1)).storeWritten);
    ASSERT_TRUE(runSync(BillBlockTemplate::save(paper("a4"), w.s2)).storeWritten);
    ASSERT_TRUE(
        runSync(KitchenTicketTemplate::save(KitchenTicketTemplate{}.copyWith({.headerText = "BẾP A"}), "bepNong", w.s1))
            .storeWritten);
    ASSERT_TRUE(
        runSync(KitchenTicketTemplate::save(KitchenTicketTemplate{}.copyWith({.headerText = "BẾP B"}), "bepNong", w.s2))
            .storeWritten);
    // Store A's rows are kept as text here and compared at the very end, which would reveal a save
    // from a screen that still pointed at A.
    const QString rowA = row(w.s1, "vl_bill_template_cashier");
    const QString kitchenA = row(w.s1, "vl_kitchen_ticket_template_bepNong");
    enter(w.s1);
    EXPECT_EQ(loaded().paperSize, "58mm");
    auto *hub = new BillPrinterHub;
    screen.open(hub, {900, 1000});
    ASSERT_TRUE(waitUntil([&] {
        auto *p = screen.find<BillPreviewWidget>(QStringLiteral("billPreview"));
        return p && p->templ().paperSize == "58mm";
    }));

    // The store changes while the hub is open, so the preview has to move from 58mm to A4 without
    // the page being opened again.
    enter(w.s2);
    ASSERT_TRUE(waitUntil([&] {
        auto *p = screen.find<BillPreviewWidget>(QStringLiteral("billPreview"));
        return p && p->templ().paperSize == "a4";
    }));
    testsupport::saveScreenshot(screen.window.get(), QStringLiteral("designer_hub_store_b"));
    screen.click(QStringLiteral("hubCard_billDesigner"));
    auto *receipt = screen.wait<BillDesignerV2>(QStringLiteral("billDesigner"));
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->blocksPanel()->templ().paperSize, "a4");
    // The new shop name gives store B's row a text to wait for after the save.
    bill().updateBlock(bill().current()->blocks[0].id, Json{{"shopName", "Quán Hai"}});
    screen.click(QStringLiteral("designerSave"));
    ASSERT_TRUE(waitUntil([&] { return row(w.s2, "vl_bill_template_cashier").contains("Quán Hai"); }));
    // Goes back to the hub, whose card is clicked next. Both designers call their save button
    // `designerSave`, so the receipt designer has to be gone before the kitchen one is saved.
    screen.back();

    screen.click(QStringLiteral("hubCard_hotDesigner"));
    auto *kitchen = screen.wait<KitchenTicketDesigner>(QStringLiteral("kitchenDesigner"));
    ASSERT_TRUE(kitchen);
    // Waiting for B's header first makes sure the edit below follows the load and cannot be
    // overwritten by it.
    ASSERT_TRUE(waitUntil([&] { return screen.find<QLineEdit>(QStringLiteral("kitchenHeader"))->text() == "BẾP B"; }));
    env.container()
        .notifier(kitchenTicketTemplateBepNongProvider)
        .setTemplate(KitchenTicketTemplate{}.copyWith({.headerText = "BẾP B MỚI"}));
    screen.click(QStringLiteral("designerSave"));
    ASSERT_TRUE(waitUntil([&] { return row(w.s2, "vl_kitchen_ticket_template_bepNong").contains("BẾP B MỚI"); }));

    EXPECT_EQ(row(w.s1, "vl_bill_template_cashier"), rowA);
    EXPECT_EQ(row(w.s1, "vl_kitchen_ticket_template_bepNong"), kitchenA);
}
