/*
 * Checks the native plugins as a set, through the shared registry. The tests register the plugins
 * first and then go by velico::channels::kAll, which serves as the expected list of keys, channels
 * and order. One test puts fakes on the same channels and calls through them, and the last reads
 * version data through a facade rather than by a raw call.
 */
#include "PluginTestSupport.h"
#include "platform/config/BuildSettings.h"
#include "support/FakePlugins.h"

#include "plugins/RegisterPlugins.h"

#include "platform/facades/PackageInfo.h"

using plugintest::call;
using plugintest::errorCode;

namespace {

class RegistrationTest : public plugintest::PluginTest {};

TEST_F(RegistrationTest, NinePluginsInTheirOrderEachOnItsChannel) {
    registerNativePlugins();
    QStringList expected;
    for (const auto &p : velico::channels::kAll) {
        expected << QString::fromLatin1(p.key);
        EXPECT_TRUE(engine::PluginRegistry::instance().hasChannel(QString::fromLatin1(p.channel))) << p.channel;
    }
    EXPECT_EQ(engine::PluginRegistry::instance().pluginKeys(), expected);
    EXPECT_EQ(expected.first(), "app_links");
    EXPECT_EQ(expected.last(), "url_launcher");
}

TEST_F(RegistrationTest, InstalledFakesReplaceTheNativePlugins) {
    registerNativePlugins();
    // The fakes must come after the native plugins, because the later registration is the one that
    // answers; the key count stays at 9, so they take over the keys instead of adding to them.
    auto &fake = testsupport::FakePlugins::install();
    fake.prefs = {{"from", "fake"}};
    EXPECT_EQ(engine::PluginRegistry::instance().pluginKeys().size(), 9);
    EXPECT_EQ(call(velico::channels::kPreferences, "getAll"), fake.prefs);
    EXPECT_TRUE(call(velico::channels::kUrlLauncher, "launch", {{"url", "http://127.0.0.1:9/"}}).get<bool>());
    EXPECT_EQ(fake.launchedUrls, QStringList{"http://127.0.0.1:9/"});
    EXPECT_EQ(fake.count("getAll"), 1);
}

TEST_F(RegistrationTest, UnknownMethodOnEveryChannelIsAClearError) {
    registerNativePlugins();
    for (const auto &p : velico::channels::kAll) {
        SCOPED_TRACE(p.channel);
        QString message;
        // The arguments are an empty object, yet the answer must name the unknown method, not
        // complain of missing arguments.
        EXPECT_EQ(errorCode(p, "noSuchMethod", Json::object(), &message), engine::ChannelError::kNotImplemented);
        EXPECT_TRUE(message.contains("noSuchMethod")) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(p.channel))) << message.toStdString();
    }
}

TEST_F(RegistrationTest, PackageInfoReportsTheProjectVersion) {
    registerNativePlugins();
    const platform::PackageInfo info = testsupport::runSync(platform::PackageInfo::fromPlatform());
    // Version and build number come from the CMake project (project() and its cache).
    EXPECT_EQ(info.version, platform::BuildSettings::appVersion());
    EXPECT_EQ(info.buildNumber, platform::BuildSettings::builtIn(platform::BuildSettings::Setting::BuildNumber));
    // Three numeric parts and nothing after them: 1.2.0 matches, 1.2 and 1.2.0+5 do not.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(info.version).hasMatch());
    EXPECT_EQ(info.packageName, QCoreApplication::applicationName());
    EXPECT_FALSE(info.appName.isEmpty());
}

} // namespace
