#pragma once
// The session of `userId` in `store`, as sign-in and the store picker leave it (the cell and the preferences).
#include "core/providers/SessionProvider.h"
#include "platform/state/ProviderContainer.h"
#include "support/Async.h"

namespace testsupport {

struct Member {
    QString userId;
    QString userName;
    QString role = QStringLiteral("waiter");
    bool owner = false;
};

inline void enterStore(platform::state::ProviderContainer &container, const Member &member, const QString &store,
                       const QString &storeName = QStringLiteral("Quán")) {
    app::StoreMembership m;
    m.storeId = store;
    m.name = storeName;
    m.role = member.role;
    app::SessionData s;
    s.userId = member.userId;
    s.userName = member.userName;
    s.role = member.role;
    s.isOwner = member.owner;
    auto &session = container.notifier(app::sessionProvider);
    if (!container.read(app::sessionProvider)) session.setSession(s);
    runSync(session.updateStore(m));
}

} // namespace testsupport
