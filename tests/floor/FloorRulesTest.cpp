// The floor's rules by themselves: card geometry, what the grid shows, the session figures, the side panel's
// counts and the elapsed times.
#include "modules/ban/rules/FloorRules.h"

#include <gtest/gtest.h>

using namespace app::ban;

namespace {

BanZoneModel zone(const QString &id, const QString &name) {
    BanZoneModel z;
    z.id = id;
    z.name = name;
    return z;
}

BanTableModel table(const QString &id, const QString &zoneId) {
    BanTableModel t;
    t.id = id;
    t.zoneId = zoneId;
    t.name = id;
    return t;
}

// The key fields are the table id, which ties the session to its card, and the guest count, which
// the panel adds up. The opening time keeps the model's default, as the floor view and panel tests
// don't look at it.
BanSessionModel session(const QString &tableId, int guests) {
    BanSessionModel s;
    s.id = QStringLiteral("s-") + tableId;
    s.tableId = tableId;
    s.guestCount = guests;
    return s;
}

// Leaving out the last argument gives no adder at all, while passing QString() gives an adder that
// is present but empty. The staff list has to cope with the second form too.
BanSessionItemModel item(double price, double quantity, const QString &status, std::optional<QString> by = {}) {
    BanSessionItemModel i;
    i.unitPrice = price;
    i.quantity = quantity;
    i.kitchenStatus = status;
    i.addedBy = std::move(by);
    return i;
}

// Keeps the order of the list, so comparing the result checks the order of the tables as well as
// which ones are there.
QStringList ids(const QList<BanTableModel> &tables) {
    QStringList out;
    for (const BanTableModel &t : tables) out << t.id;
    return out;
}

} // namespace

TEST(FloorGeometry, ColumnsAndShapesBySizeAndWidth) {
    struct Case {
        QString size;
        bool phone;
        int columns;
        double ratio;
    };
    // For the same card size a phone gets one column fewer than a wide screen: 2, 3, 4 against 3,
    // 4, 5 from large to small.
    const Case cases[] = {{TableCardSize::kLarge, true, 2, 1.0},   {TableCardSize::kLarge, false, 3, 1.45},
                          {TableCardSize::kMedium, true, 3, 0.96}, {TableCardSize::kMedium, false, 4, 1.3},
                          {TableCardSize::kSmall, true, 4, 0.9},   {TableCardSize::kSmall, false, 5, 1.15}};
    for (const Case &c : cases) {
        EXPECT_EQ(floorColumns(c.size, c.phone), c.columns) << c.size.toStdString() << c.phone;
        EXPECT_DOUBLE_EQ(floorAspectRatio(c.size, c.phone), c.ratio) << c.size.toStdString() << c.phone;
    }
}

// Shared by the view and panel tests. GoogleTest builds a fresh object for each test, so a change
// made in one can't reach another. The third zone has no table on purpose, to exercise empty
// zones.
class FloorViewRules : public ::testing::Test {
protected:
    QList<BanZoneModel> zones{zone("z1", "Trong nhà"), zone("z2", "Sân vườn"), zone("z3", "Trống trơn")};
    // t9 is the counter's takeaway table: its zone is not listed.
    QList<BanTableModel> tables{table("t1", "z1"), table("t2", "z2"), table("t3", "z1"), table("t9", "takeaway")};
    // Keyed by table id; a table with an entry here is occupied. Of the three tables in listed
    // zones, t3 alone is.
    OpenSessions sessions{{"t3", session("t3", 4)}, {"t9", session("t9", 1)}};
};

TEST_F(FloorViewRules, AllZonesGroupsByListedZoneAndLeavesOutUnlistedOnes) {
    // Index 0 stands for all zones, so the tab for a zone is its position in the list plus one.
    const FloorView all = buildFloorView(tables, sessions, zones, 0, TableFilter::kAll);
    ASSERT_EQ(all.kind, FloorView::Kind::Grouped);
    ASSERT_EQ(all.groups.size(), 2) << "a zone without tables has no header";
    // t2 lies between these two in the table list; grouping takes it out and keeps the others in
    // their original order.
    EXPECT_EQ(ids(all.groups[0].tables), (QStringList{"t1", "t3"}));
    EXPECT_EQ(groupCountText(all.groups[0]), QString::fromUtf8("2 bàn  •  1 có khách"));
    EXPECT_EQ(ids(all.groups[1].tables), (QStringList{"t2"}));

    // A zone whose tables are all filtered away loses its header too: t2 is free, so the second
    // zone disappears. t9 has an open session and still doesn't show, because its zone is not
    // listed.
    const FloorView occupied = buildFloorView(tables, sessions, zones, 0, TableFilter::kOccupied);
    ASSERT_EQ(occupied.groups.size(), 1);
    EXPECT_EQ(ids(occupied.groups[0].tables), (QStringList{"t3"}));

    const FloorView empty = buildFloorView(tables, sessions, zones, 0, TableFilter::kEmpty);
    ASSERT_EQ(empty.groups.size(), 2);
    // The header counts the tables left after the filter. The first zone has two tables, but t3 is
    // occupied, so the text says 1 and 0.
    EXPECT_EQ(groupCountText(empty.groups[0]), QString::fromUtf8("1 bàn  •  0 có khách"));
}

TEST_F(FloorViewRules, ZoneTabsFilterFlatAndNothingLeftNamesThePresetZone) {
    // Tab 1 picks the first zone in the list, and the tables come back in one flat list without
    // groups.
    const FloorView one = buildFloorView(tables, sessions, zones, 1, TableFilter::kAll);
    EXPECT_EQ(one.kind, FloorView::Kind::Flat);
    EXPECT_EQ(ids(one.tables), (QStringList{"t1", "t3"}));

    for (const QString &filter : {TableFilter::kAll, TableFilter::kOccupied, TableFilter::kEmpty}) {
        // Tab 3 is the zone without tables. The result names that zone whichever filter is set, so
        // the caller can tell which zone came up empty.
        const FloorView none = buildFloorView(tables, sessions, zones, 3, filter);
        EXPECT_EQ(none.kind, FloorView::Kind::Nothing) << filter.toStdString();
        EXPECT_EQ(none.presetZoneId, std::optional<QString>("z3"));
    }
    // With three zones, 7 is out of range. All four tables come back, including t9, which the
    // grouped view leaves out.
    const FloorView pastEnd = buildFloorView(tables, sessions, zones, 7, TableFilter::kAll);
    EXPECT_EQ(pastEnd.kind, FloorView::Kind::Flat) << "an index past the end skips the zone filter";
    EXPECT_EQ(pastEnd.tables.size(), tables.size());
    EXPECT_FALSE(pastEnd.presetZoneId);
}

TEST_F(FloorViewRules, NoTablesAndTakeawayOnlyStores) {
    // What decides is the table list, not the zones: three zones are passed here and the answer is
    // still that there are no tables.
    EXPECT_EQ(buildFloorView({}, {}, zones, 0, TableFilter::kAll).kind, FloorView::Kind::NoTables);
    const FloorView takeawayOnly = buildFloorView({table("t9", "takeaway")}, {}, {}, 0, TableFilter::kAll);
    EXPECT_EQ(takeawayOnly.kind, FloorView::Kind::Grouped) << "no set-up state: the table list is not empty";
    EXPECT_TRUE(takeawayOnly.groups.isEmpty());
}

TEST_F(FloorViewRules, PanelCountsTheTablesTheFloorShows) {
    // t9 (the takeaway table, with the counter's open session) is no card: it counts nowhere.
    const FloorView all = buildFloorView(tables, sessions, zones, 0, TableFilter::kAll);
    // Counts the cards from the grouped view, 2 + 1, and compares the panel's total with them.
    // Both must leave out tables of unlisted zones by the same rule, or the panel would disagree
    // with the grid beside it. The literal 3 below catches both going wrong together.
    int cards = 0;
    for (const FloorGroup &g : all.groups) cards += int(g.tables.size());
    const PanelFigures f = panelFigures(tables, sessions, zones);
    EXPECT_EQ(f.total, cards);
    EXPECT_EQ(f.total, 3);
    EXPECT_EQ(f.serving, 1);
    EXPECT_EQ(f.free, 2);
    EXPECT_EQ(f.guests, 4) << "the takeaway session's guest is not at a table";
    EXPECT_EQ(ids(f.servingTables), (QStringList{"t3"}));
    // Without sessions the three listed tables are free; t9 does not become a fourth.
    const PanelFigures none = panelFigures(tables, {}, zones);
    EXPECT_EQ(none.free, 3);
    EXPECT_EQ(none.serving, 0);
    // A store with no zone of its own: only the takeaway table, nothing on the floor.
    const PanelFigures bare = panelFigures({table("t9", "takeaway")}, {{"t9", session("t9", 1)}}, {});
    EXPECT_EQ(bare.total + bare.serving + bare.free + bare.guests, 0);
    EXPECT_TRUE(bare.servingTables.isEmpty());
}

TEST(FloorZones, UnlistedZoneFallsBackToTheFirstThenToNeutral) {
    const QList<BanZoneModel> zones{zone("z1", "A"), zone("z2", "B")};
    EXPECT_EQ(zoneForTable(table("t", "z2"), zones).id, "z2");
    // A table whose zone is gone borrows the first listed zone, so a card still has a name and
    // colour to draw with. The neutral zone comes in when the list itself is empty.
    EXPECT_EQ(zoneForTable(table("t", "gone"), zones).id, "z1");
    const BanZoneModel neutral = zoneForTable(table("t", "gone"), {});
    EXPECT_EQ(neutral.name, QString::fromUtf8("Khác"));
    EXPECT_EQ(neutral.colorValue, kDefaultZoneColor);
}

TEST(SessionFiguresRules, CancelledLeftOutDishesCutAfterSummingStaffInFirstOrder) {
    // The cancelled line is left out of the amount, the dishes and the staff alike, so Tú does not
    // appear. Lan added two lines but is named once, at her first place, and the empty adder adds
    // no name or stray comma.
    const SessionFigures f = sessionFigures({item(10000, 1.5, "chua_gui", QString("Lan")),
                                             item(5000, 1, "da_gui", QString("Minh")),
                                             item(99999, 3, "huy", QString("Tú")),
                                             item(2000, 1, "xong", QString("Lan")),
                                             item(1000, 1, "chua_gui", QString())});
    EXPECT_DOUBLE_EQ(f.amount, 15000 + 5000 + 2000 + 1000);
    EXPECT_EQ(f.dishes, 4) << "1.5 + 1 + 1 + 1 = 4.5, cut after adding";
    EXPECT_EQ(f.staff, QString::fromUtf8("Lan, Minh"));
    // 1.5 + 1 = 2.5 becomes 2. Rounding would give 3 here and 5 in the case above, so the dish
    // count must be cut and not rounded.
    EXPECT_EQ(sessionFigures({item(1, 1.5, "chua_gui"), item(1, 1, "chua_gui")}).dishes, 2);
    const SessionFigures cancelled = sessionFigures({item(5000, 2, "huy")});
    EXPECT_EQ(cancelled.dishes, 0);
    EXPECT_DOUBLE_EQ(cancelled.amount, 0);
}

TEST(ElapsedRules, RowTextDialogTextAndWarning) {
    struct Case {
        qint64 minutes;
        const char *row;
        const char *dialog;
        bool warns;
    };
    // The row text pads the minutes to two digits once there are hours, and the dialog text does
    // not. The warning starts after three full hours: 180 minutes is still quiet, 181 warns. A
    // negative time is shown as it is.
    const Case cases[] = {{45, "45p", "45p", false},       {61, "1h01p", "1h1p", false},
                          {180, "3h00p", "3h0p", false},   {181, "3h01p", "3h1p", true},
                          {-5, "-5p", "-5p", false}};
    for (const Case &c : cases) {
        EXPECT_EQ(elapsedText(c.minutes), QString::fromUtf8(c.row));
        EXPECT_EQ(elapsedText(c.minutes, false), QString::fromUtf8(c.dialog));
        EXPECT_EQ(elapsedWarns(c.minutes), c.warns) << c.minutes;
    }
    // The extra 59 seconds are dropped, so a minute counts when it is complete.
    EXPECT_EQ(elapsedMinutes(0, 61 * 60000 + 59000), 61);
    EXPECT_EQ(elapsedMinutes(10 * 60000, 5 * 60000), -5) << "an opening ahead of the clock";
    EXPECT_TRUE(elapsedWarns(elapsedMinutes(0, 1765000000000))) << "a missing opening counts from 1970";
}

// The panel's next tick: the shown minute holds until then and changes exactly then, also ahead of the clock.
TEST(ElapsedRules, NextChangeIsWhenTheMinuteChanges) {
    const qint64 opened = 1765000000000;
    // Values on both sides of whole minutes, before and after the opening, since dividing a
    // negative number of milliseconds can go wrong exactly at those edges. At 59999 one
    // millisecond is left in the minute; at 60000 a full new minute begins.
    const qint64 offsets[] = {0,      1,      59999,  60000,  13 * 60000 + 1000, -1,
                              -30000, -59999, -60000, -60001, -5 * 60000,        -5 * 60000 + 1};
    for (qint64 offset : offsets) {
        const qint64 now = opened + offset;
        const qint64 wait = msUntilElapsedChanges(opened, now);
        // A wait of zero would let a timer fire again at once with the same text still showing, so
        // at least one millisecond is required.
        EXPECT_GE(wait, 1) << offset;
        // One millisecond before the wait ends the minute is unchanged, and the next check wants
        // it changed at the end. Together they pin the wait to the millisecond: a shorter or
        // longer answer fails one of the two.
        EXPECT_EQ(elapsedMinutes(opened, now + wait - 1), elapsedMinutes(opened, now)) << offset;
        EXPECT_NE(elapsedMinutes(opened, now + wait), elapsedMinutes(opened, now)) << offset;
    }
    // One second into the fourteenth minute leaves 60000 - 1000 = 59000.
    EXPECT_EQ(msUntilElapsedChanges(opened, opened + 13 * 60000 + 1000), 59000);
}
