// The fund ledger's bytes (a golden file) and how descriptions become one field that reads back as written.
#include "support/SourceDir.h"
#include "modules/finance/export/FundLedger.h"

#include <QFile>
#include <utility>
#include <gtest/gtest.h>

using namespace app;

namespace {

FinanceRecordModel record(const char *id, const char *type, double amount, std::optional<QString> description, int hour,
                          int minute) {
    return {QString::fromLatin1(id),
            QString::fromLatin1(type),
            amount,
            std::move(description),
            false,
            QDateTime(QDate(2026, 12, 14), QTime(hour, minute)).toUTC()};
}

FundLedgerInput fixture() {
    FundLedgerInput in;
    // Newest first, as the list holds them.
    in.records = {
        record("11111111-0000-4000-8000-000000000005", "income", 500, std::nullopt, 12, 0),
        record("deadbeef-0000-4000-8000-000000000004", "income", 1000, QString::fromUtf8("Khách \"VIP\""), 11, 45),
        record("99887766-0000-4000-8000-000000000003", "expense", 20000.5, QStringLiteral("=SUM(A1:A9)"), 10, 0),
        record("0f0e0d0c-0000-4000-8000-000000000002", "expense", 300000, QString::fromUtf8("Nhập hàng\nđợt 2\r\n"), 9,
               15),
        record("a1b2c3d4-0000-4000-8000-000000000001", "income", 150000, QString::fromUtf8("Bán hàng, bàn 5"), 8, 30),
    };
    in.openingBalance = 100000;
    in.fund = QStringLiteral("cash");
    in.periodLabel = QStringLiteral("Hôm nay");
    in.exportedAt = QDateTime(QDate(2026, 12, 14), QTime(21, 5));
    return in;
}

} // namespace

TEST(FundLedger, MatchesTheGoldenFile) {
    QFile golden(testsupport::sourceDir() + QStringLiteral("/tests/finance/golden/fund_ledger_cash.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(buildFundLedger(fixture()), golden.readAll());
    EXPECT_EQ(fundLedgerFileName(QStringLiteral("cash"), fixture().exportedAt),
              QStringLiteral("So_Chi_Tiet_Quy_cash_20261214_2105.csv"));
}

TEST(FundLedger, TypeChipKeepsLinesButTheBalanceCountsEveryRecord) {
    FundLedgerInput in = fixture();
    in.typeFilter = QStringLiteral("income");
    in.fund = QStringLiteral("all");
    const QStringList lines = QString::fromUtf8(buildFundLedger(in)).split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QString::fromUtf8("\uFEFFSỔ CHI TIẾT QUỸ TẤT CẢ QUỸ"));
    ASSERT_EQ(lines.size(), 6 + 3 + 1); // header, three income lines, the empty piece after the last LF
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("14/12/2026 08:30,PT-A1B2C3D4")));
    EXPECT_TRUE(lines[8].endsWith(QStringLiteral(",500,0,-68501"))); // the fund's real balance
}

namespace {

// What an accountant's spreadsheet reads: fields split at "," outside quotes, "" inside quotes one quote, lines at
// a line feed outside quotes.
QList<QStringList> readCsv(const QString &text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << std::exchange(field, QString());
        } else if (c == QLatin1Char('\n')) {
            row << std::exchange(field, QString());
            rows << std::exchange(row, QStringList());
        } else {
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "a quote left open";
    EXPECT_TRUE(field.isEmpty() && row.isEmpty()) << "the last line has no line feed";
    return rows;
}

} // namespace

TEST(FundLedger, DescriptionsChangeOnlyTheirCommasAndLineFeedsAndReadBackAsWritten) {
    // The description, then its field in the file: "," and line feeds become spaces; a field that still holds a
    // quote or a carriage return is quoted, its quotes doubled; one a spreadsheet would run as a formula starts
    // with "'"; everything else is written bare, as it is.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"Mua đá %1, \"lạnh\"", u"\"Mua đá %1  \"\"lạnh\"\"\""},
        {u"a,b", u"a b"},
        {u"Nhập hàng\nđợt 2", u"Nhập hàng đợt 2"},
        {u"Ca sáng\r\nca chiều", u"\"Ca sáng\r ca chiều\""},
        {u"\"", u"\"\"\"\""},
        {u"Khách <b>VIP</b> & %1 %2", u"Khách <b>VIP</b> & %1 %2"},
        {u"Tip 👍🏽 🇻🇳 👨‍🍳", u"Tip 👍🏽 🇻🇳 👨‍🍳"},
        {u"Ba\u0300n Ca\u0300", u"Ba\u0300n Ca\u0300"}, // combining marks stay as typed
        {u"=1+1", u"'=1+1"},
        {u"-5 'ok'\ttab", u"'-5 'ok'\ttab"},
        {u"@SUM(\"x\")", u"\"'@SUM(\"\"x\"\")\""},
        {u"  cách  ", u"  cách  "},
        {u"", u""},
    };
    FundLedgerInput in = fixture();
    in.records.clear();
    int minute = 0;
    for (const auto &[description, field] : cases) {
        const QString d = QString::fromUtf16(description);
        EXPECT_EQ(ledgerText(d), QString::fromUtf16(field)) << d.toStdString();
        in.records << record("0f0e0d0c-0000-4000-8000-000000000002", "expense", 1000, d, 9, minute++);
    }

    const QByteArray bytes = buildFundLedger(in);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = readCsv(QString::fromUtf8(bytes.mid(3)));
    ASSERT_EQ(rows.size(), 6 + qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        QString written = QString::fromUtf16(cases[i].first);
        written.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!written.isEmpty() && QStringLiteral("=-@").contains(written.front())) written.prepend(QLatin1Char('\''));
        const QStringList &row = rows[6 + i];
        ASSERT_EQ(row.size(), 7) << row.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(row[3], written);
        EXPECT_EQ(row.mid(4), (QStringList{"0", "1000", QString::number(100000 - 1000 * (i + 1))}));
    }
    EXPECT_EQ(fundTitle(QStringLiteral("bank")), QString::fromUtf8("TIỀN GỬI NGÂN HÀNG"));
}
