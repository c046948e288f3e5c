// Phone normalisation, the credential digest, store codes and who may approve as a manager.
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "core/services/AuthErrors.h"
#include "core/services/UserAuthService.h"

#include <QSet>

using app::UserAuthService;

// Checks the credential helpers as plain functions, with no fixture, back end or stored
// preferences: phones and digests are compared with fixed results, codes are sampled in bulk, and
// approvers and membership rows are tried case by case. The digest cases are given phones already
// in the normalised form. Separators are removed before the leading 0 is replaced, so "(090)
// 1234567" becomes "0901234567" and then "+84901234567".
TEST(Credentials, PhoneNormalisation) {
    struct Case {
        const char *input;
        const char *expected;
    };
    const Case cases[] = {
        {"0901 234 567", "+84901234567"},
        {"090-123-4567", "+84901234567"},
        {"(090) 1234567", "+84901234567"},
        {"  0901234567  ", "+84901234567"},
        {"+84 901 234 567", "+84901234567"},
        {"84901234567", "84901234567"},      // no plus sign added: stays as typed
        {"0\t90\u00a0123 4567", "+84901234567"},  // tabs and no-break spaces are whitespace too
        {"00901", "+840901"},                 // only the first 0 is replaced
        {"", ""},
        {"012345", "+8412345"},               // six digits with a 0: eight characters
    };
    for (const auto &c : cases)
        EXPECT_EQ(UserAuthService::_normalizePhone(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(Credentials, DigestOfKnownInputs) {
    // SHA-256 of "<phone>:<secret>:zk_rda_5813_mixw", 64 lower-case hex digits.
    EXPECT_EQ(UserAuthService::_hashPassword(QStringLiteral("+84901234567"), QStringLiteral("matkhau123")),
              QStringLiteral("daf79670a77fc92cd35cbe7164dcd85c2248e813e929b0658be48be87285656e"));
    EXPECT_EQ(UserAuthService::_hashPassword(QStringLiteral("+84901234567"), QStringLiteral("1234")),
              QStringLiteral("b52b6f967f201eade61167d8ded9250ebd4ffc0e6dac73d5b4e07c6bd6f20260"));
    // the secret is taken as UTF-8
    EXPECT_EQ(UserAuthService::_hashPassword(QStringLiteral("+84912000111"), QStringLiteral("mật khẩu")),
              QStringLiteral("08ca76edb2ed51bae1ae1544ca844c181d3d34056ed54196adc9b82d932e9508"));
}

TEST(Credentials, SaltIsABuildSetting) {
    // Read when the digest is made, so a change takes effect within the running process. It is
    // unset again before the check, or later tests would get other digests than the fixed ones.
    qputenv("VELICO_CREDENTIAL_SALT", "another-salt");
    const QString other = UserAuthService::_hashPassword(QStringLiteral("+84901234567"), QStringLiteral("1234"));
    qunsetenv("VELICO_CREDENTIAL_SALT");
    EXPECT_NE(other, QStringLiteral("b52b6f967f201eade61167d8ded9250ebd4ffc0e6dac73d5b4e07c6bd6f20260"));
}

TEST(Credentials, StoreCodesUseTheUnambiguousAlphabet) {
    const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QSet<QChar> seen;
    QSet<QString> codes;
    // 2000 codes of four characters give 8000 draws, about 250 for each of the 32 if drawn evenly,
    // so a missing one points to the generator and not to chance.
    for (int i = 0; i < 2000; ++i) {
        const QString code = UserAuthService::_generateCode();
        ASSERT_EQ(code.size(), 7) << code.toStdString();
        ASSERT_TRUE(code.startsWith(QLatin1String("VL-"))) << code.toStdString();
        for (const QChar c : code.mid(3)) {
            ASSERT_TRUE(alphabet.contains(c)) << code.toStdString();
            seen.insert(c);
        }
        codes.insert(code);
    }
    EXPECT_EQ(seen.size(), 32);       // every character turns up
    // Four places of 32 characters allow 1,048,576 codes, so 2000 even draws should repeat about
    // twice; the limit of 1900 leaves wide room.
    EXPECT_GT(codes.size(), 1900);    // and codes rarely repeat
}

TEST(Credentials, EligibleApprovers) {
    struct Case {
        const char *role;
        bool isOwner;
        bool eligible;
    };
    // The owner flag decides for owners: the role text "owner" without it is refused, while a
    // waiter with it is accepted. The roles accepted without the flag contain "manager" or "quản
    // lý", whatever the letter case or the spaces around them.
    const Case cases[] = {
        {"owner", false, false},       {"manager", false, true},     {"Quản lý ca", false, true},
        {"  QUẢN LÝ  ", false, true},  {"Chủ quán", false, false},   {"Store MANAGER", false, true},
        {"Chủ bếp", false, false},
        {"waiter", true, true},        {"Thu ngân", false, false},   {"cashier", false, false},
        {"waiter", false, false},      {"", false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UserAuthService::isEligibleApprover(QString::fromUtf8(c.role), c.isOwner), c.eligible) << c.role;
}

TEST(Credentials, MembershipRowsNeedEveryField) {
    const Json ok = Json::parse(R"({"store_id":"s1","name":"Quán A","store_code":"VL-AB23","role":"owner","is_owner":true})");
    const app::StoreMembership m = app::membershipFromJson(ok);
    EXPECT_EQ(m, (app::StoreMembership{"s1", "Quán A", "VL-AB23", "owner", true}));
    for (const char *missing : {"store_id", "name", "store_code", "role", "is_owner"}) {
        // Starts from a full copy each round, so exactly one field is missing when the exception
        // is expected.
        Json row = ok;
        row.erase(missing);
        EXPECT_THROW(app::membershipFromJson(row), std::exception) << missing;
    }
    Json nullRole = ok;
    // A role that is present but null is refused like a missing one.
    nullRole["role"] = nullptr;
    EXPECT_THROW(app::membershipFromJson(nullRole), std::exception);
}
