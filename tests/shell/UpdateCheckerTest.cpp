// The update checker's reading of a published row, its links and its dialog (the check against a real back end
// is in shell_live).
#include "ShellFixture.h"

#include "modules/settings/UpdateCheckerService.h"
#include "support/LogCapture.h"

#include <QPushButton>

using namespace app;
using testsupport::waitUntil;

// Needs no fixture, as only static functions and plain rows are involved. Missing and null fields
// fall back to defaults, while a field of the wrong type throws, so a malformed row cannot pass
// for a version.
TEST(UpdateChecker, ReadsAPublishedRow) {
    const PublishedVersion full = PublishedVersion::fromRow(Json{{"build_number", 42.9},
                                                                 {"version_name", "1.4.2"},
                                                                 {"download_url", "https://127.0.0.1/app.dmg"},
                                                                 {"changelog", "Sửa lỗi"},
                                                                 {"is_force_update", true}});
    // The fraction is cut off, not rounded: 42.9 gives 42.
    EXPECT_EQ(full.buildNumber, 42);
    EXPECT_EQ(full.versionName, "1.4.2");
    EXPECT_TRUE(full.isForceUpdate);
    // The name is null and the other fields are missing, and both cases end in the same defaults:
    // 0, empty and not forced.
    const PublishedVersion bare = PublishedVersion::fromRow(Json{{"version_name", nullptr}});
    EXPECT_EQ(bare.buildNumber, 0);
    EXPECT_TRUE(bare.versionName.isEmpty());
    EXPECT_FALSE(bare.isForceUpdate);
    for (const Json &bad : {Json{{"build_number", "42"}}, Json{{"is_force_update", "yes"}}, Json{{"changelog", 3}}})
        EXPECT_THROW(PublishedVersion::fromRow(bad), std::exception) << bad.dump();

    EXPECT_EQ(UpdateCheckerService::installedBuild("41"), 41);
    EXPECT_EQ(UpdateCheckerService::installedBuild(""), 0);
    // The whole string has to be a number. 12a gives 0 and not the 12 it begins with.
    EXPECT_EQ(UpdateCheckerService::installedBuild("12a"), 0);
    EXPECT_EQ(UpdateCheckerService::_getPlatform(), "macos");
}

// The scheme is compared without regard to case, and a web scheme alone is not enough: a link with
// no host after it is refused as well.
TEST(UpdateChecker, OnlyWebLinksAreOpened) {
    const QList<QPair<QString, bool>> cases = {{"https://127.0.0.1/app.dmg", true}, {"http://localhost/x", true},
                                               {"HTTPS://localhost/x", true},        {"file:///etc/passwd", false},
                                               {"javascript:alert(1)", false},      {"/Applications/Velico.app", false},
                                               {"smb://server/share", false},        {"https://", false},
                                               {"", false}};
    for (const auto &c : cases) EXPECT_EQ(UpdateCheckerService::isOpenableLink(c.first), c.second) << c.first.toStdString();

    // There is no fixture here to install the fakes. They have to be in place before the first
    // link is opened, so that launches are recorded instead of reaching the system.
    auto &fake = testsupport::FakePlugins::install();
    testsupport::LogCapture log;
    testsupport::runSync(UpdateCheckerService::_openDownloadUrl(QStringLiteral("file:///etc/passwd")));
    testsupport::runSync(UpdateCheckerService::_openDownloadUrl(QString()));
    EXPECT_TRUE(fake.launchedUrls.isEmpty());
    // Two links were refused but only one line was logged: the empty link is dropped without a
    // message.
    EXPECT_EQ(log.count(QStringLiteral("[UpdateChecker] Cannot open URL: ")), 1);
    testsupport::runSync(UpdateCheckerService::_openDownloadUrl(QStringLiteral("https://127.0.0.1/app.dmg")));
    EXPECT_EQ(fake.launchedUrls, QStringList{QStringLiteral("https://127.0.0.1/app.dmg")});
}

namespace {
class UpdateDialogs : public shelltest::ShellFixture {
protected:
    // Puts the dialog over an empty page instead of the shell and returns it once it is visible,
    // or null if it does not appear in time. A second call in the same test reuses the window, so
    // the earlier dialog should be closed first.
    UpdateDialog *show(bool forced, const QString &url, const QString &changelog = QStringLiteral("Nhanh hơn")) {
        if (!root) {
            root = new testsupport::NavigatorWindow;
            nav = root->nav;
            nav->addRoute(QStringLiteral("/"), [](const platform::ui::RouteSettings &) -> QWidget * { return new QWidget; });
            nav->start(QStringLiteral("/"));
            root->show();
        }
        UpdateCheckerService::_showUpdateDialog(nav->currentRoute(), changelog, QStringLiteral("1.0.0"), url, forced,
                                                QStringLiteral("1.1.0"));
        UpdateDialog *dialog = nullptr;
        const bool shown = waitUntil([&] {
            // Looked up again on each try, because the dialog is a route of its own and does not
            // become the current one until it has been pushed.
            dialog = nav->currentRoute()->findChild<UpdateDialog *>();
            return dialog && dialog->isVisible();
        });
        return shown ? dialog : nullptr;
    }
    void escape() { QTest::keyClick(nav, Qt::Key_Escape); }
};
} // namespace

// Tries the ways out one by one: no later button, Escape, a press on the barrier and a pop. The
// depth counts routes, so 2 means the empty page with the dialog still on it.
TEST_F(UpdateDialogs, AForcedUpdateCannotBeDismissed) {
    UpdateDialog *dialog = show(true, QStringLiteral("https://127.0.0.1/app.dmg"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isForced());
    EXPECT_FALSE(dialog->laterButton());
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("updateForced")));
    escape();
    EXPECT_FALSE(nav->dismissByBarrier(dialog));
    EXPECT_FALSE(nav->maybePop());
    // Leaves time for a close that was started but not finished to show in the depth.
    testsupport::settle(30);
    EXPECT_EQ(nav->depth(), 2);
    QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return fake->launchedUrls.size() == 1; }));
    EXPECT_EQ(nav->depth(), 2);  // the dialog stays open
}

// Forcing needs a link the user can really open. With any other link the dialog is treated as
// optional, or it would block the app with no way to get the update.
TEST_F(UpdateDialogs, AnOptionalUpdateClosesAndAForcedOneWithoutAUsableLinkDoesNotLockTheUserOut) {
    UpdateDialog *dialog = show(false, QStringLiteral("https://127.0.0.1/app.dmg"), QString());
    ASSERT_TRUE(dialog && dialog->laterButton());
    // An empty changelog leaves the whole section out, not just its text.
    EXPECT_FALSE(dialog->findChild<QWidget *>(QStringLiteral("updateChangelog")));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("updateBadge"))->text(), QStringLiteral("v1.0.0 → v1.1.0"));
    QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; }));

    dialog = show(true, QStringLiteral("file:///Applications/Velico.app"));
    ASSERT_TRUE(dialog);
    // Asked for as forced, but the file link is not openable, so the dialog drops the flag and
    // offers the later button.
    EXPECT_FALSE(dialog->isForced());
    ASSERT_TRUE(dialog->laterButton());
    testsupport::LogCapture log;
    QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[UpdateChecker] Cannot open URL: ")) == 1; }));
    // The update button stays usable with such a link, but pressing it only logs the refusal and
    // launches nothing.
    EXPECT_TRUE(fake->launchedUrls.isEmpty());
    escape();
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; }));
}
