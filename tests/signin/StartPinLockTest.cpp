// The app PIN at start: a store whose PIN is on opens behind the verify mode, which gives way to "/home" once
// the PIN is right, keeps its "Quên PIN?" road, does not wait for a back end this device knows to be locked, and
// tells a lost connection from a wrong PIN.
#include "core/providers/PinEnabledProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/services/pin/PinDigest.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/SplashScreen.h"
#include "screens/pin/ForgotPinScreen.h"
#include "screens/pin/PinLockScreen.h"
#include "screens/pin/PinWidgets.h"
#include "support/Async.h"
#include "support/FakeAppSettings.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/TcpProxy.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using app::PinLockScreen;
using testsupport::waitUntil;

namespace {

const QString kStore = QStringLiteral("store-pin");

class StartPinLock : public ::testing::Test {
protected:
    void SetUp() override {
        app::SplashScreen::timings() = {1, 1, 1, 1, 5000, 20};
        env.fake().prefs = {{"auth_user_id", "u1"},          {"auth_user_name", "An"},
                            {"auth_store_id", kStore.toStdString()}, {"auth_role", "cashier"},
                            {"auth_access_token", "tok-1"}};
    }
    void TearDown() override {
        window.reset();
        app::SplashScreen::timings() = {};
    }
    void setPin(const char *enabled) {
        back.rows.insert(kStore + "|pin_enabled", QString::fromLatin1(enabled));
        back.rows.insert(kStore + "|app_pin", app::PinDigest::make(QStringLiteral("2468")));
    }
    // The application's routes, with a plain page for "/home".
    void start() {
        platform::Prefs::resetForTests();
        window = std::make_unique<testsupport::NavigatorWindow>(QSize(420, 860));
        nav = window->nav;
        nav->addRoute(QStringLiteral("/"), [](const platform::ui::RouteSettings &) -> QWidget * {
            return new app::SplashScreen;
        });
        nav->addRoute(QStringLiteral("/home"), [](const platform::ui::RouteSettings &) -> QWidget * {
            return new QLabel(QStringLiteral("home"));
        });
        nav->start(QStringLiteral("/"));
        window->show();
    }
    bool at(const char *route) const { return nav->currentName() == QLatin1String(route) && nav->depth() == 1; }
    PinLockScreen *lock() const { return qobject_cast<PinLockScreen *>(nav->currentRoute()); }
    void enter(PinLockScreen *s, const QString &pin) {
        s->handleDelayMs = 1;
        s->shakeMs = 1;
        const int before = s->entriesHandled();
        for (const QChar c : pin) QTest::mouseClick(s->keypad()->key(QString(c)), Qt::LeftButton);
        QPointer<PinLockScreen> guard(s);
        ASSERT_TRUE(waitUntil([&] { return !guard || guard->entriesHandled() > before; }));
    }
    void restart() {
        window.reset();
        env.restart();
    }

    testsupport::FakeAppSettings back;
    testsupport::TcpProxy proxy{quint16(back.server.url().port())}; // to refuse connections
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(QUrl(proxy.url())), .theme = true,
                                     .instantMotion = true}};
    std::unique_ptr<testsupport::NavigatorWindow> window;
    platform::ui::Navigator *nav = nullptr;
};

} // namespace

TEST_F(StartPinLock, APinThatIsOnLocksTheStartUntilItIsEntered) {
    setPin("true");
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/pin_lock"); }));
    PinLockScreen *s = lock();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode(), app::PinMode::verify);
    EXPECT_EQ(s->label(), QStringLiteral("Nhập mã PIN"));
    testsupport::saveScreenshot(window.get(), QStringLiteral("pin_lock_at_start"));

    // Nothing to go back to, and a wrong PIN keeps it locked.
    QTest::keyClick(s, Qt::Key_Escape);
    enter(s, QStringLiteral("1111"));
    EXPECT_TRUE(at("/pin_lock"));
    EXPECT_EQ(s->wrongCount(), 1);

    // "Quên PIN?" opens the recovery on top; its back arrow returns to the lock.
    QTest::mouseClick(s->findChild<QPushButton *>(QStringLiteral("forgotPinButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<app::ForgotPinScreen *>(nav->currentRoute()) != nullptr; }));
    QTest::mouseClick(nav->currentRoute()->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/pin_lock"); }));

    enter(lock(), QStringLiteral("2468"));
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));

    // The next start knows the PIN is on: locked at once, also while the back end does not answer.
    restart();
    back.hold = true;
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/pin_lock"); }));
}

TEST_F(StartPinLock, APinThatIsOffOrSwitchedOffOpensHome) {
    struct Case {
        const char *name;
        std::optional<const char *> stored;  // "pin_enabled" on the back end
    } cases[] = {{"off", "false"}, {"never set", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        back.rows.clear();
        if (c.stored) setPin(*c.stored);
        env.fake().prefs.erase("pin_enabled_" + kStore.toStdString());
        restart();
        start();
        ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
        // The back end's answer was read and kept; no lock follows it.
        ASSERT_TRUE(waitUntil([&] { return env.fake().prefs.contains("pin_enabled_" + kStore.toStdString()); }));
        EXPECT_TRUE(at("/home"));
    }

    // Switched on from another device: the start opens home, then the answer brings the lock.
    setPin("true");
    restart();
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/pin_lock"); }));

    // Switched off from another device while this one shows the lock: the lock gives way.
    back.rows.insert(kStore + "|pin_enabled", QStringLiteral("false"));
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
}

TEST_F(StartPinLock, WithoutAnAnswerTheEntrySaysSoClearsAndTheSamePinUnlocksOnceTheBackEndAnswers) {
    setPin("true");
    env.fake().prefs["pin_enabled_" + kStore.toStdString()] = "true"; // this device knows the PIN is on
    app::SplashScreen::timings().pinRecheckMs = 600000;                // no reads of the switch meanwhile
    proxy.setRefusing(true);
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/pin_lock"); }));
    PinLockScreen *s = lock();
    s->verifyWaitMs = 300;
    const auto expectUnanswered = [&](const char *why) {
        SCOPED_TRACE(why);
        EXPECT_EQ(platform::ui::Snack::currentText(window.get()), PinLockScreen::unreachableMessage());
        EXPECT_EQ(s->digits(), QString());
        EXPECT_EQ(s->dots()->count(), 0);
        EXPECT_EQ(s->wrongCount(), 0); // not a wrong PIN
        EXPECT_TRUE(at("/pin_lock"));
    };

    enter(s, QStringLiteral("2468"));
    expectUnanswered("connections refused");
    testsupport::saveScreenshot(window.get(), QStringLiteral("pin_lock_unreachable"));

    // Connected, but nothing answers: the lock's own wait ends it.
    proxy.setRefusing(false);
    back.hold = true;
    platform::ui::Snack::hide(window.get());
    enter(s, QStringLiteral("2468"));
    expectUnanswered("no answer");

    // The back end answers again: the same PIN opens.
    back.hold = false;
    enter(s, QStringLiteral("2468"));
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
}
