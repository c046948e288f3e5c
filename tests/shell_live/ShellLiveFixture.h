/*
 * Seeds one shared set of people and stores, and gives shell tests a fixture that opens the real
 * shell on top of it. People::get() writes the rows and mints the tokens at its first call in the
 * process; LiveShell's member initialisers take Lan's token from there to build the environment
 * and its client. A test then chooses the person, the store and the session, and openShell() comes
 * after these, as it builds the window and starts the navigator on the shell. The seeded rows
 * outlive a test, so one that changes roles or settings has to put them back.
 */
#pragma once
// A real back end with two stores: Lan owns store A, Hoa waits tables in A and in B. Each test gets the
// application environment (themed, animations off) with a client signed in as Lan; `actAs` switches the client
// to another person.
#include "core/providers/SessionProvider.h"
#include "main/shell/MainShell.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "platform/ui/Navigator.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/NavigatorWindow.h"
#include "support/QtPrinters.h"
#include "support/TestBackend.h"

#include <QApplication>
#include <QUuid>
#include <gtest/gtest.h>

namespace shelllive {

// Without braces, the first six characters, which newStore() puts into a store code, are all hex
// digits.
inline QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

struct People {
    QString storeA, storeB, lan, hoa;
    QByteArray lanToken, hoaToken;

    // Later calls return the same object, which is never deleted, so ids and tokens stay the same
    // for the whole run. Users go in before stores, and stores before memberships, because the
    // later rows name the earlier ids.
    static People &get() {
        static People *p = nullptr;
        if (p) return *p;
        auto &be = testsupport::TestBackend::instance();
        p = new People{uuid(), uuid(), uuid(), uuid(), {}, {}};
        be.query(QStringLiteral("INSERT INTO public.user_accounts (id, phone, display_name) VALUES"
                                " ($1, '+84922000001', 'Lan'), ($2, '+84922000002', 'Hoa') RETURNING id"),
                 {p->lan, p->hoa});
        be.query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                                " ($1, 'Quán Sen', 'VL-SEN1', $3), ($2, 'Quán Cúc', 'VL-CUC2', $3) RETURNING id"),
                 {p->storeA, p->storeB, p->lan});
        // Hoa has one membership row per store, so a test can change her role in one and leave the
        // other alone.
        be.query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                                " ($1, $3, 'owner', true), ($1, $4, 'owner', true),"
                                " ($2, $3, 'waiter', false), ($2, $4, 'waiter', false) RETURNING id"),
                 {p->lan, p->hoa, p->storeA, p->storeB});
        p->lanToken = be.mintUserToken(p->lan);
        p->hoaToken = be.mintUserToken(p->hoa);
        return *p;
    }
};

class LiveShell : public ::testing::Test {
protected:
    void SetUp() override { app::MainShell::updateCheckDelayMs() = -1; }
    // The window goes here, while env is still alive: members are destroyed after TearDown. The
    // delay is a setting shared across the process, hence the reset. A derived TearDown has to
    // call this one.
    void TearDown() override {
        delete root;
        root = nullptr;
        app::MainShell::updateCheckDelayMs() = 2000;
    }
    platform::state::ProviderContainer &container() { return env.container(); }
    // Switches the token alone; the session the shell reads is set separately through
    // sessionProvider.
    void actAs(const QByteArray &token) { client->setAccessToken(QString::fromLatin1(token)); }
    void useStore(const QString &store) { fake->prefs["auth_store_id"] = store.toStdString(); }
    // A store of Lan's own, with nothing in it.
    QString newStore() {
        const QString id = uuid();
        be->query(QStringLiteral("INSERT INTO public.stores (id, name, store_code, owner_user_id) VALUES"
                                 " ($1, 'Quán mới', $2, $3) RETURNING id"),
                  {id, QStringLiteral("VL-") + id.left(6), people->lan});
        be->query(QStringLiteral("INSERT INTO public.store_members (user_id, store_id, role, is_owner) VALUES"
                                 " ($1, $2, 'owner', true) RETURNING id"),
                  {people->lan, id});
        return id;
    }
    app::SessionData session(const QString &user, const QString &store, const QString &role, bool owner) {
        app::SessionData s;
        s.userId = user;
        s.storeId = store;
        s.role = role;
        s.isOwner = owner;
        return s;
    }
    // Returns null if the current route is not a MainShell. TearDown deletes the last window
    // opened, so a test that opens a second shell deletes the first one itself.
    app::MainShell *openShell(int width = 420) {
        root = new testsupport::NavigatorWindow(QSize(width, 860));
        nav = root->nav;
        nav->addRoute(QStringLiteral("/home"),
                      [](const platform::ui::RouteSettings &) -> QWidget * { return new app::MainShell; });
        nav->start(QStringLiteral("/home"));
        root->show();
        return qobject_cast<app::MainShell *>(nav->currentRoute());
    }

    // The order of these members matters: env is initialised with people's token, and fake and
    // client are taken from env.
    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    People *people = &People::get();
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::live(),
                                     .token = people->lanToken,
                                     .theme = true,
                                     .instantMotion = true,
                                     .startService = true}};
    testsupport::FakePlugins *fake = &env.fake();
    platform::backend::BackendClient *client = env.client();
    testsupport::NavigatorWindow *root = nullptr;
    platform::ui::Navigator *nav = nullptr;
};

} // namespace shelllive
