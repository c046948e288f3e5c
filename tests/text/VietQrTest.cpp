/*
 * Checks how a payment request becomes the address of a QR image, and which requests are refused.
 * Bank code and account number form the path, while amount, note and name become an encoded query.
 * The base address is passed in by most tests, so they do not depend on the environment; one test
 * instead reads it from the setting. The built-in bank list is checked against the same validation
 * that guards the address.
 */
#include "core/services/VietQrService.h"
#include "TextSupport.h"
#include "platform/config/BuildSettings.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <limits>

using namespace app;

namespace {
// A fixed base under a reserved test domain; the tests only compare strings and send no request.
const QString kBase = QStringLiteral("https://qr.example.test");
} // namespace

// The query order is fixed as amount, note, name, although the request lists the name before the
// amount. The amount is rounded to a whole number, so 150000.4 gives 150000 and 0.5 gives 1. Zero,
// negative and NaN amounts are left out, and empty texts count as absent. In the note, & = ? # / +
// and % must be escaped, or they would be read as part of the address.
TEST(VietQr, BuildsTheImageAddress) {
    const QString path = kBase + QStringLiteral("/image/970436-0123456789-qr_only.png");
    const struct {
        const char *name;
        VietQrRequest request;
        QString expected;
    } cases[] = {
        {"all parts",
         {u8("970436"), u8("0123456789"), u8("CONG TY A"), 150000.4, u8("Ban 5 thanh toan")},
         path + u8("?amount=150000&addInfo=Ban%205%20thanh%20toan&accountName=CONG%20TY%20A")},
        {"nothing optional", {u8("970436"), u8("0123456789"), QString(), std::nullopt, std::nullopt}, path},
        {"empty note and name", {u8("970436"), u8("0123456789"), u8(""), std::nullopt, u8("")}, path},
        {"half rounds up", {u8("970436"), u8("0123456789"), QString(), 0.5, std::nullopt}, path + u8("?amount=1")},
        {"zero amount", {u8("970436"), u8("0123456789"), QString(), 0.0, std::nullopt}, path},
        {"negative amount", {u8("970436"), u8("0123456789"), QString(), -5000.0, std::nullopt}, path},
        {"not a number", {u8("970436"), u8("0123456789"), QString(), std::numeric_limits<double>::quiet_NaN(), std::nullopt}, path},
        {"large amount", {u8("970436"), u8("0123456789"), QString(), 12500000.0, std::nullopt}, path + u8("?amount=12500000")},
        {"name only", {u8("970436"), u8("0123456789"), u8("NGUYỄN VĂN A"), std::nullopt, std::nullopt},
         path + u8("?accountName=NGUY%E1%BB%84N%20V%C4%82N%20A")},
        {"note with Vietnamese and reserved characters",
         {u8("970436"), u8("0123456789"), QString(), 45000.0, u8("Bàn 5 đá & sữa=1?#/+%")},
         path + u8("?amount=45000&addInfo=B%C3%A0n%205%20%C4%91%C3%A1%20%26%20s%E1%BB%AFa%3D1%3F%23%2F%2B%25")},
        {"characters a URI component keeps", {u8("970436"), u8("0123456789"), QString(), std::nullopt, u8("A-z_0.9!~*'()")},
         path + u8("?addInfo=A-z_0.9!~*'()")},
    };
    for (const auto &c : cases) EXPECT_EQ(VietQrService::generateUrl(c.request, kBase), c.expected) << c.name;
}

// A bank code is exactly six ASCII digits and an account number has 1 to 19. Other input gives an
// empty address, because characters such as / or ? would change the path or start the query.
TEST(VietQr, RefusesBadBinOrAccount) {
    const struct {
        const char *bin;
        const char *account;
        // Selects which of the two messages is expected, as each row breaks only one of the two
        // parts.
        bool binBad;
    } cases[] = {
        {"", "0123456789", true},
        {"97043", "0123456789", true},
        {"9704366", "0123456789", true},
        {"97O436", "0123456789", true},
        {" 970436", "0123456789", true},
        {"../../", "0123456789", true},
        {"970436", "", false},
        {"970436", "0123 456", false},
        {"970436", "0123-456", false},
        {"970436", "../../x", false},
        {"970436", "123?amount=1", false},
        {"970436", "12345678901234567890", false},  // 20 digits
        {"970436", "١٢٣٤", false},                  // digits, but not ASCII
    };
    for (const auto &c : cases) {
        const QString bin = u8(c.bin), account = u8(c.account);
        // Name, amount and note are valid here, so the refusal can only come from the bank code or
        // the account.
        EXPECT_TRUE(VietQrService::generateUrl({bin, account, u8("A"), 1000.0, u8("x")}, kBase).isEmpty())
            << c.bin << " / " << c.account;
        const QString error = VietQrService::accountError(bin, account);
        EXPECT_TRUE(error.startsWith(c.binBad ? u8("Mã ngân hàng") : u8("Số tài khoản"))) << error.toStdString();
    }
    EXPECT_TRUE(VietQrService::accountError(u8("546034"), u8("0912345678")).isEmpty());
    EXPECT_TRUE(VietQrService::accountError(u8("970436"), u8("1234567890123456789")).isEmpty());  // 19 digits
}

TEST(VietQr, BaseAddressIsASetting) {
    // Clears a value inherited from the shell, which would otherwise hide the built-in address.
    qunsetenv("VELICO_VIETQR_URL");
    EXPECT_EQ(platform::BuildSettings::vietQrBaseUrl(), QString::fromUtf8(platform::BuildSettings::builtIn(platform::BuildSettings::Setting::VietQrUrl)));
    qputenv("VELICO_VIETQR_URL", "http://127.0.0.1:9/qr/");
    // The trailing slash is dropped, so joining the path gives one slash and not two. The new
    // value is seen although the setting was already read above, so it must not be cached at first
    // use.
    EXPECT_EQ(platform::BuildSettings::vietQrBaseUrl(), QStringLiteral("http://127.0.0.1:9/qr"));
    // Without a base argument, the address is built on the setting.
    EXPECT_EQ(VietQrService::generateUrl({u8("970422"), u8("1"), QString(), std::nullopt, std::nullopt}),
              QStringLiteral("http://127.0.0.1:9/qr/image/970422-1-qr_only.png"));
    // The environment is shared by the whole process, so the override must not leak into tests
    // that run later.
    qunsetenv("VELICO_VIETQR_URL");
}

TEST(VietQr, BankList) {
    const auto &banks = VietQrService::banks();
    // Fatal, since first() and last() need a list that is not empty.
    ASSERT_EQ(banks.size(), 23);
    EXPECT_EQ(banks.first().shortName, u8("MB Bank"));
    EXPECT_EQ(banks.last().bin, u8("970472"));
    QSet<QString> bins;
    for (const auto &b : banks) {
        // A shipped code that fails validation would leave its bank selectable but without an
        // image. The account "1" is the shortest valid one, so only the code is being judged.
        EXPECT_TRUE(VietQrService::accountError(b.bin, u8("1")).isEmpty()) << b.bin.toStdString();
        bins.insert(b.bin);
    }
    // The set drops duplicates, so a full count proves that the codes are unique and a lookup by
    // code is unambiguous.
    EXPECT_EQ(bins.size(), 23);

    const auto mb = VietQrService::findByBin(u8("970422"));
    ASSERT_TRUE(mb);
    EXPECT_EQ(mb->toString(), u8("MB Bank (Ngân hàng Quân Đội)"));
    const auto momo = VietQrService::findByBin(u8("546034"));
    ASSERT_TRUE(momo);
    EXPECT_EQ(momo->toString(), u8("MoMo (Ví MoMo)"));
    EXPECT_FALSE(VietQrService::findByBin(QString()));
    EXPECT_FALSE(VietQrService::findByBin(u8("999999")));
    // The lookup compares codes exactly and does not trim spaces.
    EXPECT_FALSE(VietQrService::findByBin(u8(" 970422")));
}
