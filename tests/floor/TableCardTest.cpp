// A table card paints its name whole at every size: a name wider than the card goes on over as many lines as it
// needs, and the card asks for the height that shows them and every line under them.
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
        QSize size;     // as the grid's shape gives it
        int nameLines;  // the name takes this many lines
    };
    const Case cases[] = {
        {TableCardSize::kMedium, {92, 71}, 6},  // four to a row beside the panel
        {TableCardSize::kSmall, {67, 58}, 7},   // five to a row beside the panel
        {TableCardSize::kLarge, {200, 125}, 2},
        {TableCardSize::kLarge, {300, 207}, 2},
        {TableCardSize::kMedium, {400, 250}, 1},
    };
    for (const Case &c : cases) {
        TableCard card(table, std::nullopt, zone, c.cardSize);
        const int need = card.heightForWidth(c.size.width());
        card.resize(c.size.width(), qMax(c.size.height(), need));
        const QStringList lines = card.paintedLines();
        const std::string where = c.cardSize.toStdString() + " " + std::to_string(c.size.width()) + "×" +
                                  std::to_string(card.height()) + ": " + lines.join(" | ").toStdString();
        ASSERT_EQ(lines.size(), 1 + c.nameLines + 1) << where;
        EXPECT_EQ(lines[0], QStringLiteral("○ Trống")) << where;
        EXPECT_EQ(lines.mid(1, c.nameLines).join(QLatin1Char(' ')).toStdString(), table.name.toStdString()) << where;
        EXPECT_EQ(lines.last(), QStringLiteral("12 chỗ")) << where;
        // The card's shape is kept where the lines fit in it; it grows only for what it must show.
        if (c.nameLines == 1) {
            EXPECT_LE(need, c.size.height()) << where;
        }
    }
}

} // namespace
