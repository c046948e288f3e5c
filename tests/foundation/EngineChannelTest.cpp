/*
 * Checks a method call's way from a channel through the plugin registry to a plugin's handler and
 * back, as a value or as a ChannelError. The tests register a plugin with the one shared registry,
 * then invoke by channel and method name and wait for the result with runSync. The fixture empties
 * that registry before and after each test.
 */
#include "support/Async.h"

#include <engine/MethodChannel.h>
#include <engine/MethodTable.h>
#include <engine/PluginRegistry.h>

#include <gtest/gtest.h>

using engine::ChannelError;
using engine::MethodChannel;
using engine::PluginRegistry;
using testsupport::runSync;

namespace {

class EchoPlugin : public engine::Plugin {
public:
    void registerWith(engine::PluginRegistrar &registrar) override {
        // "boom" throws a plain std::runtime_error, which the caller must still receive as a
        // ChannelError.
        registrar.setMethodCallHandler(QStringLiteral("test/echo"),
                                       engine::MethodTable()
                                           .onSync(QStringLiteral("echo"), [](const Json &a) { return a; })
                                           .onSync(QStringLiteral("boom"),
                                                   [](const Json &) -> Json { throw std::runtime_error("kaputt"); })
                                           .handler(QStringLiteral("test/echo")));
    }
};

class EngineChannelTest : public ::testing::Test {
protected:
    // The first test expects exactly one key, so a plugin left over from elsewhere would fail it.
    void SetUp() override { PluginRegistry::instance().clear(); }
    void TearDown() override { PluginRegistry::instance().clear(); }
};

TEST_F(EngineChannelTest, CallReachesThePluginRegisteredUnderItsKey) {
    PluginRegistry::instance().registerPlugin(QStringLiteral("echo"), std::make_unique<EchoPlugin>());
    EXPECT_EQ(PluginRegistry::instance().pluginKeys(), QStringList{QStringLiteral("echo")});
    Json args = {{"a", 1}, {"b", "x"}};
    // The call goes by the channel the plugin set its handler on, not by the registry key "echo".
    EXPECT_EQ(runSync(MethodChannel(QStringLiteral("test/echo")).invoke(QStringLiteral("echo"), args)), args);
}

TEST_F(EngineChannelTest, MissingPluginUnknownMethodAndPluginFailureAreErrors) {
    struct Case {
        const char *channel;
        const char *method;
        const char *code;
    };
    PluginRegistry::instance().registerPlugin(QStringLiteral("echo"), std::make_unique<EchoPlugin>());
    // Each row fails at a different step: no handler on the channel, no such method, a handler
    // that throws.
    const Case cases[] = {
        {"test/none", "echo", ChannelError::kMissingPlugin},
        {"test/echo", "nope", ChannelError::kNotImplemented},
        {"test/echo", "boom", ChannelError::kFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        try {
            runSync(MethodChannel(QString::fromUtf8(c.channel)).invoke(QString::fromUtf8(c.method)));
            // FAIL returns from the test, so a call that succeeds leaves the later cases unrun.
            FAIL() << "expected an error";
        } catch (const ChannelError &e) {
            EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

} // namespace
