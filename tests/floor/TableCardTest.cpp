// A table card paints its name and its amount whole at every size: a name wider than the card goes on over as many
// lines as it needs, an amount breaks only between its groups of digits, and the card asks for the height that
// shows them and every line under them.
#include "modules/ban/screens/floor/FloorWidgets.h"

#include "core/utils/MoneyText.h"
#include "modules/ban/providers/BanProviders.h"
#include "platform/async/Stream.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace app::ban;
using platform::state::Ref;
using platform::state::StreamProvider;

namespace {

BanZoneModel garden() {
    BanZoneModel zone;
    zone.id = QStringLiteral("z1");
    zone.name = QStringLiteral("Sân vườn");
    return zone;
}

BanTableModel tableIn(const BanZoneModel &zone, const QString &name) {
    BanTableModel table;
    table.id = QStringLiteral("t1");
    table.zoneId = zone.id;
    table.name = name;
    return table;
}

TEST(TableCard, PaintsTheTablesNameAtEverySize) {
    const BanZoneModel zone = garden();
    BanTableModel table = tableIn(zone, QStringLiteral("Bàn dài gia đình mười hai người"));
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

// A name breaks only between its words: on a card too narrow for its longest word ("thượng" on a small card at
// 800×600) the name takes a smaller size, never "Sân / thượn / g 10".
TEST(TableCard, BreaksANameOnlyBetweenItsWords) {
    const BanZoneModel zone = garden();
    BanTableModel table = tableIn(zone, QStringLiteral("Sân thượng 10"));
    table.capacity = 6;
    const QStringList words = table.name.split(QLatin1Char(' '));
    for (const auto &[cardSize, width] : {std::pair{TableCardSize::kSmall, 58}, std::pair{TableCardSize::kSmall, 62},
                                          std::pair{TableCardSize::kSmall, 67}, std::pair{TableCardSize::kMedium, 64}}) {
        TableCard card(table, std::nullopt, zone, cardSize);
        card.resize(width, card.heightForWidth(width));
        const QStringList lines = card.paintedLines();
        const std::string where =
            cardSize.toStdString() + " " + std::to_string(width) + ": " + lines.join(" | ").toStdString();
        // Under the badge ("○ Trống", over two lines on the narrowest card), above the seats.
        int first = 1;
        if (lines.size() > 1 && lines[0] + QLatin1Char(' ') + lines[1] == QStringLiteral("○ Trống")) first = 2;
        ASSERT_GE(lines.size(), first + 2) << where;
        const QStringList name = lines.mid(first, lines.size() - first - 1);
        EXPECT_EQ(name.join(QLatin1Char(' ')).toStdString(), table.name.toStdString()) << where;
        for (const QString &line : name)
            for (const QString &word : line.split(QLatin1Char(' ')))
                EXPECT_TRUE(words.contains(word)) << "\"" << word.toStdString() << "\" is not a word of the name; " << where;
    }
}

// An occupied card paints its amount whole: one wider than the card goes on over lines broken only between its
// groups of digits ("1.234." over "567.890 đ"), never inside a group, and never drops off the card.
TEST(TableCard, PaintsTheAmountWholeBrokenOnlyBetweenItsGroupsOfDigits) {
    testsupport::AppEnvironment env{{}};
    BanSessionItemModel item;
    item.id = QStringLiteral("i1");
    item.sessionId = QStringLiteral("s1");
    item.productName = QStringLiteral("Lẩu hải sản");
    item.unitPrice = 1234567890;
    item.quantity = 1;
    item.kitchenStatus = ItemStatus::kSent;
    item.addedBy = QStringLiteral("Nguyễn Thị Phương Thảo");
    env.container().overrideWith(sessionItemsProvider(QStringLiteral("s1")),
                                 StreamProvider<QList<BanSessionItemModel>>([item](Ref) {
                                     return platform::Stream<QList<BanSessionItemModel>>::single({item});
                                 }));
    const BanZoneModel zone = garden();
    const BanTableModel table = tableIn(zone, QStringLiteral("Bàn 1"));
    BanSessionModel session;
    session.id = QStringLiteral("s1");
    session.tableId = table.id;
    session.guestCount = 3;
    const QString amount = app::fmtVnd(1234567890);
    struct Case {
        QString cardSize;
        int width;
        bool wraps; // the amount takes more than one line
    };
    const Case cases[] = {
        {TableCardSize::kSmall, 67, true},
        {TableCardSize::kMedium, 92, true},
        {TableCardSize::kMedium, 145, false},
        {TableCardSize::kLarge, 200, false},
    };
    for (const Case &c : cases) {
        TableCard card(table, session, zone, c.cardSize);
        ASSERT_TRUE(testsupport::waitUntil([&] { return card.lines().contains(amount); })) << c.width;
        card.resize(c.width, card.heightForWidth(c.width));
        const QStringList lines = card.paintedLines();
        const std::string where = c.cardSize.toStdString() + " " + std::to_string(c.width) + ": " +
                                  lines.join(" | ").toStdString();
        // The amount's lines are the last ones: digits in groups and the currency sign.
        static const QRegularExpression figure(QStringLiteral("^[0-9.]*( ?đ)?$"));
        int first = lines.size();
        while (first > 0 && figure.match(lines[first - 1]).hasMatch()) --first;
        const QStringList parts = lines.mid(first);
        ASSERT_FALSE(parts.isEmpty()) << where;
        EXPECT_EQ(parts.size() > 1, c.wraps) << where;
        QString read;
        for (int i = 0; i < parts.size(); ++i) {
            if (!read.isEmpty() && !read.endsWith(QLatin1Char('.'))) read += QLatin1Char(' ');
            read += parts[i];
            // A line ends after a group's "." or, the currency sign going on alone, after the last group.
            const bool last = i == parts.size() - 1;
            const bool beforeSign = i == parts.size() - 2 && parts.last() == QStringLiteral("đ");
            EXPECT_TRUE(last || beforeSign || parts[i].endsWith(QLatin1Char('.'))) << where;
        }
        EXPECT_EQ(read.toStdString(), amount.toStdString()) << where;
        EXPECT_LE(card.heightForWidth(c.width), card.height()) << where;
    }
}

} // namespace
