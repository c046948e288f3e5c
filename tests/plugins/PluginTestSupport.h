#pragma once
// Shared pieces of the plugin tests: a clean registry, a private data folder, channel calls.
#include "support/Async.h"

#include <engine/MethodChannel.h>
#include <engine/PluginRegistry.h>
#include <velico/Channels.h>

#include <QTemporaryDir>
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

// Every test starts with an empty registry and its own VELICO_DATA_DIR.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldData = qgetenv("VELICO_DATA_DIR");
        qputenv("VELICO_DATA_DIR", m_dir.path().toUtf8());
        engine::PluginRegistry::instance().clear();
    }
    void TearDown() override {
        engine::PluginRegistry::instance().clear();
        if (m_oldData.isEmpty()) qunsetenv("VELICO_DATA_DIR");
        else qputenv("VELICO_DATA_DIR", m_oldData);
    }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
};

} // namespace plugintest
