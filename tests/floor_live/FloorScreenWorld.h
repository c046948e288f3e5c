/*
 * Signs alice in as the owner of a new store and puts the floor page in a window when a test asks
 * for it. SetUp() wires the client, the store id and a fast polling repository before any page
 * exists. A test then seeds rows, calls open() and waits on the helpers until polling has brought
 * the rows in. The helpers read the live widgets, so their answer holds for that moment only and
 * has to be asked for again after a change.
 */
#pragma once
// The floor page on the real back end: a fresh store of alice's per test, the cells polling every 100 ms, the
// page in a navigator window with instant motion.
#include "TablesWorld.h"

#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include "core/providers/SessionProvider.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/floor/BanScreen.h"
#include "modules/ban/screens/floor/FloorWidgets.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Motion.h"

#include <QApplication>

namespace floorlive {

using namespace tableslive;

class FloorPage : public TablesLive {
protected:
    void SetUp() override {
        TablesLive::SetUp();
        platform::ui::Motion::setInstant(true);
        store = newStoreOfAlice();
        client = clientOf(w.aliceToken, store);
        BackendClient::setInstanceForTests(client.get());
        testsupport::FixedStoreSource::install(store);
        env.fake().prefs["auth_store_id"] = store.toStdString();
        const app::ban::BanRepository::Intervals intervals = fast;
        // Replaced before the page is made, so that the first repository it gets already polls
        // fast. The factory runs later, hence its own copy of the intervals.
        env.container().overrideWith(
            app::ban::banRepositoryProvider,
            platform::state::Provider<std::shared_ptr<app::ban::BanRepository>>([intervals](platform::state::Ref) {
                return std::make_shared<app::ban::BanRepository>(nullptr, intervals);
            }));
        signIn(w.alice, QStringLiteral("owner"), true);
    }
    void TearDown() override {
        // The page goes first, while the environment it reads from still exists. If no page was
        // opened the pointer is null and the delete does nothing.
        delete screen.data();
        platform::ui::Motion::setInstant(false);
        TablesLive::TearDown();
    }
    void signIn(const QString &user, const QString &role, bool owner) {
        app::SessionData s;
        s.userId = user;
        s.userName = owner ? QStringLiteral("Alice") : QStringLiteral("Carol");
        s.storeId = store;
        s.role = role;
        s.isOwner = owner;
        env.container().notifier(app::sessionProvider).setSession(s);
    }
    app::ban::BanScreen *open(QSize size) {
        window.resize(size);
        window.show();
        screen = new app::ban::BanScreen;
        window.nav->push(screen);
        // True as soon as the lists are loaded, even with no tables; a test that needs cards must
        // wait for their number itself.
        EXPECT_TRUE(testsupport::waitUntil([&] { return shownTables() >= 0; }));
        return screen;
    }
    // The cards drawn once the floor has its lists (-1 before).
    int shownTables() const {
        if (!screen || !env_loaded()) return -1;
        return int(screen->cards().size());
    }
    bool env_loaded() const {
        auto &c = const_cast<testsupport::AppEnvironment &>(env);
        return c.loaded(app::ban::banZonesProvider) && c.loaded(app::ban::allBanTablesProvider) &&
               c.loaded(app::ban::activeSessionsProvider);
    }
    QStringList cardNames() const {
        QStringList out;
        // Call it only after open(), as the screen is used directly. The names are sorted, so
        // tests compare which cards are drawn and not their order.
        for (const app::ban::TableCard *c : screen->cards()) out << c->table().name;
        out.sort();
        return out;
    }
    // Null while no such card is drawn, which lets a wait test for it.
    app::ban::TableCard *card(const QString &name) const {
        for (app::ban::TableCard *c : screen->cards())
            if (c->table().name == name) return c;
        return nullptr;
    }
    template <typename T>
    T *shown() const {
        for (T *w : window.findChildren<T *>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    QString openSession(const QString &tableId, int guests = 2) {
        return scalar(QStringLiteral("INSERT INTO public.ban_sessions (store_id, table_id, status, guest_count)"
                                     " VALUES ($1, $2, 'open', $3::integer) RETURNING id"),
                      {store, tableId, QString::number(guests)});
    }

    QString store;
    // Declared before the window, so it is destroyed after it.
    std::unique_ptr<BackendClient> client;
    testsupport::NavigatorWindow window;
    QPointer<app::ban::BanScreen> screen;
};

} // namespace floorlive
