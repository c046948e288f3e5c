#pragma once
// A real back end, a client of the application on it, in-memory preferences, and account helpers.
#include "core/services/SupabaseService.h"
#include "core/services/UserAuthService.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "support/Async.h"
#include "support/FakePlugins.h"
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
    void SetUp() override {
        be = &testsupport::TestBackend::instance();
        fake = &testsupport::FakePlugins::install();
        platform::Prefs::resetForTests();
        client = std::make_unique<platform::backend::BackendClient>(QUrl(be->baseUrl()),
                                                                    QString::fromUtf8(be->anonKey()));
        platform::backend::BackendClient::setInstanceForTests(client.get());
        testsupport::runSync(app::SupabaseService::initialize());
    }
    void TearDown() override {
        platform::backend::BackendClient::setInstanceForTests(nullptr);
        be->exec(QStringLiteral("DELETE FROM private.auth_attempts"));
    }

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

    testsupport::TestBackend *be = nullptr;
    testsupport::FakePlugins *fake = nullptr;
    std::unique_ptr<platform::backend::BackendClient> client;
};

} // namespace livetest
