#pragma once
// Each test: its own data folder, in-memory plugins, a fresh state registry, a logger without context, and a
// back-end client aimed at a recording server on 127.0.0.1.
#include "support/HttpRecorder.h"

#include "core/utils/AppLogger.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "support/Async.h"
#include "support/FakePlugins.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <velico/Paths.h>

namespace appcoretest {
using testsupport::HttpRecorder;
using testsupport::Recorded;
using testsupport::Reply;

class AppcoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataDir.isValid());
        qputenv("VELICO_DATA_DIR", dataDir.path().toUtf8());
        fake = &testsupport::FakePlugins::install();
        platform::Prefs::resetForTests();
        scope = std::make_unique<platform::state::ProviderContainer::Scope>();
        app::AppLogger::resetForTests();
        client = std::make_unique<platform::backend::BackendClient>(server.url(), QStringLiteral("anon-key"));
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

    platform::state::ProviderContainer &container() { return scope->container(); }
    QString logPath() const { return velico::paths::documentsDir() + QStringLiteral("/app_logs.txt"); }
    QString oldLogPath() const { return velico::paths::documentsDir() + QStringLiteral("/app_logs_old.txt"); }
    static QByteArray readAll(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Requests that reached the server so far, for one path.
    QList<Recorded> requestsTo(const QString &path) const {
        QList<Recorded> out;
        for (const auto &r : server.requests)
            if (r.path == path) out.append(r);
        return out;
    }

    QTemporaryDir dataDir;
    testsupport::FakePlugins *fake = nullptr;
    HttpRecorder server;
    std::unique_ptr<platform::state::ProviderContainer::Scope> scope;
    std::unique_ptr<platform::backend::BackendClient> client;
};

} // namespace appcoretest
