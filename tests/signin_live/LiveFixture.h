#pragma once
// A real back end, the application environment with a client on it, and account helpers.
#include "core/services/UserAuthService.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/QtPrinters.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <memory>

namespace livetest {

struct Account {
    QString id;
    QString phone;  // as typed ("09…")
    QString password;
    QString token;
};

class LiveFixture : public ::testing::Test {
protected:
    // `look`: the theme and animations of screen tests; the back end is always the live one.
    explicit LiveFixture(testsupport::AppOptions look = {}) : env(onTheLiveBackEnd(std::move(look))) {}
    static testsupport::AppOptions onTheLiveBackEnd(testsupport::AppOptions o) {
        o.backend = testsupport::Backend::live();
        o.startService = true;
        return o;
    }
    void TearDown() override { be->exec(QStringLiteral("DELETE FROM private.auth_attempts")); }

    // A phone number nobody has registered yet, written the way people type it.
    static QString freshPhone() {
        return QStringLiteral("09%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
    }
    static QString normalised(const QString &phone) { return app::UserAuthService::_normalizePhone(phone); }

    // Registers through the service; the client and the preferences then hold that account's token.
    Account registerAccount(const QString &name, const QString &password = QStringLiteral("matkhau1")) {
        Account a;
        a.phone = freshPhone();
        a.password = password;
        const app::AuthResult r = testsupport::runSync(app::UserAuthService::register_(name, a.phone, password));
        EXPECT_TRUE(r.isSuccess) << r.errorMessage.value_or(QString()).toStdString();
        a.id = r.userId.value_or(QString());
        a.token = client->accessToken();
        return a;
    }
    // Acts as the account from now on (token on the client, fresh preferences).
    void actAs(const Account &a) {
        fake->prefs = Json::object();
        platform::Prefs::resetForTests();
        client->setAccessToken(a.token);
    }
    Json rpc(const QString &fn, Json args) { return testsupport::runSync(client->rpc(fn, std::move(args)).execute()); }
    QString pref(const char *key) const { return velico::jsonString(fake->prefs, key); }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    testsupport::AppEnvironment env;
    testsupport::FakePlugins *fake = &env.fake();
    platform::backend::BackendClient *client = env.client();
};

} // namespace livetest
