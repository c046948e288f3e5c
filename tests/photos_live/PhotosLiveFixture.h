#pragma once
// A real back end with two stores: Lan works in store A, Minh in store B. Each test gets the application
// environment (themed, animations off) with a client signed in as Lan and store A selected.
#include "core/services/BrevoService.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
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
    void SetUp() override { useStore(people->storeA); }
    void TearDown() override { app::BrevoService::setSender(nullptr); }
    void useStore(const QString &store) {
        fake->prefs["auth_store_id"] = store.toStdString();
        platform::Prefs::resetForTests();
        client->setHeader("x-store-id", store.toUtf8());
    }
    void signInAs(const QByteArray &token) { client->setAccessToken(QString::fromLatin1(token)); }
    // A store setting written as the store's owner would (superuser SQL).
    void putSetting(const QString &store, const QString &key, const QString &value) {
        be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3)"
                                 " ON CONFLICT (store_id, key) DO UPDATE SET value = excluded.value RETURNING id"),
                  {store, key, value});
    }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    People *people = &People::get();
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(),
                                     .token = people->lanToken,
                                     .theme = true,  // screenshots as the application looks
                                     .instantMotion = true}};
    testsupport::FakePlugins *fake = &env.fake();
    platform::backend::BackendClient *client = env.client();
};

} // namespace photoslive
