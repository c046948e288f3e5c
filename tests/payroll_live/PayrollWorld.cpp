/*
 * Seeds payroll rows with SQL and switches the identity that the code under test runs with. The
 * people are inserted once per process and shared, while SetUp gives a test a store of its own and
 * then acts as Lan in it. actAs moves the client, the current store source and the fake
 * preferences together, and the session on request. The seeding helpers write to the fixture's
 * store, so they need SetUp to have run first.
 */
#include "PayrollWorld.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/facades/Prefs.h"
#include "support/FixedStoreSource.h"
#include "support/MemberClient.h"
#include "support/TwoStores.h"

namespace payrolllive {

testsupport::TestBackend &db() { return testsupport::TestBackend::instance(); }

// Created on first use and not deleted, so the reference held by fixtures stays valid and the
// inserts run once.
People &People::get() {
    static People *p = nullptr;
    if (p) return *p;
    p = new People;
    p->lan = testsupport::newUuid();
    p->thu = testsupport::newUuid();
    p->binh = testsupport::newUuid();
    p->chi = testsupport::newUuid();
    p->quang = testsupport::newUuid();
    p->minh = testsupport::newUuid();
    p->storeB = testsupport::newUuid();
    db().query(
        QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                       " ($1, '+84935000001', 'Lan'), ($2, '+84935000002', 'Thu'), ($3, '+84935000003', 'Bình'),"
                       " ($4, '+84935000004', 'Chi'), ($5, '+84935000005', 'Quang'), ($6, '+84935000006', 'Minh')"
                       " RETURNING id"),
        {p->lan, p->thu, p->binh, p->chi, p->quang, p->minh});
    db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                              " ($1, 'Quán Minh', 'VL-PAYB', $2) RETURNING id"),
               {p->storeB, p->minh});
    // Minh is left out of newStore, which makes him an outsider to Lan's stores.
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                              " ($1, $2, 'owner', true) RETURNING id"),
               {p->minh, p->storeB});
    return *p;
}

void PayrollLive::SetUp() {
    // The id must be set first, because actAs hands it to the client, the store source and the
    // preferences.
    store = newStore();
    actAs(p.lan, store);
}

void PayrollLive::TearDown() {
    platform::backend::setStoreIdSource(nullptr);
    // The shared pointer refers to a client owned by m_clients, so it is cleared before the
    // fixture is destroyed.
    platform::backend::BackendClient::setInstanceForTests(nullptr);
}

// Leaves `store` and the acting person alone; to work in the new store, pass the returned id to
// actAs.
QString PayrollLive::newStore() {
    const QString id = testsupport::newUuid();
    db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                              " ($1, 'Quán Lan', $2, $3) RETURNING id"),
               {id, QStringLiteral("PL-") + id.left(8).toUpper(), p.lan});
    db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                              " ($1, $6, 'owner', true), ($2, $6, 'accountant', false), ($3, $6, 'Phục vụ', false),"
                              " ($4, $6, 'Phục vụ', false), ($5, $6, 'Quản lý', false) RETURNING id"),
               {p.lan, p.thu, p.binh, p.chi, p.quang, id});
    return id;
}

platform::backend::BackendClient &PayrollLive::device(const QString &user, const QString &storeId) {
    const QString key = user + QLatin1Char('@') + storeId;
    // A new key gives an empty slot, filled once; asking again for the same person and store
    // returns the same client.
    auto &slot = m_clients[key];
    if (!slot) slot = testsupport::memberClient(user, storeId);
    return *slot;
}

platform::backend::BackendClient &PayrollLive::actAs(const QString &user, const std::optional<QString> &storeId,
                                                     bool withSession) {
    platform::backend::BackendClient &client = device(user, storeId.value_or(QString()));
    // Without a store the client is the one kept under "user@", so dropping its header leaves the
    // person's store clients untouched.
    if (!storeId) client.removeHeader("x-store-id");
    platform::backend::BackendClient::setInstanceForTests(&client);
    testsupport::FixedStoreSource::install(storeId);
    env.fake().prefs["auth_user_id"] = user.toStdString();
    if (storeId)
        env.fake().prefs["auth_store_id"] = storeId->toStdString();
    else
        env.fake().prefs.erase("auth_store_id");
    // Must follow the edits to the fake preferences, so that a fresh read finds the new user and
    // store.
    platform::Prefs::resetForTests();
    // Without this flag the session cell is not cleared: one set by an earlier call stays in
    // place.
    if (withSession) {
        app::SessionData s;
        s.userId = user;
        s.userName = QStringLiteral("Người dùng");
        s.storeId = storeId;
        s.role = user == p.lan ? QStringLiteral("owner") : QStringLiteral("Phục vụ");
        s.isOwner = user == p.lan;
        env.container().notifier(app::sessionProvider).setSession(s);
    }
    return client;
}

void PayrollLive::shift(const QString &user, const QDateTime &in, const QDateTime &out, bool late, int lateMinutes) {
    db().query(QStringLiteral("INSERT INTO public.staff_shifts (user_id, store_id, clock_in, clock_out, is_late,"
                              " late_minutes) VALUES ($1, $2, $3, $4, $5, $6) RETURNING id"),
               {user, store, app::rows::isoUtc(in), app::rows::isoUtc(out),
                late ? QStringLiteral("true") : QStringLiteral("false"), QString::number(lateMinutes)});
}

void PayrollLive::config(const QString &user, const QString &name, const QString &mode, qint64 base, qint64 hourly,
                         qint64 daily, int expectedDays, const QString &threshold, const QString &multiplier) {
    db().query(
        QStringLiteral("INSERT INTO public.staff_salary_configs (store_id, user_id, staff_name, role, salary_mode,"
                       " base_salary, hourly_rate, daily_rate, expected_days, ot_threshold_hours, ot_multiplier)"
                       " VALUES ($1, $2, $3, 'Pha chế', $4, $5, $6, $7, $8, $9, $10) RETURNING id"),
        {store, user, name, mode, QString::number(base), QString::number(hourly), QString::number(daily),
         QString::number(expectedDays), threshold, multiplier});
}

// The repository takes the name between the two dates. All three are strings, so a swapped order
// would still compile.
app::tinhluong::PayrollPeriodModel PayrollLive::period(const QString &from, const QString &to, const QString &name) {
    return testsupport::runSync(repo.createPeriod(from, name, to));
}

// toInt gives 0 for text that is not a number, so a 0 here does not prove that the query returned
// a count.
int PayrollLive::count(const QString &sql, const QStringList &params) { return db().scalar(sql, params).toInt(); }

QString PayrollLive::scalar(const QString &sql, const QStringList &params) { return db().scalar(sql, params); }

Json PayrollLive::recordOf(const QString &periodId, const QString &user) {
    const Json rows = db().query(
        QStringLiteral("SELECT * FROM public.payroll_records WHERE period_id = $1 AND user_id = $2"), {periodId, user});
    // A null Json stands for "no record", which lets a test tell it from a record with zero
    // amounts.
    return rows.empty() ? Json(nullptr) : rows.at(0);
}

void withoutGrant(const QString &privilege, const QString &table, const std::function<void()> &fn) {
    db().exec(QStringLiteral("REVOKE %1 ON %2 FROM authenticated").arg(privilege, table));
    try {
        fn();
    } catch (...) {
        // The privilege belongs to the whole database role, so it has to come back even when `fn`
        // throws, or later tests would fail too.
        db().exec(QStringLiteral("GRANT %1 ON %2 TO authenticated").arg(privilege, table));
        throw;
    }
    db().exec(QStringLiteral("GRANT %1 ON %2 TO authenticated").arg(privilege, table));
}

} // namespace payrolllive
