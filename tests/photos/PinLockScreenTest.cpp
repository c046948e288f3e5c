// The app PIN screen offscreen: set, change and verify, with the recovery e-mail prompt.
#include "PhotosFixture.h"

#include "core/providers/PinEnabledProvider.h"
#include "core/services/pin/PinDigest.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "screens/pin/PinLockScreen.h"
#include "screens/pin/PinWidgets.h"
#include "support/KeypadFit.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace photostest;
using app::PinLockScreen;
using app::PinMode;
using platform::ui::Snack;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Fixture that opens the screen in a sheet, types on the real keypad and keeps what the sheet
// returned. A test waits for done before it reads sheet.
class PinLockScreenTest : public PhotosTest {
protected:
    // Opens the screen as the settings screen does: a sheet of 0.92 of the height.
    PinLockScreen *open(PinMode mode, QSize window = {420, 820}) {
        showRoot(window);
        auto *screen = new PinLockScreen(mode);
        // Shortens the pause before a full entry is handled and the shake after a wrong one, so
        // the tests need not sit through them.
        screen->handleDelayMs = 1;
        screen->shakeMs = 1;
        platform::ui::SheetOptions options;
        options.scrollControlled = true;
        options.heightFactor = 0.92;
        // Fresh objects for every opening, shared with the waiting coroutine. They outlive
        // whichever side ends first, and a sheet opened earlier can't set the flag of a later one.
        sheet = std::make_shared<std::any>();
        done = std::make_shared<bool>(false);
        // Not awaited: a QCoro task starts at once and goes on after its handle is dropped, so
        // open can return while the sheet is still up.
        run(platform::ui::showBottomSheet(nav, screen, options), sheet, done);
        QApplication::processEvents();
        return screen;
    }
    // Static with parameters taken by value, so the coroutine holds its own copies and does not
    // depend on the fixture. The result is stored before the flag is set; a true flag therefore
    // means the result can be read.
    static QCoro::Task<> run(QCoro::Task<std::any> task, std::shared_ptr<std::any> out, std::shared_ptr<bool> flag) {
        *out = co_await task;
        *flag = true;
    }
    // Types four digits on the keypad and waits until the entry was handled.
    void enter(QPointer<PinLockScreen> s, const QString &pin) {
        // The counter is read before typing because handling happens later, after the delay. An
        // accepted entry may close the sheet and delete the screen, so a null pointer also ends
        // the wait. A failing ASSERT leaves only this helper; the calling test runs on.
        const int before = s->entriesHandled();
        for (const QChar c : pin) QTest::mouseClick(s->keypad()->key(QString(c)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !s || s->entriesHandled() > before; }));
    }
    // A dialog of that name on top (a closed route's widget may linger until deferred deletion).
    QWidget *openDialog(const char *name) {
        // Searches only the route on top, so it also finds single fields and buttons of the
        // dialog, and gives null once the dialog is no longer on top.
        QWidget *top = nav->currentRoute();
        return top ? top->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    }

    std::shared_ptr<std::any> sheet;
    std::shared_ptr<bool> done;
};

TEST_F(PinLockScreenTest, SetModeStoresTheDigestEnablesThePinAndOffersTheRecoveryEmail) {
    auto &c = env.container();
    // Reading the provider first makes it hold false; the later check for true then proves that
    // saving the PIN refreshed it.
    EXPECT_FALSE(runSync(c.future(app::pinEnabledProvider)));  // read once before: false
    QPointer<PinLockScreen> s = open(PinMode::set);
    EXPECT_EQ(s->label(), "Tạo PIN mới");
    testsupport::saveScreenshot(root.get(), QStringLiteral("pin_set_step0"));
    // The first entry only moves to the confirmation step and clears the digits. The second, equal
    // one stores the PIN and closes the sheet.
    enter(s, QStringLiteral("2580"));
    EXPECT_EQ(s->step(), 1);
    EXPECT_EQ(s->label(), "Xác nhận PIN");
    EXPECT_EQ(s->digits(), "");
    enter(s, QStringLiteral("2580"));
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(std::any_cast<bool>(*sheet), true);

    const std::optional<QString> stored = settings.value(QStringLiteral("app_pin"));
    // The checks below dereference the value, so the test must stop here if nothing was stored.
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(*stored, "2580");
    EXPECT_TRUE(stored->startsWith(QStringLiteral("sha256$")));  // the digest form (its hex digits may hold "2580")
    EXPECT_TRUE(app::PinDigest::matches(stored, QStringLiteral("2580")));
    EXPECT_EQ(settings.value(QStringLiteral("pin_enabled")), QStringLiteral("true"));
    EXPECT_TRUE(runSync(c.future(app::pinEnabledProvider)));  // refreshed
    EXPECT_EQ(Snack::currentText(root.get()), "✅ Đã đặt PIN thành công!");

    // The recovery prompt lives on after the PIN screen.
    ASSERT_TRUE(waitUntil([&] { return openDialog("recoveryEmailPrompt") != nullptr; }));
    testsupport::saveScreenshot(root.get(), QStringLiteral("pin_recovery_prompt"));
    auto *field = qobject_cast<QLineEdit *>(openDialog("recoveryEmailField"));
    auto *save = openDialog("saveRecoveryEmail");
    // One text without an at sign and one of blanks alone; both have to leave the dialog open with
    // its error showing.
    for (const char *refused : {"khong-co-a-cong", "   "}) {
        field->setText(QString::fromLatin1(refused));
        QTest::mouseClick(save, Qt::LeftButton);
        // The dialog stays and says why.
        auto *error = qobject_cast<QLabel *>(openDialog("recoveryEmailError"));
        ASSERT_NE(error, nullptr) << refused;
        EXPECT_TRUE(error->isVisibleTo(openDialog("recoveryEmailPrompt"))) << refused;
        EXPECT_EQ(error->text(), QStringLiteral("Email không hợp lệ"));
        EXPECT_NE(openDialog("recoveryEmailPrompt"), nullptr) << refused;
    }
    testsupport::saveScreenshot(root.get(), QStringLiteral("pin_recovery_prompt_invalid"));
    // Neither refused text reached the back end.
    EXPECT_FALSE(settings.value(QStringLiteral("recovery_email")).has_value());
    // Blanks around the address are trimmed before saving, while its capital letters are kept.
    field->setText(QStringLiteral("  Chu.Quan@Example.vn "));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return openDialog("recoveryEmailPrompt") == nullptr; }));
    EXPECT_EQ(settings.value(QStringLiteral("recovery_email")), QStringLiteral("Chu.Quan@Example.vn"));
    EXPECT_EQ(Snack::currentText(root.get()), "✅ Email khôi phục đã lưu");
}

TEST_F(PinLockScreenTest, SetModeMismatchStartsOverAndStoresNothing) {
    PinLockScreen *s = open(PinMode::set);
    enter(s, QStringLiteral("1111"));
    // Differs from the first entry in the last digit only. Both entries are dropped, and the user
    // starts again at step 0.
    enter(s, QStringLiteral("1112"));
    EXPECT_EQ(s->step(), 0);
    EXPECT_EQ(s->label(), "Tạo PIN mới");
    EXPECT_EQ(s->digits(), "");
    EXPECT_EQ(Snack::currentText(root.get()), "PIN không khớp, vui lòng thử lại");
    // Counts POST requests, so this shows that no write was even tried, not merely that none
    // succeeded.
    EXPECT_EQ(settings.writes(), 0);
    EXPECT_FALSE(*done);
}

TEST_F(PinLockScreenTest, ChangeModeFromALegacyPinToTheDigestForm) {
    // Four plain digits are the legacy form, which the screen must still accept as the current
    // PIN.
    settings.set(QStringLiteral("app_pin"), QStringLiteral("1234"));
    PinLockScreen *s = open(PinMode::change);
    EXPECT_EQ(s->label(), "Nhập PIN hiện tại");
    enter(s, QStringLiteral("9999"));  // wrong current PIN: shake, clear, stay
    EXPECT_EQ(s->step(), 0);
    EXPECT_EQ(s->label(), "Nhập PIN hiện tại");
    EXPECT_EQ(s->digits(), "");
    enter(s, QStringLiteral("1234"));
    EXPECT_EQ(s->step(), 1);
    EXPECT_EQ(s->label(), "Tạo PIN mới");
    enter(s, QStringLiteral("5678"));
    EXPECT_EQ(s->label(), "Xác nhận PIN mới");
    enter(s, QStringLiteral("5670"));  // mismatch: back to step 1, no message
    // Only the new PIN is asked for again; the current one, already confirmed at step 0, is not.
    EXPECT_EQ(s->step(), 1);
    EXPECT_EQ(s->label(), "Tạo PIN mới");
    // Set mode shows a message on a mismatch, change mode shows none.
    EXPECT_EQ(Snack::current(root.get()), nullptr);
    enter(s, QStringLiteral("5678"));
    enter(s, QStringLiteral("5678"));
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_TRUE(app::PinDigest::matches(settings.value(QStringLiteral("app_pin")), QStringLiteral("5678")));
    EXPECT_FALSE(app::PinDigest::isLegacy(*settings.value(QStringLiteral("app_pin"))));
    // Change mode writes app_pin alone, while set mode also writes pin_enabled.
    EXPECT_FALSE(settings.value(QStringLiteral("pin_enabled")).has_value());  // not touched
    EXPECT_EQ(Snack::currentText(root.get()), "✅ Đã đổi PIN thành công!");
}

TEST_F(PinLockScreenTest, VerifyModeLocksAfterFiveWrongEntries) {
    settings.set(QStringLiteral("app_pin"), app::PinDigest::make(QStringLiteral("4321")));
    PinLockScreen *s = open(PinMode::verify);
    // Short enough for the test to wait out, yet long enough to find the retry button still
    // disabled. It is set before the fifth wrong entry, which starts the lockout.
    s->lockoutMs = 200;
    EXPECT_NE(s->findChild<QPushButton *>(QStringLiteral("forgotPinButton")), nullptr);
    // Four wrong entries are counted without any dialog; the fifth one below brings it up.
    for (int i = 1; i <= 4; ++i) {
        enter(s, QStringLiteral("0000"));
        EXPECT_EQ(s->wrongCount(), i);
        EXPECT_EQ(openDialog("tooManyTriesDialog"), nullptr);
    }
    enter(s, QStringLiteral("0000"));
    ASSERT_TRUE(waitUntil([&] { return openDialog("tooManyTriesDialog") != nullptr; }));
    testsupport::saveScreenshot(root.get(), QStringLiteral("pin_verify_locked"));
    auto *retry = qobject_cast<QPushButton *>(openDialog("retryButton"));
    EXPECT_FALSE(retry->isEnabled());  // the 30-second wait the message promises
    // Sent straight to the screen and not as a click, so it is the screen itself that must ignore
    // the key, not just the dialog covering the keypad.
    s->pressKey(QStringLiteral("4"));
    EXPECT_EQ(s->digits(), "");  // the keypad rests while the dialog is up
    ASSERT_TRUE(waitUntil([&] { return retry->isEnabled(); }));
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return openDialog("tooManyTriesDialog") == nullptr; }));
    EXPECT_EQ(s->wrongCount(), 0);
    // Four more wrong entries make eight in all. No dialog appears, so the count did start again
    // from zero after the retry, and the right PIN is still accepted afterwards.
    for (int i = 1; i <= 4; ++i) enter(s, QStringLiteral("0000"));
    EXPECT_EQ(openDialog("tooManyTriesDialog"), nullptr);  // five more are needed
    enter(s, QStringLiteral("4321"));
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(std::any_cast<bool>(*sheet), true);
}

TEST_F(PinLockScreenTest, KeysWhileFourDigitsStandAndAFailedWriteKeepsTheEntry) {
    PinLockScreen *s = open(PinMode::set);
    s->handleDelayMs = 100000;  // hold the entry as it stands
    // The fifth key is ignored while four digits stand, so the entry remains "1234".
    for (const char *k : {"1", "2", "3", "4", "5"}) s->pressKey(QString::fromLatin1(k));
    EXPECT_EQ(s->digits(), "1234");
    EXPECT_EQ(s->dots()->count(), 4);
    s->pressKey(app::kBackspaceKey);
    EXPECT_EQ(s->digits(), "123");

    // With the short delay back, retyping the last digit completes the entry and has it handled
    // promptly, which leads to the confirmation step.
    s->handleDelayMs = 1;
    s->pressKey(QStringLiteral("4"));
    ASSERT_TRUE(waitUntil([&] { return s->step() == 1; })) << "the confirmation step never came";
    // From here the back end answers 503 to every request, so the confirmed PIN can't be saved.
    settings.failing = true;
    enter(s, QStringLiteral("1234"));
    // Leaves time for a late message or a closing sheet, which the checks below would then notice.
    testsupport::settle(50);
    EXPECT_EQ(s->digits(), "1234");  // no message, nothing closed; the user deletes and tries again
    EXPECT_FALSE(*done);
    EXPECT_EQ(Snack::current(root.get()), nullptr);
    // A full entry is handled when its fourth digit goes in, so deleting and retyping that digit
    // starts another attempt. The confirmation step and the first entry are still in place.
    s->pressKey(app::kBackspaceKey);
    settings.failing = false;
    s->pressKey(QStringLiteral("4"));
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_TRUE(app::PinDigest::matches(settings.value(QStringLiteral("app_pin")), QStringLiteral("1234")));
}

TEST_F(PinLockScreenTest, WithoutAStoreNoPinIsReportedAsSet) {
    // SetUp had selected a store. Its id is removed and Prefs is reset before the screen opens, so
    // that an id loaded earlier is not used.
    fake->prefs.erase("auth_store_id");
    platform::Prefs::resetForTests();
    PinLockScreen *s = open(PinMode::set);
    enter(s, QStringLiteral("1234"));
    enter(s, QStringLiteral("1234"));
    // Two matching entries would normally store the PIN; without a store the screen gives this
    // message, stays open and sends no write.
    EXPECT_EQ(Snack::currentText(root.get()), "Chưa chọn quán");
    EXPECT_FALSE(*done);
    EXPECT_EQ(settings.writes(), 0);
}

// In a low window (800×600 or 1024×600 less a window manager's title bar and taskbar) a press a few pixels inside the
// top, bottom, left or right edge of a drawn key enters that key, never its neighbour: the lock in front of the
// application and the settings' sheet.
TEST_F(PinLockScreenTest, APressNearTheEdgeOfADrawnKeyEntersThatKey) {
    struct Case {
        PinMode mode;
        bool sheet;
        QSize window;
    };
    // The first case pushes the screen as a full page, like the lock; the others open it in the
    // sheet, which has only 0.92 of the window's height for the same keypad.
    const Case cases[] = {
        {PinMode::verify, false, {800, 540}},
        {PinMode::set, true, {800, 540}},
        {PinMode::change, true, {1024, 540}},
    };
    for (const Case &c : cases) {
        // Names the case in failure messages, since all cases run within one test.
        const QString where = QStringLiteral("mode %1 %2 at %3×%4")
                                  .arg(int(c.mode))
                                  .arg(c.sheet ? "sheet" : "page")
                                  .arg(c.window.width())
                                  .arg(c.window.height());
        QPointer<PinLockScreen> s;
        if (c.sheet) {
            s = open(c.mode, c.window);
        } else {
            showRoot(c.window);
            s = new PinLockScreen(c.mode);
            nav->push(s);
        }
        ASSERT_TRUE(waitUntil([&] { return s && s->isVisible() && s->keypad()->isVisible(); })) << where.toStdString();
        QApplication::processEvents();
        // The helper lists what is wrong with the keypad's layout; an empty text means it found
        // nothing.
        EXPECT_EQ(testsupport::keypadProblems(s->keypad(), root.get()).join(QLatin1Char('\n')).toStdString(), "")
            << where.toStdString();
        testsupport::saveScreenshot(root.get(), QStringLiteral("pin_keys_%1_%2x%3")
                                                    .arg(c.sheet ? "sheet" : "page")
                                                    .arg(c.window.width())
                                                    .arg(c.window.height()));
        // The clicks go to the window and not to a key, so Qt itself decides which widget lies
        // under the point. A click sent to the key would reach it wherever it was drawn.
        QWindow *handle = root->windowHandle();
        for (const app::PinKey *key : s->keypad()->keys()) {
            const bool backspace = key->key() == app::kBackspaceKey;
            // The entry is emptied after each press, so every point starts from nothing and four
            // digits never build up, which would set off the handling of an entry.
            for (const QPoint at : testsupport::nearTheEdges(key, root.get())) {
                // Backspace shows an effect only when there is something to delete: the "5" goes
                // in first, and a press that hits leaves the entry empty.
                if (backspace) s->pressKey(QStringLiteral("5"));
                QTest::mouseClick(handle, Qt::LeftButton, {}, at);
                const QString expected = backspace ? QString() : key->key();
                EXPECT_EQ(s->digits().toStdString(), expected.toStdString()) << where.toStdString() << ": a press at (" << at.x() << ", " << at.y()
                                                 << ") on \"" << key->key().toStdString() << "\"";
                while (!s->digits().isEmpty()) s->pressKey(app::kBackspaceKey);
            }
        }
        // Closes this window before the next case opens one of another size.
        root.reset();
    }
}

TEST_F(PinLockScreenTest, WideWindowShowsTheCentredCard) {
    showRoot({1000, 760});
    auto *s = new PinLockScreen(PinMode::verify);
    nav->push(s);
    QApplication::processEvents();
    auto *card = s->findChild<QWidget *>(QStringLiteral("pinCard"));
    // The card has a fixed size and does not grow with the window. At a screen width of 1000 its
    // left edge lies at (1000 - 420) / 2 = 290.
    EXPECT_EQ(card->size(), QSize(420, 680));
    EXPECT_EQ(card->geometry().left(), (s->width() - 420) / 2);
    testsupport::saveScreenshot(root.get(), QStringLiteral("pin_verify_wide"));
}

} // namespace
