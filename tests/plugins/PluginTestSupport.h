#pragma once
// Shared pieces of the plugin tests: a clean registry, a private data folder, channel calls.
#include "support/AppEnvironment.h"
#include "support/Async.h"

#include <engine/MethodChannel.h>
#include <engine/PluginRegistry.h>
#include <velico/Channels.h>

#include <gtest/gtest.h>

namespace plugintest {

inline Json call(const velico::channels::PluginInfo &plugin, const char *method, Json args = Json::object()) {
    return testsupport::runSync(engine::MethodChannel(QString::fromLatin1(plugin.channel))
                                    .invoke(QString::fromLatin1(method), std::move(args)));
}

// The error code of a call that must fail ("" when it succeeded).
inline QString errorCode(const velico::channels::PluginInfo &plugin, const char *method, Json args = Json::object(),
                         QString *message = nullptr) {
    try {
        call(plugin, method, std::move(args));
    } catch (const engine::ChannelError &e) {
        if (message) *message = e.message();
        return e.code();
    }
    return {};
}

template <typename P, typename... A>
P &install(const velico::channels::PluginInfo &plugin, A &&...args) {
    auto owned = std::make_unique<P>(std::forward<A>(args)...);
    P &ref = *owned;
    engine::PluginRegistry::instance().registerPlugin(QString::fromLatin1(plugin.key), std::move(owned));
    return ref;
}

// Every test starts with an empty registry (it registers the plugins it drives) in its own application
// environment.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { engine::PluginRegistry::instance().clear(); }
    void TearDown() override { engine::PluginRegistry::instance().clear(); }
    QString dir() const { return env.dataDir(); }

    testsupport::AppEnvironment env;
};

} // namespace plugintest
