// Wrong passwords and unknown store codes are counted per account and client address: a device that guesses
// does not lock the account out on the others, while a higher count across all addresses still holds. The other
// devices talk from further loopback addresses (their sockets bound to 127.0.0.2 …), the app from 127.0.0.1.
#include "LiveFixture.h"

#include "support/HttpClient.h"

using app::AuthResult;
using app::CreateStoreResult;
using app::UserAuthService;
using testsupport::runSync;

namespace {

class AttemptLimitsByDevice : public livetest::LiveFixture {
protected:
    // One call of a back-end function from another loopback address, as `token`'s user (anon without one).
    testsupport::HttpResult rpcFrom(const QString &address, const QString &fn, const Json &args,
                                    const QString &token = {}) {
        testsupport::Headers headers = {{"apikey", be->anonKey()}, {"Content-Type", "application/json"}};
        if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toUtf8()});
        return testsupport::httpRequestFrom(address, "POST", (be->restUrl() + QStringLiteral("/rpc/") + fn).toUtf8(),
                                            headers, QByteArray::fromStdString(args.dump()));
    }
    std::string wrongLoginFrom(const QString &address, const livetest::Account &a) {
        const Json args = {{"p_phone", normalised(a.phone).toStdString()},
                           {"p_password_hash", UserAuthService::_hashPassword(normalised(a.phone), "sai-roi").toStdString()}};
        const testsupport::HttpResult r = rpcFrom(address, QStringLiteral("login_check"), args);
        return r.status == 200 ? r.json().value("result", "") : std::to_string(r.status);
    }
    std::string unknownCodeFrom(const QString &address, const livetest::Account &a, int i) {
        const Json args = {{"p_code", "VL-ZZZ" + std::to_string(i)}};
        const testsupport::HttpResult r = rpcFrom(address, QStringLiteral("join_store_by_code"), args, a.token);
        return r.status == 200 ? r.json().value("result", "") : std::to_string(r.status);
    }
    static QString otherDevice(int i) { return QStringLiteral("127.0.0.%1").arg(2 + i); }
    static bool saysWait(const QString &message, int minutes) {
        return message == QStringLiteral("Thử sai quá nhiều lần. Vui lòng thử lại sau %1 phút.").arg(minutes);
    }
};

} // namespace

TEST_F(AttemptLimitsByDevice, WrongPasswordsElsewhereDoNotLockTheOwnerOut) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ"));
    actAs({});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(wrongLoginFrom(otherDevice(0), owner), "wrong_password") << i;
    // that device now waits, and is told for how long
    const testsupport::HttpResult refused = rpcFrom(
        otherDevice(0), QStringLiteral("login_check"),
        Json{{"p_phone", normalised(owner.phone).toStdString()},
             {"p_password_hash", UserAuthService::_hashPassword(normalised(owner.phone), owner.password).toStdString()}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_TRUE(saysWait(QString::fromStdString(refused.json().value("message", "")), 10)) << refused.body.constData();

    // the owner's own device signs in with the right password
    const AuthResult ok = runSync(UserAuthService::login(owner.phone, owner.password));
    EXPECT_TRUE(ok.isSuccess) << ok.errorMessage.value_or(QString()).toStdString();
}

TEST_F(AttemptLimitsByDevice, TheCountAcrossAddressesStillHolds) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ"));
    actAs({});
    // four devices, five wrong passwords each: twenty for the account
    for (int d = 0; d < 4; ++d)
        for (int i = 0; i < 5; ++i) ASSERT_EQ(wrongLoginFrom(otherDevice(d), owner), "wrong_password") << d << i;
    const AuthResult refused = runSync(UserAuthService::login(owner.phone, owner.password));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_TRUE(saysWait(refused.errorMessage.value_or(QString()), 10)) << refused.errorMessage->toStdString();

    // the wait is counted from the last wrong try, in whole minutes
    be->exec(QStringLiteral("UPDATE private.auth_attempts SET last_failure = now() - interval '7 minutes 30 seconds'"));
    EXPECT_TRUE(saysWait(runSync(UserAuthService::login(owner.phone, owner.password)).errorMessage.value_or(QString()), 3));
    be->exec(QStringLiteral("UPDATE private.auth_attempts SET last_failure = now() - interval '11 minutes'"));
    EXPECT_TRUE(runSync(UserAuthService::login(owner.phone, owner.password)).isSuccess);
}

TEST_F(AttemptLimitsByDevice, UnknownCodesElsewhereDoNotBlockTheRightCode) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ"));
    const CreateStoreResult store = runSync(UserAuthService::createStore(QStringLiteral("Quán"), owner.id));
    ASSERT_TRUE(store.isSuccess);
    const livetest::Account waiter = registerAccount(QStringLiteral("Phục vụ"));
    const livetest::Account other = registerAccount(QStringLiteral("Khác"));

    // five unknown codes from another device: the waiter's own device still joins with the right one
    for (int i = 0; i < 5; ++i) EXPECT_EQ(unknownCodeFrom(otherDevice(0), waiter, i), "not_found");
    EXPECT_EQ(unknownCodeFrom(otherDevice(0), waiter, 9), "429");
    actAs(waiter);
    const CreateStoreResult joined = runSync(UserAuthService::joinStoreByCode(*store.storeCode, waiter.id));
    EXPECT_TRUE(joined.isSuccess) << joined.errorMessage.value_or(QString()).toStdString();

    // across addresses the account's count still holds (a right code clears it, so start from another account)
    for (int d = 0; d < 4; ++d)
        for (int i = 0; i < 5; ++i) ASSERT_EQ(unknownCodeFrom(otherDevice(d), other, i), "not_found") << d << i;
    actAs(other);
    const CreateStoreResult refused = runSync(UserAuthService::joinStoreByCode(*store.storeCode, other.id));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_TRUE(saysWait(refused.errorMessage.value_or(QString()), 10)) << refused.errorMessage->toStdString();
}

TEST_F(AttemptLimitsByDevice, OnlyPhoneNumbersSignIn) {
    actAs({});
    struct Case {
        const char *phone;
        int status;
    };
    // the back end refuses what the app refuses before asking (not counted as a wrong try)
    for (const Case &c : {Case{"sodienthoai", 400}, Case{"+1 555 0100", 400}, Case{"+84901234567", 200}}) {
        const Json login = {{"p_phone", c.phone}, {"p_password_hash", std::string(64, 'a')}};
        EXPECT_EQ(rpcFrom(QStringLiteral("127.0.0.1"), QStringLiteral("login_check"), login).status, c.status) << c.phone;
        const Json reg = {{"p_phone", c.phone}, {"p_password_hash", std::string(64, 'a')}, {"p_display_name", "Thử"}};
        const testsupport::HttpResult made = rpcFrom(QStringLiteral("127.0.0.1"), QStringLiteral("register_account"), reg);
        EXPECT_EQ(made.status, c.status == 400 ? 400 : 200) << c.phone << made.body.constData();
        if (made.status == 400) {
            EXPECT_EQ(made.json().value("message", ""), "Số điện thoại không hợp lệ.");
        }
    }
}
