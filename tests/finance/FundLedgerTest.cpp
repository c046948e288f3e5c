// The fund ledger's bytes (a golden file) and how descriptions become one safe field.
#include "support/SourceDir.h"
#include "modules/finance/export/FundLedger.h"

#include <QFile>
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

TEST(FundLedger, DescriptionsBecomeOneSafeField) {
    const std::pair<const char *, const char *> cases[] = {
        {"a,b", "a b"},    {"a\nb\rc", "a b c"}, {"say \"hi\"", "say 'hi'"},
        {"=1+1", "'=1+1"}, {"+84", "'+84"},      {"-5", "'-5"},
        {"@cmd", "'@cmd"}, {"\tx", "'\tx"},      {"giá 5-10", "giá 5-10"},
        {"", ""},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(ledgerText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    EXPECT_EQ(fundTitle(QStringLiteral("bank")), QString::fromUtf8("TIỀN GỬI NGÂN HÀNG"));
}
