// The whole road offscreen, driven like a user: splash → login screen → register → store picker → create a
// store → "/home"; a restart goes straight to "/home" without waiting for the back end; logout returns to "/auth" with every
// session key removed.
#include "LiveFixture.h"

#include "core/providers/SessionProvider.h"
#include "main/VelicoPOSApp.h"
#include "platform/ui/Navigator.h"
#include "screens/SplashScreen.h"
#include "screens/auth/AuthScreen.h"
#include "shared/widgets/AuthWidgets.h"
#include "screens/store_picker/StorePickerScreen.h"
#include "screens/store_picker/StoreSheets.h"
#include "support/MemberClient.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"
#include "support/TwoStores.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTest>

using app::UserAuthService;
using platform::state::ProviderContainer;
using testsupport::waitUntil;

namespace {

class SignInRoad : public livetest::LiveFixture {
protected:
    SignInRoad() : LiveFixture({.theme = true, .instantMotion = true}) {}
    void SetUp() override { app::SplashScreen::timings() = {1, 1, 1, 1}; }
    void TearDown() override {
        root.reset();
        app::SplashScreen::timings() = {};
        LiveFixture::TearDown();
    }
    // A fresh run of the application: new state registry, preferences loaded again from the device.
    void start(QSize size = {420, 860}) {
        root.reset();
        env.restart();
        root = std::make_unique<app::VelicoPOSApp>();
        root->resize(size);
        root->show();
    }
    platform::ui::Navigator *nav() const { return root->navigator(); }
    bool at(const char *route) const { return nav()->currentName() == QLatin1String(route); }
    template <typename T>
    T *page() const {
        return qobject_cast<T *>(nav()->currentRoute());
    }
    // Key by key, as typed (letters outside ASCII as key events carrying their text).
    static void type(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    std::unique_ptr<app::VelicoPOSApp> root;
};

// Lays out what a change left to lay out (a box shown, a scroll area's content grown): each pass handles the
// requests the one before posted, and a few passes reach from a box up to its window. A place measured after
// them is where the box stays, never the one it had before its layout caught up.
void layOutWhatWaits() {
    for (int pass = 0; pass < 8; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Pressed as a person does in a low window: scrolled just far enough for `button` to show, then clicked.
void pressWhereItShows(QWidget *button) {
    for (QWidget *p = button->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) area->ensureWidgetVisible(button, 0, 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Empty when `w` shows whole in its window: nothing of it cut by an ancestor (a scroll area's viewport among them)
// or the window's edge, and on top at its corners and centre (no other widget over it). Else what hides it.
std::string hiddenPart(QWidget *w) {
    if (!w->isVisible()) return "not shown";
    QWidget *window = w->window();
    QRect shown = w->rect();
    const QWidget *child = w;
    for (QWidget *a = w->parentWidget(); a && !child->isWindow(); child = a, a = a->parentWidget()) {
        shown.translate(child->pos());
        shown &= a->rect();
    }
    const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1×%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
    };
    if (shown != whole) return "only " + text(shown) + " of " + text(whole) + " shows";
    const QRect inside = whole.adjusted(2, 2, -2, -2);
    for (const QPoint p :
         {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight(), inside.center()}) {
        QWidget *top = window->childAt(p);
        if (top != w && !w->isAncestorOf(top))
            return "covered at " + std::to_string(p.x()) + "," + std::to_string(p.y()) + " by " +
                   (top ? testsupport::widgetPath(top, window).toStdString() : std::string("nothing"));
    }
    const QList<testsupport::FitProblem> problems = testsupport::textFitProblems(w);
    return problems.isEmpty() ? std::string() : testsupport::describe(problems).toStdString();
}

} // namespace

TEST_F(SignInRoad, RegisterCreateStoreRestartAndLogout) {
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    auto *auth = page<app::AuthScreen>();
    ASSERT_NE(auth, nullptr);
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_login"));

    QTest::mouseClick(auth->tabSwitch()->button(1), Qt::LeftButton);
    EXPECT_EQ(auth->tab(), app::AuthScreen::Register);
    const QString phone = freshPhone();
    type(auth->registerName()->edit(), QStringLiteral("Trần Thị Hoa"));
    type(auth->registerPhone()->edit(), phone);
    type(auth->registerPassword()->edit(), QStringLiteral("hoa12345"));
    type(auth->registerConfirm()->edit(), QStringLiteral("hoa12345"));
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_register"));
    QTest::mouseClick(auth->registerButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return at("/store_picker"); }));
    auto *picker = page<app::StorePickerScreen>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->greeting(), QStringLiteral("Xin chào, Trần Thị Hoa!"));
    EXPECT_TRUE(picker->cards().isEmpty());
    EXPECT_NE(picker->findChild<QWidget *>(QStringLiteral("emptyStores")), nullptr);
    const auto session = ProviderContainer::instance().read(app::sessionProvider);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->phone, normalised(phone));
    EXPECT_FALSE(session->storeId.has_value());
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_store_picker_empty"));

    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("createStoreButton")), Qt::LeftButton);
    app::StoreSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->findChild<app::StoreSheet *>()) != nullptr; }));
    type(sheet->field(), QStringLiteral("quán hoa"));
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("Quán Hoa"));  // each word capitalised
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_create_store_sheet"));
    QTest::mouseClick(sheet->button(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
    const auto withStore = ProviderContainer::instance().read(app::sessionProvider);
    ASSERT_TRUE(withStore && withStore->storeId);
    EXPECT_EQ(withStore->storeName, QStringLiteral("Quán Hoa"));
    EXPECT_EQ(withStore->role, QStringLiteral("owner"));
    EXPECT_TRUE(withStore->isOwner);
    EXPECT_EQ(pref("auth_store_id"), *withStore->storeId);
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT name FROM stores WHERE id = $1"), {*withStore->storeId}),
              QStringLiteral("Quán Hoa"));

    // The back end refuses the token: the login opens over the shell, and the same account carries on there.
    QWidget *shell = nav()->currentRoute();
    client->setAccessToken(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl"));
    EXPECT_FALSE(testsupport::runSync(UserAuthService::hasQuickPin()));
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    EXPECT_EQ(nav()->depth(), 2);
    auth = page<app::AuthScreen>();
    EXPECT_EQ(auth->errorText(), QStringLiteral("Phiên đăng nhập đã hết hạn. Vui lòng đăng nhập lại."));
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_session_expired"));
    type(auth->loginPhone()->edit(), phone);
    type(auth->loginPassword()->edit(), QStringLiteral("hoa12345"));
    QTest::mouseClick(auth->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
    EXPECT_EQ(nav()->currentRoute(), shell);
    EXPECT_EQ(ProviderContainer::instance().read(app::sessionProvider), withStore);
    ASSERT_TRUE(waitUntil([&] { return pref("auth_store_id") == *withStore->storeId; }));
    EXPECT_TRUE(testsupport::runSync(UserAuthService::fetchStoreMembership(withStore->userId)).has_value());

    const QString token = pref("auth_access_token");
    ASSERT_FALSE(token.isEmpty());

    // Restart with a back end that takes connections and never answers: the splash goes straight to "/home"
    // without waiting for it (the shell's own reads start once it is open).
    QTcpServer watcher;
    ASSERT_TRUE(watcher.listen(QHostAddress::LocalHost, 0));
    auto offline = std::make_unique<platform::backend::BackendClient>(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(watcher.serverPort())), QString::fromUtf8(be->anonKey()));
    platform::backend::BackendClient::setInstanceForTests(offline.get());
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
    const auto restored = ProviderContainer::instance().read(app::sessionProvider);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->storeId, withStore->storeId);
    EXPECT_EQ(restored->userName, QStringLiteral("Trần Thị Hoa"));
    EXPECT_EQ(offline->accessToken(), token);

    // Logout from the store picker.
    nav()->pushReplacementNamed(QStringLiteral("/store_picker"));
    ASSERT_TRUE(waitUntil([&] { return at("/store_picker"); }));
    QTest::mouseClick(page<app::StorePickerScreen>()->findChild<QPushButton *>(QStringLiteral("logoutButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    for (const QString &key : UserAuthService::sessionKeys())
        EXPECT_FALSE(fake->prefs.contains(key.toStdString())) << key.toStdString();
    EXPECT_FALSE(ProviderContainer::instance().read(app::sessionProvider).has_value());
    EXPECT_EQ(offline->accessToken(), offline->anonKey());
    platform::backend::BackendClient::setInstanceForTests(client);
}

TEST_F(SignInRoad, LoginWithStoresEnterJoinAndFailures) {
    // An owner with a store, and a member who will join it through the sheet.
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ Quán"));
    actAs(owner);
    const app::CreateStoreResult store = testsupport::runSync(UserAuthService::createStore(QStringLiteral("Quán Phở"), owner.id));
    ASSERT_TRUE(store.isSuccess);
    const livetest::Account member = registerAccount(QStringLiteral("Lan"));
    actAs({});

    start();
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    auto *auth = page<app::AuthScreen>();
    // wrong password, then the right one
    type(auth->loginPhone()->edit(), member.phone);
    type(auth->loginPassword()->edit(), QStringLiteral("sai-mat-khau"));
    QTest::mouseClick(auth->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !auth->isBusy(); }));
    EXPECT_EQ(auth->errorText(), QStringLiteral("Mật khẩu không đúng."));
    EXPECT_EQ(auth->loginPhone()->text(), member.phone);  // the form stays filled
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_login_error"));
    auth->loginPassword()->edit()->clear();
    type(auth->loginPassword()->edit(), member.password);
    QTest::mouseClick(auth->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/store_picker"); }));

    // join: spaces only, an unknown code, then the store's code in lower case
    QTest::mouseClick(page<app::StorePickerScreen>()->findChild<QPushButton *>(QStringLiteral("joinStoreButton")),
                      Qt::LeftButton);
    app::StoreSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = root->findChild<app::StoreSheet *>()) != nullptr; }));
    type(sheet->field(), QStringLiteral("   "));
    QTest::mouseClick(sheet->button(), Qt::LeftButton);
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Vui lòng nhập mã quán"));
    EXPECT_FALSE(sheet->isBusy());
    sheet->field()->setText(QStringLiteral("vl-zz0z"));
    QTest::mouseClick(sheet->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Mã quán \"VL-ZZ0Z\" không tồn tại.\nVui lòng kiểm tra lại hoặc hỏi chủ quán."));
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_join_store_sheet"));
    sheet->field()->setText(QStringLiteral(" ") + store.storeCode->toLower());
    QTest::mouseClick(sheet->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
    auto s = ProviderContainer::instance().read(app::sessionProvider);
    ASSERT_TRUE(s && s->storeId);
    EXPECT_EQ(*s->storeId, *store.storeId);
    EXPECT_EQ(s->role, QStringLiteral("waiter"));
    EXPECT_EQ(s->storeName, QStringLiteral("Quán Phở"));
    EXPECT_EQ(pref("auth_store_name"), QStringLiteral("Quán Phở"));

    // the next login lists the store; one membership is installed at once and tapping its card enters it
    start();
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
    nav()->pushReplacementNamed(QStringLiteral("/auth"));
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    auth = page<app::AuthScreen>();
    type(auth->loginPhone()->edit(), owner.phone);
    type(auth->loginPassword()->edit(), owner.password);
    QTest::mouseClick(auth->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/store_picker"); }));
    auto *picker = page<app::StorePickerScreen>();
    ASSERT_EQ(picker->cards().size(), 1);
    s = ProviderContainer::instance().read(app::sessionProvider);
    ASSERT_TRUE(s && s->storeId);
    EXPECT_EQ(*s->storeId, *store.storeId);
    testsupport::saveScreenshot(root.get(), QStringLiteral("signin_store_picker"));
    QTest::mouseClick(picker->cards().front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
}

TEST_F(SignInRoad, StoresThatAddTheMemberMeanwhileShowWhenThePickerIsShownOrActivatedAgain) {
    const livetest::Account owner = registerAccount(QStringLiteral("Chủ Quán"));
    actAs(owner);
    const app::CreateStoreResult store =
        testsupport::runSync(UserAuthService::createStore(QStringLiteral("Quán Sen"), owner.id));
    ASSERT_TRUE(store.isSuccess);
    const livetest::Account member = registerAccount(QStringLiteral("Minh"));
    actAs({});

    start();
    ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
    auto *auth = page<app::AuthScreen>();
    type(auth->loginPhone()->edit(), member.phone);
    type(auth->loginPassword()->edit(), member.password);
    QTest::mouseClick(auth->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/store_picker"); }));
    auto *picker = page<app::StorePickerScreen>();
    ASSERT_TRUE(picker->cards().isEmpty());

    // The owner, on another device, adds the member by phone while the picker is open.
    const auto ownerDevice = testsupport::memberClient(owner.id, *store.storeId);
    const Json args = {{"p_request_id", testsupport::newUuid().toStdString()},
                       {"p_store_id", store.storeId->toStdString()},
                       {"p_phone", normalised(member.phone).toStdString()},
                       {"p_role", "waiter"},
                       {"p_job_desc", nullptr},
                       {"p_start_date", nullptr}};
    testsupport::runSync(ownerDevice->rpc(QStringLiteral("add_store_member_by_phone"), args).execute());

    // The member's app goes to the background and comes back.
    root->hide();
    root->show();
    ASSERT_TRUE(waitUntil([&] { return picker->cards().size() == 1; }));
    auto *empty = picker->findChild<QWidget *>(QStringLiteral("emptyStores"));
    EXPECT_TRUE(!empty || empty->property("discarded").toBool());
    EXPECT_EQ(picker->cards().front()->membership().name, QStringLiteral("Quán Sen"));
    EXPECT_EQ(picker->cards().front()->findChild<QLabel *>(QStringLiteral("roleBadge"))->text(),
              QStringLiteral("Phục vụ"));
    testsupport::saveSettledScreenshot(root.get(), QStringLiteral("signin_store_picker_shown_again"));

    // Another window is active (the app stays on screen); a second store adds the member; the app's window is
    // activated again.
    QWidget other;
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    const QString second = be->scalar(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id)"
                                                     " VALUES (gen_random_uuid(), 'Quán Lan', 'VL-' ||"
                                                     " upper(left(md5(random()::text), 8)), $1) RETURNING id"),
                                      {owner.id});
    be->query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                             " ($1, $2, 'cashier', false) RETURNING id"),
              {member.id, second});
    root->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == root->windowHandle(); }));
    ASSERT_TRUE(waitUntil([&] { return picker->cards().size() == 2; }));
    QStringList names;
    for (const app::StoreCard *card : picker->cards()) names << card->membership().name;
    EXPECT_TRUE(names.contains(QStringLiteral("Quán Lan"))) << names.join(", ").toStdString();
    QTest::mouseClick(picker->cards().front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return at("/home"); }));
}

// A refused sign-in or registration shows its error under the form; in a low window it is brought into view, whole
// and uncovered, so the press never seems to do nothing.
TEST_F(SignInRoad, ARefusedSignInShowsItsErrorInViewAtEverySize) {
    const livetest::Account member = registerAccount(QStringLiteral("Lan"));
    actAs({});
    for (const QSize size : {QSize(800, 600), QSize(500, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "×" + std::to_string(size.height()));
        start(size);
        ASSERT_TRUE(waitUntil([&] { return at("/auth"); }));
        auto *auth = page<app::AuthScreen>();
        auto *box = auth->findChild<app::ErrorBox *>();
        ASSERT_NE(box, nullptr);
        std::string hidden;
        const auto errorInView = [&] {
            layOutWhatWaits();
            hidden = hiddenPart(box);
            return hidden.empty();
        };

        type(auth->loginPhone()->edit(), member.phone);
        type(auth->loginPassword()->edit(), QStringLiteral("sai-mat-khau"));
        pressWhereItShows(auth->loginButton());
        ASSERT_TRUE(waitUntil([&] { return !auth->isBusy() && !auth->errorText().isEmpty(); }));
        EXPECT_EQ(auth->errorText(), QStringLiteral("Mật khẩu không đúng."));
        EXPECT_TRUE(waitUntil(errorInView)) << hidden;
        testsupport::saveScreenshot(root.get(),
                                    QStringLiteral("signin_login_error_%1x%2").arg(size.width()).arg(size.height()));

        // The registration's own check, then the back end's answer for a phone already registered.
        QTest::mouseClick(auth->tabSwitch()->button(1), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return auth->tab() == app::AuthScreen::Register && box->isHidden(); }));
        type(auth->registerName()->edit(), QStringLiteral("Lan"));
        type(auth->registerPhone()->edit(), member.phone);
        type(auth->registerPassword()->edit(), QStringLiteral("matkhau1"));
        type(auth->registerConfirm()->edit(), QStringLiteral("matkhau1 "));
        pressWhereItShows(auth->registerButton());
        EXPECT_EQ(auth->errorText(), QStringLiteral("Mật khẩu xác nhận không khớp."));
        EXPECT_TRUE(waitUntil(errorInView)) << hidden;

        // Scrolled back to the top to correct the confirmation, pressed again: the next answer comes into view too.
        for (QWidget *p = auth->registerConfirm()->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p))
                area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        auth->registerConfirm()->edit()->backspace();
        pressWhereItShows(auth->registerButton());
        ASSERT_TRUE(waitUntil([&] { return !auth->isBusy() && !auth->errorText().isEmpty(); }));
        EXPECT_EQ(auth->errorText(), QStringLiteral("Số điện thoại đã tồn tại. Vui lòng đăng nhập."));
        EXPECT_TRUE(waitUntil(errorInView)) << hidden;
        testsupport::saveScreenshot(root.get(),
                                    QStringLiteral("signin_register_error_%1x%2").arg(size.width()).arg(size.height()));
    }
}
