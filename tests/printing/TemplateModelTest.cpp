// Receipt blocks, their defaults and typed settings, the template's stored form, the kitchen template's reads
// and the built-in presets.
#include "modules/bill_printer/models/BillBlockTemplate.h"
#include "modules/bill_printer/models/KitchenTicketTemplate.h"
#include "modules/bill_printer/models/TemplatePresets.h"

#include "core/models/RowReader.h"

#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

using namespace app::bill_printer;

namespace {

// Compact text keeps member order and the kinds apart (12 vs 12.0), which == on JSON values does not.
std::string text(const Json &j) { return j.dump(); }

// [[type name, config], …] of a template, to compare with the tables.
std::string typesAndConfigs(const BillBlockTemplate &t) {
    // Ids are left out because they are random on each build, and so is the enabled flag; block
    // order and the order of settings are kept, so a changed order counts as a difference.
    Json list = Json::array();
    for (const BillBlock &b : t.blocks)
        list.push_back(Json::array({billBlockTypeName(b.type).toStdString(), b.config}));
    return list.dump();
}

// Parsing and writing again removes the line breaks and indentation of the tables but keeps member
// order and number kinds, so the result can be compared with dump() as text.
std::string normalised(const char *json) { return Json::parse(json).dump(); }

bool isUuidV4(const QString &id) {
    // fromString() gives a null id for text that is not a UUID. It also accepts the form in braces
    // that QUuid::toString() writes by default, which is why the brace is checked separately.
    const QUuid u = QUuid::fromString(id);
    return !u.isNull() && u.version() == QUuid::Random && !id.startsWith(QLatin1Char('{'));
}

} // namespace

// Pins the type table: its order, its names, and which types are locked or repeatable. Stored
// blocks carry the type's name, so a renamed type would no longer be recognised in templates saved
// earlier.
TEST(BillBlockType, SeventeenTypesInOrderWithTheirLabelsAndRules) {
    const QList<BillBlockTypeInfo> &types = billBlockTypes();
    ASSERT_EQ(types.size(), 17);
    QStringList names, locked, repeatable;
    for (int i = 0; i < types.size(); ++i) {
        // The enum's number is also the position in the table, so a new type has to go into the
        // same place in both.
        EXPECT_EQ(int(types[i].type), i);
        names << QString::fromLatin1(types[i].name);
        // The name was appended just above, so last() is the current type's name in both of these
        // checks.
        if (types[i].locked) locked << names.last();
        if (types[i].repeatable) repeatable << names.last();
    }
    EXPECT_EQ(names.join(','), "shopHeader,shopLogo,shopAddress,shopPhone,divider,orderInfo,tableInfo,itemsList,totals,"
                               "paymentMethod,loyaltyPoints,qrCode,customText,spacer,footer,appBranding,taxInfo");
    EXPECT_EQ(locked.join(','), "itemsList,totals,appBranding");
    EXPECT_EQ(repeatable.join(','), "divider,customText,spacer");
    EXPECT_EQ(billBlockTypeInfo(BillBlockType::paymentMethod).label, "Phương thức thanh toán");
    EXPECT_EQ(billBlockTypeInfo(BillBlockType::paymentMethod).sheetTitle, "💳 Phương thức TT");
    EXPECT_EQ(billBlockTypeInfo(BillBlockType::taxInfo).label, "Ký hiệu & Mẫu số HĐ");
    EXPECT_EQ(billBlockTypeInfo(BillBlockType::spacer).sheetTitle, "↕️ Khoảng trắng");
    EXPECT_EQ(billBlockTypeNamed("ShopHeader"), std::nullopt); // matched exactly
}

// Number kinds are part of the contract: "width" is 80.0 and "fontSize" is 10, because the typed
// getters refuse a whole number where a real is wanted and the other way round. Writing 80 in a
// default would make cfgReal() return its fallback.
TEST(BillBlockType, DefaultSettingsWithTheirKindsAndOrder) {
    // One row for each of the seventeen types. The loop below walks this table and not the enum,
    // so a new type is only covered once its row is added by hand.
    const std::pair<BillBlockType, const char *> cases[] = {
        {BillBlockType::shopHeader, R"({"shopName":"","tagline":"","fontSize":16,"bold":true,"align":"center"})"},
        {BillBlockType::shopLogo, R"({"imagePath":"","width":80.0,"align":"center"})"},
        {BillBlockType::shopAddress, R"({"address":"","fontSize":10,"align":"center"})"},
        {BillBlockType::shopPhone, R"({"phone":"","fontSize":10,"align":"center","label":"ĐT:"})"},
        {BillBlockType::divider, R"({"style":"solid","thickness":1.0})"},
        {BillBlockType::orderInfo, R"({"showOrderNo":true,"showDate":true,"showCashier":true,"fontSize":10})"},
        {BillBlockType::tableInfo, R"({"showTable":true,"label":"Bàn:","fontSize":10})"},
        {BillBlockType::itemsList, R"({"showPrice":true,"showQty":true,"showTotal":true,"fontSize":10})"},
        {BillBlockType::totals, R"({"showSubtotal":true,"showDiscount":true,"showTax":false,"boldTotal":true,
                                    "totalFontSize":14,"fontSize":10})"},
        {BillBlockType::paymentMethod, R"({"label":"Thanh toán:","fontSize":10})"},
        {BillBlockType::loyaltyPoints, R"({"showEarned":true,"showBalance":true,"borderBox":true,"fontSize":10})"},
        {BillBlockType::qrCode, R"({"mode":"static","bankBin":"970422","accountNo":"","accountName":"","sepayApiKey":"",
                                    "size":"medium","label":"Quét để thanh toán","showLabel":true})"},
        {BillBlockType::customText, R"({"text":"Nhập nội dung...","fontSize":10,"bold":false,"italic":false,
                                        "align":"center","borderBox":false})"},
        {BillBlockType::spacer, R"({"height":8.0})"},
        {BillBlockType::footer, R"({"text":"Cảm ơn quý khách!","subText":"Hẹn gặp lại 🙏","fontSize":12,
                                    "align":"center","bold":true})"},
        {BillBlockType::appBranding, R"({"fontSize":8,"align":"center"})"},
        {BillBlockType::taxInfo, R"({"invoicePattern":"1/001","invoiceSerial":"1C26TAA","fontSize":10,
                                     "showSerial":true,"showPattern":true})"},
    };
    // Compared as text, since comparing JSON values would let 80 pass for 80.0 and miss the kind.
    for (const auto &[type, expected] : cases) EXPECT_EQ(text(defaultConfig(type)), normalised(expected)) << expected;
}

TEST(BillBlock, CreatedBlocksHaveTheirOwnIdAndSettings) {
    BillBlock a = BillBlock::create(BillBlockType::divider);
    const BillBlock b = BillBlock::create(BillBlockType::divider);
    EXPECT_TRUE(isUuidV4(a.id));
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.enabled);
    // Changes one block's settings to show that they are its own: neither the other divider nor
    // the shared defaults may follow.
    a.config["thickness"] = 3.0;
    // The fallback 0 differs from the default 1.0, so a missing key or a wrong number kind would
    // show up here as well.
    EXPECT_EQ(b.cfgReal("thickness", 0), 1.0);
    EXPECT_EQ(defaultConfig(BillBlockType::divider)["thickness"], 1.0);
}

// The getters convert nothing: a value of another kind, a null and a missing key all give the
// caller's fallback. The fallbacks mostly differ from the stored values, so the result tells which
// of the two was returned.
TEST(BillBlock, SettingsAreReadOnlyWithTheWantedKind) {
    BillBlock b;
    // The parser keeps 12 as a whole number and 12.0 as a real, which is the difference the number
    // getters go by.
    b.config = Json::parse(R"({"whole":12,"real":12.0,"text":"12","flag":true,"nothing":null,"big":-5})");
    EXPECT_EQ(b.cfgInt("whole", 7), 12);
    EXPECT_EQ(b.cfgInt("real", 7), 7); // 12.0 is a real, not a whole number
    EXPECT_EQ(b.cfgInt("text", 7), 7);
    EXPECT_EQ(b.cfgInt("nothing", 7), 7);
    EXPECT_EQ(b.cfgInt("missing", 7), 7);
    // Negative numbers come through as stored; the getter sets no lower limit, so a caller that
    // needs one must apply it.
    EXPECT_EQ(b.cfgInt("big", 7), -5);
    EXPECT_EQ(b.cfgReal("real", 1.5), 12.0);
    EXPECT_EQ(b.cfgReal("whole", 1.5), 1.5); // nor a whole number a real
    EXPECT_EQ(b.cfgText("text", "x"), "12");
    EXPECT_EQ(b.cfgText("whole", "x"), "x");
    EXPECT_EQ(b.cfgBool("flag", false), true);
    EXPECT_EQ(b.cfgBool("text", false), false);
    // The fallback is true here so that a null read as false would be noticed.
    EXPECT_EQ(b.cfgBool("nothing", true), true);
}

// Reading is lenient about what is absent and strict about what is wrong: missing members get
// defaults, an unknown type name becomes customText, and a member of the wrong kind throws
// RowFormatError.
TEST(BillBlock, ReadsStoredBlocks) {
    // "marquee" is not a known type, yet the block is kept as customText with its id and settings,
    // so its text "Hi" can still be read.
    const BillBlock unknown =
        BillBlock::fromJson(Json::parse(R"({"id":"b1","type":"marquee","config":{"text":"Hi"}})"));
    EXPECT_EQ(unknown.type, BillBlockType::customText);
    EXPECT_EQ(unknown.id, "b1");
    EXPECT_EQ(text(unknown.config), R"({"text":"Hi"})");
    EXPECT_TRUE(unknown.enabled);

    // Has neither id nor config, to show what each falls back to; the same JSON is read twice on
    // purpose.
    const Json idLess = Json::parse(R"({"type":"spacer","enabled":false})");
    const BillBlock first = BillBlock::fromJson(idLess);
    const BillBlock second = BillBlock::fromJson(idLess);
    EXPECT_TRUE(isUuidV4(first.id));
    EXPECT_NE(first.id, second.id); // a block without id gets a new one on every read
    EXPECT_FALSE(first.enabled);
    // A missing config stays empty and is not filled from defaultConfig(), so for such a block a
    // getter's fallback decides the value, not the type's default.
    EXPECT_EQ(text(first.config), "{}");
    EXPECT_EQ(BillBlock::fromJson(Json::parse("{}")).type, BillBlockType::customText);

    // Each entry has one fault: a number as type, a number as id, text as the enabled flag, an
    // array as config, and a block that is not an object at all. None of them may be quietly
    // replaced by a default.
    const char *bad[] = {R"({"type":5})", R"({"id":7})", R"({"enabled":"true"})", R"({"config":[1]})", R"("block")"};
    for (const char *json : bad) EXPECT_THROW(BillBlock::fromJson(Json::parse(json)), app::RowFormatError) << json;

    // An empty config is still written, as {}, and the members come in a fixed order. The id is
    // random, so the expected text is put together around it.
    EXPECT_EQ(text(first.toJson()),
              R"({"id":")" + first.id.toStdString() + R"(","type":"spacer","enabled":false,"config":{}})");
}

// The default template is what a receipt falls back to when nothing usable is stored, so its
// paper, block order and settings are all pinned.
TEST(BillBlockTemplate, DefaultTemplate) {
    const BillBlockTemplate t = BillBlockTemplate::defaultTemplate();
    EXPECT_EQ(t.paperSize, "80mm");
    // The second of the four dividers, above the items, is dashed while the others are solid, so
    // blocks of the same type differ here by their settings.
    EXPECT_EQ(typesAndConfigs(t), normalised(R"([
        ["shopHeader",{"shopName":"","tagline":"","fontSize":16,"bold":true,"align":"center"}],
        ["shopAddress",{"address":"","fontSize":10,"align":"center"}],
        ["shopPhone",{"phone":"","fontSize":10,"align":"center","label":"ĐT:"}],
        ["divider",{"style":"solid","thickness":1.0}],
        ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":true,"fontSize":10}],
        ["tableInfo",{"showTable":true,"label":"Bàn:","fontSize":10}],
        ["divider",{"style":"dashed","thickness":1.0}],
        ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":10}],
        ["divider",{"style":"solid","thickness":1.0}],
        ["totals",{"showSubtotal":true,"showDiscount":true,"showTax":false,"boldTotal":true,"totalFontSize":14,"fontSize":10}],
        ["paymentMethod",{"label":"Thanh toán:","fontSize":10}],
        ["loyaltyPoints",{"showEarned":true,"showBalance":true,"borderBox":true,"fontSize":10}],
        ["divider",{"style":"solid","thickness":1.0}],
        ["footer",{"text":"Cảm ơn quý khách!","subText":"Hẹn gặp lại 🙏","fontSize":12,"align":"center","bold":true}],
        ["appBranding",{"fontSize":8,"align":"center"}]])"));
    // A set drops duplicates, so its final size tells whether any id was used twice.
    QSet<QString> ids;
    for (const BillBlock &b : t.blocks) {
        EXPECT_TRUE(b.enabled);
        ids << b.id;
    }
    for (const BillBlock &b : BillBlockTemplate::defaultTemplate().blocks) ids << b.id;
    // Fifteen blocks in each of two builds make 30 ids; one id shared within a build or between
    // the builds would give fewer.
    EXPECT_EQ(ids.size(), 30); // new ids on every build
}

// The stored text uses the short key "paper" for paperSize. Reading gives either a whole template
// or none, and a template without blocks counts as none.
TEST(BillBlockTemplate, StoredFormAndItsReads) {
    BillBlockTemplate t;
    t.paperSize = "58mm";
    t.blocks = {BillBlock::create(BillBlockType::spacer)};
    // The id is made at random when the block is created, so it has to be taken from the block to
    // build the expected text.
    const std::string id = t.blocks[0].id.toStdString();
    EXPECT_EQ(t.toJsonText().toStdString(), R"({"paper":"58mm","blocks":[{"id":")" + id +
                                                R"(","type":"spacer","enabled":true,"config":{"height":8.0}}]})");
    // The round trip has to bring back the same id too, so a block keeps its identity when the
    // template is saved and read again.
    EXPECT_EQ(BillBlockTemplate::parseStored(t.toJsonText()), t);

    const auto noPaper = BillBlockTemplate::parseStored(R"({"blocks":[{"type":"divider"}]})");
    // Stops the test here if nothing was read, because the lines below dereference the result.
    ASSERT_TRUE(noPaper);
    // A missing paper gets the default size, whereas a paper of the wrong kind, such as 58 in the
    // list below, makes the whole template unusable.
    EXPECT_EQ(noPaper->paperSize, "80mm");
    EXPECT_EQ(noPaper->blocks.size(), 1);

    // No block, no text, a wrong kind: none (the caller's default template, whose paper is "80mm").
    const char *unusable[] = {R"({"paper":"58mm","blocks":[]})",
                              R"({"paper":"58mm"})",
                              R"({"blocks":{}})",
                              R"({"paper":58,"blocks":[{"type":"divider"}]})",
                              "[]",
                              "{",
                              ""};
    // Broken text and wrong kinds both end as nullopt and not as an exception, so callers have a
    // single case to handle.
    for (const char *json : unusable) EXPECT_EQ(BillBlockTemplate::parseStored(json), std::nullopt) << json;
    // The size name is matched with its case: "a4" gives 210, but "A4" is not taken for that size
    // and gives 70. For "58mm" the width is 48, less than the paper itself.
    EXPECT_EQ(t.copyWith({.paperSize = "a4"}).pageWidthMm(), 210);
    EXPECT_EQ(t.pageWidthMm(), 48);
    EXPECT_EQ(t.copyWith({.paperSize = "A4"}).pageWidthMm(), 70);
}

// A stored kitchen template may hold just some of its keys; the rest take their defaults. One
// value of the wrong kind makes the whole read throw, and the good keys beside it are not kept.
TEST(KitchenTicketTemplate, ReadsStoredTemplates) {
    struct Case {
        const char *json;
        std::optional<KitchenTicketTemplate> expected; // none: the read fails
    };
    // Every default in one value. The expected results below are this value with only the stored
    // keys changed, so an unwanted change to any other field fails the comparison.
    const KitchenTicketTemplate fromEmpty = KitchenTicketTemplate::fromMap(Json::object());
    // The stored keys are shorter than the fields: "orderNo" is showOrderNumber, "qfont" is
    // qtyFontSize and "waiter" is showWaiterName. Font sizes must be whole by kind, so 18.0 is
    // refused just like 18.5.
    const Case cases[] = {
        {R"({"header":"GRILL"})", fromEmpty.copyWith({.headerText = "GRILL"})},
        {"{}", fromEmpty},
        {R"({"paper":"58mm","orderNo":false,"qfont":30,"waiter":false})",
         fromEmpty.copyWith(
             {.paperSize = "58mm", .showOrderNumber = false, .qtyFontSize = 30, .showWaiterName = false})},
        {R"({"hfont":18.5})", std::nullopt},
        {R"({"hfont":18.0})", std::nullopt},
        {R"({"bold":"true"})", std::nullopt},
        {R"({"header":1})", std::nullopt},
        {R"("PHIẾU")", std::nullopt},
    };
    for (const Case &c : cases) {
        // An empty expected value stands for a read that has to throw, so both outcomes fit into
        // one table.
        if (c.expected)
            EXPECT_EQ(KitchenTicketTemplate::fromMap(Json::parse(c.json)), *c.expected) << c.json;
        else
            EXPECT_THROW(KitchenTicketTemplate::fromMap(Json::parse(c.json)), app::RowFormatError) << c.json;
    }
    EXPECT_EQ(fromEmpty.headerText, "PHIẾU BẾP"); // for either station
    // The bar's own header comes from stationDefault() alone. fromMap() is not told the station,
    // so a bar template stored without "header" reads back with the kitchen's header.
    EXPECT_EQ(KitchenTicketTemplate::stationDefault("bepBar").headerText, "PHIẾU NƯỚC");
    EXPECT_EQ(KitchenTicketTemplate::stationDefault("bepNong"), fromEmpty);
    // An unknown station gets the same default as the hot kitchen, in line with how the template
    // cells are looked up.
    EXPECT_EQ(KitchenTicketTemplate::stationDefault("grill"), fromEmpty);
    // All thirteen keys are written, defaults included, so a saved template does not change its
    // look if a default is changed later.
    EXPECT_EQ(text(fromEmpty.toMap()), R"({"paper":"80mm","header":"PHIẾU BẾP","orderNo":true,"datetime":true,)"
                                       R"("table":true,"note":true,"divider":true,"hfont":18,"tfont":16,"ifont":14,)"
                                       R"("qfont":22,"bold":true,"waiter":true})");
}

TEST(TemplatePresets, ReceiptPresetsWithTheirBlocks) {
    // Read once and kept, because every call builds the presets with new block ids and the checks
    // below should all look at the same list.
    const QList<BillPreset> presets = billPresets();
    QStringList ids;
    for (const BillPreset &p : presets) ids << p.id;
    // The order is pinned as well as the ids, since the checks further down pick presets by
    // position.
    EXPECT_EQ(ids.join(','), "minimal_58,standard_80,full_80,cafe_58,takeaway_58,foodcourt_80,qr_80,loyalty_80,"
                             "elegant_a4,wifi_promo");
    const std::pair<const char *, const char *> papers[] = {{"minimal_58", "58mm"},
                                                            {"cafe_58", "58mm"},
                                                            {"takeaway_58", "58mm"},
                                                            {"elegant_a4", "a4"},
                                                            {"wifi_promo", "80mm"}};
    // Looks presets up by id. An id that matched nothing would make no check here, so this relies
    // on the id list being right above.
    for (const auto &[id, paper] : papers)
        for (const BillPreset &p : presets)
            if (p.id == id) {
                EXPECT_EQ(p.templ.paperSize, paper) << id;
            }

    // Shared by the hand-written tables below: each of them ends with this block, so their raw
    // text stops after a comma and the block and the closing bracket are added to it.
    const char *branding = R"(["appBranding",{"fontSize":8,"align":"center"}])";
    // Settings are listed exactly as each preset has them, and a key left out is not filled in
    // from the type's defaults. The totals of minimal_58 have no "showTax", for example, though
    // the default settings hold it as false, so what applies there is the fallback of whoever
    // reads it. Only standard_80 is compared with another template, the default one, so a change
    // there must be made in both.
    const std::pair<const char *, std::string> blocks[] = {
        {"minimal_58", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","fontSize":14,"bold":true,"align":"center"}],
            ["divider",{"style":"solid","thickness":0.5}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":false,"fontSize":9}],
            ["tableInfo",{"showTable":true,"label":"Bàn:","fontSize":9}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":9}],
            ["divider",{"style":"solid","thickness":0.5}],
            ["totals",{"showSubtotal":false,"showDiscount":true,"boldTotal":true,"totalFontSize":13,"fontSize":9}],
            ["footer",{"text":"Cảm ơn!","subText":"","fontSize":10,"align":"center","bold":true}],)") +
                                   branding + "]")
                                      .c_str())},
        {"standard_80", typesAndConfigs(BillBlockTemplate::defaultTemplate())},
        {"full_80", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","tagline":"Chào mừng quý khách","fontSize":16,"bold":true,"align":"center"}],
            ["shopAddress",{"address":"","fontSize":10,"align":"center"}],
            ["shopPhone",{"phone":"","fontSize":10,"align":"center","label":"ĐT:"}],
            ["divider",{"style":"double","thickness":1.0}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":true,"fontSize":10}],
            ["tableInfo",{"showTable":true,"label":"Bàn:","fontSize":10}],
            ["divider",{"style":"dashed","thickness":0.8}],
            ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":10}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["totals",{"showSubtotal":true,"showDiscount":true,"boldTotal":true,"totalFontSize":14,"fontSize":10}],
            ["paymentMethod",{"label":"Thanh toán:","fontSize":10}],
            ["loyaltyPoints",{"showEarned":true,"borderBox":true,"fontSize":10}],
            ["divider",{"style":"solid","thickness":0.5}],
            ["footer",{"text":"Cảm ơn quý khách!","subText":"Hẹn gặp lại 🙏","fontSize":12,"align":"center","bold":true}],)") +
                                branding + "]")
                                   .c_str())},
        {"cafe_58", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","tagline":"☕ Good coffee, Good day","fontSize":13,"bold":true,"align":"center"}],
            ["shopPhone",{"phone":"","fontSize":9,"align":"center","label":"📞"}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":false,"fontSize":9}],
            ["tableInfo",{"showTable":true,"label":"Order:","fontSize":9}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":9}],
            ["divider",{"style":"solid","thickness":0.5}],
            ["totals",{"showSubtotal":false,"showDiscount":true,"boldTotal":true,"totalFontSize":12,"fontSize":9}],
            ["footer",{"text":"Thanks! See you soon ☕","subText":"","fontSize":10,"align":"center","bold":false}],)") +
                                branding + "]")
                                   .c_str())},
        {"takeaway_58", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","fontSize":13,"bold":true,"align":"center"}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["customText",{"text":"🛵 MANG ĐI","fontSize":14,"bold":true,"align":"center","borderBox":false}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":false,"fontSize":9}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["itemsList",{"showPrice":false,"showQty":true,"showTotal":false,"fontSize":10}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["totals",{"showSubtotal":false,"showDiscount":true,"boldTotal":true,"totalFontSize":13,"fontSize":9}],
            ["paymentMethod",{"label":"TT:","fontSize":9}],)") +
                                    branding + "]")
                                       .c_str())},
        {"foodcourt_80", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","fontSize":15,"bold":true,"align":"center"}],
            ["shopAddress",{"address":"","fontSize":9,"align":"center"}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":true,"fontSize":10}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":10}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["totals",{"showSubtotal":true,"showDiscount":true,"boldTotal":true,"totalFontSize":14,"fontSize":10}],
            ["paymentMethod",{"label":"Thanh toán:","fontSize":10}],
            ["footer",{"text":"Cảm ơn!","subText":"","fontSize":10,"align":"center","bold":false}],)") +
                                     branding + "]")
                                        .c_str())},
        {"qr_80", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","fontSize":15,"bold":true,"align":"center"}],
            ["shopAddress",{"address":"","fontSize":10,"align":"center"}],
            ["shopPhone",{"phone":"","fontSize":10,"align":"center","label":"ĐT:"}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":true,"fontSize":10}],
            ["tableInfo",{"showTable":true,"label":"Bàn:","fontSize":10}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":10}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["totals",{"showSubtotal":true,"showDiscount":true,"boldTotal":true,"totalFontSize":14,"fontSize":10}],
            ["qrCode",{"mode":"static","accountNo":"","accountName":"","size":"medium","label":"Quét để thanh toán","showLabel":true}],
            ["footer",{"text":"Cảm ơn quý khách!","subText":"","fontSize":11,"align":"center","bold":true}],)") +
                              branding + "]")
                                 .c_str())},
        {"loyalty_80", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","tagline":"Tích điểm - Nhận quà","fontSize":15,"bold":true,"align":"center"}],
            ["shopPhone",{"phone":"","fontSize":10,"align":"center","label":"ĐT:"}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":true,"fontSize":10}],
            ["tableInfo",{"showTable":true,"label":"Bàn:","fontSize":10}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":10}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["totals",{"showSubtotal":true,"showDiscount":true,"boldTotal":true,"totalFontSize":14,"fontSize":10}],
            ["paymentMethod",{"label":"Thanh toán:","fontSize":10}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["loyaltyPoints",{"showEarned":true,"showBalance":true,"borderBox":true,"fontSize":11}],
            ["footer",{"text":"🎁 Tích đủ điểm - Đổi ưu đãi!","subText":"Cảm ơn quý khách","fontSize":11,"align":"center","bold":true}],)") +
                                   branding + "]")
                                      .c_str())},
        {"elegant_a4", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","tagline":"","fontSize":20,"bold":true,"align":"center"}],
            ["shopAddress",{"address":"","fontSize":12,"align":"center"}],
            ["shopPhone",{"phone":"","fontSize":12,"align":"center","label":"Tel:"}],
            ["spacer",{"height":10.0}],
            ["divider",{"style":"double","thickness":1.0}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":true,"fontSize":12}],
            ["tableInfo",{"showTable":true,"label":"Bàn số:","fontSize":12}],
            ["divider",{"style":"solid","thickness":0.5}],
            ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":12}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["totals",{"showSubtotal":true,"showDiscount":true,"showTax":true,"boldTotal":true,"totalFontSize":16,"fontSize":12}],
            ["paymentMethod",{"label":"Phương thức:","fontSize":12}],
            ["spacer",{"height":16.0}],
            ["footer",{"text":"Trân trọng cảm ơn Quý khách!","subText":"Hân hạnh được phục vụ","fontSize":14,"align":"center","bold":true}],)") +
                                   branding + "]")
                                      .c_str())},
        {"wifi_promo", normalised((std::string(R"([
            ["shopHeader",{"shopName":"","fontSize":15,"bold":true,"align":"center"}],
            ["shopAddress",{"address":"","fontSize":10,"align":"center"}],
            ["divider",{"style":"solid","thickness":0.8}],
            ["orderInfo",{"showOrderNo":true,"showDate":true,"showCashier":true,"fontSize":10}],
            ["tableInfo",{"showTable":true,"label":"Bàn:","fontSize":10}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["itemsList",{"showPrice":true,"showQty":true,"showTotal":true,"fontSize":10}],
            ["divider",{"style":"solid","thickness":1.0}],
            ["totals",{"showSubtotal":true,"showDiscount":true,"boldTotal":true,"totalFontSize":14,"fontSize":10}],
            ["paymentMethod",{"label":"Thanh toán:","fontSize":10}],
            ["divider",{"style":"dashed","thickness":0.5}],
            ["customText",{"text":"📶 WiFi: Velico_5G  Pass: 40617395","fontSize":10,"bold":false,"align":"center","borderBox":true}],
            ["customText",{"text":"🎁 Mua 5 ly tặng 1 ly — xuất trình bill này","fontSize":9,"bold":false,"align":"center","borderBox":false}],
            ["footer",{"text":"Cảm ơn quý khách!","subText":"","fontSize":10,"align":"center","bold":true}],)") +
                                   branding + "]")
                                      .c_str())},
    };
    // The loop below indexes both lists with the same counter, so unequal lengths have to stop the
    // test before it reads past the end of one.
    ASSERT_EQ(std::size(blocks), std::size_t(presets.size()));
    for (qsizetype i = 0; i < presets.size(); ++i) {
        // The presets are paired with the table by position, and this catches a table row that is
        // out of order before its blocks are compared.
        EXPECT_EQ(presets[i].id, blocks[i].first);
        EXPECT_EQ(typesAndConfigs(presets[i].templ), blocks[i].second) << blocks[i].first;
    }
    // Positions count from 0, so 6 is qr_80 and 8 is elegant_a4; a preset inserted before them
    // would shift these checks to another one.
    EXPECT_EQ(presets[6].name, "QR Thanh Toán");
    EXPECT_EQ(presets[6].tag, "Cashless");
    EXPECT_EQ(presets[8].description, "Khổ A4 cho nhà hàng cao cấp, in máy văn phòng.");
}

// Ids are what editing goes by, so a preset applied twice, or two presets side by side, must not
// share any.
TEST(TemplatePresets, EveryReadGivesNewBlockIds) {
    QSet<QString> ids;
    // Counts the blocks seen, to compare with the number of different ids at the end.
    int count = 0;
    // Two reads are needed: ids made once and kept would be unique within one read but repeat in
    // the second.
    for (int read = 0; read < 2; ++read)
        for (const BillPreset &p : billPresets())
            for (const BillBlock &b : p.templ.blocks) {
                EXPECT_TRUE(b.enabled);
                EXPECT_TRUE(isUuidV4(b.id));
                ids << b.id;
                ++count;
            }
    // One read holds 10 + 15 + 15 + 11 + 10 + 11 + 13 + 14 + 15 + 15 = 129 blocks, in preset
    // order. Adding a block to a preset, or taking one out, means changing this number too.
    EXPECT_EQ(count, 2 * 129);
    // Equal only if no id occurs twice, whether inside a preset, between presets or between the
    // two reads.
    EXPECT_EQ(ids.size(), count);
}

TEST(TemplatePresets, KitchenPresets) {
    const QList<KitchenPreset> &presets = kitchenPresets();
    // The loop and the checks after it use fixed positions up to 5, so a shorter list has to stop
    // the test here.
    ASSERT_EQ(presets.size(), 6);
    // These texts are already compact and in the order toMap() writes, so they are compared
    // without normalised(); a space or a moved key would fail. Each lists all thirteen keys,
    // including those the preset leaves at their defaults. The 58mm preset has larger fonts than
    // the standard one, 24 against 22 for "qfont", although its paper is narrower.
    const std::pair<const char *, const char *> expected[] = {
        {"standard_kitchen",
         R"({"paper":"80mm","header":"PHIẾU BẾP","orderNo":true,"datetime":true,"table":true,"note":true,"divider":true,"hfont":18,"tfont":16,"ifont":14,"qfont":22,"bold":true,"waiter":true})"},
        {"large_font",
         R"({"paper":"80mm","header":"PHIẾU BẾP","orderNo":true,"datetime":true,"table":true,"note":true,"divider":true,"hfont":22,"tfont":20,"ifont":18,"qfont":28,"bold":true,"waiter":true})"},
        {"compact_kitchen_58",
         R"({"paper":"58mm","header":"PHIẾU BẾP","orderNo":true,"datetime":true,"table":true,"note":true,"divider":true,"hfont":20,"tfont":18,"ifont":16,"qfont":24,"bold":true,"waiter":true})"},
        {"bar_counter",
         R"({"paper":"80mm","header":"BAR NƯỚC","orderNo":true,"datetime":false,"table":true,"note":false,"divider":true,"hfont":20,"tfont":16,"ifont":14,"qfont":22,"bold":true,"waiter":true})"},
        {"hot_kitchen",
         R"({"paper":"80mm","header":"BẾP NÓNG","orderNo":true,"datetime":true,"table":true,"note":true,"divider":true,"hfont":20,"tfont":16,"ifont":14,"qfont":24,"bold":true,"waiter":true})"},
        {"minimal_kitchen",
         R"({"paper":"80mm","header":"PHIẾU BẾP","orderNo":false,"datetime":false,"table":true,"note":false,"divider":false,"hfont":16,"tfont":14,"ifont":12,"qfont":18,"bold":true,"waiter":true})"},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(presets[i].id, expected[i].first);
        // The text comparison covers key order and number kinds too, and prints the preset's id on
        // failure because the texts are long and much alike.
        EXPECT_EQ(text(presets[i].templ.toMap()), expected[i].second) << expected[i].first;
    }
    // The first preset is the same as reading an empty map, so choosing it amounts to going back
    // to the defaults. If a default changes, this preset has to change with it.
    EXPECT_EQ(presets[0].templ, KitchenTicketTemplate::fromMap(Json::object()));
    EXPECT_EQ(presets[2].name, "Gọn Nhẹ 58mm");
    EXPECT_EQ(presets[5].description, "Chỉ tên bàn + món + số lượng. In siêu nhanh.");
}
