// Account operations that need no back end: the checks before any call, the stored session, logout, the
// demo account, and an unreachable back end.
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "core/services/SupabaseService.h"
#include "core/services/UserAuthService.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"

using app::AuthResult;
using app::UserAuthService;
using testsupport::runSync;

namespace {

// Calls the account service directly and compares its results and messages, with a silent back end
// and a fake preference map in place of the device's. Because nothing answers, a call that gets
// past the local checks ends in the connection message, so the text of an error shows how far a
// request went. Tests that need stored values replace the fake map and then reset Prefs before
// calling the service; prefKeys shows what a call wrote or removed.
class AccountService : public ::testing::Test {
protected:
    // Environment variables belong to the process, so the demo account would otherwise reach the
    // tests that run after it, even when an ASSERT stopped the test that set it.
    void TearDown() override {
        qunsetenv("VELICO_DEMO_PHONE");
        qunsetenv("VELICO_DEMO_PASSWORD");
    }
    QStringList prefKeys() const {
        QStringList keys;
        for (auto it = fake->prefs.begin(); it != fake->prefs.end(); ++it) keys << QString::fromStdString(it.key());
        return keys;
    }

    // Declared ahead of fake and client, which are initialised from it: members are set up in
    // declaration order.
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::silent(), .startService = true}};
    testsupport::FakePlugins *fake = &env.fake();
    platform::backend::BackendClient *client = env.client();
};

} // namespace

TEST_F(AccountService, RegistrationChecksComeBeforeAnyCall) {
    struct Case {
        const char *name, *phone, *password, *error;
    };
    // Each row breaks one rule and leaves the rest valid, so the message names the check that
    // refused it. Five spaces fail as a password while six pass further down, so spaces count
    // towards its length; a name of three spaces counts as empty.
    const Case cases[] = {
        {"An", "", "123456", "Số điện thoại không hợp lệ."},
        {"An", "1234567", "123456", "Số điện thoại không hợp lệ."},    // seven characters
        {"An", "01234", "123456", "Số điện thoại không hợp lệ."},      // "+841234": seven
        {"An", "0901234567", "12345", "Mật khẩu phải từ 6 ký tự trở lên."},
        {"An", "0901234567", "     ", "Mật khẩu phải từ 6 ký tự trở lên."},
        {"   ", "0901234567", "123456", "Vui lòng nhập tên của bạn."},
    };
    for (const auto &c : cases) {
        const AuthResult r = runSync(UserAuthService::register_(QString::fromUtf8(c.name), QString::fromUtf8(c.phone),
                                                                QString::fromUtf8(c.password)));
        EXPECT_FALSE(r.isSuccess);
        EXPECT_EQ(r.errorMessage.value_or(QString()), QString::fromUtf8(c.error)) << c.phone << "/" << c.password;
    }
    // Passing every check, "012345" (eight characters) and a six-space password reach the (absent) server.
    const AuthResult r = runSync(UserAuthService::register_(QStringLiteral("An"), QStringLiteral("012345"),
                                                            QStringLiteral("      ")));
    EXPECT_EQ(r.errorMessage.value_or(QString()), QStringLiteral("Không kết nối được server."));
    EXPECT_TRUE(prefKeys().isEmpty());
}

TEST_F(AccountService, UnreachableOrMissingBackEnd) {
    AuthResult r = runSync(UserAuthService::login(QStringLiteral("0901234567"), QStringLiteral("123456")));
    EXPECT_EQ(r.errorMessage.value_or(QString()), QStringLiteral("Không kết nối được server."));
    EXPECT_FALSE(runSync(UserAuthService::joinStoreByCode(QStringLiteral("VL-AAAA"), QStringLiteral("u"))).isSuccess);
    EXPECT_FALSE(runSync(UserAuthService::fetchStoreMembership(QStringLiteral("u"))).has_value());

    app::SupabaseService::resetForTests();  // the client was never initialised
    // An absent client gives the same message as an unreachable one, so callers have one failure
    // to show.
    r = runSync(UserAuthService::login(QStringLiteral("0901234567"), QStringLiteral("123456")));
    EXPECT_EQ(r.errorMessage.value_or(QString()), QStringLiteral("Không kết nối được server."));
    const app::CreateStoreResult c = runSync(UserAuthService::createStore(QStringLiteral("Quán"), QStringLiteral("u")));
    EXPECT_EQ(c.errorMessage.value_or(QString()), QStringLiteral("Không kết nối được server."));
    EXPECT_FALSE(runSync(UserAuthService::hasQuickPin()));
    EXPECT_FALSE(runSync(UserAuthService::verifyManagerQuickPin(QStringLiteral("s"), QStringLiteral("1234"))));
    EXPECT_TRUE(prefKeys().isEmpty());
}

TEST_F(AccountService, EmptyStoreNameAndCodeAreRefusedWithoutACall) {
    // Whitespace alone counts as empty, for the code with a tab in it too. These texts differ from
    // the connection message, so the refusal came before a call.
    EXPECT_EQ(runSync(UserAuthService::createStore(QStringLiteral("   "), QStringLiteral("u"))).errorMessage,
              QStringLiteral("Vui lòng nhập tên quán."));
    EXPECT_EQ(runSync(UserAuthService::joinStoreByCode(QStringLiteral(" \t "), QStringLiteral("u"))).errorMessage,
              QStringLiteral("Vui lòng nhập mã quán."));
}

TEST_F(AccountService, StoredSessionAndLogout) {
    EXPECT_FALSE(runSync(UserAuthService::getCurrentSession()).has_value());

    // A stored user id is enough for a session. The missing texts come back empty, the store as no
    // value and the owner flag as false.
    fake->prefs = {{"auth_user_id", "u1"}};
    platform::Prefs::resetForTests();
    std::optional<app::SessionData> s = runSync(UserAuthService::getCurrentSession());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->userId, QStringLiteral("u1"));
    EXPECT_TRUE(s->phone.isEmpty() && s->userName.isEmpty() && s->role.isEmpty());
    EXPECT_FALSE(s->storeId.has_value());
    EXPECT_FALSE(s->isOwner);

    // The two store ids differ, which shows that the session takes s1 from auth_store_id and not
    // the value under store_id.
    fake->prefs = {{"auth_user_id", "u1"},     {"auth_user_phone", "+84901"}, {"auth_user_name", "An"},
                   {"auth_store_id", "s1"},    {"auth_store_name", "Quán"},   {"auth_store_code", "VL-AB23"},
                   {"auth_role", "owner"},     {"auth_is_owner", true},       {"store_id", "legacy"},
                   {"store_code", "VL-OLD1"},  {"store_name", "Cũ"},          {"device_id", "d1"},
                   {"device_role", "owner"},   {"auth_access_token", "tok"},  {"nav_slots_v2", "keep"}};
    platform::Prefs::resetForTests();
    s = runSync(UserAuthService::getCurrentSession());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->storeId, QStringLiteral("s1"));
    EXPECT_TRUE(s->isOwner);

    runSync(UserAuthService::logout());
    // Logout removes fourteen of the fifteen keys, including device_id and the store keys without
    // the auth_ prefix; nav_slots_v2 remains.
    EXPECT_EQ(prefKeys(), QStringList{QStringLiteral("nav_slots_v2")});
    EXPECT_FALSE(runSync(UserAuthService::getCurrentSession()).has_value());
    EXPECT_EQ(client->accessToken(), QStringLiteral("anon"));
}

TEST_F(AccountService, DemoAccountSignsInWithoutTheBackEnd) {
    qputenv("VELICO_DEMO_PHONE", "0988 000 111");
    qputenv("VELICO_DEMO_PASSWORD", "demo123");
    // The configured number has spaces and a leading 0, and all three spellings must match it. The
    // last has neither 0 nor +84, so replacing a leading 0 with the country code would not be
    // enough to match it.
    for (const char *phone : {"0988000111", "+84988000111", "988000111"}) {
        // Emptied for each spelling, so the keys checked below come from this login and not from
        // the previous round.
        fake->prefs = Json::object();
        platform::Prefs::resetForTests();
        const AuthResult r = runSync(UserAuthService::login(QString::fromUtf8(phone), QStringLiteral("demo123")));
        ASSERT_TRUE(r.isSuccess) << phone << r.errorMessage.value_or(QString()).toStdString();
        ASSERT_TRUE(r.selectedStore.has_value());
        EXPECT_EQ(r.stores.size(), 1);
        EXPECT_EQ(r.selectedStore->role, QStringLiteral("owner"));
        EXPECT_EQ(fake->prefs["auth_store_id"], fake->prefs["store_id"]);
        EXPECT_EQ(fake->prefs["device_role"], "owner");
        EXPECT_EQ(fake->prefs["auth_is_owner"], true);
    }
    // a wrong demo password goes to the (unreachable) back end like any other login
    const AuthResult r = runSync(UserAuthService::login(QStringLiteral("0988000111"), QStringLiteral("nope123")));
    EXPECT_EQ(r.errorMessage.value_or(QString()), QStringLiteral("Không kết nối được server."));
}
