#pragma once
// A real back end with two stores: Lan works in store A, Minh in store B. Each test gets its own data folder,
// in-memory plugins, state registry and a client signed in as Lan.
#include "core/utils/AppLogger.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "support/Async.h"
#include "support/FakePlugins.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"

#include <QTemporaryDir>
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
    void SetUp() override {
        ASSERT_TRUE(dataDir.isValid());
        qputenv("VELICO_DATA_DIR", dataDir.path().toUtf8());
        be = &testsupport::TestBackend::instance();
        people = &People::get();
        fake = &testsupport::FakePlugins::install();
        platform::Prefs::resetForTests();
        scope = std::make_unique<platform::state::ProviderContainer::Scope>();
        app::AppLogger::resetForTests();
        client = std::make_unique<platform::backend::BackendClient>(QUrl(be->baseUrl()), QString::fromLatin1(be->anonKey()));
        client->setAccessToken(QString::fromLatin1(people->lanToken));
        platform::backend::BackendClient::setInstanceForTests(client.get());
    }
    void TearDown() override {
        app::AppLogger::flushLocal();
        app::AppLogger::resetForTests();
        platform::backend::BackendClient::setInstanceForTests(nullptr);
        client.reset();
        scope.reset();
        platform::Prefs::resetForTests();
        qunsetenv("VELICO_DATA_DIR");
    }
    void useStore(const QString &store) { fake->prefs["auth_store_id"] = store.toStdString(); }
    void signInAs(const QByteArray &token) { client->setAccessToken(QString::fromLatin1(token)); }

    QTemporaryDir dataDir;
    testsupport::TestBackend *be = nullptr;
    People *people = nullptr;
    testsupport::FakePlugins *fake = nullptr;
    std::unique_ptr<platform::state::ProviderContainer::Scope> scope;
    std::unique_ptr<platform::backend::BackendClient> client;
};

} // namespace appcorelive
