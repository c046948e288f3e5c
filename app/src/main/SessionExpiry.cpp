#include "main/SessionExpiry.h"

#include "core/providers/SessionProvider.h"
#include "core/services/SupabaseService.h"
#include "core/services/UserAuthService.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/Navigator.h"
#include "screens/auth/AuthScreen.h"

#include <QDebug>

namespace app {

namespace {

QCoro::Task<> signOut(QPointer<SessionExpiry> self, QPointer<platform::ui::Navigator> nav) {
    co_await UserAuthService::dropExpiredSession();
    platform::state::ProviderContainer::instance().notifier(sessionProvider).clear();
    if (nav) {
        // The whole stack goes: nothing below the login screen belongs to a signed-in user any more.
        nav->pushNamedAndRemoveUntil(QStringLiteral("/auth"), [](const platform::ui::RouteInfo &) { return false; },
                                     AuthScreenArgs{UserAuthService::kSessionExpiredMessage});
    }
    if (self) emit self->signedOut();
}

} // namespace

SessionExpiry::SessionExpiry(platform::ui::Navigator *navigator) : QObject(navigator), m_navigator(navigator) {
    if (auto *client = SupabaseService::client()) {
        QPointer<SessionExpiry> self(this);
        client->setAuthRejectedHandler([self](const QString &code) {
            if (self) self->tokenRejected(code);
        });
    }
}

SessionExpiry::~SessionExpiry() {
    if (auto *client = SupabaseService::client()) client->setAuthRejectedHandler(nullptr);
}

void SessionExpiry::tokenRejected(const QString &code) {
    if (m_running) return;
    if (m_navigator && m_navigator->currentName() == QLatin1String("/auth")) return;
    qInfo().noquote() << "[Auth] Token refused by the server (" + code + "), signing out";
    m_running = true;
    QPointer<SessionExpiry> self(this);
    auto finished = [self] {
        if (self) self->m_running = false;
    };
    connect(this, &SessionExpiry::signedOut, this, finished, Qt::SingleShotConnection);
    signOut(self, m_navigator);
}

} // namespace app
