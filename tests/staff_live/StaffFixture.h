#pragma once
// A real back end with an owner who has just created a store, and helpers to add members to it.
#include "core/services/UserAuthService.h"
#include "core/services/staff/StaffService.h"
#include "signin_live/LiveFixture.h"

namespace stafftest {

class StaffFixture : public livetest::LiveFixture {
protected:
    using LiveFixture::LiveFixture;
    void SetUp() override {
        LiveFixture::SetUp();
        owner = registerAccount(QStringLiteral("Chủ Minh"));
        const app::CreateStoreResult created =
            testsupport::runSync(app::UserAuthService::createStore(QStringLiteral("Quán Thử"), owner.id));
        ASSERT_TRUE(created.isSuccess) << created.errorMessage.value_or(QString()).toStdString();
        storeId = created.storeId.value_or(QString());
    }
    void TearDown() override {
        app::StaffService::setClockForTests(nullptr);
        LiveFixture::TearDown();
    }

    // A new account that is a member of the store with `role` (written with superuser SQL).
    livetest::Account member(const QString &name, const QString &role) {
        livetest::Account a = registerAccount(name);
        client->setAccessToken(owner.token);
        be->exec(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role) VALUES ('%1', '%2', '%3')")
                     .arg(a.id, storeId, role));
        return a;
    }
    QString sql(const QString &query) { return be->scalar(query, {storeId}); }
    int count(const QString &table, const QString &where = QString()) {
        return sql(QStringLiteral("SELECT count(*) FROM public.%1 WHERE store_id = $1 %2").arg(table, where)).toInt();
    }

    livetest::Account owner;
    QString storeId;
};

} // namespace stafftest
