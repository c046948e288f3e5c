#pragma once
// The session cell and its mirrors. Every change also sets the audit logger's context (store id, staff name)
// and the back-end client's default header "x-store-id", and a change of user or store dismisses the messages
// about the store (storeMessageScope); only updateStore writes the preferences.
//
//   auto &session = ProviderContainer::instance().notifier(sessionProvider);
//   session.setSession(s);                      // login, registration, splash, role changes
//   co_await session.updateStore(membership);   // store picker sheets, dashboard
//   session.clear();                            // after logout
#include "core/models/SessionData.h"
#include "core/models/StoreMembership.h"
#include "platform/state/State.h"

#include <optional>

namespace app {

class SessionNotifier : public platform::state::Notifier<std::optional<SessionData>> {
public:
    std::optional<SessionData> build() override { return std::nullopt; }

    // Installs a complete session (nothing is written to the preferences).
    void setSession(SessionData session);
    // Switches the current session to another store; does nothing while signed out. Writes "auth_store_id",
    // "auth_store_code", "auth_store_name" and "auth_role" (a failed write skips the rest and is printed),
    // then sets the logger context and the header. Never fails.
    QCoro::Task<> updateStore(StoreMembership membership);
    // Signs out in memory.
    void clear();
};

extern const platform::state::NotifierProvider<SessionNotifier> sessionProvider;

// The scope of the messages about the store signed in to (platform::ui::SnackOptions::scope): the session cell
// dismisses them when the signed-in user or the store changes (sign-out, another account, a store switch).
QString storeMessageScope();

// A session with a store (an empty store id counts as a store).
extern const platform::state::Provider<bool> hasStoreProvider;

} // namespace app
