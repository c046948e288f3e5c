// Receipt and kitchen templates on the real back end: kept per store, followed by the cells across a store
// switch, a corrupt row never replacing a good copy, and the service key kept out of every text.
#include "modules/bill_printer/data/TemplateSecrets.h"
#include "modules/bill_printer/models/TemplatePresets.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"

#include "core/providers/SessionProvider.h"
#include "core/utils/AppLogger.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "support/AppEnvironment.h"
#include "support/EnterStore.h"
#include "support/Async.h"
#include "support/LogCapture.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <velico/Paths.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Carol works in both stores (her role opens the printing module there); each test is a fresh device signed in
// as her.
class TemplateStoresLiveTest : public ::testing::Test {
protected:
    // The seeded stores outlive a single test, so template rows left by an earlier one are removed
    // first; otherwise a check for a missing row could fail. The bare % that ends each LIKE
    // pattern survives arg(), which replaces just % followed by a digit.
    void SetUp() override {
        testsupport::letCarolPrint(w);
        be->exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id IN ('%1', '%2') AND"
                                " (key LIKE 'vl_bill_template_%' OR key LIKE 'vl_kitchen_ticket_template_%')")
                     .arg(w.s1, w.s2));
    }

    // The session in `store`, as the store picker leaves it (preferences and cell).
    void enter(const QString &store) {
        // Any id other than w.s1 gets the second store's name, so pass one of the two seeded ids.
        testsupport::enterStore(env.container(), {w.carol, QStringLiteral("Carol")}, store,
                                store == w.s1 ? QStringLiteral("Quán Một") : QStringLiteral("Quán Hai"));
    }
    QString row(const QString &store, const QString &key) {
        return be->scalar(QStringLiteral("SELECT coalesce(value, '<none>') FROM public.app_settings WHERE store_id = $1"
                                         " AND key = $2 UNION ALL SELECT '<none>' LIMIT 1"),
                          {store, key});
    }
    BillTemplateNotifier &bill() { return env.container().notifier(billTemplateProvider); }
    // Waits for the cell's load to finish. Tests call it before editing through bill(), so that
    // the edit lands on a loaded template.
    BillBlockTemplate loadedBill() { return runSync(env.container().future(billTemplateProvider)); }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    const testsupport::TwoStores &w = testsupport::TwoStores::seeded(QStringLiteral("PR"), '7');
    // Must stay below w: members are initialised in declaration order, and the token is read from
    // w here.
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(), .token = w.carolToken}};
};

// The default template with another paper size, so two results differ in that one field and a
// mix-up between stores shows in paperSize.
BillBlockTemplate paperOnly(const char *paper) {
    BillBlockTemplate t = BillBlockTemplate::defaultTemplate();
    t.paperSize = QString::fromLatin1(paper);
    return t;
}

} // namespace

// Saves and loads name the store explicitly and no store is entered, so this covers the static
// calls apart from the cells.
TEST_F(TemplateStoresLiveTest, EachStoreKeepsItsOwnTemplates) {
    const BillBlockTemplate a = paperOnly("58mm");
    const BillBlockTemplate b = billPresets()[8].templ; // elegant_a4
    const KitchenTicketTemplate barA = KitchenTicketTemplate{}.copyWith({.headerText = "BAR A"});
    EXPECT_TRUE(runSync(BillBlockTemplate::save(a, w.s1)).storeWritten);
    EXPECT_TRUE(runSync(BillBlockTemplate::save(b, w.s2)).storeWritten);
    EXPECT_TRUE(runSync(KitchenTicketTemplate::save(barA, "bepBar", w.s1)).storeWritten);
    // The row must equal toJsonText() character for character, so the text is stored exactly as
    // serialised.
    EXPECT_EQ(row(w.s1, "vl_bill_template_cashier"), a.toJsonText());
    EXPECT_EQ(row(w.s2, "vl_bill_template_cashier"), b.toJsonText());
    EXPECT_EQ(row(w.s2, "vl_kitchen_ticket_template_bepBar"), "<none>");

    // Clearing the preferences and the Prefs state drops the local copies left by the saves, so
    // the templates below have to come from the store rows.
    env.fake().prefs = Json::object(); // another device of the same member
    platform::Prefs::resetForTests();
    EXPECT_EQ(runSync(BillBlockTemplate::load(w.s1)), a);
    EXPECT_EQ(runSync(BillBlockTemplate::load(w.s2)), b);
    EXPECT_EQ(runSync(KitchenTicketTemplate::load("bepBar", w.s1)), barA);
    // The second store has no row for this station and no local copy is left, so load falls back
    // to the station's default.
    EXPECT_EQ(runSync(KitchenTicketTemplate::load("bepBar", w.s2)), KitchenTicketTemplate::stationDefault("bepBar"));
}

TEST_F(TemplateStoresLiveTest, AfterASwitchTheCellsHoldTheNewStoresTemplates) {
    ASSERT_TRUE(runSync(BillBlockTemplate::save(paperOnly("58mm"), w.s1)).storeWritten);
    ASSERT_TRUE(runSync(BillBlockTemplate::save(paperOnly("a4"), w.s2)).storeWritten);
    ASSERT_TRUE(
        runSync(KitchenTicketTemplate::save(KitchenTicketTemplate{}.copyWith({.headerText = "B2"}), "bepBar", w.s2))
            .storeWritten);
    // Taken before any edit, so the comparison at the end shows that neither the edits in store A
    // nor the saves in store B touched this row.
    const QString rowA = row(w.s1, "vl_bill_template_cashier");

    enter(w.s1);
    EXPECT_EQ(loadedBill().paperSize, "58mm");
    // This reference is used again after the switch, so the notifier object has to survive it and
    // change its state in place.
    auto &bar = env.container().notifier(kitchenTicketTemplateBepBarProvider);
    // If this edit outlived the switch, store B would show 80mm instead of its saved a4.
    bill().setPaperSize("80mm"); // an edit in store A, never saved
    bar.setTemplate(bar.state().copyWith({.headerText = "EDIT A"}));

    enter(w.s2);
    EXPECT_EQ(loadedBill().paperSize, "a4");
    // loadedBill() waits for the bill cell alone; the kitchen cell loads on its own, so its new
    // header has to be polled for.
    EXPECT_TRUE(
        waitUntil([&] { return env.container().read(kitchenTicketTemplateBepBarProvider).headerText == "B2"; }));
    bill().updateBlock(bill().current()->blocks[0].id, Json{{"shopName", "Quán Hai"}});
    const SaveOutcome saved = runSync(bill().save());
    EXPECT_TRUE(saved.storeWritten) << saved.reason.toStdString();
    EXPECT_TRUE(runSync(bar.save()).storeWritten);
    EXPECT_EQ(row(w.s1, "vl_bill_template_cashier"), rowA);
    EXPECT_EQ(row(w.s1, "vl_kitchen_ticket_template_bepBar"), "<none>");
    EXPECT_TRUE(row(w.s2, "vl_bill_template_cashier").contains("Quán Hai"));
    // The block edit must leave the rest of the template alone, so store B's paper size is still
    // in the saved text.
    EXPECT_TRUE(row(w.s2, "vl_bill_template_cashier").contains(R"("paper":"a4")"));
}

// The first save leaves a good local copy as well as the row; the row is then damaged behind the
// client's back.
TEST_F(TemplateStoresLiveTest, ACorruptRowKeepsTheLocalCopy) {
    const BillBlockTemplate good = billPresets()[3].templ;
    ASSERT_TRUE(runSync(BillBlockTemplate::save(good, w.s1)).storeWritten);
    // The JSON stops right after "type":, so it cannot parse. Its readable start says 58mm, so a
    // reader that kept the part before the break would give a template different from the good
    // one.
    be->query(QStringLiteral("UPDATE public.app_settings SET value = '{\"paper\":\"58mm\",\"blocks\":[{\"type\":' WHERE"
                             " store_id = $1 AND key = 'vl_bill_template_cashier' RETURNING id"),
              {w.s1});
    testsupport::LogCapture log;
    enter(w.s1);
    EXPECT_EQ(loadedBill(), good);
    EXPECT_EQ(runSync(BillBlockTemplate::load(w.s1)), good);
    // The local copy sits under the plain key plus "@" and the store id. Reading it directly shows
    // that the failed parse did not overwrite it, which the loads above cannot show by themselves.
    EXPECT_EQ(
        QString::fromStdString(env.fake().prefs[("bill_blocks_v2_cashier@" + w.s1).toStdString()].get<std::string>()),
        good.toJsonText());
    // A lower bound, because the cell and the direct load may each report the bad row.
    EXPECT_GE(log.count("[BillTemplate] parse error: "), 1);
}

// enter() is not called here, so the session has no chosen store and the saves have no row to go
// to.
TEST_F(TemplateStoresLiveTest, ASaveWithoutStoreIsReportedLocalOnly) {
    // Counts the whole table instead of one store, so a write under any store id would show up.
    // Nothing else may write settings while the test runs.
    const int rowsBefore = be->scalar("SELECT count(*) FROM public.app_settings").toInt();
    loadedBill();
    bill().setPaperSize("58mm");
    const SaveOutcome out = runSync(bill().save());
    EXPECT_FALSE(out.storeWritten);
    EXPECT_EQ(out.reason, "Chưa chọn quán");
    const SaveOutcome kitchen = runSync(env.container().notifier(kitchenTicketTemplateBepNongProvider).reset());
    EXPECT_FALSE(kitchen.storeWritten);
    EXPECT_EQ(be->scalar("SELECT count(*) FROM public.app_settings").toInt(), rowsBefore);
    // Without a store the local key has no "@" suffix, and the edit is still kept on the device.
    EXPECT_TRUE(env.fake().prefs.contains("bill_blocks_v2_cashier"));
}

TEST_F(TemplateStoresLiveTest, TheServiceKeyIsInNoRowPreferenceOrLog) {
    const QString key = QStringLiteral("SEPAY-KEY-7f3a9c");
    // Starts before the key enters the system, so the count at the end covers the load, both key
    // changes and the saves.
    testsupport::LogCapture log;
    // An older client's row that still carries a key.
    BillBlockTemplate legacy = billPresets()[6].templ; // qr_80
    legacy.blocks[10].config["mode"] = "sepay";
    legacy.blocks[10].config["sepayApiKey"] = key.toStdString();
    // Inserted with SQL instead of save(), so the row holds the key as an older client would have
    // left it.
    be->query(
        QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, 'vl_bill_template_cashier',"
                       " $2) RETURNING id"),
        {w.s1, legacy.toJsonText()});

    enter(w.s1);
    const BillBlockTemplate loaded = loadedBill();
    EXPECT_EQ(loaded.blocks[10].cfgText("mode", ""), "sepay");
    // The fallback "?" differs from the expected text, so an empty result cannot come from the
    // fallback.
    EXPECT_EQ(loaded.blocks[10].cfgText("sepayApiKey", "?"), "");
    EXPECT_EQ(TemplateSecrets::sepayKey(w.s1), key);

    // A key handed to the cell goes the same way, before the cell holds it.
    bill().updateBlock(loaded.blocks[10].id, Json{{"sepayApiKey", "SEPAY-KEY-second"}});
    // Checked before save(), so moving the key out must already happen in updateBlock.
    EXPECT_EQ(TemplateSecrets::sepayKey(w.s1), "SEPAY-KEY-second");
    EXPECT_EQ(bill().current()->blocks[10].cfgText("sepayApiKey", "?"), "");
    // This save also replaces the seeded row, which is why the search below can expect no row with
    // a key.
    EXPECT_TRUE(runSync(bill().save()).storeWritten);
    runSync(env.container().notifier(kitchenTicketTemplateBepNongProvider).save());
    app::AppLogger::info("printer", "kiểm tra nhật ký");
    // Pushes buffered log lines out before the database and the files are searched.
    app::AppLogger::flushLocal();

    // Both keys share this fragment, so one search covers the old and the new one.
    const Json rows = be->query("SELECT value FROM public.app_settings WHERE value LIKE '%SEPAY-KEY%'");
    EXPECT_EQ(rows.size(), 0u) << rows.dump();
    EXPECT_EQ(be->scalar("SELECT count(*) FROM public.app_logs WHERE message LIKE '%SEPAY-KEY%'"), "0");
    EXPECT_FALSE(QString::fromStdString(env.fake().prefs.dump()).contains("SEPAY-KEY"));
    EXPECT_FALSE(env.fake().prefs.contains("bill_template_history_v1"));
    EXPECT_EQ(log.count("SEPAY-KEY"), 0);
    QDirIterator files(env.dataDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        // Reading an unopened file yields no bytes and the search would pass without looking, so a
        // failed open stops the test.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("SEPAY-KEY")) << f.fileName().toStdString();
    }
}
