// Loading and saving the receipt and kitchen templates against a recorded back end and the in-memory
// preferences.
#include "support/FakeAppSettings.h"

#include "modules/bill_printer/data/TemplateSecrets.h"
#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"

#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "support/Async.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;
using testsupport::FakeAppSettings;
using testsupport::runSync;

namespace {

// Back-end row key of the bill template. The fake keeps its rows under store and key joined by a
// bar, hence "store-a|" + kBillRow in the tests. The local copy goes by a different name:
// "bill_blocks_v2_cashier", with "@store-a" appended once a store is known.
const QString kBillRow = QStringLiteral("vl_bill_template_cashier");
const QString kBillLocalA = QStringLiteral("bill_blocks_v2_cashier@store-a");

BillBlockTemplate sample(const char *paper, BillBlockType type) {
    BillBlockTemplate t;
    t.paperSize = QString::fromLatin1(paper);
    t.blocks = {BillBlock::create(type)};
    return t;
}

// A template in the state load and save have to clean up: the service key sits as plain text in
// the block's config, next to the mode.
BillBlockTemplate withSepayKey(const QString &key) {
    BillBlockTemplate t = sample("80mm", BillBlockType::qrCode);
    t.blocks[0].config["mode"] = "sepay";
    t.blocks[0].config["sepayApiKey"] = key.toStdString();
    return t;
}

class TemplateStorageTest : public ::testing::Test {
protected:
    // Reads the fake's stored values directly, not through Prefs, so a test sees what was really
    // written. A missing key gives a null QString, which cannot equal a template's text.
    QString pref(const QString &key) {
        const Json &prefs = env.fake().prefs;
        return prefs.contains(key.toStdString()) ? QString::fromStdString(prefs[key.toStdString()].get<std::string>())
                                                 : QString();
    }
    // Preferences as stored before this run (read again on the next use).
    void setPref(const QString &key, const QString &value) {
        env.fake().prefs[key.toStdString()] = value.toStdString();
        // The value was written behind the back of Prefs. Without this reset a later load could
        // still answer from what it had read before.
        platform::Prefs::resetForTests();
    }

    // Must stay declared before env: members are built in order and env takes this server's URL.
    // Destruction runs the other way, so the server outlives the client that points at it.
    FakeAppSettings back;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(back.server.url())}};
    testsupport::LogCapture log;
};

} // namespace

TEST_F(TemplateStorageTest, TheStoresRowWinsAndIsCachedForThatStore) {
    const BillBlockTemplate remote = sample("58mm", BillBlockType::divider);
    back.rows.insert("store-a|" + kBillRow, remote.toJsonText());
    // A third template that differs in paper and block type from the remote one, so a load that
    // picked the key without a store would fail the comparison below.
    setPref("bill_blocks_v2_cashier", sample("a4", BillBlockType::spacer).toJsonText()); // no store: not this one

    EXPECT_EQ(runSync(BillBlockTemplate::load(QStringLiteral("store-a"))), remote);
    EXPECT_EQ(pref(kBillLocalA), remote.toJsonText());
    // One read and nothing else: a row without a service key is not written back.
    ASSERT_EQ(back.server.requests.size(), 1);
    EXPECT_EQ(back.server.requests[0].header("x-store-id"), "store-a"); // on the request itself
    // The store id must not end up in the client's shared headers, where it would also go out with
    // requests meant for another store.
    EXPECT_FALSE(env.client()->headers().contains(qMakePair(QByteArray("x-store-id"), QByteArray("store-a"))));

    // The same text again writes nothing to the preferences.
    const int writes = env.fake().count("setString");
    EXPECT_EQ(runSync(BillBlockTemplate::load(QStringLiteral("store-a"))), remote);
    EXPECT_EQ(env.fake().count("setString"), writes);
}

TEST_F(TemplateStorageTest, AnUnusableRowKeepsTheLocalCopy) {
    const BillBlockTemplate local = sample("58mm", BillBlockType::footer);
    // Three ways to be unusable: text that is not JSON, valid JSON with an empty block list, and a
    // block whose type is a number.
    const char *rows[] = {"{corrupt", R"({"paper":"58mm","blocks":[]})", R"({"blocks":[{"type":7}]})"};
    for (const char *row : rows) {
        // Set again on each pass, so that damage done by one row cannot affect the check of the
        // next.
        setPref(kBillLocalA, local.toJsonText());
        back.rows.insert("store-a|" + kBillRow, QString::fromLatin1(row));
        EXPECT_EQ(runSync(BillBlockTemplate::load(QStringLiteral("store-a"))), local) << row;
        // Returning the local template is not enough. The bad row must not have been cached over
        // it either, or the next load without a back end would have nothing usable.
        EXPECT_EQ(pref(kBillLocalA), local.toJsonText()) << row;
    }
    // A lower bound: three rows were read, and at least two of them must have been logged as parse
    // errors.
    EXPECT_GE(log.count("[BillTemplate] parse error: "), 2);

    // Nothing usable anywhere: the default template.
    setPref(kBillLocalA, "[]");
    // The last bad row of the loop is still in the back end, so neither source can supply a
    // template here.
    const BillBlockTemplate fallback = runSync(BillBlockTemplate::load(QStringLiteral("store-a")));
    EXPECT_EQ(fallback.paperSize, "80mm");
    // Pins the size of the default template. Adding or removing a default block means changing
    // this number.
    EXPECT_EQ(fallback.blocks.size(), 15);
}

TEST_F(TemplateStorageTest, ABackEndFailureUsesTheLocalCopy) {
    const BillBlockTemplate local = sample("a4", BillBlockType::taxInfo);
    setPref(kBillLocalA, local.toJsonText());
    back.failStatus = 500;
    EXPECT_EQ(runSync(BillBlockTemplate::load(QStringLiteral("store-a"))), local);
    // The failure is swallowed for the caller but logged once, with the server's own message.
    EXPECT_EQ(log.count("[BillTemplate] load Supabase error: máy chủ lỗi"), 1);
}

TEST_F(TemplateStorageTest, SaveReportsWhetherTheStoresRowWasWritten) {
    const BillBlockTemplate t = sample("58mm", BillBlockType::spacer);
    const SaveOutcome saved = runSync(BillBlockTemplate::save(t, QStringLiteral("store-a")));
    EXPECT_TRUE(saved.storeWritten);
    EXPECT_EQ(pref(kBillLocalA), t.toJsonText());
    ASSERT_EQ(back.writes().size(), 1);
    const testsupport::Recorded write = back.writes()[0];
    EXPECT_EQ(write.header("x-store-id"), "store-a");
    // Makes the write an upsert on store and key: saving again replaces the store's row and does
    // not add a second one.
    EXPECT_TRUE(write.query.contains("on_conflict=store_id,key"));
    const Json row = write.json();
    EXPECT_EQ(row["store_id"], "store-a");
    EXPECT_EQ(row["key"], "vl_bill_template_cashier");
    // The value column holds the template as JSON text, not as a nested object, and it is the same
    // text as the local copy.
    EXPECT_EQ(row["value"], t.toJsonText().toStdString());
    // QUuid::fromString gives a null id for malformed text, so this checks that the row carries a
    // well-formed UUID.
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(row["id"].get<std::string>())).isNull());
    EXPECT_EQ(log.count("[BillTemplate] saved 1 blocks for station cashier"), 1);

    back.failStatus = 500;
    const SaveOutcome failed = runSync(BillBlockTemplate::save(t, QStringLiteral("store-a")));
    EXPECT_FALSE(failed.storeWritten);
    // Only the start of the reason is fixed; further detail may follow the server's message.
    EXPECT_TRUE(failed.reason.startsWith("máy chủ lỗi")) << failed.reason.toStdString();
    EXPECT_EQ(log.count("[BillTemplate] save Supabase error: máy chủ lỗi"), 1);
}

TEST_F(TemplateStorageTest, SaveWithoutAnyStoreIsLocalOnly) {
    const BillBlockTemplate t = sample("80mm", BillBlockType::spacer);
    // No store is passed and the preferences name none, so the template goes under the key without
    // a store suffix and no request is sent.
    const SaveOutcome out = runSync(BillBlockTemplate::save(t, std::nullopt));
    EXPECT_FALSE(out.storeWritten);
    EXPECT_EQ(out.reason, "Chưa chọn quán");
    EXPECT_EQ(pref("bill_blocks_v2_cashier"), t.toJsonText());
    EXPECT_TRUE(back.server.requests.isEmpty());
    EXPECT_EQ(log.count("[BillTemplate] save failed: storeId is null!"), 1);

    // The store of the preferences is the fallback.
    setPref("auth_store_id", "store-a");
    // The same call as above, but now auth_store_id resolves the missing argument to store-a and
    // the row is written.
    EXPECT_TRUE(runSync(BillBlockTemplate::save(t, std::nullopt)).storeWritten);
    EXPECT_EQ(back.row("store-a", kBillRow), t.toJsonText());
}

// The local write failure surfaces as an exception in the case without a store, not as a
// SaveOutcome.
TEST_F(TemplateStorageTest, AFailedLocalWriteFailsOnlyASaveWithoutStore) {
    env.fake().prefsWriteFails = true;
    // With a store the row is the record: written, this device's copy follows when it can.
    const BillBlockTemplate t = sample("80mm", BillBlockType::spacer);
    EXPECT_TRUE(runSync(BillBlockTemplate::save(t, QStringLiteral("store-a"))).storeWritten);
    EXPECT_EQ(back.row("store-a", kBillRow), t.toJsonText());
    // Without one this device's copy is all there is.
    EXPECT_ANY_THROW(runSync(KitchenTicketTemplate::save({}, "bepBar", std::nullopt)));
}

TEST_F(TemplateStorageTest, ARowNotWrittenLeavesThisDevicesCopyAsItWas) {
    const BillBlockTemplate before = sample("80mm", BillBlockType::spacer);
    setPref(kBillLocalA, before.toJsonText());
    back.failStatus = 500;
    const SaveOutcome out =
        runSync(BillBlockTemplate::save(sample("58mm", BillBlockType::spacer), QStringLiteral("store-a")));
    EXPECT_FALSE(out.storeWritten);
    // The outcome tells the caller that the edit exists nowhere: neither in the store's row nor on
    // this device.
    EXPECT_FALSE(out.keptOnDevice);
    EXPECT_EQ(pref(kBillLocalA), before.toJsonText());
    // The back end holds no row, so the local copy has to answer, and it must be the one from
    // before the failed save.
    EXPECT_EQ(runSync(BillBlockTemplate::load(QStringLiteral("store-a"))), before);
}

TEST_F(TemplateStorageTest, TheServiceKeyMovesToTheSecretStore) {
    const QString key = QStringLiteral("SK_live_9f8e7d");
    back.rows.insert("store-a|" + kBillRow, withSepayKey(key).toJsonText());
    const BillBlockTemplate loaded = runSync(BillBlockTemplate::load(QStringLiteral("store-a")));
    EXPECT_EQ(loaded.blocks[0].cfgText("sepayApiKey", "?"), "");
    // Only the key is taken out of the config; the settings beside it survive.
    EXPECT_EQ(loaded.blocks[0].cfgText("mode", ""), "sepay");
    EXPECT_EQ(TemplateSecrets::sepayKey(QStringLiteral("store-a")), key);
    // The copy cached during load is made from the cleaned template, not from the text of the row
    // as it arrived.
    EXPECT_FALSE(pref(kBillLocalA).contains(key));
    EXPECT_FALSE(back.row("store-a", kBillRow).contains(key)); // the row was rewritten without it

    const SaveOutcome out = runSync(BillBlockTemplate::save(withSepayKey("SK_other"), QStringLiteral("store-b")));
    EXPECT_TRUE(out.storeWritten);
    EXPECT_EQ(TemplateSecrets::sepayKey(QStringLiteral("store-b")), "SK_other");
    // Secrets are kept per store: saving one for store-b leaves that of store-a alone.
    EXPECT_EQ(TemplateSecrets::sepayKey(QStringLiteral("store-a")), key);
    // Covers the requests of both the load and the save, including the one that rewrote store-a's
    // row.
    for (const testsupport::Recorded &r : back.server.requests) {
        EXPECT_FALSE(r.body.contains("SK_live")) << r.body.toStdString();
        EXPECT_FALSE(r.body.contains("SK_other")) << r.body.toStdString();
    }
    // Searches the whole preference dump, not just the template's key. Both test keys start with
    // this prefix, so one search finds either.
    EXPECT_FALSE(QString::fromStdString(env.fake().prefs.dump()).contains("SK_"));
    EXPECT_EQ(log.count("SK_"), 0);
}

TEST_F(TemplateStorageTest, KitchenTemplatesReadWithTheirDefaults) {
    struct Case {
        const char *station;
        const char *stored;
        KitchenTicketTemplate expected;
    };
    // What an empty object reads as: each missing field takes its general default, which is not
    // the same as the default of a station.
    const KitchenTicketTemplate plain = KitchenTicketTemplate::fromMap(Json::object());
    // The rule the cases pin: a readable row fills its gaps from the general defaults, even for
    // the bar, while a row that cannot be read is dropped whole for the station default. A
    // fractional hfont such as 18.5 counts as unreadable, so the third case expects the bar's own
    // header.
    const Case cases[] = {
        {"bepBar", R"({"header":"GRILL"})", plain.copyWith({.headerText = "GRILL"})},
        {"bepBar", "{}", plain}, // "PHIẾU BẾP", not the bar's "PHIẾU NƯỚC"
        {"bepBar", R"({"hfont":18.5})", KitchenTicketTemplate::stationDefault("bepBar")},
        {"bepNong", "not json", KitchenTicketTemplate::stationDefault("bepNong")},
        {"bepNong", R"({"paper":"58mm","qfont":28})", plain.copyWith({.paperSize = "58mm", .qtyFontSize = 28})},
    };
    for (const Case &c : cases) {
        back.rows.clear();
        // Rows and preferences are both emptied, so a copy left by one case cannot answer for the
        // next.
        env.fake().prefs = Json::object();
        platform::Prefs::resetForTests();
        back.rows.insert(QStringLiteral("store-a|vl_kitchen_ticket_template_") + c.station, c.stored);
        EXPECT_EQ(runSync(KitchenTicketTemplate::load(c.station, QStringLiteral("store-a"))), c.expected) << c.stored;
    }
    // Nothing stored anywhere: the station default.
    back.rows.clear();
    env.fake().prefs = Json::object();
    platform::Prefs::resetForTests();
    EXPECT_EQ(runSync(KitchenTicketTemplate::load("bepBar", QStringLiteral("store-b"))).headerText, "PHIẾU NƯỚC");

    const KitchenTicketTemplate t = plain.copyWith({.headerText = "BAR", .showNote = false});
    EXPECT_TRUE(runSync(KitchenTicketTemplate::save(t, "bepBar", QStringLiteral("store-b"))).storeWritten);
    EXPECT_EQ(back.row("store-b", "vl_kitchen_ticket_template_bepBar"), t.toJsonText());
    // Unlike the bill template, the kitchen one uses the same name for row and local copy, with
    // the store appended only locally.
    EXPECT_EQ(pref("vl_kitchen_ticket_template_bepBar@store-b"), t.toJsonText());
}
