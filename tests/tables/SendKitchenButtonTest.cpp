// The kitchen-send button offscreen: its four looks, the hint while the kitchen module is off, one send at a
// time, and the kitchen-module cell it follows.
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/LogCapture.h"
#include "support/Screenshot.h"

#include "core/providers/SharedCells.h"
#include "modules/ban/kitchen_send/SendKitchenButton.h"
#include "modules/ban/providers/BanProviders.h"
#include "platform/async/Completer.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

using app::ModuleConfig;
using app::ban::SendKitchenButton;
using platform::state::FutureProvider;
using platform::state::Ref;
using testsupport::waitUntil;
using Look = SendKitchenButton::Look;

namespace {

// The store's active modules as the test decides: loading until `modulesReady` completes.
platform::Completer<QList<ModuleConfig>> *modulesReady = nullptr;

// Looks at modulesReady at the moment the provider is built, so pointing it at another completer
// decides what the next read of the list returns.
QCoro::Task<QList<ModuleConfig>> awaitModules() { co_return co_await modulesReady->future(); }

QList<ModuleConfig> modules(std::initializer_list<const char *> ids) {
    QList<ModuleConfig> out;
    for (const char *id : ids) out << ModuleConfig{QString::fromLatin1(id), QString(), QString(), 0, true};
    return out;
}

class SendButton : public ::testing::Test {
protected:
    // Both times are references to shared settings, shortened to 50 ms so that waiting for a hint
    // stays quick; the destructor puts the longer values back for other tests.
    SendButton() {
        SendKitchenButton::hintMs() = 50;
        app::ban::kitchenRecheckMs() = 50;
        ready = std::make_unique<platform::Completer<QList<ModuleConfig>>>();
        modulesReady = ready.get();
        env.container().overrideWith(app::activeModulesProvider,
                                     FutureProvider<QList<ModuleConfig>>([](Ref) { return awaitModules(); }));
    }
    ~SendButton() override {
        // The button goes first, while the container and the completer it may still be waiting on
        // exist.
        host.reset();
        modulesReady = nullptr;
        SendKitchenButton::hintMs() = 4000;
        app::ban::kitchenRecheckMs() = 5000;
    }

    // The host owns the button through Qt's parent link, so the returned pointer is valid until
    // the host is reset or make is called again.
    SendKitchenButton *make(int count, SendKitchenButton::SendAction onSend) {
        host = std::make_unique<QWidget>();
        host->resize(320, 140);
        auto *column = new QVBoxLayout(host.get());
        column->addStretch();
        auto *button = new SendKitchenButton(count, std::move(onSend), host.get());
        column->addWidget(button);
        host->show();
        return button;
    }

    // Declared first and so destroyed last: the completer and the widgets go before the
    // environment that holds the providers.
    testsupport::AppEnvironment env{{.theme = true, .instantMotion = true}};
    std::unique_ptr<platform::Completer<QList<ModuleConfig>>> ready;
    std::unique_ptr<QWidget> host;
};

TEST_F(SendButton, ShowsItsFourLooksAndSendsOnceAtATime) {
    int sends = 0;
    platform::Completer<bool> release;
    // A plain function that counts at once and hands back the inner coroutine's task, so sends is
    // already right when press returns. The inner one takes the completer as a parameter, which
    // lives in its frame; completing release in the test ends it.
    auto onSend = [&sends, release]() -> QCoro::Task<> {
        ++sends;
        return [](platform::Completer<bool> r) -> QCoro::Task<> { co_await r.future(); }(release);
    };
    SendKitchenButton *button = make(3, onSend);

    // Module list still loading: counts as off, dimmed and says so; a tap reads the list again, then only hints.
    EXPECT_EQ(button->look(), Look::ModuleOff);
    EXPECT_EQ(button->text(), "Gửi bếp (3)");
    EXPECT_EQ(button->noteText(), "Module Bếp đang tắt");
    EXPECT_FALSE(button->canSend());
    // The list is never completed during this tap, so the repeated read cannot finish, and the
    // hint must appear all the same.
    button->press();
    ASSERT_TRUE(waitUntil([&] { return !button->hintText().isEmpty(); }));
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(button->hintText(), "Cần bật Module Bếp trong Modules trước");
    EXPECT_EQ(button->look(), Look::ModuleOff);
    testsupport::saveScreenshot(host.get(), "tables_send_module_off");
    ASSERT_TRUE(waitUntil([&] { return button->hintText().isEmpty(); })) << "the hint goes after its time";

    // No tap here: the button follows the module cell and changes its look by itself once the list
    // arrives.
    ready->complete(modules({"pos", "kitchen"}));
    ASSERT_TRUE(waitUntil([&] { return button->look() == Look::Ready; }));
    EXPECT_EQ(button->text(), "Gửi bếp (3)");
    EXPECT_TRUE(button->noteText().isEmpty());
    testsupport::saveScreenshot(host.get(), "tables_send_ready");

    button->press();
    // Checked without running the event loop, so press itself has to enter the sending state. That
    // is what shuts out the second tap.
    EXPECT_EQ(button->look(), Look::Sending);
    EXPECT_EQ(button->text(), "Đang gửi...");
    button->press();
    EXPECT_EQ(sends, 1) << "a second tap during a send is ignored";
    testsupport::saveScreenshot(host.get(), "tables_send_sending");

    release.complete(true);
    ASSERT_TRUE(waitUntil([&] { return !button->isSending(); }));
    // The test plays the button's owner here and sets the count of unsent lines to 0, after which
    // a tap must leave sends at 1.
    button->setUnsentCount(0);
    EXPECT_EQ(button->look(), Look::AllSent);
    EXPECT_EQ(button->text(), "Đã gửi hết");
    button->press();
    EXPECT_EQ(sends, 1);
    testsupport::saveScreenshot(host.get(), "tables_send_all_sent");
}

TEST_F(SendButton, AFailedSendIsPrintedAndTheButtonComesBack) {
    testsupport::LogCapture log;
    ready->complete(modules({"kitchen"}));
    SendKitchenButton *button = make(1, []() -> QCoro::Task<> {
        // The error is thrown inside a coroutine, so it surfaces when the task is awaited and not
        // from the call to onSend. The co_return after the throw is never reached but is what
        // makes this lambda a coroutine.
        return []() -> QCoro::Task<> {
            throw platform::AppError(QStringLiteral("hỏng"));
            co_return;
        }();
    });
    ASSERT_TRUE(waitUntil([&] { return button->canSend(); }));
    button->press();
    ASSERT_TRUE(waitUntil([&] { return !button->isSending(); }));
    EXPECT_EQ(log.count("[SendKitchenButton] unhandled: hỏng"), 1);
    // The count is still 1 after the failure, so the same lines can be sent again.
    EXPECT_EQ(button->look(), Look::Ready);
}

TEST_F(SendButton, TheKitchenModuleCellIsTrueOnlyWhileTheModulesListKitchen) {
    auto &c = env.container();
    EXPECT_FALSE(c.read(app::ban::kitchenModuleActiveProvider)) << "loading counts as off";
    ready->complete(modules({"pos", "ban"}));
    // Waits for the load to end, so that the false below comes from a list without kitchen and not
    // from one still loading.
    ASSERT_TRUE(waitUntil([&] { return env.loaded(app::activeModulesProvider); }));
    EXPECT_FALSE(c.read(app::ban::kitchenModuleActiveProvider));

    // The first completer already holds the list without kitchen, so a new one has to be in place
    // before invalidate makes the provider read again.
    ready = std::make_unique<platform::Completer<QList<ModuleConfig>>>();
    modulesReady = ready.get();
    c.invalidate(app::activeModulesProvider);
    ready->complete(modules({"pos", "kitchen"}));
    EXPECT_TRUE(waitUntil([&] { return c.read(app::ban::kitchenModuleActiveProvider); }));
}

} // namespace

TEST_F(SendButton, ATapReadsTheModulesAgainBeforeRefusing) {
    int sends = 0;
    auto onSend = [&sends]() -> QCoro::Task<> {
        ++sends;
        return []() -> QCoro::Task<> { co_return; }();
    };
    ready->complete(modules({"pos"}));
    SendKitchenButton *button = make(2, onSend);
    ASSERT_TRUE(waitUntil([&] { return env.loaded(app::activeModulesProvider); }));
    EXPECT_EQ(button->look(), Look::ModuleOff);

    // Switched on since the list was read (another device): the tap reads it again and sends, without a hint.
    auto switchedOn = std::make_unique<platform::Completer<QList<ModuleConfig>>>();
    // Completed before the tap, so the repeated read has its answer at once. Changing the pointer
    // alone does not touch the provider, which keeps the old list until press asks again.
    switchedOn->complete(modules({"pos", "kitchen"}));
    modulesReady = switchedOn.get();
    button->press();
    ASSERT_TRUE(waitUntil([&] { return sends == 1; }));
    EXPECT_TRUE(button->hintText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !button->isSending(); }));
    EXPECT_EQ(button->look(), Look::Ready);
    // switchedOn is local and is freed before the fixture is torn down, so the pointer goes back
    // to the fixture's own completer.
    modulesReady = ready.get();
}
