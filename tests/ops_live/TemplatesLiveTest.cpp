// Templates, preset packs, handovers and the daily report on the real back end.
#include "OpsWorld.h"

#include "core/models/SessionData.h"
#include "modules/ops/rules/OpsClock.h"
#include "platform/errors/AppError.h"
#include "support/QtPrinters.h"

using namespace opslive;
using namespace app::ops;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// A store of Lan's own, so that counts are this test's alone.
QString freshStoreOfLan(const World &w, const QString &code) {
    // Only writes rows: the caller still has to point Lan's x-store-id header and the current
    // store at the new id.
    const QString store = newId();
    db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                              " ($1, 'Quán riêng', $2, $3) RETURNING id"),
               {store, code, w.lan});
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                              " ($1, $2, 'owner', true) RETURNING id"),
               {w.lan, store});
    return store;
}

} // namespace

// Loading a pack adds rows every time and never merges with those of an earlier load.
TEST_F(OpsLiveTest, LoadingAPackWritesItsTasksOnceEachTime) {
    const QString store = freshStoreOfLan(w, QStringLiteral("VL-OPSEED"));
    w.lanClient->setHeader("x-store-id", store.toUtf8());
    actAs(*w.lanClient, store);
    // The role is stored in lower case while the pack is asked for as "Tạp vụ", so the match must
    // ignore case.
    const QString role = db().scalar(
        QStringLiteral("INSERT INTO public.store_roles (store_id, name) VALUES ($1, 'tạp vụ') RETURNING id"), {store});

    EXPECT_EQ(runSync(repo.seedTarqByRole(QStringLiteral("Tạp vụ"))), 8);
    const Json rows = db().query(QStringLiteral("SELECT sort_order, store_role_id::text AS role, target_time, priority,"
                                                " assigned_staff_ids, active_days, requires_photo, shift_config_id,"
                                                " created_at::text AS at FROM public.ops_task_templates"
                                                " WHERE store_id = $1 ORDER BY sort_order"),
                                 {store});
    // Stops the test here if the number is wrong, because the loop below indexes eight rows.
    ASSERT_EQ(rows.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[i]["sort_order"], i);
        EXPECT_EQ(rows[i]["role"], role.toStdString());
        // One created_at for the whole pack, so sort_order alone tells its rows apart in order.
        EXPECT_EQ(rows[i]["at"], rows[0]["at"]);
        EXPECT_EQ(rows[i]["assigned_staff_ids"], Json::array());
        // Columns the pack does not set must stay NULL and not be filled with a default such as
        // false or an empty list.
        for (const char *unset : {"priority", "active_days", "requires_photo", "shift_config_id"})
            EXPECT_TRUE(rows[i][unset].is_null()) << unset;
    }
    EXPECT_EQ(rows[0]["target_time"], "08:30");

    // Running total: 8 + 8 = 16, then 3 for "Rửa bát" makes 19, and a load without a role name
    // adds 0. Of the three "Rửa bát" rows, which find no role here, two have no target time
    // either.
    EXPECT_EQ(runSync(repo.seedTarqByRole(QStringLiteral("Tạp vụ"))), 8);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_task_templates WHERE store_id = $1"), {store}), 16);
    EXPECT_EQ(runSync(repo.seedTarqByRole(QStringLiteral("Rửa bát"))), 3);
    EXPECT_EQ(runSync(repo.seedTarqByRole(QString())), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_task_templates WHERE store_id = $1"), {store}), 19);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_task_templates WHERE store_id = $1"
                                   " AND store_role_id IS NULL AND target_time IS NULL"),
                    {store}),
              2);

    // The stream shows them with their role name, by sort order; hidden ones leave it.
    QList<OpsTaskTemplateModel> shown;
    // The callback writes to `shown` by reference; `shown` is declared first so that it is
    // destroyed after the subscription.
    auto sub = repo.watchTemplates().listen([&](QList<OpsTaskTemplateModel> l) { shown = std::move(l); });
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 19; }));
    EXPECT_EQ(shown.first().roleName, QStringLiteral("tạp vụ"));
    EXPECT_EQ(shown.last().roleName, std::nullopt);  // "Rửa bát" has no role in this store: "zzz"
    EXPECT_EQ(runSync(repo.deleteAllTemplates()), 19);
    // The wait means something only because the list held 19 before; it also starts out empty.
    ASSERT_TRUE(waitUntil([&] { return shown.isEmpty(); }));
}

// The repository takes the store from the current one, and the back end still decides whether the
// signed-in user may write there.
TEST_F(OpsLiveTest, TemplatesAreWrittenIntoTheCurrentStoreOnly) {
    OpsTaskTemplateModel t;
    t.id = newId();
    t.storeId = w.b;  // the record's store is not used
    t.title = QStringLiteral("Kiểm tra camera");
    t.assignedStaffIds = {w.binh};
    t.activeDays = QList<int>{7, 1};
    t.priority = QStringLiteral("high");
    t.requiresPhoto = true;
    runSync(repo.upsertTemplate(t));
    t.title = QStringLiteral("Kiểm tra camera + còi");
    // The same id again updates the row: the title changes and the other fields stay as sent.
    runSync(repo.upsertTemplate(t));
    const Json row = db().query(QStringLiteral("SELECT store_id::text AS store, title, active_days, assigned_staff_ids,"
                                               " priority, requires_photo FROM public.ops_task_templates WHERE id = $1"),
                                {t.id})[0];
    EXPECT_EQ(row["store"], w.a.toStdString());
    EXPECT_EQ(row["title"], "Kiểm tra camera + còi");
    // The days keep the order in which they were given; they are not sorted.
    EXPECT_EQ(row["active_days"], Json::parse("[7, 1]"));
    EXPECT_EQ(row["assigned_staff_ids"], Json::array({w.binh.toStdString()}));

    runSync(repo.deleteTemplate(t.id));
    // Deleting only switches is_active off, and the row remains. Postgres writes a boolean as "t"
    // or "f" in text.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT is_active FROM public.ops_task_templates WHERE id = $1"), {t.id}), "f");
    // A template of another store, or none at all, is not found.
    const QString ofB = seedTemplate(w.b, QStringLiteral("Quán B"));
    // Three ways to miss: a row of store B, a well-formed id with no row, and a text that is no
    // uuid. All must end in the same error type, and the row of B must stay active.
    for (const QString &id : {ofB, newId(), QStringLiteral("không-phải-id")})
        EXPECT_THROW(runSync(repo.deleteTemplate(id)), platform::AppError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT is_active FROM public.ops_task_templates WHERE id = $1"), {ofB}), "t");
    // Minh cannot place a template in A.
    actAs(*w.minhClient, w.a);
    // A new id is needed, since the row with the old one still exists and would make the count
    // below 1.
    t.id = newId();
    EXPECT_THROW(runSync(repo.upsertTemplate(t)), platform::AppError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_task_templates WHERE id = $1"), {t.id}), 0);
}

// The id is made on the device, so sending a handover again can be recognised as a retry instead
// of becoming a second row.
TEST_F(OpsLiveTest, AHandoverSentAgainWithItsIdIsOneRowReadByItsAuthorAndManagers) {
    actAs(*w.binhPhone, w.a);
    app::SessionData session;
    session.userId = w.binh;
    session.userName = QStringLiteral("Bình");
    session.storeId = w.a;
    OpsDailyLogModel pending, other;
    pending.id = newId();
    other.id = newId();
    const OpsShiftHandoverModel h = OpsShiftHandoverModel::draft(
        session, {pending, other}, QStringLiteral(" Máy pha hỏng "), QString(), OpsClock::today());
    EXPECT_EQ(runSync(repo.createHandover(h)), app::rows::SaveOutcome::Written);
    // Retries after an answer that never arrived: the stored row is compared with what is sent now.
    OpsShiftHandoverModel reordered = h, edited = h, fewer = h;
    // The order of the pending tasks is no difference, but their set is: two tasks reversed count
    // as the same, one task left of two does not.
    std::reverse(reordered.pendingTasks.begin(), reordered.pendingTasks.end());
    edited.notes = QStringLiteral("Hết sữa");
    fewer.pendingTasks.removeLast();
    const std::pair<OpsShiftHandoverModel, app::rows::SaveOutcome> retries[] = {
        {h, app::rows::SaveOutcome::StoredSame},
        {reordered, app::rows::SaveOutcome::StoredSame},
        {edited, app::rows::SaveOutcome::StoredDifferent},
        {fewer, app::rows::SaveOutcome::StoredDifferent}};
    for (const auto &[retry, outcome] : retries) EXPECT_EQ(runSync(repo.createHandover(retry)), outcome);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_shift_handovers WHERE id = $1"), {h.id}), 1);

    // Asks through each member's own client, not superuser SQL, so the back end's access rules
    // decide the number. Chi gets 0 although she serves in the same store.
    const auto visible = [&](platform::backend::BackendClient &c) {
        return runSync(c.from("ops_shift_handovers").select("id").eq("id", h.id.toStdString()).execute()).size();
    };
    EXPECT_EQ(visible(*w.binhPhone), 1u);
    EXPECT_EQ(visible(*w.lanClient), 1u);
    EXPECT_EQ(visible(*w.chiClient), 0u);
    // Not changeable; not writable in another's name; not without a store.
    EXPECT_ANY_THROW(runSync(w.binhPhone->from("ops_shift_handovers").update(Json{{"notes", "x"}}).eq("id", h.id.toStdString()).execute()));
    OpsShiftHandoverModel forged = h;
    // With h's id this would be a retry of the stored row; a new one makes it a real insert,
    // refused because Bình is signed in and the author is Chi.
    forged.id = newId();
    forged.createdBy = w.chi;
    EXPECT_ANY_THROW(runSync(repo.createHandover(forged)));
    OpsShiftHandoverModel noStore = h;
    noStore.id = newId();
    noStore.storeId.clear();
    // A is still the current store here, so the refusal shows that a handover uses its own
    // storeId, unlike a template. The try block is there to check the message as well as the type.
    try {
        runSync(repo.createHandover(noStore));
        ADD_FAILURE() << "written without a store";
    } catch (const platform::AppError &e) {
        EXPECT_EQ(e.message(), "Chưa chọn quán");
    }
}

TEST_F(OpsLiveTest, TheReportReadsEveryLogOfABusyDay) {
    const QString store = freshStoreOfLan(w, QStringLiteral("VL-OPRPT"));
    w.lanClient->setHeader("x-store-id", store.toUtf8());
    actAs(*w.lanClient, store);
    QStringList staff;
    for (int i = 0; i < 30; ++i) staff << newId();
    seedLogs(store, QDate(2025, 4, 1), 1500, staff);
    // Logs of the day before, which would raise the total to 1510 if the date were not applied.
    seedLogs(store, QDate(2025, 3, 31), 10, staff);

    const OpsReportData r = runSync(repo.getReport(QStringLiteral("2025-04-01")));
    EXPECT_EQ(r.total, 1500);
    EXPECT_EQ(r.completed, 500);
    EXPECT_EQ(r.pending, 1000);
    // seedLogs gives every log the same staff name, so 30 groups can only come from grouping by
    // staff id. The templates have no role, which leaves a single role group.
    EXPECT_EQ(r.byStaff.size(), 30);
    ASSERT_EQ(r.byRole.size(), 1);
    EXPECT_EQ(r.byRole.first().roleName, "Tất cả");
    EXPECT_EQ(runSync(repo.getReport(QStringLiteral("2025-04-02"))).total, 0);
    // Without a current store the report comes back empty instead of throwing.
    actAs(*w.lanClient, std::nullopt);
    EXPECT_EQ(runSync(repo.getReport()).total, 0);
}
