/*
 * Turns a refused token into one trip through the login screen. The back-end client calls the
 * handler set in the constructor, tokenRejected notes the session in use, and showLogin drops the
 * expired session before it opens the screen. The sign-in result then goes to signedInAgain, which
 * either restores the noted session or starts over at the store picker. Objects that may be
 * deleted in the meantime are held through QPointer and tested before use.
 */
#include "main/SessionExpiry.h"

#include "core/providers/SessionProvider.h"
#include "core/services/SupabaseService.h"
#include "core/services/UserAuthService.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/Navigator.h"
#include "screens/auth/AuthScreen.h"
#include "screens/store_picker/StorePickerArgs.h"

#include <QDebug>

namespace app {

namespace {

using platform::state::ProviderContainer;

// The parameters are taken by value, so they live in the coroutine while it is suspended;
// references could be dangling after the co_await.
QCoro::Task<> showLogin(QPointer<SessionExpiry> self, QPointer<platform::ui::Navigator> nav, AuthScreenArgs args) {
    co_await UserAuthService::dropExpiredSession();
    if (nav) {
        auto *screen = new AuthScreen(nullptr, std::move(args));
        platform::ui::RouteOptions options;
        options.backDismissible = false;
        nav->pushRoute(screen, platform::ui::RouteSettings{QStringLiteral("/auth"), {}}, options);
    }
    // Sent even when the navigator is gone. By now the login route has been pushed, so the check
    // for "/auth" in tokenRejected takes over from m_running.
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
    // Takes the handler off the shared client, which may outlive this object.
    if (auto *client = SupabaseService::client()) client->setAuthRejectedHandler(nullptr);
}

void SessionExpiry::tokenRejected(const QString &code) {
    if (m_running) return;
    if (m_navigator && m_navigator->currentName() == QLatin1String("/auth")) return;
    qInfo().noquote() << "[Auth] Token refused by the server (" + code + "), signing in again";
    m_running = true;
    // Connected before showLogin is called, since the coroutine may run to its end at once and the
    // signal would be missed, leaving m_running set. One shot, because each refusal connects anew.
    connect(this, &SessionExpiry::signedOut, this, [this] { m_running = false; }, Qt::SingleShotConnection);

    // Read before the session is dropped, so that the account and store in use are still known at
    // sign-in.
    const std::optional<SessionData> previous = ProviderContainer::instance().read(sessionProvider);
    QPointer<platform::ui::Navigator> nav = m_navigator;
    AuthScreenArgs args;
    args.message = UserAuthService::kSessionExpiredMessage;
    args.onSignedIn = [nav, previous](QWidget *screen, const AuthResult &result) {
        signedInAgain(nav, previous, screen, result);
    };
    showLogin(QPointer<SessionExpiry>(this), m_navigator, std::move(args));
}

void SessionExpiry::signedInAgain(QPointer<platform::ui::Navigator> nav, std::optional<SessionData> previous,
                                  QWidget *screen, const AuthResult &result) {
    auto &session = ProviderContainer::instance().notifier(sessionProvider);
    if (previous && result.userId == previous->userId) {
        // The same account: back to the pages, in the store it was working in.
        session.setSession(*previous);
        // A session without a store had none selected yet, so there is nothing to select again.
        if (previous->storeId)
            UserAuthService::selectStore(StoreMembership{*previous->storeId, previous->storeName.value_or(QString()),
                                                         previous->storeCode.value_or(QString()), previous->role,
                                                         previous->isOwner});
        if (nav) nav->closeRoute(screen);
        return;
    }
    // Another account: nothing below belongs to it.
    AuthScreen::installSession(result);
    // The predicate accepts no route, so none of the former account's pages stays under the
    // picker.
    if (nav)
        nav->pushNamedAndRemoveUntil(
            QStringLiteral("/store_picker"), [](const platform::ui::RouteInfo &) { return false; },
            StorePickerArgs{result.stores, result.userId.value_or(QString()), result.displayName.value_or(QString())});
}

} // namespace app

#include "moc_SessionExpiry.cpp"
