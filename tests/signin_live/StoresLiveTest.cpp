// Creating and joining stores, logging in with memberships, store codes, and what a member of one store sees
// of another.
#include "LiveFixture.h"

#include "core/services/AuthErrors.h"
#include "platform/backend/RepositoryBase.h"

#include <QRegularExpression>

using app::CreateStoreResult;
using app::UserAuthService;
using testsupport::runSync;

namespace {
// What a repository reads: the current store from the preferences, filtered explicitly.
QCoro::Task<Json> currentStoreNotes() {
    // The store id is taken from the preferences on each call, so a test steers this read by
    // rewriting them and calling `Prefs::resetForTests`.
    const std::optional<QString> store = co_await platform::backend::storeId();
    auto query = platform::backend::sb().from(QStringLiteral("t_notes"));
    // `query` is a named local, so it lives in the coroutine's frame until the awaited `execute`
    // has finished.
    query.select(QStringLiteral("body")).eq(QStringLiteral("store_id"), store.value_or(QString()).toStdString());
    const Json rows = co_await query.execute();
    co_return rows;
}

// Tests switch between accounts on one client, and `create` leaves its owner as the current one,
// with the new store in the preferences. Whoever acts next has to be set with `actAs`.
class Stores : public livetest::LiveFixture {
protected:
    CreateStoreResult create(const livetest::Account &owner, const QString &name) {
        // The back end creates a store only for the caller, so the owner's token must be on the
        // client before the call.
        actAs(owner);
        return runSync(UserAuthService::createStore(name, owner.id));
    }
};
} // namespace

TEST_F(Stores, CreateJoinAndLoginWithMemberships) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ"));
    // The spaces around the name are there to be trimmed; the preferences below hold "Quán Trà"
    // without them.
    const CreateStoreResult created = create(owner, QStringLiteral("  Quán Trà  "));
    ASSERT_TRUE(created.isSuccess) << created.errorMessage.value_or(QString()).toStdString();
    // Four characters follow "VL-", drawn from letters and digits without I, O, 0 and 1, which
    // leaves 24 letters and 8 digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^VL-[A-HJ-NP-Z2-9]{4}$")).match(*created.storeCode).hasMatch());
    EXPECT_EQ(pref("auth_store_id"), *created.storeId);
    EXPECT_EQ(pref("auth_store_name"), QStringLiteral("Quán Trà"));
    EXPECT_EQ(pref("auth_role"), QStringLiteral("owner"));
    EXPECT_EQ(fake->prefs["auth_is_owner"], true);
    // Status and owner are joined into one text, so a single scalar checks both.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT status || '/' || owner_user_id FROM stores WHERE id = $1"), {*created.storeId}),
              QStringLiteral("active/") + owner.id);

    const livetest::Account staff = registerAccount(QStringLiteral("Phục vụ"));
    actAs(staff);
    // "0" is never drawn, so this code belongs to no store
    CreateStoreResult joined = runSync(UserAuthService::joinStoreByCode(QStringLiteral("vl-zz0z"), staff.id));
    // The message repeats the code in upper case although it was typed as "vl-zz0z".
    EXPECT_EQ(joined.errorMessage,
              QStringLiteral("Mã quán \"VL-ZZ0Z\" không tồn tại.\nVui lòng kiểm tra lại hoặc hỏi chủ quán."));
    // Padding and lower case are both undone before the lookup, and the result below carries the
    // code as the store has it.
    joined = runSync(UserAuthService::joinStoreByCode(QStringLiteral("  ") + created.storeCode->toLower() + QStringLiteral(" "),
                                                      staff.id));
    ASSERT_TRUE(joined.isSuccess) << joined.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(joined.storeId, created.storeId);
    EXPECT_EQ(joined.storeCode, created.storeCode);
    EXPECT_EQ(pref("auth_store_name"), QStringLiteral("Quán Trà"));
    EXPECT_EQ(pref("auth_role"), QStringLiteral("waiter"));
    EXPECT_EQ(fake->prefs["auth_is_owner"], false);

    joined = runSync(UserAuthService::joinStoreByCode(*created.storeCode, staff.id));
    EXPECT_EQ(joined.errorMessage, QStringLiteral("Bạn đã là thành viên của quán này rồi."));
    // The owner and the staff member make two; the refused second join added no row.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM store_members WHERE store_id = $1"), {*created.storeId}), "2");

    // the staff member's own store as a second membership
    const CreateStoreResult second = create(staff, QStringLiteral("Quán Hai"));
    ASSERT_TRUE(second.isSuccess);

    // Clearing the preferences here matters for the last check of this login: `auth_store_id` is
    // missing because login chose no store, not because an older value happened to be absent.
    actAs({});
    app::AuthResult login = runSync(UserAuthService::login(staff.phone, staff.password));
    ASSERT_TRUE(login.isSuccess);
    ASSERT_EQ(login.stores.size(), 2);
    // The joined store comes before the one created later, and each membership has its own role:
    // waiter here, owner in the next.
    EXPECT_EQ(login.stores[0], (app::StoreMembership{*created.storeId, "Quán Trà", *created.storeCode, "waiter", false}));
    EXPECT_EQ(login.stores[1].role, QStringLiteral("owner"));
    // With two memberships login picks none and leaves the choice to the user.
    EXPECT_FALSE(login.selectedStore.has_value());
    EXPECT_FALSE(fake->prefs.contains("auth_store_id"));

    actAs({});
    login = runSync(UserAuthService::login(owner.phone, owner.password));
    // The owner has a single membership, so login selects it and writes its keys to the
    // preferences.
    ASSERT_TRUE(login.selectedStore.has_value());
    EXPECT_EQ(login.selectedStore->storeId, *created.storeId);
    EXPECT_EQ(pref("auth_store_code"), *created.storeCode);
    EXPECT_EQ(fake->prefs["auth_is_owner"], true);
    // the first membership, for the signed-in user only
    const std::optional<app::StoreMembership> first = runSync(UserAuthService::fetchStoreMembership(owner.id));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->storeId, *created.storeId);
    // The owner is still signed in. The staff member has two memberships, yet asking with that id
    // gives nothing.
    EXPECT_FALSE(runSync(UserAuthService::fetchStoreMembership(staff.id)).has_value());
}

TEST_F(Stores, LockedStoresRefuseJoiningEvenTheirMembers) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ"));
    const CreateStoreResult created = create(owner, QStringLiteral("Quán Khóa"));
    ASSERT_TRUE(created.isSuccess);
    const livetest::Account staff = registerAccount(QStringLiteral("NV"));
    for (const char *status : {"suspended", "deleted"}) {
        be->query(QStringLiteral("UPDATE stores SET status = $1 WHERE id = $2 RETURNING id"),
                  {QString::fromLatin1(status), *created.storeId});
        // The owner already belongs to the store and the staff member does not, but both get the
        // same message. The lock is therefore tested before membership, which would otherwise tell
        // the owner about being a member already.
        for (const livetest::Account *who : {&owner, &staff}) {
            actAs(*who);
            EXPECT_EQ(runSync(UserAuthService::joinStoreByCode(*created.storeCode, who->id)).errorMessage,
                      QStringLiteral("Quán này đã bị khóa hoặc ngừng hoạt động."))
                << status;
        }
    }
    // A store without a status counts as open. The staff member's earlier tries were refused
    // without leaving a membership, so this join is a first one.
    be->query(QStringLiteral("UPDATE stores SET status = NULL WHERE id = $1 RETURNING id"), {*created.storeId});
    actAs(staff);
    EXPECT_TRUE(runSync(UserAuthService::joinStoreByCode(*created.storeCode, staff.id)).isSuccess);
}

TEST_F(Stores, TakenCodesAreReplacedAndCodeGuessingIsLimited) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ"));
    const CreateStoreResult first = create(owner, QStringLiteral("Một"));
    ASSERT_TRUE(first.isSuccess);
    // the device's code is taken: the back end draws another
    const Json row = rpc(QStringLiteral("create_store"),
                         Json{{"p_name", "Hai"}, {"p_store_code", first.storeCode->toStdString()}});
    // The request named the first store's code itself, through the RPC, because `createStore`
    // offers no way to choose one.
    const QString code = velico::jsonString(row, "store_code");
    EXPECT_NE(code, *first.storeCode);
    // "VL-" and four characters, the same shape as a code from `createStore`.
    EXPECT_EQ(code.size(), 7);
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM stores WHERE store_code = $1"), {*first.storeCode}), "1");
    // a store is created only for the caller
    const livetest::Account other = registerAccount(QStringLiteral("Khác"));
    // Registering `other` left that account's token on the client. Without switching back, the
    // next call would be `other` creating a store for itself and would prove nothing.
    actAs(owner);
    EXPECT_FALSE(runSync(UserAuthService::createStore(QStringLiteral("Giả"), other.id)).isSuccess);

    actAs(other);
    // "0" is in no store's code, so all five are misses, and this account has tried no code
    // before.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(runSync(UserAuthService::joinStoreByCode(QStringLiteral("VL-0000"), other.id)).isSuccess);
    // The code is a real one, so only the five misses can have caused the refusal.
    EXPECT_EQ(runSync(UserAuthService::joinStoreByCode(*first.storeCode, other.id)).errorMessage,
              QStringLiteral("Thử sai quá nhiều lần. Vui lòng thử lại sau 10 phút."));
}

TEST_F(Stores, AMemberOfOneStoreSeesNothingOfAnother) {
    // The table is kept if it already exists and is not dropped here. Rows from earlier runs do no
    // harm, since the checks concern two stores made anew. It is put under the store rules before
    // any row goes in.
    be->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS public.t_notes (id uuid PRIMARY KEY DEFAULT gen_random_uuid(),"
                            " store_id uuid NOT NULL REFERENCES public.stores (id), body text);"
                            "SELECT private.secure_store_table('public.t_notes');"));
    const livetest::Account a = registerAccount(QStringLiteral("A"));
    const CreateStoreResult storeA = create(a, QStringLiteral("Quán A"));
    const livetest::Account b = registerAccount(QStringLiteral("B"));
    const CreateStoreResult storeB = create(b, QStringLiteral("Quán B"));
    ASSERT_TRUE(storeA.isSuccess && storeB.isSuccess);
    // Written through `be`, not as a member, so that each store has one row whoever the client
    // stands for.
    be->query(QStringLiteral("INSERT INTO t_notes (store_id, body) VALUES ($1, 'a'), ($2, 'b') RETURNING id"),
              {*storeA.storeId, *storeB.storeId});

    // A writes B's id into the preferences and the header
    actAs(a);
    // Comes after `actAs`, which would empty these values again, and before the reset, so that the
    // next read picks them up. The token remains A's; only the claimed store is B's.
    fake->prefs = {{"auth_user_id", a.id.toStdString()}, {"auth_store_id", storeB.storeId->toStdString()}};
    platform::Prefs::resetForTests();
    client->setHeader("x-store-id", storeB.storeId->toUtf8());
    // The query filters on B's store, where a row does exist, so an empty array means that the
    // back end withheld it.
    EXPECT_EQ(runSync(currentStoreNotes()), Json::array());
    auto stores = client->from(QStringLiteral("stores"));
    stores.select(QStringLiteral("id")).eq(QStringLiteral("id"), storeB.storeId->toStdString());
    EXPECT_EQ(runSync(stores.execute()), Json::array());
    auto members = client->from(QStringLiteral("store_members"));
    members.select(QStringLiteral("user_id")).eq(QStringLiteral("store_id"), storeB.storeId->toStdString());
    EXPECT_EQ(runSync(members.execute()), Json::array());
    auto insert = client->from(QStringLiteral("t_notes"));
    insert.insert(Json{{"store_id", storeB.storeId->toStdString()}, {"body", "x"}});
    // Reads of a foreign store come back empty, while a write is an error the caller gets to see.
    EXPECT_THROW(runSync(insert.execute()), platform::backend::BackendError);
    EXPECT_FALSE(runSync(UserAuthService::verifyManagerQuickPin(*storeB.storeId, QStringLiteral("1234"))).has_value());
    // the own store is readable with its header
    client->setHeader("x-store-id", storeA.storeId->toUtf8());
    auto own = client->from(QStringLiteral("t_notes"));
    own.select(QStringLiteral("body"));
    // This query has no store filter, so that only "a" comes back is the back end's doing.
    EXPECT_EQ(runSync(own.execute()), Json::parse(R"([{"body":"a"}])"));
    // Counted through `be`, since A's client sees none of B's rows: only the "b" from the setup is
    // there, so the refused insert left nothing behind.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT count(*) FROM t_notes WHERE store_id = $1"), {*storeB.storeId}), "1");
}
