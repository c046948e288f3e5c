#pragma once
// The staff screen against a real back end, offscreen: an owner with a fresh store (roles "Thu ngân",
// "Nhân viên", "Bếp"), members added with superuser SQL, a window with the screen as its "/home" route and the
// store picker as "/store_picker", and a second device for what another person does meanwhile.
#include "core/providers/SessionProvider.h"
#include "modules/staff/NhanVienScreen.h"
#include "modules/staff/PermissionsTab.h"
#include "modules/staff/StaffListTab.h"
#include "modules/staff/StaffSyncController.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/store_picker/StorePickerScreen.h"
#include "staff_live/StaffFixture.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/WidgetProbe.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

namespace screentest {

using livetest::Account;

class ScreenFixture : public stafftest::StaffFixture {
protected:
    ScreenFixture() : StaffFixture({.theme = true, .instantMotion = true}) {}

    void SetUp() override {
        StaffFixture::SetUp();
        app::staff::StaffListTab::refreshIntervalMs() = 3600 * 1000; // tests refresh by broadcast or pull
    }
    void TearDown() override {
        delete window;
        window = nullptr;
        QApplication::processEvents();
        device.reset();
        app::staff::StaffListTab::refreshIntervalMs() = 30000;
        app::staff::StaffSyncController::bannerHideMs() = 3000;
        StaffFixture::TearDown();
    }

    // Signs `a` in on this device: its token on the client, the stored session keys, the session cell.
    void signIn(const Account &a, const QString &role, bool isOwner, const QString &name = QString()) {
        actAs(a);
        fake->prefs["auth_user_id"] = a.id.toStdString();
        fake->prefs["auth_store_id"] = storeId.toStdString();
        fake->prefs["auth_store_name"] = "Quán Thử";
        fake->prefs["auth_role"] = role.toStdString();
        fake->prefs["auth_is_owner"] = isOwner;
        app::SessionData s;
        s.userId = a.id;
        s.userName = name;
        s.storeId = storeId;
        s.storeName = QString::fromUtf8("Quán Thử");
        s.role = role;
        s.isOwner = isOwner;
        env.container().notifier(app::sessionProvider).setSession(s);
    }
    void signInOwner() { signIn(owner, QStringLiteral("owner"), true, QString::fromUtf8("Chủ Minh")); }

    app::staff::NhanVienScreen *open(int width = 420) {
        window = new testsupport::NavigatorWindow(QSize(width, 860));
        window->nav->addRoute(QStringLiteral("/home"), [](const platform::ui::RouteSettings &) -> QWidget * {
            return new app::staff::NhanVienScreen;
        });
        window->nav->addRoute(QStringLiteral("/store_picker"), [](const platform::ui::RouteSettings &s) -> QWidget * {
            return new app::StorePickerScreen(
                platform::ui::resultAs<app::StorePickerArgs>(s.arguments).value_or(app::StorePickerArgs{}));
        });
        window->nav->start(QStringLiteral("/home"));
        window->show();
        screen = qobject_cast<app::staff::NhanVienScreen *>(window->nav->currentRoute());
        return screen;
    }
    app::staff::StaffListTab *listTab() const {
        return screen ? qobject_cast<app::staff::StaffListTab *>(screen->currentPage()) : nullptr;
    }
    app::staff::PermissionsTab *permsTab() const {
        return screen ? qobject_cast<app::staff::PermissionsTab *>(screen->currentPage()) : nullptr;
    }
    // The list tab once its list is on screen.
    app::staff::StaffListTab *loadedList() {
        EXPECT_TRUE(testsupport::waitUntil([&] {
            auto *tab = listTab();
            return tab && tab->bodyState() != QLatin1String("loading");
        }));
        return listTab();
    }
    // The visible widget of type T with this object name, the newest first.
    template <typename T = QWidget>
    T *find(const QString &name) const {
        return testsupport::newestVisible<T>(window, name);
    }
    // The visible widget of type T with this name once there is one (nullptr after the wait): widgets of a redraw,
    // or of a cell that arrives later, are shown on a later turn.
    template <typename T = QWidget>
    T *shown(const QString &name) const {
        T *w = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (w = find<T>(name)) != nullptr; })) << name.toStdString();
        return w;
    }
    // The visible child of `parent` with this name (redrawn rows leave hidden ones behind until deleted).
    template <typename T = QWidget>
    static T *child(QWidget *parent, const QString &name) {
        return testsupport::shownChild<T>(parent, name);
    }
    template <typename T>
    T *sheet() const {
        return testsupport::newestVisible<T>(window);
    }
    QPushButton *buttonWithText(const QString &text) const { return testsupport::buttonWithText(window, text); }
    // Scrolls `w` into view first: a click lands where a person would see it.
    void click(QWidget *w) {
        ASSERT_TRUE(w);
        testsupport::clickWidget(w);
    }
    QString snack() const { return platform::ui::Snack::currentText(window); }
    void shot(const QString &name) {
        testsupport::settle(50); // pending layouts first
        testsupport::saveScreenshot(window, name);
    }

    // Another device signed in as `a`, for what another person does meanwhile: its own client, passed to what
    // `work` calls. This device's client stays the shared one, so its screens and listeners never use the other's.
    void onOtherDevice(const Account &a, const std::function<QCoro::Task<>(platform::backend::BackendClient *)> &work) {
        if (!device)
            device = std::make_unique<platform::backend::BackendClient>(QUrl(be->baseUrl()),
                                                                        QString::fromUtf8(be->anonKey()));
        device->setAccessToken(a.token);
        testsupport::runSync(work(device.get()));
    }

    testsupport::NavigatorWindow *window = nullptr;
    app::staff::NhanVienScreen *screen = nullptr;
    std::unique_ptr<platform::backend::BackendClient> device;
};

} // namespace screentest
