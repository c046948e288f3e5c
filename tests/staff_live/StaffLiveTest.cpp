// Members by phone, role changes seen by the member's device, removal, and who may do these.
#include "core/services/staff/StaffSyncService.h"
#include "core/services/staff/StoreRoleService.h"
#include "platform/errors/AppError.h"
#include "staff_live/StaffFixture.h"
#include "support/HttpClient.h"
#include "support/LogCapture.h"
#include "support/TcpProxy.h"

#include <QUuid>

using namespace stafftest;
using app::StaffService;

namespace {

// The member's own device: its own client, token and listener.
struct MemberDevice {
    // `url`: where the device reaches the back end (empty: directly).
    MemberDevice(testsupport::TestBackend *be, const livetest::Account &a, const QString &storeId, const QString &role,
                 const QString &url = QString()) {
        // A test can pass a proxy's address as `url` to disturb this device's traffic alone, while
        // the fixture's own client is left untouched.
        client = std::make_unique<platform::backend::BackendClient>(QUrl(url.isEmpty() ? be->baseUrl() : url),
                                                                    QString::fromUtf8(be->anonKey()));
        // The token is set before the listener exists, so whatever start() sends already goes out
        // as the member.
        client->setAccessToken(a.token);
        // The callbacks capture `this` and write into the fields below, so a device has to stay
        // where it was built: moved elsewhere, its listener would still write to the old object.
        sync = std::make_unique<app::StaffSyncService>(
            storeId, a.id, role, [this](QString r) { roles.append(r); }, [this] { ++perms; }, [this] { ++removed; },
            client.get());
        // Waiting for start() is not enough to catch events. Tests also wait for isSubscribed()
        // before they change anything, because a broadcast sent before the channel has joined
        // would be missed.
        testsupport::runSync(sync->start());
    }
    // Declared before `sync`, which is given this client as a bare pointer. Members are destroyed
    // in reverse order, so the listener goes first and never outlives its client.
    std::unique_ptr<platform::backend::BackendClient> client;
    std::unique_ptr<app::StaffSyncService> sync;
    // Keeps each role handed to the callback, in order and with repeats, so a test can tell one
    // delivery from two.
    QStringList roles;
    int perms = 0;
    int removed = 0;
};

} // namespace

// A fresh id for one submission of the add-staff form.
QString addRequestId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The steps build on each other: Lan, once added, is the member that the replay, the reused id and
// the new submission run into. Bình has to stay outside the store, or the member counts and the
// staff list at the end no longer hold.
TEST_F(StaffFixture, AddByPhoneUnknownSuccessRetryAndAlreadyMember) {
    const QString unknown = freshPhone();
    app::AddStaffResult r = testsupport::runSync(
        StaffService::addStaffByPhone(addRequestId(), unknown, QStringLiteral("cashier"), storeId));
    EXPECT_FALSE(r.success);
    // The number is quoted just as it was passed in, and the text is compared whole, line break
    // included.
    EXPECT_EQ(r.error, QStringLiteral("Không tìm thấy tài khoản với số ") + unknown +
                           QString::fromUtf8(".\nNhân viên cần tự đăng ký tài khoản trước."));

    const livetest::Account lan = registerAccount(QString::fromUtf8("Lan"));
    // addStaffByPhone takes no caller id: who adds is decided by the token on the shared client.
    // It is therefore set to the owner's again after each registration, and `stored` checks that
    // the log names the owner.
    client->setAccessToken(owner.token);
    // A fixed clock lets the start date be compared as the literal 2026-03-05. TearDown resets it,
    // even when an ASSERT ends the test early.
    StaffService::setClockForTests([] { return QDateTime(QDate(2026, 3, 5), QTime(8, 0)); });
    // Typed with spaces and the country code without "+".
    const QString typed = QStringLiteral("84 ") + lan.phone.mid(1, 3) + QStringLiteral(" ") + lan.phone.mid(4);
    // Kept in a variable because the retry must send the same id. It is also the id of the log
    // row, as `expected` shows.
    const QString request = addRequestId();
    r = testsupport::runSync(StaffService::addStaffByPhone(request, typed, QStringLiteral("cashier"), storeId));
    ASSERT_TRUE(r.success) << r.error.toStdString();
    EXPECT_EQ(r.displayName, "Lan");
    // Folds membership, profile and log into one string, so a single comparison covers all three
    // tables. A missing profile gives no row through the JOIN, a missing log entry makes the whole
    // text NULL, and a second add_staff entry would show up after a comma.
    const auto stored = [&] {
        // `$1` is bound to the store id by sql(), while `%1` is replaced by arg() before the query
        // is sent, so the two kinds of placeholder do not clash.
        return sql(
            QStringLiteral("SELECT m.role || ':' || m.is_owner || ':' || p.job_desc || ':' || p.start_date || ':' "
                           "|| (SELECT string_agg(l.id || '/' || l.by_user || '/' || l.target_user, ',') "
                           "    FROM public.staff_perm_logs l WHERE l.store_id = $1 AND l.action = 'add_staff') "
                           "FROM public.store_members m JOIN public.staff_profiles p USING (store_id, user_id) "
                           "WHERE m.store_id = $1 AND m.user_id = '%1'")
                .arg(lan.id));
    };
    // The test never passes a job description, so this text is filled in while adding. "false" is
    // is_owner, and the last part is the log entry: its id, who added, who was added.
    const QString expected = QString::fromUtf8("cashier:false:Tiếp nhận đơn hàng, thanh toán và chăm sóc khách hàng "
                                               "tại quầy.:2026-03-05:") +
                             request + QLatin1Char('/') + owner.id + QLatin1Char('/') + lan.id;
    EXPECT_EQ(stored(), expected);

    // The same submission again (its answer was lost): success, nothing written twice.
    r = testsupport::runSync(StaffService::addStaffByPhone(request, typed, QStringLiteral("cashier"), storeId));
    EXPECT_TRUE(r.success) << r.error.toStdString();
    EXPECT_EQ(r.displayName, "Lan");
    // The log is part of this string, so an unchanged value also shows that the retry added no
    // second entry.
    EXPECT_EQ(stored(), expected);
    // The owner has a membership row too: two means the owner and Lan.
    EXPECT_EQ(count("store_members"), 2);

    // The same id for another role never reports the role it did not store.
    r = testsupport::runSync(StaffService::addStaffByPhone(request, typed, QStringLiteral("waiter"), storeId));
    EXPECT_FALSE(r.success);
    // Lan is a member by now, yet the message is about the reused id and not the membership: a
    // known id with different contents takes precedence.
    EXPECT_EQ(r.error, QString::fromUtf8("Yêu cầu này đã được dùng cho một lần thêm nhân viên khác"));

    // A new submission for a member.
    r = testsupport::runSync(
        StaffService::addStaffByPhone(addRequestId(), lan.phone, QStringLiteral("waiter"), storeId));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, QString::fromUtf8("Lan đã là thành viên của quán này."));
    // The refused "waiter" has neither replaced the stored cashier role nor left a log entry.
    EXPECT_EQ(stored(), expected);

    const livetest::Account binh = registerAccount(QString::fromUtf8("Bình"));
    client->setAccessToken(owner.token);
    // Two owner names and a blank. "OwNer" shows that letter case does not get an owner role
    // through, and " " that a role of spaces alone counts as none.
    for (const char *role : {"OwNer", "Chủ quán", " "}) {
        r = testsupport::runSync(
            StaffService::addStaffByPhone(addRequestId(), binh.phone, QString::fromUtf8(role), storeId));
        // The first character tells the blank from the owner names and so picks the message to
        // expect.
        EXPECT_EQ(r.error, QString::fromUtf8(*role == ' ' ? "Vai trò không hợp lệ"
                                                          : "Không thể gán vai trò Chủ quán cho nhân viên mới."))
            << role;
    }
    EXPECT_EQ(count("store_members"), 2);

    const QList<app::StaffMember> staff = testsupport::runSync(StaffService::getStaffList(storeId));
    ASSERT_EQ(staff.size(), 2);
    // Looked up by id, so the test does not depend on the order of the list.
    const auto lanRow = std::find_if(staff.begin(), staff.end(), [&](const auto &m) { return m.id == lan.id; });
    ASSERT_NE(lanRow, staff.end());
    // The list gives the phone in its normalised form, which may differ from the text the account
    // was registered with.
    EXPECT_EQ(lanRow->phone, normalised(lan.phone));
    EXPECT_TRUE(lanRow->startDate.has_value());
    EXPECT_FALSE(lanRow->isOnShift);
}

// A trigger makes the second of several writes fail, to show that the first is undone with it. The
// same request is then repeated without the trigger, and last Lan, now a member, tries to add
// Bình, first as cashier and then as manager.
TEST_F(StaffFixture, AddByPhoneWritesAllOrNothingAndOnlyForManagers) {
    const livetest::Account lan = registerAccount(QString::fromUtf8("Lan"));
    // The profile write fails after the membership was written.
    be->exec(QStringLiteral("CREATE FUNCTION public.refuse_profile() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'hồ sơ bị từ chối'; END $$; "
                            "CREATE TRIGGER refuse_profile BEFORE INSERT ON public.staff_profiles "
                            "FOR EACH ROW EXECUTE FUNCTION public.refuse_profile()"));
    // Drops the function on every way out of the test, early returns included; a trigger left
    // behind would refuse profiles for any later test on this database. IF EXISTS is needed
    // because the test drops the function itself half-way, and CASCADE takes the trigger along.
    struct Restore {
        testsupport::TestBackend *be;
        ~Restore() { be->exec(QStringLiteral("DROP FUNCTION IF EXISTS public.refuse_profile() CASCADE")); }
    } restore{be};
    client->setAccessToken(owner.token);
    // Counted beforehand and compared later, so the test need not know how many rows creating the
    // store left behind.
    const int profiles = count("staff_profiles");
    const int logs = count("staff_perm_logs");
    const QString request = addRequestId();
    app::AddStaffResult r =
        testsupport::runSync(StaffService::addStaffByPhone(request, lan.phone, QStringLiteral("cashier"), storeId));
    EXPECT_FALSE(r.success);
    // The database's own error text reaches the caller, with "Lỗi: " put in front.
    EXPECT_EQ(r.error, QString::fromUtf8("Lỗi: hồ sơ bị từ chối"));
    // The membership insert had gone through before the profile was refused. A row here would make
    // the next attempt answer "already a member" for someone without a profile.
    EXPECT_EQ(count("store_members", QStringLiteral("AND user_id = '%1'").arg(lan.id)), 0);
    EXPECT_EQ(count("staff_profiles"), profiles);
    EXPECT_EQ(count("staff_perm_logs"), logs);

    // Tried again once the store accepts it: added, not "already a member".
    be->exec(QStringLiteral("DROP FUNCTION public.refuse_profile() CASCADE"));
    // The id of the failed attempt is used again on purpose: that attempt must not have left it
    // marked as used, or this would be taken for a replay.
    r = testsupport::runSync(StaffService::addStaffByPhone(request, lan.phone, QStringLiteral("cashier"), storeId));
    EXPECT_TRUE(r.success) << r.error.toStdString();
    EXPECT_EQ(count("staff_profiles"), profiles + 1);
    // One entry for two attempts, since the failed one rolled its log back as well.
    EXPECT_EQ(count("staff_perm_logs", "AND action = 'add_staff'"), 1);

    // A cashier may not add anyone; a manager may.
    const livetest::Account binh = registerAccount(QString::fromUtf8("Bình"));
    // From here on Lan is the caller, with the cashier role she has just been given.
    client->setAccessToken(lan.token);
    r = testsupport::runSync(
        StaffService::addStaffByPhone(addRequestId(), binh.phone, QStringLiteral("cashier"), storeId));
    EXPECT_EQ(r.error, QString::fromUtf8("Lỗi: Chỉ chủ quán hoặc quản lý được thêm nhân viên vào quán này"));
    EXPECT_EQ(count("store_members", QStringLiteral("AND user_id = '%1'").arg(binh.id)), 0);
    // Only the stored role changes; Lan's token stays the same. The next add succeeds, so the
    // right to add follows the current membership row and not something fixed at sign-in.
    be->exec(QStringLiteral("UPDATE public.store_members SET role = 'Quản lý' WHERE user_id = '%1'").arg(lan.id));
    r = testsupport::runSync(
        StaffService::addStaffByPhone(addRequestId(), binh.phone, QStringLiteral("cashier"), storeId));
    EXPECT_TRUE(r.success) << r.error.toStdString();
    // The entry names Lan, who made the call, and not the store's owner.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT by_user FROM public.staff_perm_logs WHERE store_id = $1 AND target_user = '%1'")
                .arg(binh.id)),
        lan.id);
}

// Follows a change from the owner's call through the channel to the member's callback. The
// listener treats an event as a hint: it reads the stored role and calls back only if the two
// agree. The forged event below depends on the real change before it, which left "Thu ngân" in the
// row.
TEST_F(StaffFixture, RoleChangeReachesTheMembersDeviceAsTheStoredRole) {
    const livetest::Account lan = member(QString::fromUtf8("Lan"), QStringLiteral("waiter"));
    MemberDevice device(be, lan, storeId, QStringLiteral("waiter"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return device.sync->isSubscribed(); }));

    // The new role comes before the old one in the arguments: this turns waiter into Thu ngân.
    // member() left the shared client signed in as the owner, so the call is the owner's.
    testsupport::runSync(
        StaffService::updateRole(owner.id, QString::fromUtf8("Thu ngân"), QStringLiteral("waiter"), storeId, lan.id));
    // The event travels over the channel and may arrive after updateRole has returned, hence the
    // wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !device.roles.isEmpty(); }));
    EXPECT_EQ(device.roles, QStringList{QString::fromUtf8("Thu ngân")});
    EXPECT_EQ(count("staff_perm_logs", "AND action = 'role_change'"), 1);

    // A forged event whose role is not the stored one is read back and ignored, and said so.
    testsupport::LogCapture log;
    // This only sends the event and writes no row, so the announced "manager" and the stored "Thu
    // ngân" disagree.
    testsupport::runSync(app::StaffSyncService::broadcastRoleChanged(QStringLiteral("manager"), storeId, lan.id));
    // The log line proves that the event arrived and was handled. Without waiting for it, an
    // unchanged `roles` could simply mean that the event was still on its way.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return log.count(QString::fromUtf8(
                   "[StaffSync] role_changed → manager not applied: the stored role is Thu ngân")) == 1;
    }));
    // Leaves time for a late callback, which the size check below would then catch.
    testsupport::settle(300);
    EXPECT_EQ(device.roles.size(), 1);

    // "owner" in any case is never written.
    testsupport::runSync(
        StaffService::updateRole(owner.id, QStringLiteral("Owner"), QString::fromUtf8("Thu ngân"), storeId, lan.id));
    // The call does not throw: it returns quietly with the row unchanged, and the count below
    // shows that no log entry was made either.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT role FROM public.store_members WHERE store_id = $1 AND user_id = '%1'").arg(lan.id)),
        QString::fromUtf8("Thu ngân"));
    EXPECT_EQ(count("staff_perm_logs", "AND action = 'role_change'"), 1);

    // Permission changes for the listener's role text only (exact), or without a role.
    testsupport::runSync(app::StaffSyncService::broadcastPermsChanged(QStringLiteral("Waiter"), storeId));
    // The device was started as "waiter" and still answers to that text, although the stored role
    // is now Thu ngân. "Waiter", sent first, differs in case and is passed over.
    testsupport::runSync(app::StaffSyncService::broadcastPermsChanged(QStringLiteral("waiter"), storeId));
    ASSERT_TRUE(testsupport::waitUntil([&] { return device.perms == 1; }));
    // The wait above ends at the first callback; this pause gives a second one the chance to
    // appear and fail the count.
    testsupport::settle(200);
    EXPECT_EQ(device.perms, 1);

    testsupport::runSync(StaffService::removeStaff(owner.id, QString::fromUtf8("Lan"), storeId, lan.id));
    ASSERT_TRUE(testsupport::waitUntil([&] { return device.removed == 1; }));
    // The row is deleted and not just marked, as the count takes in any row with her id.
    EXPECT_EQ(count("store_members", QStringLiteral("AND user_id = '%1'").arg(lan.id)), 0);
    EXPECT_EQ(count("staff_perm_logs", "AND action = 'remove_staff'"), 1);
}

// Only the device goes through the proxy, so the owner's write succeeds while the member's
// confirming read can be made to fail. No second event is sent: the role that arrives at the end
// comes from repeating the read after the channel has joined again.
TEST_F(StaffFixture, AConfirmationWhoseReadFailedIsSaidAndReadAgainWhenTheChannelJoinsAgain) {
    const livetest::Account lan = member(QString::fromUtf8("Lan"), QStringLiteral("waiter"));
    // Declared before the device and so destroyed after it, which keeps the proxy there for as
    // long as the device uses it.
    testsupport::TcpProxy proxy(be->port());
    MemberDevice device(be, lan, storeId, QStringLiteral("waiter"), proxy.url());
    ASSERT_TRUE(testsupport::waitUntil([&] { return device.sync->isSubscribed(); }));
    testsupport::LogCapture log;

    // The member's read of their row loses its answer: the role stays, and the log says why.
    proxy.loseAnswersTo("GET /rest/v1/store_members");
    // Sent by the shared client, which does not use the proxy: the row becomes cashier and the
    // event goes out as usual.
    testsupport::runSync(
        StaffService::updateRole(owner.id, QStringLiteral("cashier"), QStringLiteral("waiter"), storeId, lan.id));
    // A failed read calls no callback, so the log line is the only sign that the event was
    // handled.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return log.count(QString::fromUtf8("[StaffSync] role_changed → cashier not confirmed")) == 1; }));
    EXPECT_TRUE(device.roles.isEmpty());

    // The connection drops and comes back: the channel joins again and the row is read again.
    proxy.keepAnswers();
    // Answers have to be let through again before the connections are cut, or the read made on
    // rejoining would be lost too.
    proxy.dropAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !device.roles.isEmpty(); }));
    EXPECT_EQ(device.roles, QStringList{QStringLiteral("cashier")});
    // Exactly once: the open confirmation is repeated a single time.
    EXPECT_EQ(log.count(QString::fromUtf8("[StaffSync] Reading role_changed → cashier again")), 1);
}

// Runs the same kinds of call as waiter, manager and owner by swapping the token on the shared
// client. The three members are made first because member() sets the owner's token each time and
// would undo a swap.
TEST_F(StaffFixture, OnlyOwnerAndManagersChangeStaffAndOnlyTheOwnerGivesOwnerRoles) {
    const livetest::Account waiter = member(QStringLiteral("Bồi"), QStringLiteral("waiter"));
    const livetest::Account cook = member(QStringLiteral("Bếp"), QStringLiteral("kitchen"));
    const livetest::Account boss = member(QStringLiteral("Quản lý Hà"), QString::fromUtf8("Quản lý"));
    // Reads through the test back end and not the shared client, so the answer does not depend on
    // whose token is set.
    const auto roleOf = [&](const livetest::Account &a) {
        return sql(
            QStringLiteral("SELECT role FROM public.store_members WHERE store_id = $1 AND user_id = '%1'").arg(a.id));
    };

    client->setAccessToken(waiter.token);
    EXPECT_ANY_THROW(testsupport::runSync(
        StaffService::updateRole(waiter.id, QStringLiteral("manager"), QStringLiteral("kitchen"), storeId, cook.id)));
    // Raising oneself is tried apart from raising someone else, since a rule that looks only at
    // the target could let one of the two pass.
    EXPECT_ANY_THROW(testsupport::runSync(
        StaffService::updateRole(waiter.id, QStringLiteral("manager"), QStringLiteral("waiter"), storeId, waiter.id)));
    EXPECT_ANY_THROW(testsupport::runSync(StaffService::removeStaff(waiter.id, "Bếp", storeId, cook.id)));
    EXPECT_ANY_THROW(testsupport::runSync(app::StoreRoleService::createRole("#000000", "badge", {}, "X", storeId)));
    EXPECT_ANY_THROW(testsupport::runSync(
        StaffService::setActionPermissions({"pos.checkout"}, QStringLiteral("waiter"), storeId, waiter.id)));
    // An exception alone does not prove that nothing was written, so the rows are checked as well.
    // The permission key is "action_perms_" followed by the role's text.
    EXPECT_EQ(roleOf(cook), "kitchen");
    EXPECT_EQ(roleOf(waiter), "waiter");
    EXPECT_EQ(count("app_settings", "AND key = 'action_perms_waiter'"), 0);

    // A manager manages the staff but gives no owner-level role and cannot touch the owner.
    client->setAccessToken(boss.token);
    testsupport::runSync(
        StaffService::updateRole(boss.id, QStringLiteral("cashier"), QStringLiteral("kitchen"), storeId, cook.id));
    EXPECT_EQ(roleOf(cook), "cashier");
    // The same caller, target and kind of change as the accepted one above; only the new role
    // differs, so it alone causes the refusal.
    EXPECT_ANY_THROW(testsupport::runSync(
        StaffService::updateRole(boss.id, QString::fromUtf8("Chủ quán"), QStringLiteral("cashier"), storeId, cook.id)));
    EXPECT_EQ(roleOf(cook), "cashier");
    EXPECT_ANY_THROW(testsupport::runSync(StaffService::removeStaff(boss.id, "Chủ", storeId, owner.id)));
    EXPECT_ANY_THROW(testsupport::runSync(
        StaffService::updateRole(boss.id, QStringLiteral("waiter"), QStringLiteral("owner"), storeId, owner.id)));
    EXPECT_EQ(roleOf(owner), "owner");

    // The owner may give owner-level roles, but cannot demote or remove itself either.
    client->setAccessToken(owner.token);
    // This text is stored as given. The exact word "owner" in any case is different: the role
    // change test shows it is skipped even when the owner asks.
    testsupport::runSync(StaffService::updateRole(owner.id, QString::fromUtf8("Chủ quán 2"), QStringLiteral("cashier"),
                                                  storeId, cook.id));
    EXPECT_EQ(roleOf(cook), QString::fromUtf8("Chủ quán 2"));
    EXPECT_ANY_THROW(testsupport::runSync(
        StaffService::updateRole(owner.id, QStringLiteral("waiter"), QStringLiteral("owner"), storeId, owner.id)));
    EXPECT_ANY_THROW(testsupport::runSync(StaffService::removeStaff(owner.id, "Chủ", storeId, owner.id)));
    // The owner, waiter, cook and manager: none of the refused removals took a row away.
    EXPECT_EQ(count("store_members"), 4);
}

// The steps share one row, action_perms_Thu ngân: it is saved, completed by a read and then
// damaged, so their order matters.
TEST_F(StaffFixture, ActionPermissionsStoredDefaultsAndFailedReads) {
    // Owner and manager: all ten without a read; no row: the guess.
    EXPECT_EQ(testsupport::runSync(StaffService::getActionPermissions(storeId, QStringLiteral("Quản lý"))).size(), 10);
    // This role has no stored row either, yet gets all ten keys while "Phục vụ" below gets none:
    // the guess depends on the role's name.
    EXPECT_EQ(testsupport::runSync(StaffService::getActionPermissions(storeId, QString::fromUtf8("Bếp trưởng"))).size(),
              10);
    EXPECT_TRUE(
        testsupport::runSync(StaffService::getActionPermissions(storeId, QString::fromUtf8("Phục vụ"))).isEmpty());

    testsupport::runSync(StaffService::setActionPermissions({"pos.apply_discount", "pos.apply_discount"},
                                                            QString::fromUtf8("Thu ngân"), storeId, owner.id));
    // The key passed twice is stored once. Saving does not add the checkout; that happens on the
    // next read.
    EXPECT_EQ(sql("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'action_perms_Thu ngân'"),
              "[\"pos.apply_discount\"]");
    // A cashier's stored set always holds the checkout, and the row is completed.
    EXPECT_EQ(testsupport::runSync(StaffService::getActionPermissions(storeId, QString::fromUtf8("Thu ngân"))),
              QStringList({"pos.apply_discount", "pos.checkout"}));
    // The read can return before the completed row is written, so the row is polled and not
    // checked once.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return sql("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'action_perms_Thu ngân'") ==
               "[\"pos.apply_discount\",\"pos.checkout\"]";
    }));

    // "owner" exactly is never written; "Owner" is written like any role.
    testsupport::runSync(StaffService::setActionPermissions({"pos.checkout"}, QStringLiteral("owner"), storeId));
    testsupport::runSync(StaffService::setActionPermissions({"pos.checkout"}, QStringLiteral("Owner"), storeId));
    // Neither save throws, so only the rows show which one was skipped. The match is exact here,
    // unlike in updateRole, where "Owner" is skipped too.
    EXPECT_EQ(count("app_settings", "AND key = 'action_perms_owner'"), 0);
    EXPECT_EQ(count("app_settings", "AND key = 'action_perms_Owner'"), 1);

    // A stored value that cannot be read is an error, not the defaults.
    be->exec(QStringLiteral("UPDATE public.app_settings SET value = 'oops' WHERE store_id = '%1' "
                            "AND key = 'action_perms_Thu ngân'")
                 .arg(storeId));
    // Falling back to the defaults would quietly replace the permissions someone chose with a
    // guess.
    EXPECT_ANY_THROW(testsupport::runSync(StaffService::getActionPermissions(storeId, QString::fromUtf8("Thu ngân"))));

    // Module permissions: the role's row, then "perm_" + name, then the built-in list.
    be->exec(QStringLiteral(
                 "INSERT INTO public.store_roles (store_id, name, modules) VALUES ('%1', 'Ca kho', NULL); "
                 "INSERT INTO public.app_settings (store_id, key, value) VALUES ('%1', 'perm_Ca kho', '[\"kho\"]')")
                 .arg(storeId));
    // This list comes from the role row made with the store. The damaged action_perms row does not
    // matter, as module permissions are kept apart from it.
    EXPECT_EQ(testsupport::runSync(StaffService::getModulePermissions(storeId, QString::fromUtf8("Thu ngân"))),
              QStringList({"pos", "ban", "report", "chamcong"}));
    // The role's row exists but its modules are NULL, so the lookup goes on to the "perm_Ca kho"
    // setting.
    EXPECT_EQ(testsupport::runSync(StaffService::getModulePermissions(storeId, QStringLiteral("Ca kho"))),
              QStringList({"kho"}));
    // With neither a row nor a setting, the built-in list answers.
    EXPECT_EQ(testsupport::runSync(StaffService::getModulePermissions(storeId, QStringLiteral("Thủ kho"))),
              QStringList({"kho", "kho_pro", "tarq_ops"}));
}

// The same name can be stored as two different sequences of code points that look alike, and a
// plain comparison finds only one. Rows are planted in one form and asked for in the other, for
// each place a role's lists are kept.
TEST_F(StaffFixture, ARolesListsAreFoundHoweverItsAccentsWereTyped) {
    // Splits accented letters into base letter and marks: "Bếp" has three code points composed and
    // five decomposed, as "ế" becomes e and two marks.
    const auto nfd = [](const char *text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_D); };
    // Old rows typed with combining marks (superuser SQL): a store role, a role's modules and its action keys.
    be->query(
        QStringLiteral("INSERT INTO public.store_roles (store_id, name, modules) VALUES ($1, $2, '[\"kitchen\"]'),"
                       " ($1, 'Pha chế', '[\"ban\"]') RETURNING id"),
        {storeId, nfd("Bếp phó")});
    // The prefixes are plain ASCII, so only the role name inside each key differs from its
    // composed form.
    be->query(
        QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES"
                       " ($1, $2, '[\"kho\"]'), ($1, $3, '[\"pos.view_history\"]') RETURNING id"),
        {storeId, QStringLiteral("perm_") + nfd("Ca sáng"), QStringLiteral("action_perms_") + nfd("Phục vụ tầng")});
    const struct {
        QString role;
        QStringList modules;
    } cases[] = {
        {QString::fromUtf8("Bếp phó"), {"kitchen"}}, // a composed role, the store role decomposed
        {nfd("Pha chế"), {"ban"}},                   // the other way round
        {QString::fromUtf8("Ca sáng"), {"kho"}},     // "perm_" + the name
    };
    for (const auto &c : cases)
        EXPECT_EQ(testsupport::runSync(StaffService::getModulePermissions(storeId, c.role)), c.modules)
            << c.role.toStdString();
    // So far only the decomposed row exists, and both spellings must find it.
    for (const QString &role : {QString::fromUtf8("Phục vụ tầng"), nfd("Phục vụ tầng")})
        EXPECT_EQ(testsupport::runSync(StaffService::getActionPermissions(storeId, role)),
                  QStringList({"pos.view_history"}));

    // A save writes the composed key, which is read first from then on.
    client->setAccessToken(owner.token);
    testsupport::runSync(StaffService::setActionPermissions({"pos.apply_discount"}, nfd("Phục vụ tầng"), storeId));
    EXPECT_EQ(sql("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'action_perms_Phục vụ tầng'"),
              "[\"pos.apply_discount\"]");
    // Asked for in the decomposed form, yet the newly saved list comes back and not
    // pos.view_history: the composed key wins over the older one.
    EXPECT_EQ(testsupport::runSync(StaffService::getActionPermissions(storeId, nfd("Phục vụ tầng"))),
              QStringList({"pos.apply_discount"}));
}

// A role named like one of the store's, whichever accent form either was typed in, is refused by the back end:
// through the service with the duplicate message, and as a hand-made request that sends its bytes as they are.
TEST_F(StaffFixture, ARoleNamedLikeAnExistingOneInEitherAccentFormIsRefused) {
    const auto nfd = [](const char *text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_D); };
    const QString nfc = QString::fromUtf8("Pha chế");
    // "Pha chế" stored decomposed by an older device, "Lễ tân" composed.
    be->query(QStringLiteral("INSERT INTO public.store_roles (store_id, name) VALUES ($1, $2), ($1, 'Lễ tân')"
                             " RETURNING id"),
              {storeId, nfd("Pha chế")});
    // Counted after the two planted roles, so only what the requests below add can change it.
    const int roles = count("store_roles");
    client->setAccessToken(owner.token);
    // Covers composed against stored decomposed, decomposed against the same, and decomposed
    // against stored composed.
    for (const QString &typed : {nfc, nfd("Pha chế"), nfd("Lễ tân")}) {
        SCOPED_TRACE(typed.toStdString());
        // A plain EXPECT_THROW could not compare the message. Reaching ADD_FAILURE means that the
        // duplicate was accepted.
        try {
            testsupport::runSync(app::StoreRoleService::createRole(QStringLiteral("#1C2151"), QStringLiteral("badge"),
                                                                   {}, typed, storeId));
            ADD_FAILURE() << "created";
        } catch (const std::exception &e) {
            // The name is quoted in the form it was typed in; QString compares code units, so the
            // other form would not match.
            EXPECT_EQ(platform::errorText(e),
                      QString::fromUtf8("Tên vai trò \"") + typed + QString::fromUtf8("\" đã tồn tại"));
        }
    }

    // Sends the name's bytes without the service in between, signed in as the owner so that a
    // refusal cannot be for lack of rights. The Prefer header makes the answer carry the written
    // row, whose id is needed below.
    const auto rest = [&](const QByteArray &method, const QString &path, const Json &body) {
        return testsupport::httpRequest(method, be->restUrl().toUtf8() + '/' + path.toUtf8(),
                                        {{"apikey", be->anonKey()},
                                         {"Authorization", "Bearer " + owner.token.toUtf8()},
                                         {"x-store-id", storeId.toUtf8()},
                                         {"Content-Type", "application/json"},
                                         {"Prefer", "return=representation"}},
                                        velico::dumpJson(body));
    };
    // An unused name goes first: its success shows that such a request is acceptable, so the
    // refusals that follow are down to the names.
    const Json added =
        rest("POST", QStringLiteral("store_roles"), Json{{"store_id", storeId.toStdString()}, {"name", "Ca tối"}})
            .json();
    ASSERT_TRUE(added.is_array() && added.size() == 1) << added.dump();
    const QString evening = QString::fromStdString(added[0]["id"].get<std::string>());
    const struct {
        const char *what;
        QByteArray method;
        QString path;
        QString name;
    } refused[] = {
        {"a new role, composed, where the stored one is decomposed", "POST", QStringLiteral("store_roles"), nfc},
        {"a new role, decomposed, where the stored one is composed", "POST", QStringLiteral("store_roles"),
         nfd("Lễ tân")},
        {"a rename to the other form of a stored name", "PATCH", QStringLiteral("store_roles?id=eq.") + evening, nfc},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        Json body{{"name", c.name.toStdString()}};
        // A new row has to say which store it belongs to; the rename sends only the name.
        if (c.method == "POST") body["store_id"] = storeId.toStdString();
        const testsupport::HttpResult answer = rest(c.method, c.path, body);
        // 23505 is PostgreSQL's code for a unique violation, which the REST layer answers with
        // 409. A refusal over rights would look different.
        EXPECT_EQ(answer.status, 409) << answer.body.toStdString();
        EXPECT_EQ(answer.json().value("code", std::string()), "23505");
    }
    EXPECT_EQ(count("store_roles"), roles + 1) << "only Ca tối";
    // The refused rename left the old name in place.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT name FROM public.store_roles WHERE id = $1"), {evening}), "Ca tối");
}
