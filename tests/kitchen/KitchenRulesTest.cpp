// The board's rules: stations, the optimistic overlay, new and overdue tickets, today's figures, the ready
// announcer, line chips, printed notes and wait texts.
#include "KitchenFixtures.h"

#include "modules/bep/rules/KitchenPrint.h"
#include "core/providers/KitchenProviders.h"
#include "modules/bep/rules/KitchenRules.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::bep;
using namespace kitchentest;


// A known station code beats the name: "Trà đá" coded "nong" stays hot. Without a code, or with
// one that names no kitchen station such as "thu_ngan", the words in the name decide, whatever
// their case, and a name without a drink word is hot.
TEST(KitchenStation, CodesFirstThenDrinkWords) {
    struct Case {
        const char *name;
        std::optional<QString> code;
        const char *expected;
    };
    const Case cases[] = {
        {"Cà phê sữa", QStringLiteral("bep_bar"), "nuoc"}, {"Phở bò", std::nullopt, "nong"},
        {"Sữa chua", std::nullopt, "nuoc"},                  {"Gà chanh", QStringLiteral("thu_ngan"), "nuoc"},
        {"Cơm cam thảo", std::nullopt, "nuoc"},             {"Trà đá", QStringLiteral("nong"), "nong"},
        {"Bánh mì", QStringLiteral("nuoc"), "nuoc"},         {"MATCHA LATTE", std::nullopt, "nuoc"},
    };
    EXPECT_EQ(drinkWords().size(), 22);
    for (const Case &c : cases)
        EXPECT_EQ(classifyStation(item("i", QString::fromUtf8(c.name), c.code)), QLatin1String(c.expected)) << c.name;
}

TEST(KitchenStation, FilterAndEffectiveStatusOnAMixedTicket) {
    // t1 mixes a ticked drink with an open hot dish, and t2 has no drink. The drinks view
    // therefore drops t2 and keeps t1 with item "a" alone, while the hot view keeps both tickets.
    const QList<TicketWithItems> list{
        ticket("t1", cho, 0, {item("a", "Cà phê sữa", QStringLiteral("bep_bar"), true), item("b", "Phở bò")}),
        ticket("t2", cho, 0, {item("c", "Bún chả")})};
    const QList<TicketWithItems> drinks = filterByStation(list, Station::kDrinks);
    ASSERT_EQ(drinks.size(), 1);
    EXPECT_EQ(drinks[0].items.size(), 1);
    // All shown drinks ticked: done in the drinks view, still waiting in "all".
    EXPECT_EQ(effectiveStatus(drinks[0], Station::kDrinks), xong);
    EXPECT_EQ(effectiveStatus(list[0], Station::kAll), cho);
    EXPECT_EQ(filterByStation(list, Station::kHot).size(), 2);
    // Grouping goes by the effective status for the station: the stored status of t1 is still
    // waiting, yet it lands in done.
    const BoardGroups groups = groupTickets(drinks, Station::kDrinks);
    EXPECT_EQ(groups.done.size(), 1);
    EXPECT_TRUE(groups.waiting.isEmpty());
}

TEST(KitchenOptimistic, OverlayThenPruneWhenTheListConfirms) {
    // started and done hold ticket ids, while doneItems holds item ids.
    OptimisticStates o;
    o.started.insert("t1");
    o.done.insert("t2");
    o.doneItems.insert("b");
    const QList<TicketWithItems> list{ticket("t1", cho, 0, {item("b", "Phở")}), ticket("t2", lam, 0)};
    // The overlay returns a changed copy. The list keeps its stored states, which is what prune
    // compares the marks with next.
    const QList<TicketWithItems> shown = o.overlay(list);
    EXPECT_EQ(shown[0].ticket.status, lam);
    EXPECT_TRUE(shown[0].items[0].done);
    EXPECT_EQ(shown[1].ticket.status, xong);
    EXPECT_FALSE(o.prune(list)); // nothing confirmed yet
    // Each of the three marks now matches the stored state, so prune drops them all and returns
    // true to report a change.
    const QList<TicketWithItems> confirmed{ticket("t1", lam, 0, {item("b", "Phở", {}, true)}), ticket("t2", xong, 0)};
    EXPECT_TRUE(o.prune(confirmed));
    EXPECT_TRUE(o.isEmpty());
}

TEST(KitchenNewTickets, OneBellPerArrivalAndTheKnownSetFollowsTheList) {
    // Each call updates this set, so the order of the calls below matters. It starts empty, and
    // the three first tickets together give a single true.
    QSet<QString> known;
    QList<TicketWithItems> list{ticket("a", cho, 0), ticket("b", cho, 0), ticket("c", cho, 0)};
    EXPECT_TRUE(detectNewTickets(list, known));
    EXPECT_FALSE(detectNewTickets(list, known));
    list << ticket("d", cho, 0);
    EXPECT_TRUE(detectNewTickets(list, known));
    list[0].ticket.status = lam; // started: stays known while listed
    EXPECT_FALSE(detectNewTickets(list, known));
    EXPECT_FALSE(known.contains("x"));
    // The set is cut back to the tickets listed now: a to d are forgotten once they leave the
    // list.
    EXPECT_TRUE(detectNewTickets({ticket("e", cho, 0)}, known));
    EXPECT_EQ(known, QSet<QString>{"e"});
}

TEST(KitchenOverdue, ThirtyMinutesOneAlarmPerCheckOncePerTicket) {
    const qint64 now = 100 * kMinute;
    QSet<QString> alarmed;
    // The limit is inclusive: "a" has waited exactly 30 minutes and counts, "early" is one second
    // short. "c" has waited longest but is done, so it is left out.
    QList<TicketWithItems> list{ticket("early", cho, now - 30 * kMinute + 1000), ticket("a", cho, now - 30 * kMinute),
                                ticket("b", lam, now - 45 * kMinute), ticket("c", xong, now - 60 * kMinute)};
    OverdueResult r = checkOverdue(list, now, alarmed);
    EXPECT_EQ(r.overdue, (QSet<QString>{"a", "b"}));
    EXPECT_TRUE(r.alarm);
    // One minute on, "early" has waited 30 min 59 s. "a" and "b" are already in alarmed, so the
    // new alarm is due to "early" alone.
    r = checkOverdue(list, now + kMinute, alarmed);
    EXPECT_EQ(r.overdue, (QSet<QString>{"early", "a", "b"}));
    EXPECT_TRUE(r.alarm); // "early" turned overdue
    // overdue is worked out afresh at each check, while alarmed carries over. A started ticket
    // thus stays in overdue without a second alarm, and leaves it once done.
    list[1].ticket.status = lam;
    r = checkOverdue(list, now + 2 * kMinute, alarmed);
    EXPECT_FALSE(r.alarm);
    EXPECT_TRUE(r.overdue.contains("a")); // started: still overdue
    list[1].ticket.status = xong;
    EXPECT_FALSE(checkOverdue(list, now + 3 * kMinute, alarmed).overdue.contains("a"));
}

TEST(KitchenFigures, TodayCountsAndDurations) {
    const qint64 midnight = 1000 * kMinute;
    auto t = [&](QString status, qint64 sent, std::optional<qint64> started, std::optional<qint64> done) {
        KitchenTicketModel m;
        m.id = status + QString::number(sent);
        m.status = status;
        m.sentAt = sent;
        m.startedAt = started;
        m.doneAt = done;
        return m;
    };
    EXPECT_EQ(computeKitchenStats({}, midnight).total, 0);
    const qint64 s = midnight + 10 * kMinute;
    // The last ticket was sent 1 ms before midnight and is not counted, which leaves 3 done + 2
    // active + 1 cancelled = 6.
    const KitchenStats stats = computeKitchenStats(
        {t(xong, s, s + 1, s + 12 * kMinute), t(xong, s, s + 1, s + 18 * kMinute), t(xong, s, std::nullopt, s + kMinute),
         t(cho, s, {}, {}), t(lam, s, s, {}), t(KitchenStatus::kCancelled, s, {}, {}), t(xong, midnight - 1, 0, 5)},
        midnight);
    EXPECT_EQ(stats.total, 6);
    EXPECT_EQ(stats.done, 3);
    EXPECT_EQ(stats.active, 2);
    EXPECT_EQ(stats.cancelled, 1);
    // Durations run from sentAt to doneAt: (12 + 18) / 2 = 15. The done ticket without a startedAt
    // is counted as done but kept out of the durations; its one minute would otherwise be the
    // fastest.
    EXPECT_DOUBLE_EQ(stats.avgMinutes, 15.0);
    EXPECT_DOUBLE_EQ(stats.fastestMinutes, 12.0);
    EXPECT_DOUBLE_EQ(stats.slowestMinutes, 18.0);
}

TEST(KitchenAnnouncer, RecentDoneOnceStaleNeverReopenedNotAgain) {
    const qint64 now = 1000 * kMinute;
    app::KitchenReadyScanner scanner;
    // No table label, so the announcement falls back to "Phiếu bếp".
    TicketWithItems fresh = ticket("f", xong, now - 5 * kMinute, {}, std::nullopt);
    fresh.ticket.doneAt = now - 20000;
    TicketWithItems stale = ticket("s", xong, now - 5 * kMinute);
    // Done 120 s ago is too old to announce, while the 20 s of the fresh ticket is recent enough.
    stale.ticket.doneAt = now - 2 * kMinute;
    TicketWithItems table = ticket("t", xong, now - 5 * kMinute, {}, QStringLiteral("Bàn 7"));
    table.ticket.doneAt = now + 5000; // a clock behind: recent
    EXPECT_EQ(scanner.scan({fresh, stale, table}, now), (QStringList{"Phiếu bếp", "Bàn 7"}));
    EXPECT_TRUE(scanner.scan({fresh, stale, table}, now).isEmpty());
    // The scanner remembers what it announced even after seeing the ticket back in cooking, so a
    // new doneAt does not announce it again.
    fresh.ticket.status = lam; // reopened and done again
    scanner.scan({fresh}, now);
    fresh.ticket.status = xong;
    fresh.ticket.doneAt = now;
    EXPECT_TRUE(scanner.scan({fresh}, now + 1000).isEmpty());
}

TEST(KitchenLines, ChipsFromTheNoteOrTheOptions) {
    // Covers the three entry shapes: an object with a qty becomes "Trân châu x2", an object
    // without one gives its bare name, and a plain string is used as it is.
    const QString options = QStringLiteral(R"([{"type":"topping","name":"Trân châu","qty":2},{"name":"Ít đá"},"Nóng"])");
    struct Case {
        std::optional<QString> kitchenNote;
        std::optional<QString> modifiers;
        QStringList chips;
        std::optional<QString> note;
    };
    // A kitchen note that parses as a JSON array supplies the chips itself and leaves no note;
    // "[]" gives no chips and does not fall back to the options. Other text stays as the note,
    // broken JSON included, and the chips then come from the options. A blank note counts as none.
    const Case cases[] = {
        {options, std::nullopt, {"Trân châu x2", "Ít đá", "Nóng"}, std::nullopt},
        {QStringLiteral("[]"), options, {}, std::nullopt},
        {QStringLiteral("làm chín kỹ"), options, {"Trân châu x2", "Ít đá", "Nóng"}, QStringLiteral("làm chín kỹ")},
        {QStringLiteral("[không phải json"), std::nullopt, {}, QStringLiteral("[không phải json")},
        {std::nullopt, options, {"Trân châu x2", "Ít đá", "Nóng"}, std::nullopt},
        {QStringLiteral("  "), std::nullopt, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        KitchenTicketItemModel i = item("i", "Trà sữa");
        i.kitchenNote = c.kitchenNote;
        i.modifiersJson = c.modifiers;
        const LineChips chips = lineChips(i);
        EXPECT_EQ(chips.modifiers, c.chips) << c.kitchenNote.value_or("null").toStdString();
        EXPECT_EQ(chips.kitchenNote, c.note) << c.kitchenNote.value_or("null").toStdString();
    }
}

TEST(KitchenPrint, JobAndLineNotes) {
    KitchenTicketItemModel a = item("a", "Trà sữa");
    a.kitchenNote = QStringLiteral(R"([{"type":"topping","name":"Trân châu","qty":2},{"name":"Ít đá"}])");
    a.freeNote = QStringLiteral(" ít ngọt ");
    // The job carries whole quantities, so 2.5 prints as 2.
    a.quantity = 2.5;
    KitchenTicketItemModel b = item("b", "Phở");
    b.kitchenNote = QStringLiteral("[sai");
    KitchenTicketItemModel c = item("c", "Bún");
    c.kitchenNote = QStringLiteral("[]");
    c.note = QStringLiteral("không hành");
    // The code is the first eight characters of the id in upper case, and a ticket without a table
    // label prints as "Mang về".
    TicketWithItems t = ticket("abcdef1234", cho, 0, {a, b, c}, std::nullopt);
    const auto job = kitchenPrintJob(t, QStringLiteral("Quán"));
    EXPECT_EQ(job.code, "ABCDEF12");
    EXPECT_EQ(job.tableLabel, QStringLiteral("Mang về"));
    EXPECT_EQ(job.type, bill_printer::BillType::kitchen);
    ASSERT_EQ(job.items.size(), 3);
    EXPECT_EQ(job.items[0].qty, 2);
    // Options go on a first line behind "+", with "×" where the chips use "x"; the trimmed free
    // note follows on its own line.
    EXPECT_EQ(job.items[0].note, QStringLiteral("+Trân châu ×2, Ít đá\nGhi chú: ít ngọt"));
    EXPECT_EQ(job.items[1].note, QStringLiteral("[sai"));
    // The text in c's note field does not reach the print.
    EXPECT_EQ(job.items[2].note, std::nullopt);
    // None of the items has a station code, and all print under "bep_nong", "Trà sữa" included.
    for (const auto &line : job.items) EXPECT_EQ(line.stationCode, "bep_nong");
}

// Minutes are cut, not rounded: 4 min 59 s gives 4, and 125 minutes split into 2 × 60 + 5. A
// negative wait of -1.5 minutes is cut toward zero to -1 and does not fall under "< 1 phút".
TEST(KitchenWait, Texts) {
    EXPECT_EQ(waitText(40000), "< 1 phút");
    EXPECT_EQ(waitText(4 * kMinute + 59000), "4 phút");
    EXPECT_EQ(waitText(125 * kMinute), "2g 5p");
    EXPECT_EQ(waitText(-90000), "-1 phút");
}
