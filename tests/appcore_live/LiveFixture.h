#pragma once
// A real back end with two stores: Lan works in store A, Minh in store B. Each test gets the application
// environment with a client signed in as Lan.
#include "core/utils/AppLogger.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace appcorelive {

struct People : testsupport::TwoOwners {
    static People &get() {
        static People *p = nullptr;
        if (!p)
            p = new People{testsupport::TwoOwners::seed(QStringLiteral("VL-AAA1"), QStringLiteral("VL-BBB2"),
                                                         QStringLiteral("+8491100000"))};
        return *p;
    }
};

class LiveTest : public ::testing::Test {
protected:
    platform::state::ProviderContainer &container() { return env.container(); }
    void useStore(const QString &store) { fake->prefs["auth_store_id"] = store.toStdString(); }
    void signInAs(const QByteArray &token) { client->setAccessToken(QString::fromLatin1(token)); }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    People *people = &People::get();
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(), .token = people->lanToken}};
    testsupport::FakePlugins *fake = &env.fake();
    platform::backend::BackendClient *client = env.client();
};

} // namespace appcorelive
