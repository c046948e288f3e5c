// A table card paints its name at every size: a card too short for its lines draws them smaller with the name
// first, and a name wider than the card goes on to a second line where that hides no other line.
#include "modules/ban/screens/floor/FloorWidgets.h"

#include <gtest/gtest.h>

using namespace app::ban;

namespace {

TEST(TableCard, PaintsTheTablesNameAtEverySize) {
    BanZoneModel zone;
    zone.id = QStringLiteral("z1");
    zone.name = QStringLiteral("Sân vườn");
    BanTableModel table;
    table.id = QStringLiteral("t1");
    table.zoneId = zone.id;
    table.name = QStringLiteral("Bàn dài gia đình mười hai người");
    table.capacity = 12;
    struct Case {
        QString cardSize;
        QSize size;
        bool wraps; // the name on two lines
        bool seats; // "12 chỗ" under it
    };
    const Case cases[] = {
        {TableCardSize::kMedium, {92, 71}, false, false}, // four to a row beside the panel
        {TableCardSize::kSmall, {67, 58}, false, false},  // five to a row beside the panel
        {TableCardSize::kLarge, {200, 125}, false, true}, // a second name line would push out the seats
        {TableCardSize::kLarge, {300, 207}, true, true},
    };
    for (const Case &c : cases) {
        TableCard card(table, std::nullopt, zone, c.cardSize);
        card.resize(c.size);
        const QStringList lines = card.paintedLines();
        const std::string where = c.cardSize.toStdString() + " " + std::to_string(c.size.width()) + "×" +
                                  std::to_string(c.size.height()) + ": " + lines.join(" | ").toStdString();
        ASSERT_GE(lines.size(), 2) << where;
        EXPECT_EQ(lines[0], QStringLiteral("○ Trống")) << where;
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Bàn"))) << where << " (the name comes under the badge)";
        const QStringList name = lines.mid(1, c.wraps ? 2 : 1);
        if (c.wraps) EXPECT_EQ(name.join(QLatin1Char(' ')).toStdString(), table.name.toStdString()) << where;
        const QStringList below = lines.mid(1 + name.size());
        EXPECT_EQ(below.join(" | ").toStdString(), c.seats ? "12 chỗ" : "") << where;
    }
}

} // namespace
