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

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace appcorelive {

struct People {
    QString storeA, storeB, lan, minh;
    QByteArray lanToken, minhToken;

    static People &get() {
        static People *p = nullptr;
        if (p) return *p;
        auto &be = testsupport::TestBackend::instance();
        auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
        p = new People{uuid(), uuid(), uuid(), uuid(), {}, {}};
        be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                                " ($1, '+84911000001', 'Lan'), ($2, '+84911000002', 'Minh') RETURNING id"),
                 {p->lan, p->minh});
        be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                                " ($1, 'Quán A', 'VL-AAA1', $3), ($2, 'Quán B', 'VL-BBB2', $4) RETURNING id"),
                 {p->storeA, p->storeB, p->lan, p->minh});
        be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                                " ($1, $3, 'owner', true), ($2, $4, 'owner', true) RETURNING id"),
                 {p->lan, p->minh, p->storeA, p->storeB});
        p->lanToken = be.mintUserToken(p->lan);
        p->minhToken = be.mintUserToken(p->minh);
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
