#pragma once
// Alice, the owner of S1, on a shell of her own: the shell at `tab` in a 560×800 window that keeps the band for
// notices, the kitchen's tickets read every `pollMs` (the ready announcer runs with the shell's pages).
#include "KitchenWorld.h"

#include "core/providers/KitchenProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/KitchenRepository.h"
#include "main/shell/MainShell.h"
#include "main/shell/NavProviders.h"
#include "support/NavigatorWindow.h"

namespace kitchenlive {

inline app::MainShell *openOwnersShell(testsupport::AppEnvironment &env, const World &w, int tab, int pollMs,
                                       testsupport::NavigatorWindow *&window) {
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

} // namespace kitchenlive
