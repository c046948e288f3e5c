// What the sign-in fields take: only phone numbers in the phone fields (with a message under the field), store
// names capitalised word by word without re-casing what was typed before, and long store names cut with "…".
#include "ScreensFixture.h"

#include "core/services/UserAuthService.h"
#include "core/utils/PhoneText.h"
#include "core/utils/WordCapitalisation.h"
#include "screens/auth/AuthScreen.h"
#include "screens/store_picker/StorePickerScreen.h"
#include "screens/store_picker/StoreSheets.h"
#include "shared/widgets/AuthWidgets.h"
#include "shared/widgets/ElidedLabel.h"
#include "platform/ui/Motion.h"
#include "support/Screenshot.h"

#include <QAbstractAnimation>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using testsupport::waitUntil;

namespace {

// Types like a keyboard, letters with accents included (sent as key events carrying their text).
void typeText(QWidget *field, const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) QTest::keyClick(field, char(c.unicode()));
        else QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class InputRules : public screentest::ScreensFixture {
protected:
    app::AuthScreen *openAuth() {
        start();
        EXPECT_TRUE(waitUntil([&] { return at("/auth"); }));
        return page<app::AuthScreen>();
    }
};

} // namespace

TEST(PhoneText, WhatAPhoneFieldTakes) {
    struct Case {
        const char *typed;
        bool typable;  // may stand in the field
        bool phone;    // is a phone number once normalised
    };
    const Case cases[] = {
        {"0901 234 567", true, true},   {"+84 901-234-567", true, true}, {"(090) 1234567", true, true},
        {"84901234567", true, true},    {"", true, false},               {"+", true, false},
        {"+1 555 0100", true, false},   {"09+01", false, false},         {"sodienthoai", false, false},
        {"0901 abc", false, false},     {"０９０１", false, false},      {"+84", true, false},
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(app::PhoneText::isTypable(typed), c.typable) << c.typed;
        EXPECT_EQ(app::PhoneText::isPhoneNumber(app::UserAuthService::_normalizePhone(typed)), c.phone) << c.typed;
    }
}

TEST(WordCapitalisation, OnlyTheTypedLettersThatStartAWord) {
    struct Case {
        const char *before, *after;
        int caret;
        const char *expected;
    };
    const Case cases[] = {
        {"", "c", 1, "C"},
        {"Cà ", "Cà p", 4, "Cà P"},
        {"Cà Phê", "Cà P hê", 5, "Cà P hê"},          // a space typed inside a word re-cases nothing
        {"Cà P hê", "Cà Phê", 4, "Cà Phê"},           // and taking it away gives the word back
        {"Cà hê", "Cà phê", 4, "Cà Phê"},             // a letter typed at a word's start
        {"quán", "quán", 4, "quán"},                  // nothing typed: what stands stays
        {"", "cà phê sữa đá", 13, "Cà Phê Sữa Đá"},   // a pasted name
        {"ab", "aab", 1, "Aab"},                      // the caret tells which "a" was typed
        {"Trà", "Trà sữa", 7, "Trà Sữa"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::capitaliseTypedWords(QString::fromUtf8(c.before), QString::fromUtf8(c.after), c.caret),
                  QString::fromUtf8(c.expected))
            << c.before << " → " << c.after;
}

TEST_F(InputRules, PhoneFieldsRefuseLettersAndSayWhy) {
    app::AuthScreen *auth = openAuth();
    struct Case {
        const char *typed;
        const char *shown;  // what the field holds afterwards
        bool message;       // the message under the field
    };
    const Case cases[] = {{"0901 234 567", "0901 234 567", false},
                          {"sodienthoai", "", true},
                          {"09a", "09", true},
                          {"+84 9", "+84 9", false}};
    for (const Case &c : cases) {
        for (app::AuthField *field : {auth->loginPhone(), auth->registerPhone()}) {
            field->edit()->clear();
            field->setMessage(QString());
            typeText(field->edit(), QString::fromUtf8(c.typed));
            EXPECT_EQ(field->text(), QString::fromUtf8(c.shown)) << c.typed;
            EXPECT_EQ(field->message().isEmpty(), !c.message) << c.typed;
            if (c.message) {
                EXPECT_EQ(field->message(), app::PhoneText::kOnlyDigits);
            }
        }
    }
    // a pasted text that is no phone number is not taken either
    auth->loginPhone()->edit()->clear();
    auth->loginPhone()->edit()->insert(QStringLiteral("gọi 0901"));
    EXPECT_TRUE(auth->loginPhone()->text().isEmpty());

    // text that stands but is no phone number is not sent: the field says what it takes
    auth->loginPhone()->edit()->setText(QStringLiteral("+1 555"));
    QTest::mouseClick(auth->loginButton(), Qt::LeftButton);
    EXPECT_FALSE(auth->isBusy());
    EXPECT_EQ(auth->loginPhone()->message(), app::PhoneText::kOnlyDigits);
    // typing again clears the message
    QTest::keyClicks(auth->loginPhone()->edit(), QStringLiteral("0"));
    EXPECT_TRUE(auth->loginPhone()->message().isEmpty());

    auth->loginPhone()->edit()->setText(QStringLiteral("0901 234 567"));
    auth->loginPhone()->setMessage(app::PhoneText::kOnlyDigits);
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_login_phone_message"));
}

TEST_F(InputRules, TheStoreNameIsCapitalisedWhereItIsTyped) {
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    nav()->pushReplacementNamed(QStringLiteral("/store_picker"), app::StorePickerArgs{{}, "u1", "An"});
    ASSERT_TRUE(waitUntil([&] { return at("/store_picker"); }));
    page<app::StorePickerScreen>()->openCreateSheet();
    app::StoreSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->findChild<app::StoreSheet *>()) != nullptr; }));
    QLineEdit *field = sheet->field();
    typeText(field, QStringLiteral("cà phê"));
    EXPECT_EQ(field->text(), QStringLiteral("Cà Phê"));
    // a space typed inside "Phê" and removed again leaves the word as it was, with the caret where it was
    field->setCursorPosition(4);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->text(), QStringLiteral("Cà P hê"));
    EXPECT_EQ(field->cursorPosition(), 5);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("Cà Phê"));
    EXPECT_EQ(field->cursorPosition(), 4);
    // a lower-case letter the person puts back inside a word stays lower case
    field->setCursorPosition(5);
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, QStringLiteral("h"));
    EXPECT_EQ(field->text(), QStringLiteral("Cà Phê"));
}

TEST_F(InputRules, ALongStoreNameWrapsNotScrolled) {
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    const QString longName = QStringLiteral("Quán Cà Phê Sân Vườn Hoa Giấy Đỏ Bên Bờ Sông Sài Gòn Chi Nhánh Thủ Đức");
    const QList<app::StoreMembership> stores = {{"s1", longName, "VL-AAAA", "owner", true},
                                                {"s2", "Quán Hai", "VL-BBBB", "Pha chế ca tối cuối tuần", false}};
    nav()->pushReplacementNamed(QStringLiteral("/store_picker"), app::StorePickerArgs{stores, "u1", "An"});
    ASSERT_TRUE(waitUntil([&] { return at("/store_picker"); }));
    auto *picker = page<app::StorePickerScreen>();
    QApplication::processEvents();
    auto *name = picker->cards()[0]->findChild<QLabel *>(QStringLiteral("storeName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), longName);
    // the whole name shows, over more lines
    EXPECT_TRUE(waitUntil([&] { return name->heightForWidth(name->width()) <= name->height() + 1; }))
        << name->width() << "×" << name->height();
    EXPECT_GT(name->height(), 2 * name->fontMetrics().height() - 4);
    // the card fits the 420-px window: nothing scrolls sideways and the enter arrow stays on screen
    auto *scroll = picker->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    const QRect card = picker->cards()[0]->geometry();
    EXPECT_LE(picker->cards()[0]->mapTo(picker, QPoint(card.width(), 0)).x(), picker->width());
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_store_picker_long_name"));
}

TEST_F(InputRules, TheFormsCrossFade) {
    app::AuthScreen *auth = openAuth();
    platform::ui::Motion::setInstant(false);
    auth->selectTab(app::AuthScreen::Register);
    auto *forms = auth->registerName()->parentWidget()->parentWidget();  // the stack of the two forms
    auto *fade = forms->findChild<QAbstractAnimation *>(QStringLiteral("crossFade"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->totalDuration(), 220);
    // halfway: the login form (a picture of it) fading out over the registration form fading in
    fade->pause();
    fade->setCurrentTime(110);
    auto *old = auth->findChild<QWidget *>(QStringLiteral("crossFadePicture"));
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->isVisible());
    EXPECT_GT(platform::ui::anim::opacity(forms), 0.2);
    EXPECT_LT(platform::ui::anim::opacity(forms), 0.8);
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_forms_mid_cross_fade"));
    fade->resume();
    ASSERT_TRUE(waitUntil([&] { return auth->findChild<QWidget *>(QStringLiteral("crossFadePicture")) == nullptr; }));
    EXPECT_DOUBLE_EQ(platform::ui::anim::opacity(forms), 1.0);
    platform::ui::Motion::setInstant(true);
}
