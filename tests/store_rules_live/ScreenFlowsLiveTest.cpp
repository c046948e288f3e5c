// The same writes through the application's own repositories and cells, as the screens make them: they go
// through for the members whose screens offer them (the printing module's member, a manager, the owner, a
// cash-book member), and a newcomer's device is told they were not stored.
#include "StoreRulesWorld.h"

#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "modules/finance/data/FinanceRepository.h"

#include "core/repositories/AppSettingsRepository.h"
#include "core/repositories/ModuleRepository.h"
#include "core/utils/AppLogger.h"
#include "platform/backend/BackendError.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/TwoStores.h"
#include "support/EnterStore.h"
#include "support/MemberClient.h"

#include <gtest/gtest.h>

using namespace storerules;
using app::bill_printer::BillBlockTemplate;
using app::bill_printer::KitchenTicketTemplate;
using app::bill_printer::PrinterConfig;
using app::bill_printer::SaveOutcome;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Runs the application's own save paths against the live back end, then checks the outcome by SQL,
// apart from what the device believes it stored.
class ScreenFlows : public ::testing::Test {
protected:
    void SetUp() override { resetStoreRows(); }
    // The source is process-wide and outlives the fixture; clearing it keeps a later test from
    // sending this one's store.
    void TearDown() override { platform::backend::setStoreIdSource(nullptr); }

    // This device signed in as `p` in the store (client, repositories' store and the session).
    void signIn(const Person &p) {
        // Client and session are switched together. A test may call signIn again to change members
        // on the same environment; changing one half alone would send one member's requests under
        // another's session.
        testsupport::actAs(*env.client(), p.token, w.store);
        testsupport::enterStore(env.container(), {p.id, p.name}, w.store, QStringLiteral("Quán Luật"));
    }
    QString setting(const char *key) {
        return db().scalar(QStringLiteral("SELECT coalesce((SELECT value FROM public.app_settings WHERE store_id = $1"
                                          " AND key = $2), '<none>')"),
                           {w.store, QString::fromLatin1(key)});
    }

    const World &w = World::get();
    // Built anew for each test, so provider state, such as loaded printers, does not carry over.
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live()}};
};

} // namespace

TEST_F(ScreenFlows, ThePrintingModulesMemberSavesTemplatesAndPrinters) {
    signIn(w.printing);
    BillBlockTemplate receipt = BillBlockTemplate::defaultTemplate();
    receipt.paperSize = QStringLiteral("58mm");
    const SaveOutcome savedReceipt = runSync(BillBlockTemplate::save(receipt, w.store));
    EXPECT_TRUE(savedReceipt.storeWritten) << savedReceipt.reason.toStdString();
    // The stored text must equal the template's own JSON character for character.
    EXPECT_EQ(setting("vl_bill_template_cashier"), receipt.toJsonText());

    const KitchenTicketTemplate hot = KitchenTicketTemplate{}.copyWith({.headerText = QStringLiteral("BẾP CHÍNH")});
    EXPECT_TRUE(runSync(KitchenTicketTemplate::save(hot, QStringLiteral("bepNong"), w.store)).storeWritten);
    EXPECT_EQ(setting("vl_kitchen_ticket_template_bepNong"), hot.toJsonText());

    auto &printers = env.container().notifier(app::bill_printer::printerSettingsProvider);
    // The printers load asynchronously. Both saves below go into the one setting
    // vl_station_printers_global, so they must start from the loaded state.
    ASSERT_TRUE(waitUntil([&] { return printers.isLoaded(); }));
    EXPECT_TRUE(runSync(printers.saveConfig(QStringLiteral("bepBar"),
                                            PrinterConfig{QStringLiteral("127.0.0.7"), QStringLiteral("network"), true}))
                    .storeWritten);
    EXPECT_TRUE(runSync(printers.toggleAutoPrint({.checkout = false})).storeWritten);
    // Read after both saves: the printer name from the first must still be there once the second
    // has rewritten the same JSON.
    const auto stored = app::bill_printer::StationPrintersState::fromJsonText(setting("vl_station_printers_global"));
    EXPECT_EQ(stored.bepBar.name, "127.0.0.7");
    EXPECT_FALSE(stored.autoPrintCheckout);
}

TEST_F(ScreenFlows, ANewcomersDeviceIsToldItsPrintingSavesWereNotStored) {
    signIn(w.newcomer);
    const QString before = storeRowsSnapshot();
    // The default template is sent unchanged, so its content gives no ground for refusal; the
    // member's rights do.
    const SaveOutcome receipt = runSync(BillBlockTemplate::save(BillBlockTemplate::defaultTemplate(), w.store));
    EXPECT_FALSE(receipt.storeWritten);
    // Only the start is compared: the reason opens with the back end's message and may go on after
    // it.
    EXPECT_TRUE(receipt.reason.startsWith(QStringLiteral("Bạn không có quyền sửa mẫu in hoặc máy in của quán này.")))
        << receipt.reason.toStdString();
    auto &printers = env.container().notifier(app::bill_printer::printerSettingsProvider);
    ASSERT_TRUE(waitUntil([&] { return printers.isLoaded(); }));
    EXPECT_FALSE(runSync(printers.toggleAutoPrint({.checkout = false})).storeWritten);
    EXPECT_TRUE(printers.state().autoPrintCheckout) << "a refused change is not shown as kept";
    EXPECT_EQ(storeRowsSnapshot(), before);
}

TEST_F(ScreenFlows, AManagerSetsTheLoyaltyRatesANewcomerCannot) {
    // One repository serves both members below; who is asking is decided by signIn.
    const app::AppSettingsRepository settings;
    signIn(w.manager);
    runSync(settings.set(QStringLiteral("loyalty_rate"), QStringLiteral("2500")));
    runSync(settings.set(QStringLiteral("loyalty_redeem_rate"), QStringLiteral("500")));
    // Stored as text and read back as a number.
    EXPECT_EQ(runSync(settings.loyaltyRate()), 2500);
    EXPECT_EQ(setting("loyalty_redeem_rate"), "500");

    signIn(w.newcomer);
    // The repository reports a refusal by throwing, unlike the printing saves, which return a
    // SaveOutcome.
    EXPECT_THROW(runSync(settings.set(QStringLiteral("loyalty_rate"), QStringLiteral("1"))),
                 platform::backend::BackendError);
    EXPECT_EQ(setting("loyalty_rate"), "2500");
}

TEST_F(ScreenFlows, TheOwnerSwitchesModulesAMembersDeviceOnlyAddsTheAlwaysOnOnes) {
    const app::ModuleRepository modules;
    // Without a stored list, the next getAll has to write the first one, even for a newcomer.
    db().exec(QStringLiteral("DELETE FROM public.app_settings WHERE store_id = '%1' AND key = 'module_config_v2'")
                  .arg(w.store));
    signIn(w.newcomer); // the dashboard's first read of a store without a list
    runSync(modules.getAll());
    EXPECT_EQ(setting("module_config_v2"), R"(["pos","chamcong","tinhluong","log_viewer"])");
    EXPECT_THROW(runSync(modules.deactivate(QStringLiteral("pos"))), platform::backend::BackendError);

    signIn(w.owner);
    // From pos, chamcong, tinhluong, log_viewer the first call appends kitchen and the second
    // takes chamcong out. The text is compared whole, so the order counts.
    runSync(modules.activate(QStringLiteral("kitchen")));
    runSync(modules.deactivate(QStringLiteral("chamcong")));
    EXPECT_EQ(setting("module_config_v2"), R"(["pos","tinhluong","log_viewer","kitchen"])");

    signIn(w.newcomer); // always on: the member's next read puts it back, the owner's choice stays
    runSync(modules.getAll());
    // chamcong returns at the end, not in its old place, and kitchen is still there.
    EXPECT_EQ(setting("module_config_v2"), R"(["pos","tinhluong","log_viewer","kitchen","chamcong"])");
}

TEST_F(ScreenFlows, ACashBookMemberAddsAndRemovesACategory) {
    signIn(w.cashBook);
    platform::backend::QueryBuilder add = env.client()->from(QStringLiteral("finance_categories"));
    // select and single make the answer one object with the new id instead of a list, so it can be
    // indexed by "id" below.
    add.insert(Json{{"store_id", w.store.toStdString()}, {"name", "Bao bì"}, {"type", "expense"}})
        .select(QStringLiteral("id"))
        .single();
    const std::string id = runSync(send(add))["id"].get<std::string>();
    const app::FinanceRepository repo;
    QStringList names;
    for (const auto &c : runSync(repo.getCategories(w.store, QStringLiteral("expense")))) names << c.name;
    // Marketing comes from the reset rows; the new category must follow it, so the repository's
    // order is checked as well.
    EXPECT_EQ(names, (QStringList{"Marketing", "Bao bì"}));

    platform::backend::QueryBuilder remove = env.client()->from(QStringLiteral("finance_categories"));
    remove.delete_().eq(QStringLiteral("id"), id);
    runSync(send(remove));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM public.finance_categories WHERE id = $1"),
                          {QString::fromStdString(id)}),
              "0");
}

TEST_F(ScreenFlows, LogLinesCarryTheServersTimeAndTheCallerAsAuthor) {
    signIn(w.newcomer);
    app::AppLogger::storeId = w.store;
    // A name set on the device that differs from the member's; the stored row must show the
    // member's own.
    app::AppLogger::staffName = QStringLiteral("Tên khác trên máy");
    const QString message = QStringLiteral("Vào ca ") + testsupport::newUuid();
    app::AppLogger::info(QStringLiteral("auth"), message);
    // info gives nothing to wait on, so the table is polled until the line arrives. The uuid in
    // the message keeps the count at one.
    ASSERT_TRUE(waitUntil([&] {
        return db().scalar(QStringLiteral("SELECT count(*) FROM public.app_logs WHERE message = $1"), {message}) == "1";
    }));
    EXPECT_EQ(db().query(QStringLiteral("SELECT staff_name, created_at > now() - interval '1 minute' AS now"
                                        " FROM public.app_logs WHERE message = $1"),
                         {message}),
              Json::array({Json{{"staff_name", "Nhân Viên Mới"}, {"now", true}}}));
}
