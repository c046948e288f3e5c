// The stored form of the app PIN and the recovery code's digest and expiry.
#include "PhotosFixture.h"

#include "core/services/pin/OtpService.h"
#include "core/services/pin/PinDigest.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace photostest;
using app::OtpResult;
using app::OtpService;
using app::OtpVerifyResult;
using testsupport::runSync;

namespace {

// The stored form is the algorithm name, a salt of 32 hex digits (16 bytes) and a SHA-256 digest
// of 64 hex digits (32 bytes), separated by "$". The salt differs on each call, so two digests of
// one PIN can't be compared as strings; matches has to be used.
TEST(PinDigest, StoresASaltedDigestAndChecksEntriesAgainstIt) {
    const QString a = app::PinDigest::make(QStringLiteral("1234"));
    const QString b = app::PinDigest::make(QStringLiteral("1234"));
    static const QRegularExpression form(QStringLiteral("^sha256\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"));
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);  // a fresh salt for every write
    EXPECT_NE(a, QStringLiteral("1234"));  // never the PIN itself (the hex digits may hold "1234" by chance)
    EXPECT_TRUE(app::PinDigest::matches(a, QStringLiteral("1234")));
    EXPECT_TRUE(app::PinDigest::matches(b, QStringLiteral("1234")));
    EXPECT_FALSE(app::PinDigest::matches(a, QStringLiteral("1235")));
    // A legacy value of four digits is compared as it stands; a missing or damaged value matches nothing.
    EXPECT_TRUE(app::PinDigest::matches(QStringLiteral("0420"), QStringLiteral("0420")));
    EXPECT_FALSE(app::PinDigest::matches(QStringLiteral("0420"), QStringLiteral("0421")));
    EXPECT_FALSE(app::PinDigest::matches(std::nullopt, QStringLiteral("1234")));
    // In order: nothing stored, fields of the wrong form, a real digest one character short, and
    // five plain digits, which fit neither the digest form nor the four-digit legacy form. The
    // shortened digest is tried with its own PIN, so a partial match would show.
    for (const QString &bad : {QString(), QStringLiteral("sha256$zz$00"), a.left(a.size() - 1), QStringLiteral("12345")})
        EXPECT_FALSE(app::PinDigest::matches(bad, QStringLiteral("1234"))) << bad.toStdString();
}

// Fixture for the recovery code, with a clock the tests can move and helpers that plant or look up
// the pending code in the preferences.
class OtpTest : public PhotosTest {
protected:
    void TearDown() override {
        // The clock lambda reads a member of this fixture, so it must be removed before the
        // fixture goes away.
        OtpService::setClockForTests(nullptr);
        PhotosTest::TearDown();
    }
    // Plants a pending code directly in the fake store, as digest and expiry, without sending a
    // mail. Prefs is reset afterwards so that the next reader sees the planted values and not
    // those it loaded earlier.
    void pending(const QString &code, qint64 expiry) {
        fake->prefs["otp_hash_temp"] = OtpService::hashOtp(code).toStdString();
        fake->prefs["otp_expiry_temp"] = expiry;
        platform::Prefs::resetForTests();
    }
    // True if either key is left, so a false answer proves that both the digest and the expiry
    // were removed.
    bool hasPending() {
        platform::Prefs::resetForTests();
        platform::Prefs *prefs = runSync(platform::Prefs::instance());
        return prefs->containsKey(QStringLiteral("otp_hash_temp")) || prefs->containsKey(QStringLiteral("otp_expiry_temp"));
    }
    // Time in milliseconds. The installed clock reads this field on each call, so a test moves
    // time by adding to it.
    qint64 now = 1'750'000'000'000;
};

TEST_F(OtpTest, SendingWithoutAMailServiceKeepsOnlyTheDigestAndExpiry) {
    // With the clock standing still the stored expiry can be compared exactly.
    OtpService::setClockForTests([this] { return now; });
    QString sentCode;
    EXPECT_EQ(runSync(OtpService::sendOtp(QStringLiteral("chu@quan.vn"), QStringLiteral("Bạn"))), OtpResult::notConfigured);
    // The same send with a sender that delivers: the code reaches the mail, never the preferences.
    app::BrevoService::setSender([&](app::BrevoService::Mail, QStringList args) -> QCoro::Task<bool> {
        sentCode = args.value(0);
        co_return true;
    });
    EXPECT_EQ(runSync(OtpService::sendOtp(QStringLiteral("chu@quan.vn"), QStringLiteral("Bạn"))), OtpResult::success);
    // An ASSERT, because without a real code the digest and the search for the plain code below
    // would prove nothing.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{5}$")).match(sentCode).hasMatch());
    const Json prefs = fake->prefs;
    // The code is valid for 300,000 ms, five minutes from the moment of sending.
    EXPECT_EQ(prefs["otp_expiry_temp"], now + 300'000);
    // Built here by hand and not through hashOtp, so that the stored format itself is pinned: salt
    // directly followed by the code, hashed and written as Base64.
    const QByteArray digest = QCryptographicHash::hash(("zerbalo_kimp_" + sentCode).toUtf8(), QCryptographicHash::Sha256);
    EXPECT_EQ(prefs["otp_hash_temp"], digest.toBase64().toStdString());
    EXPECT_EQ(QString::fromStdString(prefs.dump()).count(sentCode), 0);
    // A failing preference write is a network error.
    fake->prefsWriteFails = true;
    // The sender installed above still delivers, so this result can come only from the failed
    // write.
    EXPECT_EQ(runSync(OtpService::sendOtp(QStringLiteral("chu@quan.vn"), QStringLiteral("Bạn"))), OtpResult::networkError);
}

TEST_F(OtpTest, CodesAreSixDigitsFromTheWholeRange) {
    // Both start at the opposite end of the range, so the draws pull them apart.
    int low = 999999, high = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString code = OtpService::generateOtp();
        ASSERT_EQ(code.size(), 6);
        low = qMin(low, code.toInt());
        high = qMax(high, code.toInt());
    }
    // A code with a leading zero would have six characters but a value below 100000, so it fails
    // here. With 2000 even draws from 900,000 codes, the chance that none falls in the lowest
    // 10,000 is about 2 in 10 billion, and much the same at the top.
    EXPECT_GE(low, 100000);
    EXPECT_LT(low, 110000);
    EXPECT_GT(high, 990000);
}

TEST_F(OtpTest, VerifyingTheCodeAgainstItsExpiry) {
    OtpService::setClockForTests([this] { return now; });
    EXPECT_EQ(runSync(OtpService::verifyOtp(QStringLiteral("123456"))), OtpVerifyResult::noOtpPending);

    pending(QStringLiteral("123456"), now + 300'000);
    EXPECT_EQ(runSync(OtpService::verifyOtp(QStringLiteral("654321"))), OtpVerifyResult::invalid);
    EXPECT_TRUE(hasPending());  // a wrong code keeps the pending one
    EXPECT_EQ(runSync(OtpService::verifyOtp(QStringLiteral(" 123456 "))), OtpVerifyResult::valid);
    EXPECT_FALSE(hasPending());  // used up

    // The accepted code was removed, so each further case has to plant its own.
    pending(QStringLiteral("123456"), now + 300'000);
    now += 300'000;  // the very millisecond of expiry still counts
    EXPECT_EQ(runSync(OtpService::verifyOtp(QStringLiteral("123456"))), OtpVerifyResult::valid);

    pending(QStringLiteral("123456"), now + 300'000);
    // One second past the expiry, since the window is 300,000 ms and the clock moves by 301,000.
    now += 301'000;
    EXPECT_EQ(runSync(OtpService::verifyOtp(QStringLiteral("123456"))), OtpVerifyResult::expired);
    // Verifying an expired code also removes it, so a second try finds nothing pending.
    EXPECT_EQ(runSync(OtpService::verifyOtp(QStringLiteral("123456"))), OtpVerifyResult::noOtpPending);
}

TEST(OtpSalt, IsABuildSettingWithAnEnvironmentOverride) {
    const auto b64 = [](const char *text) {
        return QString::fromLatin1(QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Sha256).toBase64());
    };
    EXPECT_EQ(OtpService::hashOtp(QStringLiteral("123456")), b64("zerbalo_kimp_123456"));
    // The salt is looked up on every hash, so the change shows within the same process.
    qputenv("VELICO_OTP_SALT", "other_");
    EXPECT_EQ(OtpService::hashOtp(QStringLiteral("123456")), b64("other_123456"));
    // Later tests in this process need the built-in salt again. The check above is an EXPECT, so
    // this line is reached even when it fails.
    qunsetenv("VELICO_OTP_SALT");
}

} // namespace
