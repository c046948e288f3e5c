#pragma once
// Payroll against a real back end. Each test gets a store of its own: Lan owns it, Thu is its "accountant",
// Bình and Chi are waiters ("Phục vụ"), Quang is a manager ("Quản lý"). Minh owns store B. Rows are seeded
// with superuser SQL; the shared client is the acting person's and the current store a fixed one.
#include "core/providers/SessionProvider.h"
#include "modules/tinhluong/repositories/TinhLuongRepository.h"
#include "platform/backend/BackendClient.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <map>
#include <memory>
#include <optional>

namespace payrolllive {

struct People {
    QString lan, thu, binh, chi, quang, minh;
    QString storeB;
    static People &get();
};

testsupport::TestBackend &db();

class PayrollLive : public ::testing::Test {
protected:
    explicit PayrollLive(testsupport::AppOptions look = {}) : env(std::move(look)) {}
    void SetUp() override;
    void TearDown() override;

    // A new store of Lan's with Thu, Bình, Chi and Quang.
    QString newStore();
    // The shared client is `user`'s (a client of its own per person and store) and `store` the current store
    // (none: no store chosen); the preferences name the user; the session cell holds them when `withSession`.
    platform::backend::BackendClient &actAs(const QString &user, const std::optional<QString> &store,
                                            bool withSession = false);
    // Another device of `user`, scoped to `store`.
    platform::backend::BackendClient &device(const QString &user, const QString &store);

    // A closed shift of `user` in the current test store (local times).
    void shift(const QString &user, const QDateTime &in, const QDateTime &out, bool late = false, int lateMinutes = 0);
    // A salary configuration in the test store.
    void config(const QString &user, const QString &name, const QString &mode, qint64 base, qint64 hourly,
                qint64 daily = 0, int expectedDays = 26, const QString &threshold = QStringLiteral("8"),
                const QString &multiplier = QStringLiteral("1.5"));
    // A draft period of the test store, made by Lan through the repository.
    app::tinhluong::PayrollPeriodModel period(const QString &from, const QString &to, const QString &name);
    int count(const QString &sql, const QStringList &params = {});
    QString scalar(const QString &sql, const QStringList &params = {});
    // The record of `user` in `periodId` (superuser view).
    Json recordOf(const QString &periodId, const QString &user);

    People &p = People::get();
    testsupport::AppEnvironment env;
    app::tinhluong::TinhLuongRepository repo;
    QString store;

private:
    std::map<QString, std::unique_ptr<platform::backend::BackendClient>> m_clients;
};

// Runs `fn` with `privilege` on `table` revoked from signed-in users (granted back afterwards).
void withoutGrant(const QString &privilege, const QString &table, const std::function<void()> &fn);

inline QDateTime local(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace payrolllive
