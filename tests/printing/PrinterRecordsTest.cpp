// The printer configuration's stored form and the print job's station routing.
#include "modules/bill_printer/models/BillData.h"
#include "modules/bill_printer/models/PrinterConfig.h"

#include "core/models/RowReader.h"

#include <gtest/gtest.h>

using namespace app::bill_printer;

// Pins down the stored form of the printer settings and the routing of a print job's items. The
// settings tests go from JSON text to a StationPrintersState and back, covering defaults, single
// members, refused input and the exact text written. The job tests turn an item's station code
// into a KitchenStation and filter a list by it. They work on literal values and share no state,
// so their order does not matter.
TEST(PrinterConfig, InitialValueDiffersFromTheReadDefaults) {
    const StationPrintersState initial = StationPrintersState::initial();
    EXPECT_TRUE(initial.cashier.enabled);
    EXPECT_FALSE(initial.bepNong.enabled || initial.bepBar.enabled || initial.barLabel.enabled);
    EXPECT_TRUE(initial.autoPrintCheckout && initial.autoPrintKitchen && initial.autoOpenDrawer);
    EXPECT_FALSE(initial.autoPrintServer);

    // An empty object shows the read defaults alone. They differ from initial() in the cashier,
    // which starts enabled but reads as disabled when its member is absent.
    const StationPrintersState read = StationPrintersState::fromJsonText("{}");
    EXPECT_FALSE(read.cashier.enabled); // a missing station reads disabled
    EXPECT_EQ(read.cashier.type, "system");
    EXPECT_EQ(read.cashier.name, "");
    EXPECT_TRUE(read.autoPrintCheckout && read.autoPrintKitchen && read.autoOpenDrawer);
    EXPECT_FALSE(read.autoPrintServer);
}

TEST(PrinterConfig, ReadsMembersAndTheirDefaults) {
    struct Case {
        const char *json;
        StationPrintersState expected;
    };
    // The base of the expected values: a case names just the members its JSON sets, and the rest
    // must equal what "{}" gives. An explicit null counts as absent.
    const StationPrintersState none = StationPrintersState::fromJsonText("{}");
    const Case cases[] = {
        {R"({"autoPrintServer":true,"autoOpenDrawer":false})",
         none.copyWith({.autoOpenDrawer = false, .autoPrintServer = true})},
        {R"({"autoPrintCheckout":false,"autoPrintKitchen":false})",
         none.copyWith({.autoPrintCheckout = false, .autoPrintKitchen = false})},
        {R"({"bepNong":{"name":"192.168.1.100","type":"network","enabled":true}})",
         none.copyWith({.bepNong = PrinterConfig{"192.168.1.100", "network", true}})},
        {R"({"cashier":{"enabled":true}})", none.copyWith({.cashier = PrinterConfig{"", "system", true}})},
        {R"({"barLabel":{"name":"Xprinter"}})",
         none.copyWith({.barLabel = PrinterConfig{"Xprinter", "system", false}})},
        {R"({"bepBar":null,"autoPrintServer":null})", none},
    };
    for (const Case &c : cases) EXPECT_EQ(StationPrintersState::fromJsonText(c.json), c.expected) << c.json;
}

TEST(PrinterConfig, RefusesMembersOfTheWrongKind) {
    // Values are not converted: the string "true" and the number 1 are both refused for a switch.
    // Empty text is an error too, unlike "{}".
    const char *bad[] = {
        R"({"autoPrintServer":"true"})",
        R"({"autoOpenDrawer":1})",
        R"({"cashier":"192.168.1.5"})",
        R"({"bepNong":{"enabled":"yes"}})",
        R"({"bepBar":{"name":42}})",
        R"({"barLabel":{"type":false}})",
        R"([1,2])",
        "not json",
        "",
    };
    for (const char *json : bad) EXPECT_THROW(StationPrintersState::fromJsonText(json), app::RowFormatError) << json;
}

TEST(PrinterConfig, WritesCompactJsonInMemberOrder) {
    const StationPrintersState s =
        StationPrintersState::initial().copyWith({.bepNong = PrinterConfig{"192.168.1.100", "network", true}});
    // Compared as text, so the member order, the missing spaces and the writing out of default
    // values are all part of the stored form.
    EXPECT_EQ(s.toJsonText(),
              R"({"cashier":{"name":"","type":"system","enabled":true},)"
              R"("bepNong":{"name":"192.168.1.100","type":"network","enabled":true},)"
              R"("bepBar":{"name":"","type":"system","enabled":false},)"
              R"("barLabel":{"name":"","type":"system","enabled":false},)"
              R"("autoPrintCheckout":true,"autoPrintKitchen":true,"autoOpenDrawer":true,"autoPrintServer":false})");
    EXPECT_EQ(StationPrintersState::fromJsonText(s.toJsonText()), s);
    EXPECT_EQ(s.station("bepNong")->name, "192.168.1.100");
    // An unknown code gives a null pointer, so a caller must check the result before using it.
    EXPECT_EQ(s.station("kitchen"), nullptr);
}

TEST(BillData, RoutesStationCodes) {
    // Several codes lead to one station, and the match is case-sensitive: "BEP_NONG" goes nowhere.
    const std::pair<const char *, KitchenStation> cases[] = {
        {"bep_nong", KitchenStation::hotKitchen},
        {"nong", KitchenStation::hotKitchen},
        {"bep_bar", KitchenStation::bar},
        {"bar", KitchenStation::bar},
        {"nuoc", KitchenStation::bar},
        {"thu_ngan", KitchenStation::none},
        {"", KitchenStation::none},
        {"BEP_NONG", KitchenStation::none},
    };
    for (const auto &[code, station] : cases) EXPECT_EQ(stationForCode(code), station) << code;

    QList<BillItem> items{{"Phở", 1, 0, {}, "bep_nong"},
                          {"Trà đá", 2, 0, {}, "nuoc"},
                          {"Cơm", 1, 0, {}, "thu_ngan"},
                          {"Sinh tố", 1, 0, {}, "bep_bar"}};
    // "nuoc" and "bep_bar" both mean the bar, hence two items.
    EXPECT_EQ(itemsForStation(items, KitchenStation::bar).size(), 2);
    EXPECT_EQ(itemsForStation(items, KitchenStation::hotKitchen).first().name, "Phở");
    // Asking for none gives an empty list, although the "thu_ngan" item maps to none.
    EXPECT_TRUE(itemsForStation(items, KitchenStation::none).isEmpty());
}

TEST(BillData, QuantitiesKeepTheirFraction) {
    EXPECT_EQ((BillItem{"Lẩu", 2.5, 30000}).lineTotal(), 75000);
    EXPECT_EQ((BillItem{"Chè", 0.5, 15000}).lineTotal(), 7500);
    // An item made without a code goes to the hot kitchen.
    EXPECT_EQ(BillItem{}.stationCode, "bep_nong");
}
