#pragma once
// The operations screens against the real back end, offscreen: each test gets a shop of its own (Lan owns it,
// Bình and Chi serve as "Phục vụ"; store roles "Phục vụ" navy-green and "Bếp" red), signs one of them in on this
// device, and opens a screen in a window whose navigator shows it as "/home". The checklist clock is fixed per
// test (OpsClock); long presses are short.
#include "OpsWorld.h"

#include "core/providers/SessionProvider.h"
#include "modules/ops/rules/OpsClock.h"
#include "modules/ops/screens/staff/TaskCard.h"
#include "platform/ui/Snack.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"
#include "support/WidgetProbe.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace opslive {

class OpsScreenTest : public OpsLiveTest {
protected:
    // The started client service lets the staff and shift services reach the back end (the test's member clients).
    OpsScreenTest()
        : OpsLiveTest(
              {.backend = testsupport::Backend::live(), .theme = true, .instantMotion = true, .startService = true}) {}

    void SetUp() override {
        OpsLiveTest::SetUp();
        app::ops::TaskCard::longPressMs() = 150;
        shop = newId();
        db().query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                                  " ($1::uuid, 'Quán Thử', 'VL-' || upper(left(md5($1::text), 8)), $2) RETURNING id"),
                   {shop, w.lan});
        db().query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                                  " ($1, $4, 'owner', true), ($2, $4, 'Phục vụ', false), ($3, $4, 'Phục vụ', false)"
                                  " RETURNING id"),
                   {w.lan, w.binh, w.chi, shop});
        serving = db().scalar(QStringLiteral("INSERT INTO public.store_roles (store_id, name, color) VALUES"
                                             " ($1, 'Phục vụ', '#065F46') RETURNING id"),
                              {shop});
        kitchen = db().scalar(QStringLiteral("INSERT INTO public.store_roles (store_id, name, color) VALUES"
                                             " ($1, 'Bếp', '#DC2626') RETURNING id"),
                              {shop});
        for (auto *client : {w.lanClient.get(), w.binhPhone.get(), w.binhTablet.get(), w.chiClient.get()})
            client->setHeader("x-store-id", shop.toUtf8());
        setNow(QTime(10, 0));
    }

    void TearDown() override {
        delete window;
        window = nullptr;
        QApplication::processEvents();
        app::ops::OpsClock::setClockForTests(nullptr);
        app::ops::TaskCard::longPressMs() = 500;
        OpsLiveTest::TearDown();
    }

    // The checklist clock: today (the real date) at `time`.
    void setNow(QTime time) {
        const QDateTime now(QDate::currentDate(), time);
        app::ops::OpsClock::setClockForTests([now] { return now; });
    }
    QDate today() const { return app::ops::OpsClock::today(); }

    // `client` becomes this device's, signed in as the member, with the shop as the current store.
    void signIn(platform::backend::BackendClient &client, const QString &userId, const QString &name,
                const QString &role, bool owner) {
        actAs(client, shop);
        env.fake().prefs["auth_store_id"] = shop.toStdString();
        app::SessionData s;
        s.userId = userId;
        s.userName = name;
        s.storeId = shop;
        s.storeName = QStringLiteral("Quán Thử");
        s.role = role;
        s.isOwner = owner;
        env.container().notifier(app::sessionProvider).setSession(s);
    }
    void signInLan() { signIn(*w.lanClient, w.lan, QStringLiteral("Lan"), QStringLiteral("owner"), true); }
    void signInBinh() { signIn(*w.binhPhone, w.binh, QStringLiteral("Bình"), QStringLiteral("Phục vụ"), false); }

    template <typename T>
    T *open(int width = 420, int height = 860) {
        window = new testsupport::NavigatorWindow(QSize(width, height));
        window->nav->addRoute(QStringLiteral("/home"),
                              [](const platform::ui::RouteSettings &) -> QWidget * { return new T; });
        window->nav->start(QStringLiteral("/home"));
        window->show();
        return qobject_cast<T *>(window->nav->currentRoute());
    }

    // A template of the shop written with superuser SQL; answers its id.
    QString addTemplate(const QString &title, const QString &targetTime = {}, const QString &roleId = {},
                        const QString &description = {}, bool requiresPhoto = false) {
        return db().scalar(
            QStringLiteral("INSERT INTO public.ops_task_templates (id, store_id, title, target_time,"
                           " store_role_id, description, requires_photo, sort_order) VALUES"
                           " (gen_random_uuid(), $1, $2, nullif($3, ''), nullif($4, '')::uuid, nullif($5, ''),"
                           " $6::boolean, 0) RETURNING id"),
            {shop, title, targetTime, roleId, description, requiresPhoto ? "true" : "false"});
    }
    int shopCount(const QString &sqlAfterWhere, const QStringList &params = {}) {
        QStringList all{shop};
        all << params;
        return count(QStringLiteral("SELECT count(*) FROM ") + sqlAfterWhere, all);
    }

    template <typename T = QWidget>
    T *find(const QString &name) const {
        return testsupport::newestVisible<T>(window, name);
    }
    // The same once it is shown (a list may be drawing again); null, and a failure, when none comes.
    template <typename T = QWidget>
    T *findShown(const QString &name) const {
        T *w = nullptr;
        if (!testsupport::waitUntil([&] { return (w = find<T>(name)) != nullptr; }))
            ADD_FAILURE() << testsupport::noneShown<T>(window, name);
        return w;
    }
    QPushButton *button(const QString &text) const { return testsupport::buttonWithText(window, text); }
    void click(QWidget *w) {
        ASSERT_TRUE(w);
        testsupport::clickWidget(w);
    }
    QString snack() const { return platform::ui::Snack::currentText(window); }
    bool snackIs(const QString &text) {
        return testsupport::waitUntil([&] { return snack() == text; });
    }
    void shot(const QString &name) {
        testsupport::settle(50); // pending layouts first
        testsupport::saveScreenshot(window, name);
    }

    QString shop;
    QString serving;
    QString kitchen;
    testsupport::NavigatorWindow *window = nullptr;
};

} // namespace opslive
