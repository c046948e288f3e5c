// Periods, the amount field's formatter and the cash book's texts (run with TZ=Asia/Ho_Chi_Minh, UTC+7).
#include "modules/finance/FinanceText.h"
#include "LocalTime.h"
#include "modules/finance/models/DateRange.h"
#include "core/utils/TypedNumber.h"
#include "shared/widgets/ThousandsSeparatorInputFormatter.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;

namespace {
// Checks, with fixed inputs, the UTC bounds and labels of date ranges, the comma grouping of an
// amount field, and the texts and figures the cash book shows. Grouping is tested twice: as a pure
// function from one text and caret to the next, then through key presses in a real QLineEdit. Most
// tests walk a table and stream the case into the message, so a failing row names itself. Expected
// instants are written in UTC while inputs are built in the process's local zone, so the tables
// hold only when that zone is UTC+7.
QString utc(const QDateTime &t) { return t.toUTC().toString(Qt::ISODate); }
} // namespace

TEST(DateRange, BoundsAreLocalDaysAsUtcInstants) {
    struct Case {
        const char *name;
        QDateTime now;
        const char *todayFrom, *weekFrom, *monthFrom, *to;
    };
    // Local midnight is 17:00Z of the day before. Weeks start on Monday: Sunday the 20th still
    // belongs to the week of the 14th, and the week of Tuesday 1 December starts on 30 November,
    // earlier than its month.
    const Case cases[] = {
        {"Monday", local(2026, 12, 14, 10), "2026-12-13T17:00:00Z", "2026-12-13T17:00:00Z", "2026-11-30T17:00:00Z",
         "2026-12-14T17:00:00Z"},
        {"Sunday", local(2026, 12, 20, 23, 59), "2026-12-19T17:00:00Z", "2026-12-13T17:00:00Z", "2026-11-30T17:00:00Z",
         "2026-12-20T17:00:00Z"},
        {"1st", local(2026, 12, 1, 8), "2026-11-30T17:00:00Z", "2026-11-29T17:00:00Z", "2026-11-30T17:00:00Z",
         "2026-12-01T17:00:00Z"},
        {"31 December", local(2026, 12, 31, 12), "2026-12-30T17:00:00Z", "2026-12-27T17:00:00Z", "2026-11-30T17:00:00Z",
         "2026-12-31T17:00:00Z"},
    };
    for (const Case &c : cases) {
        const DateRange today = DateRange::today(c.now), week = DateRange::thisWeek(c.now),
                        month = DateRange::thisMonth(c.now);
        EXPECT_EQ(utc(today.from), c.todayFrom) << c.name;
        EXPECT_EQ(utc(week.from), c.weekFrom) << c.name;
        EXPECT_EQ(utc(month.from), c.monthFrom) << c.name;
        // All three ranges end at the next local midnight after now, not at the end of the week or
        // month.
        for (const DateRange &r : {today, week, month}) EXPECT_EQ(utc(r.to), c.to) << c.name;
        EXPECT_EQ(today.label, QStringLiteral("Hôm nay"));
        EXPECT_EQ(week.label, QStringLiteral("Tuần này"));
        EXPECT_EQ(month.label, QStringLiteral("Tháng này"));
    }
}

TEST(ThousandsSeparator, EditsKeepTheDigitsTyped) {
    using V = ThousandsSeparatorInputFormatter::Value;
    // Each value is a text and a caret offset: the field before the key, the raw result of the
    // edit, and what the formatter must turn it into.
    struct Case {
        const char *name;
        V before, edited, expected;
    };
    // The caret keeps its place among the digits, not its offset: "123,4567" at 8 has seven digits
    // to its left, so it lands at 9 in "1,234,567". Removing just a comma gives "1234" at 1 for
    // both Backspace and Delete; only the earlier caret, 2 or 1, tells which neighbouring digit
    // has to go. A dot is dropped like any non-digit, so "12.5" becomes 125.
    const Case cases[] = {
        {"typing the 4th digit", {"123", 3}, {"1234", 4}, {"1,234", 5}},
        {"typing the 7th digit", {"123,456", 7}, {"123,4567", 8}, {"1,234,567", 9}},
        {"deleting the last digit", {"1,234", 5}, {"1,23", 4}, {"123", 3}},
        {"Backspace after the group mark takes the digit before it", {"1,234", 2}, {"1234", 1}, {"234", 0}},
        {"Delete before the group mark takes the digit after it", {"1,234", 1}, {"1234", 1}, {"134", 1}},
        {"Backspace after the last group mark", {"1,234,567", 6}, {"1,234567", 5}, {"123,567", 3}},
        {"typing over a selection of everything", {"25,000", 6}, {"4", 1}, {"4", 1}},
        {"the next digit after it", {"4", 1}, {"45", 2}, {"45", 2}},
        {"a zero after a first digit is kept", {"3", 1}, {"30", 2}, {"30", 2}},
        {"typing in the middle", {"1,234", 1}, {"19,234", 2}, {"19,234", 2}},
        {"typing before a group mark", {"12,345", 2}, {"129,345", 3}, {"129,345", 3}},
        {"typing over part of the number", {"1,234", 5}, {"1,5", 3}, {"15", 2}},
        {"pasting in the middle", {"1,000", 1}, {"1250,000", 4}, {"1,250,000", 5}},
        {"a zero typed in front", {"5", 0}, {"05", 1}, {"5", 0}},
        {"zeros in front of a caret further on", {"", 0}, {"0012", 3}, {"12", 1}},
        {"deleting the first digit leaves leading zeros", {"1,005", 1}, {",005", 0}, {"5", 0}},
        {"pasting dotted groups", {"", 0}, {"1.500.000", 9}, {"1,500,000", 9}},
        {"pasting a decimal", {"", 0}, {"12.5", 4}, {"125", 3}},
        {"typing a letter", {"1,234", 5}, {"1,234a", 6}, {"1,234", 5}},
        {"typing 0", {"", 0}, {"0", 1}, {"0", 1}},
        {"typing 5 after 0", {"0", 1}, {"05", 2}, {"5", 1}},
        {"deleting the only digit", {"5", 1}, {"", 0}, {"", 0}},
        {"typing over the selected amount", {"500,000", 7}, {"1", 1}, {"1", 1}},
        {"typing inside the digits", {"1,234", 1}, {"10,234", 2}, {"10,234", 2}},
        {"only non-digits", {"", 0}, {"abc", 3}, {"", 0}},
        {"a 16th digit is refused",
         {"999,999,999,999,999", 19},
         {"999,999,999,999,9999", 20},
         {"999,999,999,999,999", 19}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThousandsSeparatorInputFormatter::formatEditUpdate(c.before, c.edited), c.expected) << c.name;
}

TEST(ThousandsSeparator, TypingIntoAField) {
    QLineEdit field;
    field.setText(QStringLiteral("25,000"));
    ThousandsSeparatorInputFormatter::install(&field);
    // Over a selection of everything, as a field is edited after it is focused.
    for (const char *typed : {"45000", "30000", "1000000"}) {
        // Without the selection the typed digits would join the old amount instead of replacing
        // it.
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(typed));
        EXPECT_EQ(parseTypedMoney(field.text()), QString::fromLatin1(typed).toLongLong()) << typed;
    }
    EXPECT_EQ(field.text(), QStringLiteral("1,000,000"));
    // In the middle: "9" after the first "0"; Backspace; Backspace and Delete beside a group mark.
    field.setCursorPosition(3);
    // Offset 3 is after "1,0". The new digit makes three to the left of the caret, which is offset
    // 4 in "10,900,000".
    QTest::keyClick(&field, '9');
    EXPECT_EQ(field.text(), QStringLiteral("10,900,000"));
    EXPECT_EQ(field.cursorPosition(), 4);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("1,000,000"));
    // Offset 6 is just after the second comma, so Backspace takes the zero before it; three digits
    // remain on the left, offset 3 in "100,000".
    field.setCursorPosition(6);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("100,000"));
    EXPECT_EQ(field.cursorPosition(), 3);
    // The caret is now before the comma, so Delete takes the zero after it. Three digits still
    // stand to the left, but in "10,000" that is offset 4.
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), QStringLiteral("10,000"));
    EXPECT_EQ(field.cursorPosition(), 4);
    field.clear();

    const QStringList shown = {"1", "12", "123", "1,234", "12,345", "123,456", "1,234,567"};
    for (int i = 0; i < shown.size(); ++i) {
        // Types 1 to 7 in turn; the caret must stay at the end even when a comma is added.
        QTest::keyClick(&field, char('1' + i));
        EXPECT_EQ(field.text(), shown[i]);
        EXPECT_EQ(field.cursorPosition(), shown[i].size());
    }
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("123,456"));
}

TEST(FinanceText, Money) {
    const std::pair<qint64, const char *> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {2500000, "2,500,000"}, {-45000, "-45,000"}, {-999, "-999"},
    };
    for (const auto &[n, text] : cases) EXPECT_EQ(_fmtMoney(n), QString::fromUtf8(text)) << n;
    // The stored amount is positive and the sign comes from the type. The fraction is cut off, not
    // rounded: 1234567.9 shows as 1,234,567.
    FinanceRecordModel r{"id", "income", 1234567.9, std::nullopt, false, {}};
    EXPECT_EQ(signedAmountText(r), QStringLiteral("+1,234,567"));
    r.type = QStringLiteral("expense");
    EXPECT_EQ(signedAmountText(r), QStringLiteral("-1,234,567"));
    r.type = QStringLiteral("transfer"); // any other type is shown as an expense
    EXPECT_EQ(signedAmountText(r), QStringLiteral("-1,234,567"));
}

TEST(FinanceText, DayLabels) {
    struct Case {
        QDateTime record, now;
        const char *card, *header;
    };
    // Labels go by local calendar day, not by hours passed: 22:00 on 31 December is yesterday at
    // 00:30 on 1 January. The record is handed over in UTC, where 00:01 on the 14th is still the
    // 13th, so it has to be converted back first.
    const Case cases[] = {
        {local(2026, 12, 14, 0, 1), local(2026, 12, 14, 9), "Hôm nay", "Hôm nay"},
        {local(2026, 12, 13, 23, 59), local(2026, 12, 14, 9), "Hôm qua", "Hôm qua"},
        {local(2026, 3, 4, 10), local(2026, 3, 12, 9), "4/3", "T4, 04/03"},
        {local(2026, 12, 31, 22), local(2027, 1, 1, 0, 30), "Hôm qua", "Hôm qua"},
        {local(2026, 12, 13, 8), local(2026, 12, 20, 8), "13/12", "CN, 13/12"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_dayLabel(c.record.toUTC(), c.now), QString::fromUtf8(c.card)) << c.card;
        EXPECT_EQ(dateHeaderLabel(c.record.toUTC(), c.now), QString::fromUtf8(c.header)) << c.header;
    }
}

TEST(FinanceText, HeaderFigures) {
    // The text carries no sign, so direction comes from growthIsUp, which looks at the unrounded
    // figure: -0.04 prints as 0.0% yet counts as down, while exactly 0 counts as up.
    const std::pair<double, const char *> growth[] = {{0, "0.0%"}, {-0.04, "0.0%"}, {12.34, "12.3%"}, {-5, "5.0%"}};
    for (const auto &[g, text] : growth) EXPECT_EQ(growthText(g), QString::fromUtf8(text)) << g;
    EXPECT_TRUE(growthIsUp(0));
    EXPECT_FALSE(growthIsUp(-0.04));

    // Zero income and zero previous income are the divisors of margin and growth: the margin reads
    // 0.0% and no growth is given.
    FinanceStats loss{0, 45000, -45000, 0, {}, 1};
    EXPECT_EQ(profitText(loss.profit), QStringLiteral("- 45,000"));
    EXPECT_EQ(marginText(loss), QString::fromUtf8("Biên lợi nhuận: 0.0%"));
    EXPECT_FALSE(incomeGrowth(loss));
    // Margin is 150,000 / 200,000 = 75%; growth is (200,000 - 100,000) / 100,000 = 100%.
    FinanceStats gain{200000, 50000, 150000, 100000, {}, 3};
    EXPECT_EQ(profitText(gain.profit), QStringLiteral("+ 150,000"));
    EXPECT_EQ(marginText(gain), QString::fromUtf8("Biên lợi nhuận: 75.0%"));
    EXPECT_EQ(incomeGrowth(gain), 100.0);
    EXPECT_EQ(profitText(0), QStringLiteral("+ 0"));
}
