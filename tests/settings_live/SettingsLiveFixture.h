#pragma once
// A real back end with two stores (alice owns S1, bob owns S2, carol is a waiter in both) for the settings
// module: exports, the activity log, feedback reports and the settings page. The shared client is the acting
// person's; the current store is a fixed one (no preferences needed) unless a test signs in for real.
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/FixedStoreSource.h"
#include "support/MemberClient.h"
#include "support/QtPrinters.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <gtest/gtest.h>

namespace settingslive {

class SettingsLive : public ::testing::Test {
protected:
    explicit SettingsLive(testsupport::AppOptions look = {}) : env(onTheLiveBackEnd(std::move(look))) {}
    static testsupport::AppOptions onTheLiveBackEnd(testsupport::AppOptions o) {
        o.backend = testsupport::Backend::live();
        return o;
    }
    void TearDown() override {
        platform::backend::setStoreIdSource(nullptr);
        platform::backend::BackendClient::setInstanceForTests(env.client());
    }
    void actAs(const QByteArray &token, const std::optional<QString> &store) {
        testsupport::actAs(*env.client(), token, store);
    }
    // A store of alice's own with carol as its cashier, nothing in it.
    QString newStore(const QString &name = QStringLiteral("Quán Thử")) {
        return testsupport::newStoreOf(w.alice, w.carol, name);
    }
    // `count` app_logs rows of `store`: message "<prefix> <n>", staff "<staff>", tag, level, created_at `at`.
    void seedLogs(const QString &store, int count, const QString &prefix, const QString &at,
                  const QString &staff = QStringLiteral("Lan"), const QString &tag = QStringLiteral("order"),
                  const QString &level = QStringLiteral("INFO")) {
        be->query(QStringLiteral("INSERT INTO public.app_logs (store_id, staff_name, level, tag, message, created_at)"
                                 " SELECT $1, $2, $3, $4, $5 || ' ' || n, $6::timestamptz - n * interval '1 millisecond'"
                                 " FROM generate_series(1, $7::int) n RETURNING id"),
                  {store, staff, level, tag, prefix, at, QString::number(count)});
    }
    int logCount(const QString &store) {
        return be->scalar(QStringLiteral("SELECT count(*) FROM public.app_logs WHERE store_id = $1"), {store}).toInt();
    }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    testsupport::AppEnvironment env;
    const testsupport::TwoStores &w = testsupport::TwoStores::seeded(QStringLiteral("SE"), '7');
};

} // namespace settingslive
