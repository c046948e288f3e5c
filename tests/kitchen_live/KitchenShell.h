#pragma once
// Alice, the owner of S1, on a shell of her own: the shell at a tab in a 560×800 window that keeps the band for
// notices, the kitchen's tickets read every `pollMs` (the ready announcer runs with the shell's pages). The store's
// kitchen tickets go with the test.
#include "KitchenWorld.h"

#include "core/providers/KitchenProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "main/shell/MainShell.h"
#include "main/shell/NavProviders.h"
#include "support/NavigatorWindow.h"

#include <QCursor>

namespace kitchenlive {

class OwnersShell : public ::testing::Test {
protected:
    explicit OwnersShell(testsupport::AppOptions options = {.theme = true}) : env(options) {}

    void SetUp() override {
        BackendClient::setInstanceForTests(w.aliceClient.get());
        testsupport::FixedStoreSource::install(w.s1);
        app::MainShell::updateCheckDelayMs() = -1;
    }
    void TearDown() override {
        QCursor::setPos(QPoint(-100, -100));
        delete window;
        app::KitchenReadyOptions::defaults() = app::KitchenReadyOptions{};
        app::MainShell::updateCheckDelayMs() = 2000;
        db().exec(QStringLiteral("DELETE FROM public.kitchen_tickets WHERE store_id = '%1'").arg(w.s1));
        platform::backend::setStoreIdSource(nullptr);
        BackendClient::setInstanceForTests(nullptr);
    }
    QString scalar(const QString &sql, const QStringList &params = {}) { return db().scalar(sql, params); }

    app::MainShell *openShell(int tab, int pollMs) {
        env.container().overrideWith(
            app::kitchenRepositoryProvider,
            platform::state::Provider<std::shared_ptr<app::KitchenRepository>>([pollMs](platform::state::Ref) {
                return std::make_shared<app::KitchenRepository>(app::KitchenFeedOptions{nullptr, {}, pollMs});
            }));
        app::SessionData session;
        session.storeId = w.s1;
        session.userId = w.alice;
        session.role = QStringLiteral("owner");
        session.isOwner = true;
        env.container().notifier(app::sessionProvider).setSession(session);
        env.container().set(app::navTabProvider, tab);
        window = new testsupport::NavigatorWindow({560, 800});
        window->nav->addRoute(QStringLiteral("/home"),
                              [](const platform::ui::RouteSettings &) -> QWidget * { return new app::MainShell; });
        window->nav->start(QStringLiteral("/home"));
        window->show();
        return qobject_cast<app::MainShell *>(window->nav->currentRoute());
    }

    World &w = World::get();
    testsupport::AppEnvironment env;
    testsupport::NavigatorWindow *window = nullptr;
};

} // namespace kitchenlive
