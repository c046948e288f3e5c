// PIN recovery by e-mail code offscreen: without a mail service it ends at the "not configured" message; with
// a sender installed the whole road to a new PIN.
#include "PhotosFixture.h"

#include "core/providers/PinEnabledProvider.h"
#include "core/services/pin/OtpService.h"
#include "core/services/pin/PinDigest.h"
#include "screens/pin/ForgotPinScreen.h"
#include "screens/pin/PinLockScreen.h"
#include "screens/pin/PinWidgets.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace photostest;
using app::ForgotPinScreen;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The recovery screen is driven by clicks and key presses through its steps: 0 for the e-mail
// address, 1 for the code, 2 for the new PIN and 3 when done. The registered address and the
// resulting PIN live in the settings, the pending code's digest and expiry in the fake
// preferences, and mail goes to whatever sender a test installs. Screen work finishes
// asynchronously, so the tests wait for a step, a message or the idle state before they go on.
class ForgotPinTest : public PhotosTest {
protected:
    // The QPointer turns null if the screen is deleted, for instance after it has been popped,
    // instead of dangling.
    QPointer<ForgotPinScreen> open() {
        showRoot();
        auto *screen = new ForgotPinScreen;
        // Both delays are cut before the screen is pushed, so they are already short when it is
        // first shown.
        screen->focusDelayMs = 1;
        screen->confirmDelayMs = 1;
        nav->push(screen);
        QApplication::processEvents();
        return screen;
    }
    // The screen is busy from the click until the send has ended (a malformed address ends at once).
    void send(ForgotPinScreen *s, const QString &email) {
        s->emailField()->setText(email);
        QTest::mouseClick(s->sendButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !s->isBusy(); })) << email.toStdString();
    }
    // Old digits are cleared first so that a second attempt does not mix with the one before. Each
    // key goes to the widget that has the focus at that moment, so the digits spread over the
    // boxes only because the screen moves the focus on.
    void typeCode(ForgotPinScreen *s, const QString &code) {
        for (QLineEdit *box : s->codeBoxes()) box->clear();
        s->codeBoxes().first()->setFocus();
        for (const QChar c : code) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());  // focus moves on
    }
};

// Refused addresses stay on step 0 and leave no digest behind. The matching address gets as far as
// the mail service, whose absence then gives the final message.
TEST_F(ForgotPinTest, WithoutAMailServiceTheRoadEndsAtTheNotConfiguredMessage) {
    QPointer<ForgotPinScreen> s = open();
    EXPECT_EQ(s->step(), 0);
    struct Case {
        const char *email;
        std::optional<QString> registered;
        const char *error;
    };
    const Case cases[] = {
        {"khong-hop-le", QStringLiteral("chu@quan.vn"), "Email không hợp lệ"},
        {"   ", QStringLiteral("chu@quan.vn"), "Email không hợp lệ"},
        {"chu@quan.vn", std::nullopt, "Email không khớp với email đã đăng ký"},
        {"khac@quan.vn", QStringLiteral("chu@quan.vn"), "Email không khớp với email đã đăng ký"},
    };
    for (const Case &c : cases) {
        // Without this the case with no registered address would still find the one of an earlier
        // case.
        settings.rows.clear();
        if (c.registered) settings.set(QStringLiteral("recovery_email"), *c.registered);
        send(s, QString::fromLatin1(c.email));
        EXPECT_EQ(s->error(), QString::fromUtf8(c.error)) << c.email;
        EXPECT_EQ(s->step(), 0);
        // A code is prepared only after the address has matched, so a refused address must leave
        // nothing stored.
        EXPECT_FALSE(fake->prefs.contains("otp_hash_temp"));
    }
    // The registered address in other letter case is accepted.
    settings.set(QStringLiteral("recovery_email"), QStringLiteral("Chu.Quan@Example.VN"));
    // The spaces around the address are dropped before the comparison.
    send(s, QStringLiteral(" chu.quan@example.vn "));
    EXPECT_EQ(s->error(), "Chức năng email chưa được cấu hình.\nLiên hệ admin để hỗ trợ.");
    EXPECT_EQ(s->step(), 0);
    EXPECT_EQ(s->sendButton()->text(), "Gửi mã xác nhận");
    EXPECT_TRUE(s->sendButton()->isEnabled());
    // The pending digest and expiry are stored all the same; no six-digit code is anywhere in the preferences.
    ASSERT_TRUE(fake->prefs.contains("otp_hash_temp"));
    ASSERT_TRUE(fake->prefs.contains("otp_expiry_temp"));
    // The code itself would be six characters long, so the length tells that something derived
    // from it was stored.
    EXPECT_EQ(fake->prefs["otp_hash_temp"].get<std::string>().size(), 44u);
    // The pattern wants exactly six digits in a row: "123456" matches, "1234567" does not. Values
    // that are not strings are read as empty text and so cannot match.
    for (const auto &[key, value] : fake->prefs.items())
        EXPECT_FALSE(QRegularExpression(QStringLiteral("(^|\\D)\\d{6}(\\D|$)"))
                         .match(QString::fromStdString(value.is_string() ? value.get<std::string>() : "")).hasMatch())
            << key;
    testsupport::saveScreenshot(root.get(), QStringLiteral("forgot_pin_not_configured"));
    // A failed read of the registered e-mail stops without a message.
    settings.failing = true;
    s->emailField()->clear();
    send(s, QStringLiteral("chu.quan@example.vn"));
    EXPECT_EQ(s->error(), "Chức năng email chưa được cấu hình.\nLiên hệ admin để hỗ trợ.");  // unchanged
    EXPECT_FALSE(s->isBusy());
}

// Walks through all four steps, with a short code, a wrong code and a mismatched PIN on the way,
// and shows that each mistake can be put right without starting over from the e-mail.
TEST_F(ForgotPinTest, WithASenderTheCodeLeadsToANewPin) {
    settings.set(QStringLiteral("recovery_email"), QStringLiteral("chu@quan.vn"));
    fake->prefs["owner_name"] = "Chị Hoa";
    QStringList mails;
    // The sender has to be in place before the send button is clicked. It keeps the arguments
    // joined by '|' so that the test can read the code, which is stored nowhere in plain form;
    // returning true reports the mail as sent.
    app::BrevoService::setSender([&](app::BrevoService::Mail, QStringList args) -> QCoro::Task<bool> {
        mails << args.join('|');
        co_return true;
    });
    QPointer<ForgotPinScreen> s = open();
    // The registered address is read asynchronously, and the click below relies on it being filled
    // in.
    ASSERT_TRUE(waitUntil([&] { return s->emailField()->text() == "chu@quan.vn"; }));  // prefilled
    QTest::mouseClick(s->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->step() == 1; }));
    ASSERT_EQ(mails.size(), 1);
    // The first field is the code; the section from index 1 onwards is the address and the owner's
    // name.
    const QString code = mails.first().section('|', 0, 0);
    EXPECT_EQ(mails.first().section('|', 1), "chu@quan.vn|Chị Hoa");
    EXPECT_EQ(s->countdownText(), "05:00 còn lại");
    EXPECT_FALSE(s->resendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return s->codeBoxes().first()->hasFocus(); }));
    testsupport::saveScreenshot(root.get(), QStringLiteral("forgot_pin_code"));

    // Three digits fill boxes 0 to 2 and leave the focus on box 3. The missing digits are noticed
    // on the click itself, so no wait is needed before reading the message.
    typeCode(s, QStringLiteral("123"));
    EXPECT_EQ(s->codeBoxes()[3]->hasFocus(), true);
    QTest::mouseClick(s->verifyButton(), Qt::LeftButton);
    EXPECT_EQ(s->error(), "Vui lòng nhập đủ 6 chữ số");
    // The fixed wrong code could by chance be the real one, in which case another is taken.
    const QString wrong = code == "111111" ? QStringLiteral("222222") : QStringLiteral("111111");
    typeCode(s, wrong);
    QTest::mouseClick(s->verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !s->isBusy() && !s->error().isEmpty(); }));
    EXPECT_EQ(s->error(), "Mã không đúng. Vui lòng kiểm tra lại.");
    // A wrong attempt does not use up the code; the right one is still accepted afterwards.
    typeCode(s, code);
    QTest::mouseClick(s->verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->step() == 2; }));
    EXPECT_EQ(s->error(), "");

    auto press = [&](const QString &digits) {
        for (const QChar c : digits) QTest::mouseClick(s->keypad()->key(QString(c)), Qt::LeftButton);
    };
    // The fourth digit completes the entry, and the screen changes to confirming after its short
    // delay, hence the wait before more keys are pressed.
    press(QStringLiteral("1357"));
    ASSERT_TRUE(waitUntil([&] { return s->isConfirming(); }));
    // The last digit differs. The screen then drops both entries and goes back to the first one,
    // and no PIN may have been saved.
    press(QStringLiteral("1358"));
    ASSERT_TRUE(waitUntil([&] { return !s->error().isEmpty(); }));
    EXPECT_EQ(s->error(), "PIN không khớp. Nhập lại từ đầu.");
    EXPECT_FALSE(s->isConfirming());
    EXPECT_EQ(s->newPinEntry(), "");
    EXPECT_FALSE(settings.value(QStringLiteral("app_pin")).has_value());
    press(QStringLiteral("1357"));
    ASSERT_TRUE(waitUntil([&] { return s->isConfirming(); }));
    testsupport::saveScreenshot(root.get(), QStringLiteral("forgot_pin_new_pin"));
    press(QStringLiteral("1357"));
    ASSERT_TRUE(waitUntil([&] { return s->step() == 3; }));
    // The PIN is stored as a digest, so it is checked through PinDigest and not by comparing text.
    EXPECT_TRUE(app::PinDigest::matches(settings.value(QStringLiteral("app_pin")), QStringLiteral("1357")));
    EXPECT_EQ(settings.value(QStringLiteral("pin_enabled")), QStringLiteral("true"));
    // The provider that the app reads must agree with the stored setting.
    EXPECT_TRUE(runSync(env.container().future(app::pinEnabledProvider)));
    testsupport::saveScreenshot(root.get(), QStringLiteral("forgot_pin_done"));
    QTest::mouseClick(s->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; }));
}

// The second click comes before the event loop has let the address check finish, so the busy state
// alone has to stop it.
TEST_F(ForgotPinTest, ASecondTapWhileTheAddressIsCheckedSendsNoSecondCode) {
    settings.set(QStringLiteral("recovery_email"), QStringLiteral("chu@quan.vn"));
    int sent = 0;
    app::BrevoService::setSender([&](app::BrevoService::Mail, QStringList) -> QCoro::Task<bool> {
        ++sent;
        co_return true;
    });
    QPointer<ForgotPinScreen> s = open();
    s->emailField()->setText(QStringLiteral("chu@quan.vn"));
    QTest::mouseClick(s->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(s->isBusy());
    QTest::mouseClick(s->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->step() == 1; }));
    EXPECT_EQ(sent, 1);
}

// The resend button must stay closed right through the last minute and open at zero; using it
// sends a second code and starts the countdown again.
TEST_F(ForgotPinTest, ResendOpensOnlyWhenTheCountdownReachesZero) {
    settings.set(QStringLiteral("recovery_email"), QStringLiteral("chu@quan.vn"));
    int sent = 0;
    app::BrevoService::setSender([&](app::BrevoService::Mail, QStringList) -> QCoro::Task<bool> {
        ++sent;
        co_return true;
    });
    QPointer<ForgotPinScreen> s = open();
    // The countdown starts at 300 seconds, so ticks of 2 ms bring it to zero in about 0.6 seconds
    // instead of five minutes. It is set before the send, which starts the countdown.
    s->tickMs = 2;
    send(s, QStringLiteral("chu@quan.vn"));
    ASSERT_EQ(s->step(), 1);
    ASSERT_TRUE(waitUntil([&] { return s->secondsLeft() < 60; }));
    EXPECT_FALSE(s->resendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return s->secondsLeft() == 0; }));
    EXPECT_EQ(s->countdownText(), "00:00 còn lại");
    EXPECT_TRUE(s->resendButton()->isEnabled());
    QTest::mouseClick(s->resendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sent == 2; }));
    EXPECT_GT(s->secondsLeft(), 0);
}

// The recovery screen is pushed on top of the lock screen, so going back must uncover the very
// same lock object, which the pointer comparison at the end checks.
TEST_F(ForgotPinTest, ReachedFromTheVerifyModesForgotButton) {
    showRoot();
    auto *lock = new app::PinLockScreen(app::PinMode::verify);
    nav->push(lock);
    QApplication::processEvents();
    QTest::mouseClick(lock->findChild<QPushButton *>(QStringLiteral("forgotPinButton")), Qt::LeftButton);
    // The cast gives null while another screen is on top, so this waits until the recovery screen
    // has become the current route.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ForgotPinScreen *>(nav->currentRoute()) != nullptr; }));
    auto *title = nav->currentRoute()->findChild<QLabel *>(QStringLiteral("forgotPinTitle"));
    EXPECT_EQ(title->text(), "Quên mã PIN");
    QTest::mouseClick(nav->currentRoute()->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute() == lock; }));
}

} // namespace
