/*
 * Runs the whole root view for a test and tells which route is on top. A test first sets the
 * fake's prefs or the splash timings, then calls start(). Only after that may nav(), at() and
 * page() be used, since they all go through root, which is null until then.
 */
#pragma once
// The root view offscreen in the application environment (themed, animations off), short splash waits, and
// a back-end client on a loopback port where nobody answers.
#include "main/VelicoPOSApp.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Navigator.h"
#include "screens/SplashScreen.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace screentest {

class ScreensFixture : public ::testing::Test {
protected:
    void SetUp() override { app::SplashScreen::timings() = {1, 1, 1, 1}; }
    void TearDown() override {
        // The view goes while env is still alive and before the timings return to their defaults.
        root.reset();
        app::SplashScreen::timings() = {};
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
        // Null when the top route is of another type, so tests wait for at() first.
        return qobject_cast<T *>(nav()->currentRoute());
    }

    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::silent(), .theme = true, .instantMotion = true, .startService = true}};
    testsupport::FakePlugins *fake = &env.fake();
    platform::backend::BackendClient *client = env.client();
    std::unique_ptr<app::VelicoPOSApp> root;
};

} // namespace screentest
