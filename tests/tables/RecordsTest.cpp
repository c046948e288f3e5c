// The table-service records and their rules: zone colours, the fallbacks of each record, stored times, option
// sets and the natural order of table names.
#include "core/models/RowReader.h"
#include "core/utils/EpochMillis.h"
#include "modules/ban/models/BanSessionItemModel.h"
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"
#include "modules/ban/models/ModifierSet.h"
#include "modules/ban/models/NaturalOrder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace app::ban;
using app::_toMs;

namespace {

// Parsing from text keeps the difference between a missing key, a null, an integer and a fraction,
// which the fallbacks below depend on.
Json row(const char *text) { return Json::parse(text); }

} // namespace

TEST(ZoneColours, ReadFromTheNumberOrTheHexTextWithTheNavyAsFallback) {
    // A number in color_value wins over the text and loses its fraction: 4293418272.9 gives
    // 4293418272, which is 0xFFE85D20. A null number falls through to the text, where leading #
    // signs are dropped and full alpha is added, so "##1A2B3C" gives 0xFF1A2B3C. Empty, null or
    // non-hex text ends at 0xFF1C2151.
    const struct {
        const char *row;
        // Needs 64 bits: an opaque colour such as 4293418272 is above 2147483647, the largest
        // signed 32-bit value.
        qint64 colour;
    } cases[] = {
        {R"({"id":"z","color_value":4293418272,"color":"#000000"})", 4293418272},
        {R"({"id":"z","color_value":4293418272.9})", 4293418272},
        {R"({"id":"z","color":"#1A2B3C"})", 0xFF1A2B3C},
        {R"({"id":"z","color":"1a2b3c"})", 0xFF1A2B3C},
        {R"({"id":"z","color":"##1A2B3C"})", 0xFF1A2B3C},
        {R"({"id":"z","color":""})", 0xFF1C2151},
        {R"({"id":"z","color":"#GGHHII"})", 0xFF1C2151},
        {R"({"id":"z","color":null})", 0xFF1C2151},
        {R"({"id":"z","color_value":null,"color":"#00FF00"})", 0xFF00FF00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(BanZoneModel::fromMap(row(c.row)).colorValue, c.colour);
    }
}

TEST(ZoneColours, WriteSixUpperCaseDigitsWithoutAlphaAndNeverTheNumber) {
    // The top eight bits are dropped and the rest padded to six digits: 0x801A2B3C leaves 1A2B3C,
    // and 0xFF00000A leaves A, written as 00000A.
    EXPECT_EQ(_intToHex(0x801A2B3C), "#1A2B3C");
    EXPECT_EQ(_intToHex(0xFF00000A), "#00000A");
    EXPECT_EQ(_intToHex(0xabcdef), "#ABCDEF");

    // Starts from a row that has color_value, so its absence after toMap shows that the number is
    // not carried over. If it were, it would win over the new text on the next read.
    BanZoneModel zone =
        BanZoneModel::fromMap(row(R"({"id":"z","store_id":"s","name":"Sân","color_value":4293418272})"));
    // The alpha of 0x40 does not survive the round trip: "#123456" is written and 0xFF123456 comes
    // back.
    zone.colorValue = 0x40123456;
    const Json written = zone.toMap();
    EXPECT_EQ(written["color"], "#123456");
    EXPECT_FALSE(written.contains("color_value"));
    EXPECT_EQ(BanZoneModel::fromMap(written).colorValue, 0xFF123456) << "reads back fully opaque";
    EXPECT_EQ(
        written.dump(),
        R"({"id":"z","store_id":"s","name":"Sân","color":"#123456","icon_code":58136,"sort_order":0,"is_active":true})");
}

TEST(Records, FallBackToTheSecondColumnOrTheDefault) {
    const BanZoneModel zone = BanZoneModel::fromMap(row(R"({"id":"z"})"));
    EXPECT_EQ(zone.storeId, "");
    EXPECT_EQ(zone.iconCode, 58136);
    EXPECT_EQ(zone.sortOrder, 0);
    EXPECT_TRUE(zone.isActive);

    // A null name counts as missing, so label takes its place, and seats stands in for the absent
    // capacity. With neither column, as in the next row, the capacity is 4.
    const BanTableModel takeaway = BanTableModel::fromMap(row(R"({"id":"t","name":null,"label":"Mang đi","seats":1})"));
    EXPECT_EQ(takeaway.name, "Mang đi");
    EXPECT_EQ(takeaway.capacity, 1);
    const BanTableModel bare = BanTableModel::fromMap(row(R"({"id":"t","name":"Bàn 1","pos_x":12})"));
    EXPECT_EQ(bare.capacity, 4);
    EXPECT_EQ(bare.posX, 12.0);
    EXPECT_FALSE(bare.posY.has_value());
    const Json written = bare.toMap();
    // JSON numbers compare by value, so this holds whether the position is written as 12 or 12.0.
    EXPECT_EQ(written["pos_x"], 12);
    EXPECT_EQ(written["pos_y"], 100) << "a missing position is written as 100";
    EXPECT_TRUE(written["zone_id"].is_null());
    // The second columns, label and seats, serve reading alone; toMap leaves them out.
    EXPECT_FALSE(written.contains("label"));
    EXPECT_FALSE(written.contains("seats"));

    const BanSessionModel session = BanSessionModel::fromMap(row(R"({"id":"s"})"));
    EXPECT_EQ(session.openedAt, 0);
    EXPECT_EQ(session.guestCount, 1);
    EXPECT_FALSE(session.waiterId.has_value());

    // A unit_price that is not null wins over price (30000 over 25000), a null one gives way to
    // it, and with neither the price is 0. A missing or null quantity is 1. The status "pending",
    // a null and a missing one all become "chua_gui", while "xong" is kept.
    const struct {
        const char *row;
        double unitPrice, quantity;
        const char *status;
    } items[] = {
        {R"({"id":"i","unit_price":null,"price":25000})", 25000, 1, "chua_gui"},
        {R"({"id":"i","unit_price":30000,"price":25000,"quantity":2.5})", 30000, 2.5, "chua_gui"},
        {R"({"id":"i","quantity":null,"kitchen_status":"pending"})", 0, 1, "chua_gui"},
        {R"({"id":"i","kitchen_status":null})", 0, 1, "chua_gui"},
        {R"({"id":"i","kitchen_status":"xong"})", 0, 1, "xong"},
    };
    for (const auto &c : items) {
        SCOPED_TRACE(c.row);
        const BanSessionItemModel item = BanSessionItemModel::fromMap(row(c.row));
        EXPECT_EQ(item.unitPrice, c.unitPrice);
        EXPECT_EQ(item.quantity, c.quantity);
        EXPECT_EQ(item.kitchenStatus, c.status);
    }
    // The id has no fallback: a number in its place is refused instead of being turned into text.
    EXPECT_THROW(BanSessionItemModel::fromMap(row(R"({"id":7})")), app::RowFormatError);
}

TEST(Records, ALineCountsItsQuantityRoundedUpAndANoteCopyDropsBlanks) {
    BanSessionItemModel line = BanSessionItemModel::fromMap(row(R"({"id":"i","quantity":0.5,"note":"ít đá"})"));
    EXPECT_EQ(line.wholePortions(), 1) << "a lone half portion still counts";
    line.quantity = 2;
    EXPECT_EQ(line.wholePortions(), 2);
    // Rounds up, not to the nearest: 2.25 gives 3, while the whole 2 above stays 2.
    line.quantity = 2.25;
    EXPECT_EQ(line.wholePortions(), 3);
    EXPECT_FALSE(line.withNote(QStringLiteral("   ")).note.has_value());
    EXPECT_EQ(line.withNote(QStringLiteral("không hành")).note, "không hành");
    // The copy keeps the line's other values; here the quantity of 2.25 comes along with the new
    // note.
    EXPECT_EQ(line.withNote(QStringLiteral("không hành")).quantity, 2.25);
}

TEST(StoredTimes, ReadIntegersAndInstantsAndZeroForAnythingElse) {
    // Midnight UTC on 1 January 2024. The first four cases name this same instant in different
    // zones, for example 19:00 the evening before at -05:00.
    const qint64 newYear = 1704067200000;
    const struct {
        // Held as Json, not text, because the kind of value decides: the integer 1234 is taken as
        // milliseconds, but 12.5 and true give 0. Fractions of a second are cut, not rounded, so
        // .9999 adds 999 ms.
        Json value;
        qint64 ms;
    } cases[] = {
        {Json("2024-01-01T00:00:00Z"), newYear},
        {Json("2024-01-01T07:00:00+07:00"), newYear},
        {Json("2024-01-01T07:00:00+0700"), newYear},
        {Json("2023-12-31T19:00:00-05:00"), newYear},
        {Json("2024-01-01T00:00:00.123456+00:00"), newYear + 123},
        {Json("2024-01-01T00:00:00.9999Z"), newYear + 999},
        {Json(1234), 1234},
        {Json(nullptr), 0},
        {Json("abc"), 0},
        {Json(12.5), 0},
        {Json(true), 0},
        {Json("2024-13-01T00:00:00Z"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(_toMs(c.value), c.ms);
    }
    // Without a zone it is local time (the tests run in Asia/Ho_Chi_Minh).
    EXPECT_EQ(_toMs(Json("2024-01-01T07:00:00")), newYear);
    // A bare date is local midnight, seven hours before midnight UTC: 1704067200000 - 25200000 =
    // 1704042000000.
    EXPECT_EQ(_toMs(Json("2024-01-01")), newYear - 7 * 3600 * 1000);
}

TEST(OptionSets, CompareKeysOfTypeIdAndQuantityInAnyOrder) {
    // An entry without a type counts as "modifier" and one without qty as 1; names and prices are
    // ignored. Repeats count, and 2 differs from 2.0. Entries that are not objects do not tell two
    // lists apart, so [1] equals ["x"]. No value equals blank text but not an empty list. Text
    // that is not a list is compared as it stands, apart from spaces around it.
    const struct {
        std::optional<QString> a, b;
        bool equal;
    } cases[] = {
        {QString(R"([{"id":"a","name":"Ít đá","price_adjust":0},{"type":"topping","id":"t","qty":2}])"),
         QString(R"([{"type":"topping","id":"t","qty":2,"name":"Trân châu","price":5000},{"id":"a","name":"x"}])"),
         true},
        {QString(R"([{"id":"a"}])"), QString(R"([{"id":"a","qty":2}])"), false},
        {QString(R"([{"id":"a","qty":2}])"), QString(R"([{"id":"a","qty":2.0}])"), false},
        {QString(R"([{"id":"a","qty":1}])"), QString(R"([{"id":"a"}])"), true},
        {QString(R"([{"id":"a","type":"modifier"}])"), QString(R"([{"id":"a"}])"), true},
        {QString(R"([{"id":"a"},{"id":"a"}])"), QString(R"([{"id":"a"}])"), false},
        {QString(R"([1])"), QString(R"(["x"])"), true},
        {std::nullopt, QString("  "), true},
        {QString("[]"), std::nullopt, false},
        {QString("[]"), QString(" [ ] "), true},
        {QString("abc"), QString("  abc "), true},
        {QString("abc"), QString("abd"), false},
        {QString(R"({"id":"a"})"), QString(R"({"id": "a"})"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.a.value_or("null") + " vs " + c.b.value_or("null")).toStdString());
        EXPECT_EQ(_areModifiersEqual(c.a, c.b), c.equal);
        // Asked both ways round, since a check that merely looked for one side's entries in the
        // other could accept [a] against [a, a].
        EXPECT_EQ(_areModifiersEqual(c.b, c.a), c.equal);
    }
}

TEST(NaturalOrder, SortsDigitRunsByValueAndTheRestByCodeUnits) {
    // Leading zeros do not count, so "Bàn 01" and "Bàn 1" tie although the texts differ; 0 does
    // not mean the same name. The runs of 20 digits and more do not fit a 64-bit integer, so they
    // must not be converted to one. Case is not folded: "B" (0x42) comes before "a" (0x61).
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"Bàn 2", "Bàn 10", -1},
        {"Bàn 9", "Bàn 10A", -1},
        {"A", "A1", -1},
        {"10", "A", -1},
        {"B", "a", -1},
        {"", "A", -1},
        {"", "", 0},
        {"Bàn 01", "Bàn 1", 0},
        {"Bàn 1", "Bàn 1", 0},
        {"Bàn 10A", "Bàn 10B", -1},
        {"Bàn 1234567890123456789012345", "Bàn 1234567890123456789012346", -1},
        {"Bàn 99999999999999999999", "Bàn 100000000000000000000", -1},
        {"Bàn 00000000000000000000000000009", "Bàn 10", -1},
        {"Bàn", "Ban", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int ab = compareNatural(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        const int ba = compareNatural(QString::fromUtf8(c.b), QString::fromUtf8(c.a));
        // Reduces the result to -1, 0 or 1, because the sign is what counts and not its size. The
        // swapped call must give the opposite sign, which sorting depends on.
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign);
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign);
    }
}
