/*
 * Checks how application links reach the program, on its command line and while it is already
 * running. Each test installs the plugin on its channel and asks through the AppLinks facade, so a
 * link passes through both sides. Links with a foreign scheme must be dropped on either way in.
 */
#include "PluginTestSupport.h"

#include "plugins/AppLinksPlugin.h"

#include "platform/facades/AppLinks.h"

using hostplugins::AppLinksPlugin;
using platform::AppLinks;
using testsupport::runSync;
using velico::channels::kAppLinks;

namespace {

class AppLinksPluginTest : public plugintest::PluginTest {};

TEST_F(AppLinksPluginTest, InitialLinkComesFromTheCommandLine) {
    const struct {
        QStringList args;
        std::optional<QString> link;
    } cases[] = {
        {{"velico_pos", "--verbose", "velico://join?code=AB12CD"}, "velico://join?code=AB12CD"},
        {{"velico_pos", "https://velico.example.invalid/reset#token=x"}, "https://velico.example.invalid/reset#token=x"},
        {{"velico_pos", "file:///etc/passwd", "javascript:alert(1)", "orders.csv"}, std::nullopt},
        {{"velico_pos"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The previous case's plugin must go first, as each one is built with its own command
        // line.
        engine::PluginRegistry::instance().clear();
        plugintest::install<AppLinksPlugin>(kAppLinks, c.args);
        EXPECT_EQ(runSync(AppLinks::getInitialLink()), c.link);
        EXPECT_EQ(runSync(AppLinks::getLatestLink()), c.link);
    }
}

TEST_F(AppLinksPluginTest, LaterLinksReachTheStream) {
    auto &plugin = plugintest::install<AppLinksPlugin>(kAppLinks, QStringList{"velico_pos"});
    QStringList got;
    auto sub = AppLinks::linkStream(2000).listen([&](QString link) { got << link; });
    // Gives the stream time to open its first wait before links arrive.
    testsupport::settle(20);
    plugin.receive("javascript:alert(1)");  // not an app link: ignored
    plugin.receive("velico://table/12");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !got.isEmpty(); }));
    plugin.receive("velico://table/13");
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got, QStringList({"velico://table/12", "velico://table/13"}));
    EXPECT_EQ(runSync(AppLinks::getLatestLink()), QString("velico://table/13"));
    // Only the two accepted links count; the refused one leaves no gap in the numbering that waits
    // build on.
    EXPECT_EQ(plugin.linkCount(), 2u);
    sub.cancel();
    // A wait with nothing arriving ends empty after its time.
    EXPECT_TRUE(plugintest::call(kAppLinks, "waitForLink", {{"after", 2}, {"timeoutMs", 20}}).is_null());
}

} // namespace
