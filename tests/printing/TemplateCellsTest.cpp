// The template cells: editing the receipt template, the kitchen cells' background load, and following the
// current store.
#include "support/FakeAppSettings.h"

#include "modules/bill_printer/models/TemplatePresets.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"

#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::FakeAppSettings;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class TemplateCellsTest : public ::testing::Test {
protected:
    // Drops whatever was recorded while the members were built, so a check for a non-empty list
    // sees only the test's own requests.
    void SetUp() override { back.server.requests.clear(); }
    BillTemplateNotifier &bill() { return env.container().notifier(billTemplateProvider); }
    // The receipt cell's template once it has loaded.
    BillBlockTemplate loadedBill() { return runSync(env.container().future(billTemplateProvider)); }
    // Dereferences current(), so the receipt cell must already hold a template, as it does after
    // useTemplate() or loadedBill().
    QStringList types() {
        QStringList out;
        for (const BillBlock &b : bill().current()->blocks) out << billBlockTypeName(b.type);
        return out;
    }
    // Waits for the cell's first load before applying the preset, so the edits that follow start
    // from exactly these blocks with no load still running.
    void useTemplate(QList<BillBlockType> kinds) {
        BillBlockTemplate t;
        for (BillBlockType k : kinds) t.blocks << BillBlock::create(k);
        loadedBill();
        runSync(bill().applyPreset(t));
    }
    // Writes straight into the fake's map, past Prefs, and therefore resets Prefs before the code
    // under test reads the key.
    void setPref(const QString &key, const QString &value) {
        env.fake().prefs[key.toStdString()] = value.toStdString();
        platform::Prefs::resetForTests();
    }
    void enterStore(const QString &store) {
        env.container().notifier(app::sessionProvider).setSession(testsupport::sessionIn(store));
    }

    // Declared before env because env's initialiser needs the server's address; members are built
    // in this order and destroyed in reverse, so the server also outlives its client.
    FakeAppSettings back;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(back.server.url())}};
};

using T = BillBlockType;

} // namespace

// The target is a gap in the list as it stands before the move. For 0 to 3, A leaves and gap 3
// becomes index 2 of B,C,D, giving B,C,A,D. Gaps 1 and 2 both touch B, so moving B there changes
// nothing. Target 9 is past the end and is ignored; clamping it would give A,B,D,C.
TEST_F(TemplateCellsTest, ReorderCountsTheGapBeforeTheBlockIsTakenOut) {
    struct Case {
        int from, to;
        const char *order;
    };
    const Case cases[] = {{0, 3, "B,C,A,D"}, {3, 0, "D,A,B,C"}, {1, 1, "A,B,C,D"},
                          {1, 2, "A,B,C,D"}, {0, 4, "B,C,D,A"}, {2, 9, "A,B,C,D"}};
    for (const Case &c : cases) {
        // Each case starts from a fresh template, so one move does not carry over into the next.
        useTemplate({T::shopHeader, T::divider, T::totals, T::footer});
        QHash<QString, QString> names;
        const QList<BillBlock> before = bill().current()->blocks;
        // Letters are tied to block ids, not types, so the check also shows that a moved block
        // keeps its id.
        for (int i = 0; i < 4; ++i) names.insert(before[i].id, QString(QChar('A' + i)));
        bill().reorder(c.from, c.to);
        QStringList order;
        for (const BillBlock &b : bill().current()->blocks) order << names.value(b.id);
        EXPECT_EQ(order.join(','), c.order) << c.from << "→" << c.to;
    }
}

TEST_F(TemplateCellsTest, AddingAndRemovingFollowTheBlockRules) {
    useTemplate({T::shopHeader, T::divider, T::totals});
    bill().addBlock(T::shopHeader); // single and present
    bill().addBlock(T::divider);    // repeatable
    bill().addBlock(T::divider);
    bill().addBlock(T::totals); // locked: the cell lets it in (the picker keeps it single)
    bill().addBlock(T::qrCode);
    // Of the five adds only the second shopHeader is refused; the other four go to the end in call
    // order.
    EXPECT_EQ(types().join(','), "shopHeader,divider,totals,divider,divider,totals,qrCode");
    // A copy of the list, so the ids and positions used below stay as they are while blocks are
    // removed from the cell.
    const QList<BillBlock> blocks = bill().current()->blocks;
    EXPECT_NE(blocks[3].id, blocks[4].id);
    EXPECT_EQ(blocks[4].config, defaultConfig(T::divider));

    bill().removeBlock(blocks[2].id); // locked: stays
    bill().removeBlock("no-such-id");
    EXPECT_EQ(bill().current()->blocks.size(), 7);
    bill().removeBlock(blocks[0].id);
    EXPECT_EQ(types().join(','), "divider,totals,divider,divider,totals,qrCode");

    bill().setPaperSize("a4");
    EXPECT_EQ(bill().current()->paperSize, "a4");
}

TEST_F(TemplateCellsTest, UpdateBlockMergesSettings) {
    useTemplate({T::footer, T::spacer});
    const QString footer = bill().current()->blocks[0].id;
    // Only the keys given are replaced, each in its old place: the default fontSize 12 becomes 14,
    // while subText, align and bold stay.
    bill().updateBlock(footer, Json{{"text", "Hẹn gặp lại!"}, {"fontSize", 14}});
    const BillBlock updated = bill().current()->blocks[0];
    EXPECT_EQ(updated.config.dump(),
              R"({"text":"Hẹn gặp lại!","subText":"Hẹn gặp lại 🙏","fontSize":14,"align":"center","bold":true})");
    EXPECT_EQ(updated.id, footer);

    // A full copy to compare with, as neither an unknown id nor an empty set of changes may alter
    // anything in the template.
    const BillBlockTemplate before = *bill().current();
    bill().updateBlock("no-such-id", Json{{"text", "x"}});
    bill().updateBlock(footer, Json::object());
    EXPECT_EQ(*bill().current(), before);
}

TEST_F(TemplateCellsTest, ApplyingAPresetWhileLoadingKeepsThePreset) {
    back.hold = true; // the store's row never comes
    // A short limit lets both the held load and the held write fail within the test's own waits.
    env.client()->setRequestTimeoutMs(400);
    enterStore("store-a");
    // Without a load in progress the rest would pass without testing the overlap, so the test
    // stops here.
    ASSERT_TRUE(env.container().read(billTemplateProvider).isLoading());
    bill().addBlock(T::divider); // nothing to edit yet
    const BillBlockTemplate preset = billPresets()[0].templ;
    auto saving = bill().applyPreset(preset);
    // Checked before the save is awaited: the cell takes the preset at once and does not wait for
    // the store to answer.
    EXPECT_EQ(*bill().current(), preset);
    EXPECT_EQ(runSync(std::move(saving)).storeWritten, false); // the row write timed out
    testsupport::settle(300);                                  // the load has given up on the row too
    // A load that ends after the preset was applied must not put its own result over it.
    EXPECT_EQ(loadedBill(), preset);
    // Not stored for the store, so not kept on this device either: a restart reads what the store has.
    EXPECT_FALSE(env.fake().prefs.contains("bill_blocks_v2_cashier@store-a"));
}

TEST_F(TemplateCellsTest, KitchenCellsShowTheDefaultThenTheStoredTemplate) {
    const KitchenTicketTemplate stored = KitchenTicketTemplate::fromMap(Json{{"header", "GRILL"}});
    back.rows.insert("store-a|vl_kitchen_ticket_template_bepBar", stored.toJsonText());
    enterStore("store-a");
    auto &bar = env.container().notifier(kitchenTicketTemplateBepBarProvider);
    // Read without waiting: a kitchen cell has a usable value at once, the station's default, and
    // the stored row replaces it later.
    EXPECT_EQ(env.container().read(kitchenTicketTemplateBepBarProvider).headerText, "PHIẾU NƯỚC");
    EXPECT_TRUE(waitUntil([&] { return env.container().read(kitchenTicketTemplateBepBarProvider) == stored; }));
    EXPECT_EQ(bar.storeId(), "store-a");
    EXPECT_EQ(env.container().read(kitchenTicketTemplateBepNongProvider).headerText, "PHIẾU BẾP");
    EXPECT_EQ(&kitchenTemplateProviderFor("bepBar"), &kitchenTicketTemplateBepBarProvider);
    // A station name that is not known gets the hot kitchen's cell.
    EXPECT_EQ(&kitchenTemplateProviderFor("grill"), &kitchenTicketTemplateBepNongProvider);
}

// Three values compete here: the store's row (OLD), this device's copy (LOCAL) and the edit. The
// load ends up with the local copy, yet the edit made in the meantime has to win.
TEST_F(TemplateCellsTest, AChangeMadeWhileTheKitchenLoadRunsIsKept) {
    back.rows.insert("store-a|vl_kitchen_ticket_template_bepNong",
                     KitchenTicketTemplate{}.copyWith({.headerText = "OLD"}).toJsonText());
    back.hold = true;
    env.client()->setRequestTimeoutMs(400);
    setPref("vl_kitchen_ticket_template_bepNong@store-a",
            KitchenTicketTemplate{}.copyWith({.headerText = "LOCAL"}).toJsonText());
    enterStore("store-a");
    auto &hot = env.container().notifier(kitchenTicketTemplateBepNongProvider);
    const KitchenTicketTemplate edited = hot.state().copyWith({.qtyFontSize = 30});
    hot.setTemplate(edited);
    // Makes sure the load really has asked the server; otherwise the wait below could pass with no
    // load to compete with.
    EXPECT_TRUE(waitUntil([&] { return !back.server.requests.isEmpty(); }));
    testsupport::settle(700); // the load has given up on the row and read the local copy
    EXPECT_EQ(hot.state(), edited);

    const SaveOutcome reset = runSync(hot.reset());
    // The server is still holding its answers, so the row write fails, but the cell shows the
    // station's default all the same.
    EXPECT_FALSE(reset.storeWritten);
    EXPECT_EQ(hot.state(), KitchenTicketTemplate::stationDefault("bepNong"));
}

TEST_F(TemplateCellsTest, TheCellsFollowTheCurrentStore) {
    BillBlockTemplate a = BillBlockTemplate::defaultTemplate();
    a.paperSize = "58mm";
    BillBlockTemplate b = BillBlockTemplate::defaultTemplate();
    b.paperSize = "a4";
    back.rows.insert("store-a|vl_bill_template_cashier", a.toJsonText());
    back.rows.insert("store-b|vl_bill_template_cashier", b.toJsonText());
    back.rows.insert("store-b|vl_kitchen_ticket_template_bepBar",
                     KitchenTicketTemplate{}.copyWith({.headerText = "B"}).toJsonText());

    enterStore("store-a");
    EXPECT_EQ(loadedBill().paperSize, "58mm");
    auto &bar = env.container().notifier(kitchenTicketTemplateBepBarProvider);
    EXPECT_EQ(env.container().read(kitchenTicketTemplateBepBarProvider).headerText, "PHIẾU NƯỚC");
    // Must not show up in store B, nor reach store A's row, which the last line of the test
    // compares with its first text.
    bill().setPaperSize("80mm"); // an unsaved edit in store A

    enterStore("store-b");
    EXPECT_EQ(loadedBill().paperSize, "a4");
    EXPECT_EQ(bill().storeId(), "store-b");
    EXPECT_TRUE(waitUntil([&] { return env.container().read(kitchenTicketTemplateBepBarProvider).headerText == "B"; }));

    // Marks where the two saves begin, so that earlier writes are left out of the count and of the
    // loop.
    const int writesBefore = int(back.writes().size());
    EXPECT_TRUE(runSync(bill().save()).storeWritten);
    EXPECT_TRUE(runSync(bar.save()).storeWritten);
    ASSERT_EQ(back.writes().size(), writesBefore + 2);
    // Both the body and the header have to name the new store; a cell that kept its old store id
    // would write to store A.
    for (const testsupport::Recorded &w : back.writes().mid(writesBefore)) {
        EXPECT_EQ(w.json()["store_id"], "store-b");
        EXPECT_EQ(w.header("x-store-id"), "store-b");
    }
    EXPECT_EQ(back.row("store-a", "vl_bill_template_cashier"), a.toJsonText());
}
