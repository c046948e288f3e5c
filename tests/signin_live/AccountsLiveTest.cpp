// Registration and login against the back end: messages, stored keys, the token, and what clients may read.
#include "LiveFixture.h"

#include "core/services/AuthErrors.h"

using app::AuthResult;
using app::UserAuthService;
using testsupport::runSync;

namespace {
class Accounts : public livetest::LiveFixture {};
} // namespace

TEST_F(Accounts, RegisterLoginAndTheirMessages) {
    const QString phone = freshPhone();
    // The same number as typed with spaces: 0901234567 would become "0901 234 567". The results
    // below must hold the normalised form.
    const QString spaced = phone.left(4) + QLatin1Char(' ') + phone.mid(4, 3) + QLatin1Char(' ') + phone.mid(7);
    AuthResult r = runSync(UserAuthService::register_(QStringLiteral("  Nguyễn Văn An "), spaced, QStringLiteral("abc123")));
    ASSERT_TRUE(r.isSuccess) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(r.phone, normalised(phone));
    EXPECT_EQ(r.displayName, QStringLiteral("Nguyễn Văn An"));
    // A new account belongs to no store, so no auth_store_id may be written either.
    EXPECT_TRUE(r.stores.isEmpty());
    EXPECT_FALSE(r.selectedStore.has_value());
    EXPECT_EQ(pref("auth_user_id"), *r.userId);
    EXPECT_EQ(pref("auth_user_phone"), normalised(phone));
    EXPECT_EQ(pref("auth_user_name"), QStringLiteral("Nguyễn Văn An"));
    EXPECT_FALSE(fake->prefs.contains("auth_store_id"));
    const QString token = pref("auth_access_token");
    EXPECT_FALSE(token.isEmpty());
    // The token goes to both places: the prefs keep it for the next start, the client sends it
    // from now on.
    EXPECT_EQ(client->accessToken(), token);

    // stored as bcrypt of the device digest, never the digest itself
    const QString stored = be->scalar(QStringLiteral("SELECT password_hash FROM user_accounts WHERE id = $1"), {*r.userId});
    EXPECT_TRUE(stored.startsWith(QLatin1String("$2"))) << stored.toStdString();
    // The digest takes in the phone as well as the password, so it matches only when made from the
    // normalised number.
    EXPECT_NE(stored, UserAuthService::_hashPassword(normalised(phone), QStringLiteral("abc123")));

    // the same phone again
    actAs({});
    // Registered with spaces before and without them now, so the clash shows that numbers are
    // compared after normalising.
    r = runSync(UserAuthService::register_(QStringLiteral("Bình"), phone, QStringLiteral("abc123")));
    EXPECT_EQ(r.errorMessage, QStringLiteral("Số điện thoại đã tồn tại. Vui lòng đăng nhập."));
    EXPECT_TRUE(fake->prefs.empty());

    struct Case {
        QString phone, password, error;
    };
    // Near misses matter here: "84" without its plus is not taken as the country prefix, and a
    // trailing space counts as part of the password, although names are trimmed. Only two cases
    // are wrong passwords for this phone, which stays below the limit of five, so the right login
    // further down is not held back.
    const Case failures[] = {
        {freshPhone(), QStringLiteral("abc123"), QStringLiteral("Số điện thoại chưa được đăng ký.")},
        {QString(), QString(), QStringLiteral("Số điện thoại chưa được đăng ký.")},
        {QStringLiteral("84") + phone.mid(1), QStringLiteral("abc123"), QStringLiteral("Số điện thoại chưa được đăng ký.")},
        {phone, QStringLiteral("abc1234"), QStringLiteral("Mật khẩu không đúng.")},
        {phone, QStringLiteral("abc123 "), QStringLiteral("Mật khẩu không đúng.")},
    };
    for (const auto &c : failures) {
        r = runSync(UserAuthService::login(c.phone, c.password));
        EXPECT_FALSE(r.isSuccess);
        EXPECT_EQ(r.errorMessage, c.error) << c.phone.toStdString() << "/" << c.password.toStdString();
    }
    EXPECT_TRUE(fake->prefs.empty());

    // With the plus, the prefix replaces the leading 0 and the space is ignored, so this is the
    // registered phone.
    r = runSync(UserAuthService::login(QStringLiteral("+84 ") + phone.mid(1), QStringLiteral("abc123")));
    ASSERT_TRUE(r.isSuccess) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_TRUE(r.stores.isEmpty());
    EXPECT_FALSE(r.selectedStore.has_value());
    // The full set of keys is compared, not just the expected ones, so that an extra key, such as
    // one for a store, would fail the test.
    QStringList keys;
    for (auto it = fake->prefs.begin(); it != fake->prefs.end(); ++it) keys << QString::fromStdString(it.key());
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"auth_access_token", "auth_user_id", "auth_user_name", "auth_user_phone"}));
}

TEST_F(Accounts, SecretsAreNotReadableAndWritableOnlyThroughFunctions) {
    const livetest::Account a = registerAccount(QStringLiteral("An"));
    // "*" has to fail too, because it includes the closed columns. The refusal comes as an error,
    // not as an empty result.
    for (const char *columns : {"password_hash", "quick_pin", "*"}) {
        auto query = client->from(QStringLiteral("user_accounts"));
        query.select(QString::fromLatin1(columns)).eq(QStringLiteral("id"), a.id.toStdString());
        EXPECT_THROW(runSync(query.execute()), platform::backend::BackendError) << columns;
    }
    auto update = client->from(QStringLiteral("user_accounts"));
    update.update(Json{{"password_hash", "x"}}).eq(QStringLiteral("id"), a.id.toStdString());
    EXPECT_THROW(runSync(update.execute()), platform::backend::BackendError);
    // a malformed digest is refused
    EXPECT_THROW(rpc(QStringLiteral("register_account"),
                     Json{{"p_phone", "+84999"}, {"p_password_hash", "plain"}, {"p_display_name", "X"}}),
                 platform::backend::BackendError);
}

TEST_F(Accounts, OlderPlainDigestsStillSignInAndAreUpgraded) {
    const QString phone = normalised(freshPhone());
    // Written straight into the table below, past register_account, so that the row holds the bare
    // digest instead of its bcrypt.
    const QString digest = UserAuthService::_hashPassword(phone, QStringLiteral("cu123456"));
    be->query(QStringLiteral("INSERT INTO user_accounts (phone, password_hash, display_name) VALUES ($1, $2, 'Cũ')"
                             " RETURNING id"),
              {phone, digest});
    const AuthResult r = runSync(UserAuthService::login(phone, QStringLiteral("cu123456")));
    ASSERT_TRUE(r.isSuccess) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_TRUE(be->scalar(QStringLiteral("SELECT password_hash FROM user_accounts WHERE phone = $1"), {phone})
                    .startsWith(QLatin1String("$2")));
    // The first login replaced the stored value; a second one proves that the new value still
    // matches the same password.
    EXPECT_TRUE(runSync(UserAuthService::login(phone, QStringLiteral("cu123456"))).isSuccess);
}

TEST_F(Accounts, LoginIsRefusedAfterFiveWrongPasswords) {
    const livetest::Account a = registerAccount(QStringLiteral("An"));
    actAs({});
    // The fifth wrong try still gets the ordinary answer; the refusal begins with the sixth call,
    // whatever its password.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(runSync(UserAuthService::login(a.phone, QStringLiteral("wrong!"))).errorMessage,
                  QStringLiteral("Mật khẩu không đúng."));
    // even the right password waits now
    EXPECT_EQ(runSync(UserAuthService::login(a.phone, a.password)).errorMessage,
              QStringLiteral("Thử sai quá nhiều lần. Vui lòng thử lại sau 10 phút."));
    // another account is not affected
    const livetest::Account b = registerAccount(QStringLiteral("Bình"));
    // Both accounts sign in from the same device, so this shows that one account's failures do not
    // count against another.
    EXPECT_TRUE(runSync(UserAuthService::login(b.phone, b.password)).isSuccess);
    // the lock ends once the window has passed
    be->exec(QStringLiteral("UPDATE private.auth_attempts SET last_failure = now() - interval '11 minutes'"));
    // The last failure now lies 11 minutes back, beyond the 10 of the message, so the login works
    // without any other reset.
    EXPECT_TRUE(runSync(UserAuthService::login(a.phone, a.password)).isSuccess);
}

TEST_F(Accounts, ARefusedTokenIsReportedOnce) {
    const livetest::Account a = registerAccount(QStringLiteral("An"));
    // Codes are collected in a list instead of a flag, so a repeated report would appear as a
    // second entry in the comparisons below.
    QStringList reported;
    client->setAuthRejectedHandler([&](const QString &code) { reported << code; });

    // a token that is not ours
    client->setAccessToken(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl"));
    EXPECT_THROW(runSync(client->rpc(QStringLiteral("has_quick_pin")).execute()), platform::backend::BackendError);
    // The call has already thrown, but the report may come later through the event loop, so it is
    // waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, QStringList{QStringLiteral("PGRST301")});

    // an expired one
    client->setAccessToken(QString());
    // A lifetime of minus one hour makes the next token expired from the moment it is issued. The
    // login itself still succeeds, as the client's old token was cleared before it.
    be->exec(QStringLiteral("UPDATE private.jwt_settings SET user_token_lifetime = interval '-1 hour'"));
    const AuthResult r = runSync(UserAuthService::login(a.phone, a.password));
    // Put back before the assertion: a failed login would end the test there and leave the back
    // end issuing expired tokens.
    be->exec(QStringLiteral("UPDATE private.jwt_settings SET user_token_lifetime = interval '30 days'"));
    ASSERT_TRUE(r.isSuccess);
    // Removes the code from the first part, so that the wait below can only end on a new report.
    reported.clear();
    // Unlike the bare rpc above, hasQuickPin does not throw on the refused token but answers
    // false, so false alone does not prove that no PIN is set.
    EXPECT_FALSE(runSync(UserAuthService::hasQuickPin()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, QStringList{QStringLiteral("PGRST303")});

    // without a user token nothing is reported (and nothing is readable)
    client->setAccessToken(QString());
    reported.clear();
    auto query = client->from(QStringLiteral("store_members"));
    query.select(QStringLiteral("id"));
    EXPECT_THROW(runSync(query.execute()), platform::backend::BackendError);
    // A report could arrive after the exception, so the event loop gets some time before the list
    // is required to be empty.
    testsupport::settle(50);
    EXPECT_TRUE(reported.isEmpty());
}
