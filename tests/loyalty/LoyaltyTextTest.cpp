// The loyalty screen's short number texts, plain decimals, tiers, customer search and history times.
#include "modules/loyalty/LoyaltyText.h"
#include "modules/loyalty/screens/PackageEditSheet.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::loyalty;

// Runs the loyalty text helpers over tables of inputs and expected strings, with no window or back
// end involved. Each row's input is streamed into the failure message, so a broken row can be told
// from the others. The rows sit on the edges: rounding beside a unit change, tier limits, accents
// and blanks.
TEST(LoyaltyText, ShortTexts) {
    const struct {
        double x;
        const char *shortText, *pts, *money;
    } cases[] = {
        {1500000, "1.5tr", "1.5M", "1.5M"}, {2000000, "2.0tr", "2.0M", "2M"}, {2500000, "2.5tr", "2.5M", "2.5M"},
        {1000001, "1.0tr", "1.0M", "1.0M"}, {1000000, "1.0tr", "1.0M", "1M"}, {999999, "1000k", "1000k", "1000k"},
        {150000, "150k", "150k", "150k"},   {1500, "2k", "2k", "2k"},         {1250, "1k", "1k", "1k"},
        {999.5, "1000", "1000", "1000"},    {500, "500", "500", "500"},       {0, "0", "0", "0"},
        {-5000, "-5000", "-5000", "-5000"},
    };
    // The unit is picked before rounding, so 999999 is still counted in thousands and becomes
    // 1000k. Halves go up: 1500 gives 2k, 1250 gives 1k. Only _fmtMoney drops the decimal, and
    // just for exact millions: 1000000 is 1M but 1000001 is 1.0M.
    for (const auto &c : cases) {
        EXPECT_EQ(_fmtShort(c.x), QString::fromLatin1(c.shortText)) << c.x;
        EXPECT_EQ(_fmtPts(c.x), QString::fromLatin1(c.pts)) << c.x;
        EXPECT_EQ(_fmtMoney(c.x), QString::fromLatin1(c.money)) << c.x;
    }
}

TEST(LoyaltyText, PlainAndEditableDecimals) {
    const struct {
        double x;
        const char *plain, *editable;
    } cases[] = {
        {1250, "1250.0", "1250"}, {0, "0.0", "0"}, {12.5, "12.5", "12.5"}, {0.1, "0.1", "0.1"}, {-3, "-3.0", "-3"}};
    for (const auto &c : cases) {
        EXPECT_EQ(plainDecimal(c.x), QString::fromLatin1(c.plain)) << c.x;
        EXPECT_EQ(editableNumber(c.x), QString::fromLatin1(c.editable)) << c.x;
    }
}

TEST(LoyaltyText, TiersCompareTheExactPoints) {
    const struct {
        double points;
        const char *label;
    } cases[] = {{499.9, "Vàng ⭐"},  {500, "VIP 💎"},          {200, "Vàng ⭐"},
                 {50, "Bạc 🥈"}, {49.99, "Đồng 🥉"}, {-10, "Đồng 🥉"}};
    // Points are not rounded first: 499.9 stays a tier below 500, and 49.99 one below 50.
    for (const auto &c : cases) EXPECT_EQ(tierFor(c.points).label, QString::fromUtf8(c.label)) << c.points;
    EXPECT_EQ(initialOf(QString::fromUtf8("ánh")), QString::fromUtf8("Á"));
    EXPECT_EQ(initialOf(QString()), QStringLiteral("?"));
}

TEST(LoyaltyText, SearchIsExactOnLettersAndKeepsBlanks) {
    auto c = [](const char *name, const char *phone) {
        LoyaltyCustomerModel m;
        m.name = QString::fromUtf8(name);
        if (phone) m.phone = QString::fromLatin1(phone);
        return m;
    };
    const struct {
        const char *query, *name, *phone;
        bool match;
    } cases[] = {
        {" anh", "Lê Anh", nullptr, true}, {" anh", "Anh Thư", nullptr, false}, {"0918", "X", "0909180000", true},
        {"0918", "Y", "0918123456", true}, {"0918", "Z", "0909", false},        {"tuan", "Tuấn", nullptr, false},
        {"TUẤN", "Tuấn", nullptr, true},   {"", "Bất kỳ", nullptr, true},       {"zzz", "Lê Anh", "0918", false},
    };
    // The blank in " anh" has to match too, so Lê Anh is found and Anh Thư is not. Case is ignored
    // but accents count. 0918 is found inside 0909180000, from its third digit.
    for (const auto &k : cases)
        EXPECT_EQ(matchesCustomerSearch(c(k.name, k.phone), QString::fromUtf8(k.query)), k.match)
            << k.query << " / " << k.name;
}

TEST(LoyaltyText, HistoryTimesAreLocal) {
    // Tests run in Asia/Ho_Chi_Minh (UTC+7).
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-05-01T03:04:00+00:00"), Qt::ISODate);
    EXPECT_EQ(historyTimeText(at), QStringLiteral("1/5 10:04"));
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 7));
    // A null time falls back to the given now. Day and month carry no leading zero, hours and
    // minutes do.
    EXPECT_EQ(historyTimeText(QDateTime(), now), QStringLiteral("5/3 09:07"));
}
