#pragma once
// The root view offscreen with in-memory preferences, animations off, short splash waits, and a back-end
// client on a loopback port where nobody answers.
#include "core/services/SupabaseService.h"
#include "core/theme/AppTheme.h"
#include "main/VelicoPOSApp.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "screens/SplashScreen.h"
#include "support/Async.h"
#include "support/FakePlugins.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace screentest {

class ScreensFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fake = &testsupport::FakePlugins::install();
        app::AppTheme::apply(qobject_cast<QApplication *>(QCoreApplication::instance()));
        platform::Prefs::resetForTests();
        platform::ui::Motion::setInstant(true);
        app::SplashScreen::timings() = {1, 1, 1, 1};
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        client = std::make_unique<platform::backend::BackendClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                                                                    QStringLiteral("anon"));
        client->setRequestTimeoutMs(3000);
        platform::backend::BackendClient::setInstanceForTests(client.get());
        testsupport::runSync(app::SupabaseService::initialize());
        scope = std::make_unique<platform::state::ProviderContainer::Scope>();
    }
    void TearDown() override {
        root.reset();
        scope.reset();
        platform::backend::BackendClient::setInstanceForTests(nullptr);
        app::SplashScreen::timings() = {};
        platform::Prefs::resetForTests();
    }
    void start() {
        platform::Prefs::resetForTests();
        root = std::make_unique<app::VelicoPOSApp>();
        root->resize(420, 860);
        root->show();
    }
    platform::ui::Navigator *nav() const { return root->navigator(); }
    bool at(const char *route) const { return nav()->currentName() == QLatin1String(route); }
    template <typename T>
    T *page() const {
        return qobject_cast<T *>(nav()->currentRoute());
    }

    testsupport::FakePlugins *fake = nullptr;
    std::unique_ptr<platform::backend::BackendClient> client;
    std::unique_ptr<platform::state::ProviderContainer::Scope> scope;
    std::unique_ptr<app::VelicoPOSApp> root;
};

} // namespace screentest
