// The store-roles feed, the silent membership refresh after the first frame and the create-store prompt.
#include "DashboardFixture.h"
#include "modules/dashboard/providers/DashboardPermissions.h"
#include "modules/dashboard/widgets/CreateStoreCta.h"
#include "modules/dashboard/widgets/DashboardHeader.h"
#include "platform/backend/RealtimeChannel.h"
#include "support/LogCapture.h"

#include <QPushButton>

using namespace dashtest;
using app::dashboard::DashboardScreen;

// Checks that a store role edited elsewhere reaches the signed-in member, by a live feed and by a
// membership read made when the dashboard opens. The session decides which channel the page
// listens on. An update for the member's own role raises a version number that permission readers
// can watch, while the membership read can rewrite the session and the stored preferences. Fake
// memberships are set before open(), because opening sends the request. A last test without the
// fixture checks the key behind the staff permission providers.
class DashboardRoleFeedTest : public DashboardFixture {
protected:
    int version() { return container().read(app::permsVersionProvider); }
    // Builds the event by hand, so handleRolesUpdate can be called directly without a live
    // connection.
    static platform::backend::PostgresChange update(const Json &record) {
        platform::backend::PostgresChange c;
        c.eventType = QStringLiteral("UPDATE");
        c.table = QStringLiteral("store_roles");
        c.record = record;
        return c;
    }
};

TEST_F(DashboardRoleFeedTest, UpdatesOfMyRoleBumpThePermissions) {
    signIn(member(QStringLiteral("Waiter")));
    DashboardScreen *page = open();
    // The channel name is filled in some time after open(), so an immediate comparison could meet
    // an empty string.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->rolesChannelName().isEmpty(); }));
    EXPECT_EQ(page->rolesChannelName(), QStringLiteral("dashboard_roles_") + kStoreA);

    // The session's role is "Waiter" and the first record says "  WAITER ": they match only once
    // blanks and capitals are ignored. A missing or null name can't be ruled out as another role,
    // so it bumps too; only a different name such as "cashier" gives 0.
    struct Case {
        const char *name;
        Json record;
        int bumps;
    } cases[] = {
        {"capitals and blanks", Json{{"name", "  WAITER "}}, 1},
        {"other role", Json{{"name", "cashier"}}, 0},
        {"no name", Json::object(), 1},
        {"null name", Json{{"name", nullptr}}, 1},
    };
    for (const Case &c : cases) {
        // The version carries over from case to case, so each one measures the difference, not the
        // value.
        const int before = version();
        testsupport::LogCapture log;
        page->handleRolesUpdate(update(c.record));
        EXPECT_EQ(version() - before, c.bumps) << c.name;
        EXPECT_TRUE(log.count(QStringLiteral("[Dashboard] store_roles updated: ")) > 0) << c.name;
    }

    // The feed compares with the session's role now, and follows a change of role and store.
    signIn(member(QStringLiteral("cashier")));
    // Read after signIn, so that a bump caused by the session change itself isn't counted as the
    // update's.
    int before = version();
    page->handleRolesUpdate(update(Json{{"name", "cashier"}}));
    EXPECT_EQ(version(), before + 1);
    auto other = member(QStringLiteral("cashier"));
    other.storeId = kStoreB;
    signIn(other);
    EXPECT_EQ(page->rolesChannelName(), QStringLiteral("dashboard_roles_") + kStoreB);
}

TEST_F(DashboardRoleFeedTest, OwnersOpenNoChannel) {
    signIn(member(QStringLiteral("owner"), true));
    DashboardScreen *page = open();
    // Nothing signals that a channel was not opened, so the test gives it time to appear before
    // checking.
    testsupport::settle(50);
    EXPECT_TRUE(page->rolesChannelName().isEmpty());
    // A member who becomes owner leaves the feed.
    signIn(member(QStringLiteral("waiter")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->rolesChannelName().isEmpty(); }));
    // The role text stays "waiter" and only the owner flag changes, so it is the flag that closes
    // the feed.
    signIn(member(QStringLiteral("waiter"), true));
    EXPECT_TRUE(page->rolesChannelName().isEmpty());
}

TEST_F(DashboardRoleFeedTest, RefreshReadsOnlyTheCurrentStoresRow) {
    // A member of two stores works in the second, where the owner made them a cashier.
    World::get().memberships = Json::array({membershipRow(kStoreA, QStringLiteral("Quán A"), QStringLiteral("manager")),
                                            membershipRow(kStoreB, QStringLiteral("Quán B"), QStringLiteral("cashier"))});
    // The session says waiter in the second store. Taking the first row would make the member a
    // manager of the wrong store; matching on the store id gives cashier.
    auto s = member(QStringLiteral("waiter"));
    s.storeId = kStoreB;
    s.storeName = QStringLiteral("Quán B");
    signIn(s);
    testsupport::LogCapture log;
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return container().read(app::sessionProvider)->role == QStringLiteral("cashier"); }));
    EXPECT_EQ(container().read(app::sessionProvider)->storeId, kStoreB);
    EXPECT_TRUE(log.count(QStringLiteral("[Dashboard] Role changed: waiter → cashier")) > 0);
    // The role and store id are read without a further wait, so they must be stored by the time
    // auth_is_owner appears.
    ASSERT_TRUE(testsupport::waitUntil([&] { return env.fake().prefs.contains("auth_is_owner"); }));
    EXPECT_EQ(env.fake().prefs.value("auth_role", std::string()), "cashier");
    EXPECT_EQ(env.fake().prefs.value("auth_store_id", std::string()), kStoreB.toStdString());
}

TEST_F(DashboardRoleFeedTest, RefreshLeavesAMatchingOrRemovedMemberAlone) {
    // In the "removed" case the only row belongs to another store: the session must neither switch
    // to it nor lose its own.
    struct Case {
        const char *name;
        Json rows;
    } cases[] = {
        {"same role", Json::array({membershipRow(kStoreA, QStringLiteral("Quán A"), QStringLiteral("waiter"))})},
        {"removed", Json::array({membershipRow(kStoreB, QStringLiteral("Quán B"), QStringLiteral("manager"))})},
    };
    for (const Case &c : cases) {
        World::get().memberships = c.rows;
        signIn(member(QStringLiteral("waiter")));
        // Counted before open(), so a request from the previous case can't satisfy the wait below.
        const int reads = int(server.sentTo(QStringLiteral("/rpc/my_memberships")).size());
        testsupport::LogCapture log;
        open();
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.sentTo(QStringLiteral("/rpc/my_memberships")).size() > reads; }))
            << c.name;
        // The wait above proves only that the request went out; the reply needs time to arrive
        // before "nothing changed" means anything.
        testsupport::settle(100);
        EXPECT_EQ(*container().read(app::sessionProvider), member(QStringLiteral("waiter"))) << c.name;
        EXPECT_FALSE(log.count(QStringLiteral("Role changed")) > 0) << c.name;
        EXPECT_FALSE(env.fake().prefs.contains("auth_role")) << c.name;
        // Each case needs a newly opened dashboard, since the read happens on opening.
        delete root;
        root = nullptr;
    }
}

TEST_F(DashboardRoleFeedTest, PromptAdoptsAStoreTheMemberWasAddedTo) {
    signIn(member(QStringLiteral(""), false, false));
    World::get().memberships = Json::array({membershipRow(kStoreA, QStringLiteral("Quán Mới"), QStringLiteral("waiter"))});
    DashboardScreen *page = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return container().read(app::sessionProvider)->storeId == kStoreA; }));
    EXPECT_EQ(container().read(app::sessionProvider)->role, QStringLiteral("waiter"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->header()->createStoreCta(); }));
    EXPECT_EQ(page->header()->revenueText(), QStringLiteral("0 đ"));
    // Adoption on opening is silent, unlike the button's check, which reports its result.
    EXPECT_TRUE(platform::ui::Snack::currentText(page).isEmpty());
}

TEST_F(DashboardRoleFeedTest, CheckAgainSaysWhenNoStoreWasFound) {
    signIn(member(QStringLiteral(""), false, false));
    DashboardScreen *page = open();
    auto *cta = page->header()->createStoreCta();
    ASSERT_TRUE(cta);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.sentTo(QStringLiteral("/rpc/my_memberships")).size() >= 1; }));
    testsupport::saveScreenshot(root, QStringLiteral("dashboard_create_store"));
    // The busy state is checked straight after the call, so it must be set before the reply comes;
    // the disabled button then prevents a second check.
    cta->_checkMembership();
    EXPECT_TRUE(cta->isChecking());
    EXPECT_EQ(cta->checkButton()->text(), QStringLiteral("Đang kiểm tra..."));
    EXPECT_FALSE(cta->checkButton()->isEnabled());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !cta->isChecking(); }));
    EXPECT_EQ(platform::ui::Snack::currentText(page),
              QStringLiteral("Chưa được thêm vào quán nào. Liên hệ chủ quán để được thêm."));

    World::get().memberships = Json::array({membershipRow(kStoreA, QStringLiteral("Quán Mới"), QStringLiteral("waiter"))});
    cta->_checkMembership();
    // Once the store is adopted the header drops the prompt, so cta is not touched from here on
    // and the message is looked up from the window.
    ASSERT_TRUE(testsupport::waitUntil([&] { return container().read(app::sessionProvider)->storeId == kStoreA; }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return platform::ui::Snack::currentText(root) == QStringLiteral("✅ Đã kết nối quán: Quán Mới"); }));
}

// Unlike the feed's comparison, the key is case-sensitive: "waiter" and "Waiter" lead to two
// providers, while equal keys built separately share one.
TEST(DashboardStoreRoleKey, EqualityAndHash) {
    using app::dashboard::StoreRoleKey;
    const StoreRoleKey a{QStringLiteral("s1"), QStringLiteral("waiter")};
    const StoreRoleKey b{QStringLiteral("s1"), QStringLiteral("waiter")};
    const StoreRoleKey c{QStringLiteral("s1"), QStringLiteral("Waiter")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, c);
    EXPECT_EQ(app::dashboard::_staffPermsProvider(a).base(), app::dashboard::_staffPermsProvider(b).base());
    EXPECT_NE(app::dashboard::_staffPermsProvider(a).base(), app::dashboard::_staffPermsProvider(c).base());
}
