// Daily logs on the real back end: made once from two devices at once, completed safely, refused to others,
// followed per day (never reading the older days), and moved to the new day at local midnight.
#include "OpsWorld.h"

#include "core/providers/SessionProvider.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsClock.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"
#include "support/QtPrinters.h"

using namespace opslive;
using namespace app::ops;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Runs `f` and turns whatever it throws into the text a user would be shown, so a refusal can be
// compared with its exact message. When nothing is thrown the result is "(no error)", which makes
// a comparison with an expected message fail legibly.
QString errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (...) {
        // The exception is only current inside this handler, so its text has to be made here.
        return platform::errorText(std::current_exception());
    }
    return QStringLiteral("(no error)");
}

// A template with nothing but its id set. That is enough for `ensureMyLogs` in these tests: the
// rest of the model keeps its defaults.
OpsTaskTemplateModel templateWithId(const QString &id) {
    OpsTaskTemplateModel t;
    t.id = id;
    return t;
}

} // namespace

TEST_F(OpsLiveTest, TwoDevicesMakingTheDaysLogsAtOnceMakeEachLogOnce) {
    QList<OpsTaskTemplateModel> mine;
    for (int i = 0; i < 3; ++i) mine << templateWithId(seedTemplate(w.a, QStringLiteral("Lau bàn %1").arg(i)));
    // An inactive template and another store's template are not made, whatever the device asks.
    const QString hidden = seedTemplate(w.a, QStringLiteral("Ẩn"));
    // Deactivated after seeding, so its id is real and the device can still ask for it, as one
    // holding an old list would.
    db().exec(QStringLiteral("UPDATE public.ops_task_templates SET is_active = false WHERE id = '%1'").arg(hidden));
    const QList<OpsTaskTemplateModel> asked =
        mine + QList<OpsTaskTemplateModel>{templateWithId(hidden), templateWithId(seedTemplate(w.b, "Quán B"))};

    // Bình's phone and tablet, each on its own client.
    OpsRepository phone(w.binhPhone.get()), tablet(w.binhTablet.get());
    // Each round races on a day of its own, 2025-01-01 to 2025-01-20, so both devices start with
    // no log made for that day.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const QDate day = QDate(2025, 1, 1).addDays(round);
        // Both calls are made before either result is waited for. Waiting for the phone first
        // would leave the tablet nothing to race against.
        auto fromPhone = phone.ensureMyLogs(asked, day);
        auto fromTablet = tablet.ensureMyLogs(asked, day);
        const QList<OpsDailyLogModel> a = runSync(std::move(fromPhone));
        const QList<OpsDailyLogModel> b = runSync(std::move(fromTablet));
        // Each call returns only the logs it made itself, so the two results add up to 3 however
        // the race ends; a log reported by both devices would give more.
        EXPECT_EQ(a.size() + b.size(), 3);
        // Counted by member and day, not by store or template: a log for the inactive template or
        // for store B's would raise this above 3.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_daily_logs WHERE staff_id = $1 AND log_date = $2"),
                        {w.binh, day.toString(Qt::ISODate)}),
                  3);
    }
    // Asked again: nothing more; the rows carry the member's name and one creation instant per batch.
    EXPECT_TRUE(runSync(tablet.ensureMyLogs(asked, QDate(2025, 1, 1))).isEmpty());
    // The aggregates fold the first day's three rows into one. One distinct `created_at` means the
    // three logs share an instant, so the day was not split between the two devices.
    const Json rows = db().query(
        QStringLiteral("SELECT count(DISTINCT created_at) AS instants, min(staff_name) AS name, min(status) AS status"
                       " FROM public.ops_daily_logs WHERE staff_id = $1 AND log_date = '2025-01-01'"),
        {w.binh});
    EXPECT_EQ(rows[0]["instants"], 1);
    EXPECT_EQ(rows[0]["name"], "Bình");
    EXPECT_EQ(rows[0]["status"], "pending");
}

TEST_F(OpsLiveTest, CompletingFromTwoDevicesAtOnceKeepsTheFirstCompletion) {
    const QString t = seedTemplate(w.a, QStringLiteral("Kiểm tra gas"));
    OpsRepository phone(w.binhPhone.get()), tablet(w.binhTablet.get());
    const QList<OpsDailyLogModel> made = runSync(phone.ensureMyLogs({templateWithId(t)}, QDate(2025, 2, 1)));
    ASSERT_EQ(made.size(), 1);
    const QString log = made.first().id;

    // The notes differ and only the tablet sends a photo, so the stored row shows what was kept
    // from each call.
    auto fromPhone = phone.completeTask(log, QStringLiteral("Van gas hơi rít"));
    auto fromTablet = tablet.completeTask(log, QStringLiteral("Ổn"), QStringLiteral("https://photos.test/p.jpg"));
    const OpsDailyLogModel a = runSync(std::move(fromPhone));
    const OpsDailyLogModel b = runSync(std::move(fromTablet));
    EXPECT_TRUE(a.isCompleted() && b.isCompleted());
    EXPECT_EQ(a.completedAt, b.completedAt);  // the later one kept the first time
    EXPECT_EQ(a.notes, b.notes);              // and the first note
    const Json row = db().query(QStringLiteral("SELECT notes, proof_photo_url, completed_at::text AS at"
                                               " FROM public.ops_daily_logs WHERE id = $1"),
                                {log})[0];
    // Either device may win the race, so both notes are accepted here; the next check ties the
    // stored one to what the calls returned.
    EXPECT_TRUE(row["notes"] == "Van gas hơi rít" || row["notes"] == "Ổn");
    EXPECT_EQ(QString::fromStdString(row["notes"].get<std::string>()), a.notes.value());
    // The photo is there in either order: if the phone completes first, the tablet's photo fills
    // the empty column, and if the tablet is first, the phone's call without a photo does not
    // clear it.
    EXPECT_EQ(row["proof_photo_url"], "https://photos.test/p.jpg");

    // Later completions change neither the time nor a note already there.
    const OpsDailyLogModel again = runSync(tablet.completeTask(log, QStringLiteral("ghi đè"), QStringLiteral("https://x")));
    // Unlike the race above, the log is surely completed by now, so the new note and the new photo
    // must both be ignored.
    EXPECT_EQ(again.completedAt, a.completedAt);
    EXPECT_EQ(again.notes, a.notes);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT proof_photo_url FROM public.ops_daily_logs WHERE id = $1"), {log}),
              "https://photos.test/p.jpg");
}

// `repo` is one object shared by the whole test; `actAs` decides whose client and which store its
// next calls use, so the order of the `actAs` lines matters.
TEST_F(OpsLiveTest, MembersTouchOnlyTheirOwnLogsAndManagersAloneWriteTemplates) {
    const QString t = seedTemplate(w.a, QStringLiteral("Setup bàn"));
    actAs(*w.binhPhone, w.a);
    const QString binhsLog = runSync(repo.ensureMyLogs({templateWithId(t)}, QDate(2025, 2, 2))).first().id;

    // Chi may not complete Bình's log, nor write a log row herself, nor any template.
    actAs(*w.chiClient, w.a);
    EXPECT_EQ(errorOf([&] { runSync(repo.completeTask(binhsLog, QStringLiteral("x"))); }),
              "Bạn chỉ hoàn thành được công việc của mình");
    // The row is in Chi's own store but names Bình as its staff member and is already completed.
    const Json forged = {{"store_id", w.a.toStdString()}, {"template_id", t.toStdString()}, {"log_date", "2025-02-02"},
                         {"staff_id", w.binh.toStdString()}, {"status", "completed"}};
    // Sent straight to the table, past the repository, so it is the back end that must refuse the
    // insert, and the update after it.
    EXPECT_THROW(runSync(w.chiClient->from("ops_daily_logs").insert(forged).execute()), platform::backend::BackendError);
    EXPECT_THROW(runSync(w.chiClient->from("ops_daily_logs").update(Json{{"status", "completed"}}).eq("id", binhsLog.toStdString()).execute()),
                 platform::backend::BackendError);
    // Kept for the last block too, where the same write is tried without a store.
    OpsTaskTemplateModel own;
    own.id = newId();
    own.title = QStringLiteral("Việc của Chi");
    EXPECT_EQ(errorOf([&] { runSync(repo.upsertTemplate(own)); }),
              "Chỉ chủ quán hoặc quản lý được thay đổi danh sách công việc");
    EXPECT_EQ(errorOf([&] { runSync(repo.seedTarqByRole(QStringLiteral("Bếp"))); }),
              "Chỉ chủ quán hoặc quản lý được thay đổi danh sách công việc");
    // Deleting one template that Chi may not delete is an error, while deleting all raises none
    // and reports 0 rows.
    EXPECT_EQ(errorOf([&] { runSync(repo.deleteTemplate(t)); }), "Không tìm thấy công việc hoặc bạn không có quyền xoá");
    EXPECT_EQ(runSync(repo.deleteAllTemplates()), 0);

    // Minh (store B) reaches nothing of A: no logs made there, no completion, nothing read.
    actAs(*w.minhClient, w.a);
    // Minh acts with store A chosen though he belongs to B, so the refusal comes from his
    // membership and not from a missing store.
    EXPECT_EQ(errorOf([&] { runSync(repo.ensureMyLogs({templateWithId(t)}, QDate(2025, 2, 2))); }),
              "Bạn không phải thành viên của quán này");
    // Chi was told this log is not hers; Minh is told it does not exist, so the answer does not
    // reveal another store's log.
    EXPECT_EQ(errorOf([&] { runSync(repo.completeTask(binhsLog)); }), "Không tìm thấy công việc");
    EXPECT_TRUE(runSync(repo.getReport(QStringLiteral("2025-02-02"))).byStaff.isEmpty());

    // Read from the database after every refused attempt: one log means that neither Chi's insert
    // nor Minh's `ensureMyLogs` added a row, and the next two counts show that Bình's log and the
    // template are unchanged.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_daily_logs WHERE template_id = $1"), {t}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_daily_logs WHERE status = 'completed' AND id = $1"),
                    {binhsLog}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_task_templates WHERE id = $1 AND is_active"), {t}), 1);

    // No store chosen: every write says so.
    actAs(*w.lanClient, std::nullopt);
    // The template writes below were refused to Chi for her role; here the answer names the
    // missing store instead.
    EXPECT_EQ(errorOf([&] { runSync(repo.ensureMyLogsToday({templateWithId(t)})); }), "Chưa chọn quán");
    EXPECT_EQ(errorOf([&] { runSync(repo.upsertTemplate(own)); }), "Chưa chọn quán");
    EXPECT_EQ(errorOf([&] { runSync(repo.seedTarqByRole(QStringLiteral("Bếp"))); }), "Chưa chọn quán");
}

TEST_F(OpsLiveTest, TheDaysStreamsReadOnlyThatDay) {
    // A store of its own with 20,000 logs of older days and a few of today.
    const QString store = newId();
    db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                              " ($1, 'Quán lớn', 'VL-OPBIG', $2) RETURNING id"),
               {store, w.lan});
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                              " ($1, $2, 'owner', true), ($3, $2, 'Phục vụ', false) RETURNING id"),
               {w.lan, store, w.binh});
    const QDate today = OpsClock::today();
    // 20 days of 1,000 logs make 20,000, and today's 4 bring the total to 20,004. Today's are
    // shared between two members, so Bình's stream should hold 2.
    for (int back = 1; back <= 20; ++back) seedLogs(store, today.addDays(-back), 1000, {w.binh, w.chi});
    seedLogs(store, today, 4, {w.binh, w.chi});
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM public.ops_daily_logs WHERE store_id = $1"), {store}), 20004);

    // Made before the streams open, so their first reads are counted.
    CountingRows reads;
    actAs(*w.lanClient, store);
    w.lanClient->setHeader("x-store-id", store.toUtf8());
    // Declared before the subscriptions that write to them: locals are destroyed in reverse order,
    // so the subscriptions end while the lists still exist.
    QList<OpsDailyLogModel> all, binhs;
    auto subAll = repo.watchTodayAllLogs().listen([&](QList<OpsDailyLogModel> l) { all = std::move(l); });
    auto subMine = repo.watchMyLogsToday(w.binh).listen([&](QList<OpsDailyLogModel> l) { binhs = std::move(l); });
    ASSERT_TRUE(waitUntil([&] { return all.size() == 4 && binhs.size() == 2 && reads.counter->largestLiveList == 4; }));

    // A new log of today arrives live; one of yesterday does not.
    seedLogs(store, today, 1, {w.binh});
    // Written after today's log, so the pause below gives it time to show up wrongly, which would
    // make `all` 6 long.
    seedLogs(store, today.addDays(-1), 1, {w.binh});
    ASSERT_TRUE(waitUntil([&] { return all.size() == 5 && binhs.size() == 3; }));
    testsupport::settle(300);
    EXPECT_EQ(all.size(), 5);
    // Still 4 after the fifth log arrived: no fetch read the older days, and the new row came
    // through the live list without a larger fetch.
    EXPECT_EQ(reads.counter->largestFetch, 4);
    EXPECT_EQ(reads.counter->largestLiveList, 5);
}

TEST_F(OpsLiveTest, AClockMovedPastMidnightMovesTheCellsToTheNewDay) {
    // The checklist clock stands 1.2 s before midnight and runs on.
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime lateEvening(QDate(2025, 6, 10), QTime(23, 59, 58, 800));
    // The distance from the real time to 23:59:58.800, added to every later reading, so the clock
    // keeps running and passes midnight by itself. The setup below spends the same 1.2 s, and the
    // first day check needs it finished before then.
    const qint64 offset = start.msecsTo(lateEvening);
    // `offset` is captured by value because the clock function is kept after this statement.
    OpsClock::setClockForTests([offset] { return QDateTime::currentDateTime().addMSecs(offset); });
    const QString t = seedTemplate(w.a, QStringLiteral("Đổ rác"));
    actAs(*w.binhPhone, w.a);
    // Logs for the 10th, 11th and 12th, with the days given outright rather than taken from the
    // clock. After midnight only the 11th's may show: neither the old day's nor the one still to
    // come.
    runSync(repo.ensureMyLogs({templateWithId(t)}, QDate(2025, 6, 10)));
    runSync(repo.ensureMyLogs({templateWithId(t)}, QDate(2025, 6, 11)));
    runSync(repo.ensureMyLogs({templateWithId(t)}, QDate(2025, 6, 11).addDays(1)));

    app::SessionData session;
    session.userId = w.binh;
    session.userName = QStringLiteral("Bình");
    session.storeId = w.a;
    session.role = QStringLiteral("Phục vụ");
    auto &c = env.container();
    c.notifier(app::sessionProvider).setSession(session);
    QDate shownDay;
    QList<OpsDailyLogModel> mine, all;
    QStringList myTemplates;
    // The final `true` has the listener called at once with the current value, so `shownDay` can
    // be checked below without waiting.
    auto s1 = c.listen(opsTodayProvider, [&](const QDate &d) { shownDay = d; }, true);
    // States without a value are skipped, so `mine` and `all` keep their previous list while the
    // providers move to the new day.
    auto s2 = c.listen(opsMyLogsProvider, [&](const auto &v) { if (v.hasValue()) mine = v.value(); }, true);
    auto s3 = c.listen(opsLiveTodayLogsProvider, [&](const auto &v) { if (v.hasValue()) all = v.value(); }, true);
    auto s4 = c.listen(opsMyTemplatesProvider, [&](const auto &v) {
        myTemplates.clear();
        if (v.hasValue())
            for (const auto &m : v.value()) myTemplates << m.id;
    }, true);
    EXPECT_EQ(shownDay, QDate(2025, 6, 10));
    // Bình's templates now: the one without a role, shift or weekday is among them.
    ASSERT_TRUE(waitUntil([&] { return myTemplates.contains(t); }));
    // Nothing is refreshed by hand: the day has to change because the clock passed midnight.
    ASSERT_TRUE(waitUntil([&] { return shownDay == QDate(2025, 6, 11); }));
    const QString newLog = db().scalar(
        QStringLiteral("SELECT id FROM public.ops_daily_logs WHERE staff_id = $1 AND template_id = $2 AND log_date = '2025-06-11'"),
        {w.binh, t});
    // The size alone proves nothing, since the 10th also had exactly one log; only the id tells
    // the new day's log from the old one.
    ASSERT_TRUE(waitUntil([&] { return mine.size() == 1 && mine.first().id == newLog; }));
    ASSERT_TRUE(waitUntil([&] { return !all.isEmpty() && all.first().id == newLog; }));
    EXPECT_EQ(all.size(), 1);
    // The clock override is static and would otherwise carry over into the tests that run after
    // this one.
    OpsClock::setClockForTests(nullptr);
}
