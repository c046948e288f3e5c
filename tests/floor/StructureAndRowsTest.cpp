// Zone and table editing rules, the session sheet's grouping, option chips and quick notes, and the kitchen
// ready announcer's scan.
#include "core/providers/KitchenProviders.h"
#include "modules/ban/rules/SessionRows.h"
#include "modules/ban/rules/StructureRules.h"

#include <gtest/gtest.h>

using namespace app::ban;

namespace {

// No id or name is set; the sort order rule goes by zone, order and the active flag.
BanTableModel zonedTable(const QString &zoneId, int sortOrder, bool active = true) {
    BanTableModel t;
    t.zoneId = zoneId;
    t.sortOrder = sortOrder;
    t.isActive = active;
    return t;
}

// Product and adder are the same for every line. Whether two lines group therefore depends on
// price, note, options and status, and a grouped row without an adder comes from the merging
// itself, not from two different names.
BanSessionItemModel line(const QString &id, qint64 addedAt, double price, double qty, const QString &status,
                         std::optional<QString> note = {}, std::optional<QString> mods = {}) {
    BanSessionItemModel i;
    i.id = id;
    i.productId = QStringLiteral("p1");
    i.productName = QStringLiteral("Phở");
    i.addedAt = addedAt;
    i.unitPrice = price;
    i.quantity = qty;
    i.kitchenStatus = status;
    i.note = std::move(note);
    i.modifiersJson = std::move(mods);
    i.addedBy = QStringLiteral("Lan");
    return i;
}

// The status is done even when no time is given. Tests that need a ticket still cooking change the
// status afterwards.
app::TicketWithItems doneTicket(const QString &id, std::optional<qint64> doneAt, std::optional<QString> label) {
    app::TicketWithItems t;
    t.ticket.id = id;
    t.ticket.status = app::KitchenStatus::kDone;
    t.ticket.doneAt = doneAt;
    t.ticket.tableLabel = std::move(label);
    return t;
}

} // namespace

TEST(ZoneAndTableRules, BatchNamesAndSortOrders) {
    // The first zone has active tables at 4 and 2, an inactive one at 9, and 7 belongs to another
    // zone. The next order is 4 + 1 = 5, so neither 9 nor 7 may count.
    const QList<BanTableModel> tables{zonedTable("z1", 4), zonedTable("z1", 2), zonedTable("z1", 9, false),
                                      zonedTable("z2", 7)};
    const int first = nextTableSortOrder(tables, "z1");
    EXPECT_EQ(first, 5) << "after the zone's highest active table";
    const QStringList names = batchTableNames(QString::fromUtf8("Bàn"), 3);
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("Bàn 1"), QString::fromUtf8("Bàn 2"), QString::fromUtf8("Bàn 3")}));
    EXPECT_EQ(QList<int>({first, first + 1, first + 2}), (QList<int>{5, 6, 7}));
    EXPECT_EQ(nextTableSortOrder(tables, "z3"), 0) << "the first table of an empty zone";

    struct Case {
        const char *typed;
        int count;
        QStringList names;
    };
    // The typed text is trimmed, and blank text falls back to "Bàn". A single table takes the name
    // as typed, so "Bàn 5" does not turn into "Bàn 5 1"; from two tables on, a number counting
    // from 1 is added.
    const Case cases[] = {{"  Bàn 5 ", 1, {QString::fromUtf8("Bàn 5")}},
                          {"", 1, {QString::fromUtf8("Bàn")}},
                          {"   ", 2, {QString::fromUtf8("Bàn 1"), QString::fromUtf8("Bàn 2")}},
                          {"VIP", 2, {"VIP 1", "VIP 2"}}};
    for (const Case &c : cases) EXPECT_EQ(batchTableNames(QString::fromUtf8(c.typed), c.count), c.names) << c.typed;
    // For one table the preview is a fixed hint that doesn't depend on the typed text, hence the
    // "x" that appears nowhere in it.
    EXPECT_EQ(batchPreview("x", 1), QString::fromUtf8("Tên bàn sẽ được dùng nguyên vd: \"Bàn 5\""));
    EXPECT_EQ(batchPreview(QString::fromUtf8("Bàn"), 2), QString::fromUtf8("Sẽ tạo: \"Bàn 1\", \"Bàn 2\""));

    BanZoneModel a, b;
    a.sortOrder = 0;
    b.sortOrder = 4;
    // Two zones at 0 and 4: using the count would give 2 and place the new zone before the
    // existing one at 4.
    EXPECT_EQ(nextZoneSortOrder({a, b}), 5) << "the highest + 1, not the count";
    EXPECT_EQ(nextZoneSortOrder({}), 0);
}

TEST(ZoneAndTableRules, ColourTexts) {
    // The top byte of the value is the opacity. It is dropped in the text and comes back as FF
    // when read. Text too short to hold a colour, or empty, gives the default for a new zone.
    EXPECT_EQ(colorToHex(0xFFFF6B35), "#FF6B35");
    EXPECT_EQ(colorFromHex("#FF6B35"), 0xFFFF6B35);
    EXPECT_EQ(colorFromHex("#12"), kNewZoneColor);
    EXPECT_EQ(colorFromHex(""), kNewZoneColor);
    EXPECT_EQ(zoneColorChoices().size(), 10);
    EXPECT_EQ(zoneIconChoices().first(), 0xE318);
}

TEST(SessionRowsRules, GroupingKeysAndShownRows) {
    struct Case {
        BanSessionItemModel a, b;
        bool same;
    };
    // Prices are compared at two decimals, so 10000 and 10000.001 match while 10010 does not, and
    // blanks around notes and options are ignored. Options are compared as text: the same two in
    // another order make another group. Lines with different kitchen statuses stay apart.
    const Case cases[] = {
        {line("a", 1, 10000, 1, "chua_gui", QString(" ít cay ")), line("b", 2, 10000.001, 1, "chua_gui", QString("ít cay")), true},
        {line("a", 1, 10000, 1, "chua_gui", QString("ít cay")), line("b", 2, 10000, 1, "chua_gui", QString("không cay")), false},
        {line("a", 1, 10000, 1, "da_gui"), line("b", 2, 10000, 1, "dang_lam"), false},
        {line("a", 1, 10000, 1, "chua_gui", {}, QString("[]")), line("b", 2, 10000, 1, "chua_gui", {}, QString(" [] ")), true},
        {line("a", 1, 10000, 1, "chua_gui"), line("b", 2, 10010, 1, "chua_gui"), false},
        {line("a", 1, 10000, 1, "chua_gui", {}, QString("[{\"name\":\"A\"},{\"name\":\"B\"}]")),
         line("b", 2, 10000, 1, "chua_gui", {}, QString("[{\"name\":\"B\"},{\"name\":\"A\"}]")), false},
    };
    for (const Case &c : cases) EXPECT_EQ(groupingKey(c.a) == groupingKey(c.b), c.same) << groupingKey(c.a).toStdString();
    // The empty options part still takes its place, hence the two underscores in a row. The row
    // id, the quantity and the time added are not in the key; with them, equal dishes would never
    // merge.
    EXPECT_EQ(groupingKey(line("a", 1, 40000, 2, "chua_gui", QString("x"))),
              QString::fromUtf8("p1_40000.00_x__chua_gui"));

    // Given out of order on purpose. The cancelled line is dropped, the rest go by time added, and
    // a (10) and b (15) merge ahead of the line added at 30. Their quantities add up to 1.5 + 2 =
    // 3.5, which gives 35000 in the total below.
    const QList<ShownRow> rows = shownRows({line("late", 30, 5000, 1, "chua_gui"), line("c", 20, 10000, 1, "huy"),
                                            line("a", 10, 10000, 1.5, "chua_gui"), line("b", 15, 10000, 2, "chua_gui")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].storedIds, (QStringList{"a", "b"}));
    EXPECT_DOUBLE_EQ(rows[0].item.quantity, 3.5);
    EXPECT_FALSE(rows[0].item.addedBy) << "a row for two stored rows has no adder";
    EXPECT_EQ(rows[1].item.addedBy, std::optional<QString>("Lan"));
    EXPECT_DOUBLE_EQ(rowsTotal(rows), 35000 + 5000);
    EXPECT_TRUE(shownRows({line("x", 1, 100, 1, "huy")}).isEmpty());
    // The quantity text rounds 1.5 up to 2, whereas the dish count in the session figures cuts.
    // The two can therefore differ for the same line.
    EXPECT_EQ(wholeQuantityText(1.5), "2");
}

TEST(SessionRowsRules, QuickNoteToggles) {
    struct Case {
        const char *note;
        const char *chip;
        const char *after;
    };
    // A chip is added at the end after ", " and taken out together with its separator, whether it
    // stands first, in the middle or last. The match is case-sensitive: a lower-case "không đá" is
    // another note, so the chip is added beside it.
    const Case cases[] = {{"", "Không đá", "Không đá"},
                          {"Ít cay", "Không đá", "Ít cay, Không đá"},
                          {"Ít cay, Không đá", "Không đá", "Ít cay"},
                          {"Ít cay", "Ít cay", ""},
                          {"Ít cay, Không đá", "Ít cay", "Không đá"},
                          {"Không đá, Ít cay, Thêm rau", "Ít cay", "Không đá, Thêm rau"},
                          {"không đá", "Không đá", "không đá, Không đá"}};
    for (const Case &c : cases)
        EXPECT_EQ(toggleQuickNote(QString::fromUtf8(c.note), QString::fromUtf8(c.chip)), QString::fromUtf8(c.after))
            << c.note << " / " << c.chip;
    EXPECT_TRUE(quickNoteChosen(QString::fromUtf8("Ít cay, Không đá"), QString::fromUtf8("Không đá")));
    EXPECT_EQ(quickNotes().size(), 11);
    EXPECT_EQ(quickNotes().last(), QString::fromUtf8("Thêm rau"));
}

TEST(SessionRowsRules, OptionChipsAndStatusLabels) {
    // A topping shows its count when the entry has one and the bare name when it doesn't. An entry
    // of unknown type is drawn like an option, and a missing name leaves just the icon and a blank
    // instead of dropping the chip.
    const QList<OptionChip> chips = optionChips(QString::fromUtf8(
        R"([{"type":"option","name":"Ít đá"},{"type":"topping","name":"Trân châu","qty":2},{"type":"topping","name":"Thạch"},{"type":"x"}])"));
    ASSERT_EQ(chips.size(), 4);
    EXPECT_EQ(chips[0].text, QString::fromUtf8("✨ Ít đá"));
    EXPECT_EQ(chips[1].text, QString::fromUtf8("🥗 Trân châu ×2"));
    EXPECT_TRUE(chips[1].topping);
    EXPECT_EQ(chips[2].text, QString::fromUtf8("🥗 Thạch"));
    EXPECT_EQ(chips[3].text, QString::fromUtf8("✨ "));
    EXPECT_TRUE(optionChips(QString("not json")).isEmpty());
    // Valid JSON but not a list; it gives no chips, the same as unreadable text or no value at
    // all.
    EXPECT_TRUE(optionChips(QString("{}")).isEmpty());
    EXPECT_TRUE(optionChips(std::nullopt).isEmpty());

    // An unknown status reads as not sent yet, so the row always has a label.
    const std::pair<const char *, const char *> labels[] = {
        {"da_gui", "Đã gửi"}, {"dang_lam", "Đang làm"}, {"xong", "Bếp xong"}, {"huy", "Đã huỷ"}, {"chua_gui", "Chưa gửi"},
        {"whatever", "Chưa gửi"}};
    for (const auto &[status, text] : labels) EXPECT_EQ(statusLabel(status).text, QString::fromUtf8(text)) << status;
}

TEST(KitchenReady, RecentTicketsOnceOldOnesNeverAndTheLabelStandIn) {
    // One scanner for the whole test, because it remembers between scans which tickets it has
    // announced.
    app::KitchenReadyScanner scanner;
    const qint64 now = 1'800'000'000'000;
    const QList<app::TicketWithItems> first{doneTicket("t1", now - 20'000, QString::fromUtf8("Bàn 1")),
                                            doneTicket("t2", now - 120'000, QString::fromUtf8("Bàn 2")),
                                            doneTicket("t3", now + 5'000, std::nullopt)};
    EXPECT_EQ(scanner.scan(first, now), (QStringList{QString::fromUtf8("Bàn 1"), QString::fromUtf8("Phiếu bếp")}));
    EXPECT_TRUE(scanner.scan(first, now + 3000).isEmpty()) << "each ticket once";

    app::TicketWithItems cooking = doneTicket("t4", std::nullopt, QString::fromUtf8("Bàn 4"));
    cooking.ticket.status = app::KitchenStatus::kCooking;
    // Seeing a ticket while it cooks must not mark it as announced, or the scan below would stay
    // silent once it is done.
    EXPECT_TRUE(scanner.scan({cooking}, now).isEmpty());
    cooking.ticket.status = app::KitchenStatus::kDone;
    cooking.ticket.doneAt = now + 6000;
    EXPECT_EQ(scanner.scan({cooking}, now + 6000), (QStringList{QString::fromUtf8("Bàn 4")}))
        << "a ticket first seen cooking is announced when it is done";
}
