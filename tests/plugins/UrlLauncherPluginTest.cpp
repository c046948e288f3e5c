/*
 * Checks which links the launcher plugin opens and which it refuses. SetUp puts the plugin on its
 * channel with an opener that notes each address in opened and reports success, so no browser
 * starts and the tests can see what got through. canLaunch and launch are both asked for each
 * listed link and must agree: a refusal is false from the first and a url_refused error from the
 * second.
 */
#include "PluginTestSupport.h"

#include "plugins/UrlLauncherPlugin.h"

using plugintest::call;
using plugintest::errorCode;
using velico::channels::kUrlLauncher;

namespace {

class UrlLauncherPluginTest : public plugintest::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        plugintest::install<hostplugins::UrlLauncherPlugin>(kUrlLauncher, [this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    QStringList opened;
};

TEST_F(UrlLauncherPluginTest, RefusesEverythingButWebAndMailLinksAndOpensNothing) {
    // Capitals, a leading space, a missing host or recipient, and blanks or line breaks inside a
    // link must not get past the check.
    const char *refused[] = {
        "file:///etc/passwd",
        "FILE:///home/user/.ssh/id_rsa",
        "javascript:alert(1)",
        "JavaScript:alert(document.cookie)",
        " javascript:alert(1)",
        "data:text/html,<script>alert(1)</script>",
        "ftp://127.0.0.1/x",
        "smb://127.0.0.1/share",
        "velico://open",
        "/relative/path",
        "www.example.invalid/update",
        "http:///no-host",
        "https://",
        "mailto:",
        "https://example.invalid/a b",
        "https://example.invalid/\n",
        "",
    };
    for (const char *url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(call(kUrlLauncher, "canLaunch", {{"url", url}}).get<bool>());
        QString message;
        EXPECT_EQ(errorCode(kUrlLauncher, "launch", {{"url", url}}, &message), "url_refused");
        EXPECT_FALSE(message.isEmpty());
    }
    EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
}

TEST_F(UrlLauncherPluginTest, OpensHttpHttpsAndMailtoLinks) {
    const QStringList allowed = {"https://example.invalid/app/velico-1.2.0.dmg", "http://127.0.0.1:8080/update",
                                 "HTTPS://Example.invalid/x?y=1#z", "mailto:hotro@example.invalid?subject=Velico%20POS"};
    for (const QString &url : allowed) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_TRUE(call(kUrlLauncher, "canLaunch", {{"url", url.toStdString()}}).get<bool>());
        EXPECT_TRUE(call(kUrlLauncher, "launch", {{"url", url.toStdString()}}).get<bool>());
    }
    // Counts are compared and not texts, since QUrl writes scheme and host in lower case; 4 also
    // shows that canLaunch opened nothing.
    EXPECT_EQ(opened.size(), allowed.size());
    EXPECT_EQ(errorCode(kUrlLauncher, "launch", Json::object()), engine::ChannelError::kBadArguments);
}

} // namespace
