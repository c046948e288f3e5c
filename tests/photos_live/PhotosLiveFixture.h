#pragma once
// A real back end with two stores: Lan works in store A, Minh in store B. Each test gets in-memory plugins, a
// fresh state registry and a client signed in as Lan with store A selected; animations are off.
#include "core/services/BrevoService.h"
#include "core/theme/AppTheme.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "platform/ui/Motion.h"
#include "support/Async.h"
#include "support/FakePlugins.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QApplication>
#include <QUuid>
#include <gtest/gtest.h>

namespace photoslive {

struct People : testsupport::TwoOwners {
    static People &get() {
        static People *p = nullptr;
        if (!p)
            p = new People{testsupport::TwoOwners::seed(QStringLiteral("VL-PHA1"), QStringLiteral("VL-PHB2"),
                                                         QStringLiteral("+8491200000"))};
        return *p;
    }
};

class LiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool themed = [] {  // screenshots as the application looks
            app::AppTheme::apply(qApp);
            return true;
        }();
        (void)themed;
        platform::ui::Motion::setInstant(true);
        be = &testsupport::TestBackend::instance();
        people = &People::get();
        fake = &testsupport::FakePlugins::install();
        useStore(people->storeA);
        platform::Prefs::resetForTests();
        scope = std::make_unique<platform::state::ProviderContainer::Scope>();
        client = std::make_unique<platform::backend::BackendClient>(QUrl(be->baseUrl()), QString::fromLatin1(be->anonKey()));
        signInAs(people->lanToken);
        useStore(people->storeA);
        platform::backend::BackendClient::setInstanceForTests(client.get());
    }
    void TearDown() override {
        app::BrevoService::setSender(nullptr);
        platform::backend::BackendClient::setInstanceForTests(nullptr);
        client.reset();
        scope.reset();
        platform::Prefs::resetForTests();
        platform::ui::Motion::setInstant(false);
        QApplication::processEvents();
    }
    void useStore(const QString &store) {
        fake->prefs["auth_store_id"] = store.toStdString();
        platform::Prefs::resetForTests();
        if (client) client->setHeader("x-store-id", store.toUtf8());
    }
    void signInAs(const QByteArray &token) { client->setAccessToken(QString::fromLatin1(token)); }
    // A store setting written as the store's owner would (superuser SQL).
    void putSetting(const QString &store, const QString &key, const QString &value) {
        be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                                 " ON CONFLICT (store_id, key) DO UPDATE SET value = excluded.value RETURNING id"),
                  {store, key, value});
    }

    testsupport::TestBackend *be = nullptr;
    People *people = nullptr;
    testsupport::FakePlugins *fake = nullptr;
    std::unique_ptr<platform::state::ProviderContainer::Scope> scope;
    std::unique_ptr<platform::backend::BackendClient> client;
};

} // namespace photoslive
