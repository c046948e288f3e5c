/*
 * Checks that the session cell and its mirrors stay in step: the logger's store and staff name,
 * the client's default x-store-id header and the stored preferences. Installing or clearing a
 * session changes the cell, logger and header, while a store switch also writes preferences first.
 * Repositories take their store from the preferences, so several tests fill those by hand before
 * sending a request. The last test reads a session back from the stored keys without the shared
 * fixture.
 */
#include "AppcoreFixture.h"

#include "core/providers/AppProviders.h"
#include "core/providers/SessionProvider.h"
#include "support/LogCapture.h"
#include "platform/facades/Prefs.h"
#include "platform/backend/RepositoryBase.h"

using namespace app;
using namespace appcoretest;
using testsupport::runSync;

namespace {

// Store id, name and code come and go together: std::nullopt leaves all three unset. An empty
// QString still counts as a given store, so lan(QString()) has an empty id with a name and code.
SessionData lan(std::optional<QString> store) {
    SessionData s;
    s.userId = QStringLiteral("u-1");
    s.phone = QStringLiteral("+84901234567");
    s.userName = QStringLiteral("Lan");
    s.storeId = store;
    s.storeName = store ? std::optional<QString>(QStringLiteral("Quán A")) : std::nullopt;
    s.storeCode = store ? std::optional<QString>(QStringLiteral("VL-AB12")) : std::nullopt;
    s.role = QStringLiteral("cashier");
    return s;
}

// The role and owner flag differ from those of lan(), so a switch that forgot either would be
// noticed.
StoreMembership storeB() { return {QStringLiteral("store-b"), QStringLiteral("Quán B"), QStringLiteral("VL-XY34"), QStringLiteral("manager"), true}; }

} // namespace

class SessionTest : public AppcoreTest {
protected:
    SessionNotifier &session() { return container().notifier(sessionProvider); }
    std::optional<QByteArray> defaultStoreHeader() const {
        // Absent and empty are kept apart: no such header gives std::nullopt, a header with an
        // empty value gives an empty array.
        for (const auto &h : client->headers())
            if (h.first == "x-store-id") return h.second;
        return std::nullopt;
    }
    // One settings read through the repository; what x-store-id it carried (none: absent).
    std::optional<QByteArray> headerOfARepositoryRequest() {
        // The count is taken first so that a read that sends nothing is not mistaken for an
        // earlier request. The result is std::nullopt both when no request went out and when one
        // went out without the header.
        const qsizetype before = server.requests.size();
        runSync(container().read(settingsRepositoryProvider)->get(QStringLiteral("shop_name")));
        if (server.requests.size() == before) return std::nullopt;
        const Recorded &r = server.requests.last();
        return r.hasHeader("x-store-id") ? std::optional<QByteArray>(r.header("x-store-id")) : std::nullopt;
    }
    // A missing key and a value that is not text both give an empty string, so the boolean
    // auth_is_owner has to be compared on the map itself.
    QString pref(const char *key) const {
        const Json v = fake->prefs.value(key, Json());
        return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
    }
};

TEST_F(SessionTest, InstallingSetsCellLoggerAndHeaderButNoPreference) {
    EXPECT_FALSE(container().read(sessionProvider).has_value());
    EXPECT_FALSE(container().read(hasStoreProvider));

    session().setSession(lan(QStringLiteral("store-a")));
    EXPECT_EQ(container().read(sessionProvider), lan(QStringLiteral("store-a")));
    EXPECT_TRUE(container().read(hasStoreProvider));
    EXPECT_EQ(AppLogger::storeId, QStringLiteral("store-a"));
    EXPECT_EQ(AppLogger::staffName, QStringLiteral("Lan"));
    EXPECT_EQ(defaultStoreHeader(), QByteArray("store-a"));
    // Installing a session must not store anything; the key set below is the test's own, there to
    // give the repository a store.
    EXPECT_TRUE(fake->prefs.empty());

    fake->prefs["auth_store_id"] = "store-a";
    EXPECT_EQ(headerOfARepositoryRequest(), QByteArray("store-a"));
}

TEST_F(SessionTest, ASessionWithoutStoreRemovesTheHeaderAndTheNextOneSetsItAgain) {
    session().setSession(lan(QStringLiteral("store-a")));
    // Replacing the session, without a clear in between, must also take away what the previous
    // store left in the header and logger.
    session().setSession(lan(std::nullopt));
    EXPECT_FALSE(container().read(hasStoreProvider));
    EXPECT_EQ(defaultStoreHeader(), std::nullopt);
    EXPECT_EQ(AppLogger::storeId, std::nullopt);

    session().setSession(lan(QString()));  // an empty store id is still a store
    EXPECT_TRUE(container().read(hasStoreProvider));
    session().setSession(lan(QStringLiteral("store-c")));
    EXPECT_EQ(defaultStoreHeader(), QByteArray("store-c"));
}

TEST_F(SessionTest, SwitchingTheStoreWritesItsKeysThenMirrors) {
    // The old values are stored first, so each check after the switch shows a real change, and the
    // owner flag shows that it was left alone.
    fake->prefs["auth_store_id"] = "store-a";
    fake->prefs["auth_role"] = "cashier";
    fake->prefs["auth_is_owner"] = false;
    session().setSession(lan(QStringLiteral("store-a")));

    runSync(session().updateStore(storeB()));
    const SessionData now = *container().read(sessionProvider);
    // The user's fields survive the switch; the store, role and owner flag come from the
    // membership.
    EXPECT_EQ(now.userId, "u-1");
    EXPECT_EQ(now.userName, "Lan");
    EXPECT_EQ(now.storeId, QStringLiteral("store-b"));
    EXPECT_EQ(now.storeName, QStringLiteral("Quán B"));
    EXPECT_EQ(now.storeCode, QStringLiteral("VL-XY34"));
    EXPECT_EQ(now.role, "manager");
    EXPECT_TRUE(now.isOwner);

    EXPECT_EQ(pref("auth_store_id"), "store-b");
    EXPECT_EQ(pref("auth_store_code"), "VL-XY34");
    EXPECT_EQ(pref("auth_store_name"), "Quán B");
    EXPECT_EQ(pref("auth_role"), "manager");
    EXPECT_EQ(fake->prefs["auth_is_owner"], false);  // written by the store selection, not here
    // One write each for the store's id, code, name and role.
    EXPECT_EQ(fake->count("setString"), 4);

    EXPECT_EQ(AppLogger::storeId, QStringLiteral("store-b"));
    EXPECT_EQ(AppLogger::staffName, QStringLiteral("Lan"));
    EXPECT_EQ(defaultStoreHeader(), QByteArray("store-b"));
    EXPECT_EQ(headerOfARepositoryRequest(), QByteArray("store-b"));
    // The store reaches the back end twice, as the header and as a filter in the query, and both
    // must name the new one.
    EXPECT_EQ(server.requests.last().query.contains("store_id=eq.store-b"), true);
}

TEST_F(SessionTest, CellsThatReadAgainOnTheSwitchSeeTheNewStore) {
    fake->prefs["auth_store_id"] = "store-a";
    session().setSession(lan(QStringLiteral("store-a")));
    // Prefs is loaded here, while store-a is still stored, and not for the first time inside the
    // listener.
    runSync(platform::Prefs::instance());
    // what a cell sees the moment the session changes: the store of the preferences and the default header
    std::optional<QString> seenStore;
    std::optional<QByteArray> seenHeader;
    // The listener captures both values at the moment of the change, not after updateStore has
    // returned. It therefore checks the order: preferences and header first, session cell last. In
    // the other order a cell that reads again on the change would still fetch for store-a.
    auto sub = container().listen(sessionProvider, [&](const std::optional<SessionData> &) {
        seenStore = runSync(platform::backend::storeId());
        seenHeader = defaultStoreHeader();
    });
    runSync(session().updateStore(storeB()));
    EXPECT_EQ(seenStore, QStringLiteral("store-b"));
    EXPECT_EQ(seenHeader, QByteArray("store-b"));
}

TEST_F(SessionTest, SwitchingWhileSignedOutChangesNothing) {
    // Put on the client directly, as no session is installed. Its survival shows that a switch
    // without a session leaves the header untouched.
    client->setHeader("x-store-id", "left-over");
    runSync(session().updateStore(storeB()));
    EXPECT_FALSE(container().read(sessionProvider).has_value());
    EXPECT_EQ(fake->count("setString"), 0);
    EXPECT_EQ(defaultStoreHeader(), QByteArray("left-over"));
    EXPECT_EQ(AppLogger::storeId, std::nullopt);
}

TEST_F(SessionTest, AFailedPreferenceWriteIsPrintedAndTheSwitchStillCompletes) {
    session().setSession(lan(QStringLiteral("store-a")));
    // With the first write failing, the cell, logger and header must still move to store-b, so the
    // running application is not left between two stores.
    fake->prefsWriteFails = true;
    testsupport::LogCapture log;
    runSync(session().updateStore(storeB()));
    EXPECT_EQ(log.count("[SessionNotifier] Failed to save store info to prefs: "), 1);
    EXPECT_EQ(fake->count("setString"), 1);  // the later writes are skipped
    EXPECT_EQ(container().read(sessionProvider)->storeId, QStringLiteral("store-b"));
    EXPECT_EQ(AppLogger::storeId, QStringLiteral("store-b"));
    EXPECT_EQ(defaultStoreHeader(), QByteArray("store-b"));
}

TEST_F(SessionTest, ARoleChangeStaysInMemory) {
    fake->prefs["auth_role"] = "cashier";
    session().setSession(lan(QStringLiteral("store-a")));
    int hasStoreChanges = 0;
    auto sub = container().listen(hasStoreProvider, [&](bool) { ++hasStoreChanges; });
    // The session cell changes here but the derived has-store value stays true, so its listener
    // must not be called.
    session().setSession(container().read(sessionProvider)->withRole(QStringLiteral("manager")));
    EXPECT_EQ(container().read(sessionProvider)->role, "manager");
    EXPECT_TRUE(container().read(hasStoreProvider));
    EXPECT_EQ(hasStoreChanges, 0);
    // The stored role keeps its old value: setSession alone does not persist a role.
    EXPECT_EQ(pref("auth_role"), "cashier");
}

TEST_F(SessionTest, ClearingSignsOutAndLaterRequestsCarryNoStore) {
    session().setSession(lan(QStringLiteral("store-a")));
    session().clear();
    EXPECT_FALSE(container().read(sessionProvider).has_value());
    EXPECT_FALSE(container().read(hasStoreProvider));
    EXPECT_EQ(AppLogger::storeId, std::nullopt);
    EXPECT_EQ(AppLogger::staffName, std::nullopt);
    EXPECT_EQ(defaultStoreHeader(), std::nullopt);

    fake->prefs["store_id"] = "legacy-store";  // a repository still finds a store through the legacy key
    EXPECT_EQ(headerOfARepositoryRequest(), std::nullopt);
}

TEST_F(SessionTest, WithoutAClientTheMirrorsAreSkippedSilently) {
    // With no client there is no header to set or remove. The logger must still get the store, and
    // neither setSession nor clear may fail.
    platform::backend::BackendClient::setInstanceForTests(nullptr);
    session().setSession(lan(QStringLiteral("store-a")));
    EXPECT_EQ(AppLogger::storeId, QStringLiteral("store-a"));
    session().clear();
    EXPECT_FALSE(container().read(sessionProvider).has_value());
}

TEST(StoredSession, ReadsTheAuthKeysOnly) {
    testsupport::AppEnvironment env;
    testsupport::FakePlugins &fake = env.fake();
    // A store id under the old key alone makes no session; the user id under auth_user_id is what
    // decides.
    fake.prefs["store_id"] = "legacy";
    platform::Prefs *prefs = runSync(platform::Prefs::instance());
    EXPECT_FALSE(storedSession(*prefs).has_value());

    fake.prefs["auth_user_id"] = "u-9";
    // The fake's map is changed behind the back of Prefs, so a reload is needed before the new
    // values are read.
    runSync(prefs->reload());
    const std::optional<SessionData> only = storedSession(*prefs);
    ASSERT_TRUE(only.has_value());
    EXPECT_EQ(only->userId, "u-9");
    // Missing texts come back empty, a missing store stays unset and a missing owner flag reads as
    // false.
    EXPECT_TRUE(only->phone.isEmpty() && only->userName.isEmpty() && only->role.isEmpty());
    EXPECT_FALSE(only->storeId.has_value());
    EXPECT_FALSE(only->isOwner);

    fake.prefs["auth_store_id"] = "s-1";
    fake.prefs["auth_is_owner"] = true;
    runSync(prefs->reload());
    EXPECT_EQ(storedSession(*prefs)->storeId, QStringLiteral("s-1"));
    EXPECT_TRUE(storedSession(*prefs)->isOwner);
}
