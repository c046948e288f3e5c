// The manager quick PIN: setting it, asking whether one is set, and approvals by the back end.
#include "LiveFixture.h"

#include "core/services/AuthErrors.h"

using app::UserAuthService;
using testsupport::runSync;

namespace {

// Every helper here changes which account the shared client and preferences stand for, and that
// state stays after the helper returns. `approve` asks as whoever was last signed in, so a test
// calls `signIn` for the asking account once its PINs are set.
class QuickPin : public livetest::LiveFixture {
protected:
    // Signs the account in on this device (session keys and token), as login does.
    void signIn(const livetest::Account &a) {
        // Empties the preferences and the client's token first, so the session checked afterwards
        // comes from this login and not from the account before it.
        actAs({});
        const app::AuthResult r = runSync(UserAuthService::login(a.phone, a.password));
        // A fatal assertion in a helper returns from the helper only; the calling test runs on
        // with the failure recorded.
        ASSERT_TRUE(r.isSuccess) << r.errorMessage.value_or(QString()).toStdString();
    }
    // Leaves `a` signed in, because the PIN is set for the session's own account.
    void setPin(const livetest::Account &a, const QString &pin) {
        signIn(a);
        ASSERT_TRUE(runSync(UserAuthService::updateQuickPin(pin)));
    }
    // Writes the role straight into the database, and only on an existing membership row, so the
    // account must have joined the store first.
    void setRole(const livetest::Account &a, const QString &store, const QString &role) {
        be->query(QStringLiteral("UPDATE store_members SET role = $1 WHERE user_id = $2 AND store_id = $3 RETURNING id"),
                  {role, a.id, store});
    }
    // Only the token is put on the client here, with no login; a test that needs full session keys
    // calls `signIn` later.
    void join(const livetest::Account &a, const QString &code) {
        actAs(a);
        ASSERT_TRUE(runSync(UserAuthService::joinStoreByCode(code, a.id)).isSuccess);
    }
    // Carries the approver or nothing; a refusal's text is only visible through
    // `checkManagerQuickPin`.
    std::optional<app::ManagerApproval> approve(const QString &store, const QString &pin) {
        return runSync(UserAuthService::verifyManagerQuickPin(store, pin));
    }
};

} // namespace

TEST_F(QuickPin, SetAndAskWithoutRevealingIt) {
    const livetest::Account a = registerAccount(QStringLiteral("An"));
    signIn(a);
    // A new account has no PIN, so the true answer two lines on can only come from the update
    // between them.
    EXPECT_FALSE(runSync(UserAuthService::hasQuickPin()));
    EXPECT_TRUE(runSync(UserAuthService::updateQuickPin(QStringLiteral("1234"))));
    EXPECT_TRUE(runSync(UserAuthService::hasQuickPin()));
    const QString stored = be->scalar(QStringLiteral("SELECT quick_pin FROM user_accounts WHERE id = $1"), {a.id});
    // "$2" opens a bcrypt hash, so the column holds neither the typed "1234" nor anything it can
    // be read from.
    EXPECT_TRUE(stored.startsWith(QLatin1String("$2")));
    // a session whose account is gone: nothing changes, still true
    const livetest::Account gone = registerAccount(QStringLiteral("Đã xoá"));
    // Login needs the row, so signing in comes before the delete; the session then outlives its
    // account.
    signIn(gone);
    be->query(QStringLiteral("DELETE FROM user_accounts WHERE id = $1 RETURNING id"), {gone.id});
    EXPECT_TRUE(runSync(UserAuthService::updateQuickPin(QStringLiteral("9999"))));
    EXPECT_FALSE(runSync(UserAuthService::hasQuickPin()));
    // "9999" must not land on another account: An's hash is still exactly the one read earlier.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT quick_pin FROM user_accounts WHERE id = $1"), {a.id}), stored);
    // no session: false without a call
    fake->prefs = Json::object();
    // The token stays on the client, so it is the missing session keys that decide. The same
    // update returned true for the deleted account while those keys were present.
    platform::Prefs::resetForTests();
    EXPECT_FALSE(runSync(UserAuthService::hasQuickPin()));
    EXPECT_FALSE(runSync(UserAuthService::updateQuickPin(QStringLiteral("1234"))));
}

TEST_F(QuickPin, ApprovalsFollowTheApproverRules) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ Quán"));
    actAs(owner);
    const app::CreateStoreResult store = runSync(UserAuthService::createStore(QStringLiteral("Quán PIN"), owner.id));
    ASSERT_TRUE(store.isSuccess);
    const QString s = *store.storeId;
    const livetest::Account waiter = registerAccount(QStringLiteral("Phục vụ"));
    const livetest::Account cashier = registerAccount(QStringLiteral("Thu ngân"));
    const livetest::Account shiftLead = registerAccount(QStringLiteral("Trưởng ca"));
    join(waiter, *store.storeCode);
    join(cashier, *store.storeCode);
    join(shiftLead, *store.storeCode);
    // The waiter keeps the role that joining gave; these two get theirs after `join`, which
    // creates the rows being updated.
    setRole(cashier, s, QStringLiteral("Thu ngân"));
    setRole(shiftLead, s, QStringLiteral("Quản lý ca"));

    setPin(owner, QStringLiteral("1234"));
    setPin(cashier, QStringLiteral("5555"));
    setPin(shiftLead, QStringLiteral("7777"));

    // The last `setPin` left the shift lead signed in; the approvals are to be asked for by
    // someone who cannot approve.
    signIn(waiter);
    EXPECT_EQ(approve(s, QStringLiteral("1234")), (app::ManagerApproval{owner.id, "Chủ Quán"}));
    EXPECT_EQ(approve(s, QStringLiteral("7777")), (app::ManagerApproval{shiftLead.id, "Trưởng ca"}));
    EXPECT_FALSE(approve(s, QStringLiteral("5555")).has_value());   // a cashier cannot approve
    EXPECT_FALSE(approve(s, QStringLiteral("0000")).has_value());

    // an owner flag approves whatever the role text; a name that is missing reads "Quản lý"
    setRole(owner, s, QStringLiteral("waiter"));
    be->query(QStringLiteral("UPDATE user_accounts SET display_name = NULL WHERE id = $1 RETURNING id"), {owner.id});
    // Only the role text was changed to "waiter", so the approval rests on the owner flag set when
    // the store was created.
    EXPECT_EQ(approve(s, QStringLiteral("1234")), (app::ManagerApproval{owner.id, "Quản lý"}));

    // two approvers with the same PIN: the first member of the store wins
    setPin(shiftLead, QStringLiteral("1234"));
    signIn(waiter);
    // The owner became a member by creating the store, before the shift lead joined, and therefore
    // comes first.
    EXPECT_EQ(approve(s, QStringLiteral("1234"))->id, owner.id);
}

TEST_F(QuickPin, TheSixthWrongPinInARowIsRefused) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ"));
    actAs(owner);
    const app::CreateStoreResult store = runSync(UserAuthService::createStore(QStringLiteral("Quán"), owner.id));
    ASSERT_TRUE(store.isSuccess);
    setPin(owner, QStringLiteral("2468"));
    const livetest::Account waiter = registerAccount(QStringLiteral("NV"));
    join(waiter, *store.storeCode);
    signIn(waiter);

    // a right PIN clears the count
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(approve(*store.storeId, QStringLiteral("1111")).has_value());
    // Four misses came before this right PIN and five follow. Had the four still counted, the
    // second of the five would already be the sixth miss and carry a refusal.
    EXPECT_TRUE(approve(*store.storeId, QStringLiteral("2468")).has_value());
    for (int i = 0; i < 5; ++i) {
        const app::ManagerApprovalCheck c = runSync(UserAuthService::checkManagerQuickPin(*store.storeId, "1111"));
        EXPECT_FALSE(c.approver.has_value());
        EXPECT_TRUE(c.refusal.isEmpty()) << i;
    }
    // Sent with the right PIN, so the refusal comes from the five misses before it and not from
    // comparing PINs.
    const app::ManagerApprovalCheck sixth = runSync(UserAuthService::checkManagerQuickPin(*store.storeId, "2468"));
    EXPECT_FALSE(sixth.approver.has_value());
    EXPECT_EQ(sixth.refusal, QStringLiteral("Thử sai quá nhiều lần. Vui lòng thử lại sau 10 phút."));
}

TEST_F(QuickPin, OlderPlainPinsStillApprove) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ"));
    actAs(owner);
    const app::CreateStoreResult store = runSync(UserAuthService::createStore(QStringLiteral("Quán"), owner.id));
    const QString phone = normalised(owner.phone);
    // Bypasses `updateQuickPin`, which would store the "$2" form, and writes a `_hashPassword`
    // value made from the normalised phone and the PIN instead.
    be->query(QStringLiteral("UPDATE user_accounts SET quick_pin = $1 WHERE id = $2 RETURNING id"),
              {UserAuthService::_hashPassword(phone, QStringLiteral("1357")), owner.id});
    signIn(owner);
    EXPECT_TRUE(approve(*store.storeId, QStringLiteral("1357")).has_value());
    // By the time the approval has passed, the old value has been replaced by a "$2" hash.
    EXPECT_TRUE(be->scalar(QStringLiteral("SELECT quick_pin FROM user_accounts WHERE id = $1"), {owner.id})
                    .startsWith(QLatin1String("$2")));
}
