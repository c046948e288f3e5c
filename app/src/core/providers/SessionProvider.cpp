#include "core/providers/SessionProvider.h"

#include "core/services/SupabaseService.h"
#include "core/utils/AppLogger.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "platform/ui/Snack.h"

#include <QDebug>

namespace app {

namespace {

void mirror(const std::optional<QString> &storeId, const std::optional<QString> &staffName) {
    AppLogger::storeId = storeId;
    AppLogger::staffName = staffName;
    SupabaseService::setStoreHeader(storeId);
}

// A message about the store goes with the store: when another user, or no one, is signed in, or the store changes.
void leaveStore(const std::optional<SessionData> &before, const std::optional<SessionData> &after) {
    const bool same = before.has_value() == after.has_value() &&
                      (!before || (before->userId == after->userId && before->storeId == after->storeId));
    if (!same) platform::ui::Snack::dismissScope(storeMessageScope());
}

QCoro::Task<> saveStore(StoreMembership m) {
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        const QList<QPair<QString, QString>> writes = {{QStringLiteral("auth_store_id"), m.storeId},
                                                       {QStringLiteral("auth_store_code"), m.storeCode},
                                                       {QStringLiteral("auth_store_name"), m.name},
                                                       {QStringLiteral("auth_role"), m.role}};
        for (const auto &w : writes) {
            const bool ok = co_await prefs->setString(w.first, w.second);
            if (!ok) throw platform::AppError(QStringLiteral("không ghi được ") + w.first);
        }
    } catch (...) {
        qInfo().noquote() << "[SessionNotifier] Failed to save store info to prefs: " +
                                 platform::errorText(std::current_exception());
    }
}

} // namespace

void SessionNotifier::setSession(SessionData session) {
    const std::optional<QString> store = session.storeId;
    const QString name = session.userName;
    leaveStore(state(), session);
    setState(std::move(session));
    mirror(store, name);
}

QCoro::Task<> SessionNotifier::updateStore(StoreMembership membership) {
    const std::optional<SessionData> current = state();
    if (!current) return []() -> QCoro::Task<> { co_return; }();
    SessionData next = *current;
    next.storeId = membership.storeId;
    next.storeName = membership.name;
    next.storeCode = membership.storeCode;
    next.role = membership.role;
    next.isOwner = membership.isOwner;
    // The header, the logger and the stored store change before the cell does, so the cells that read again on
    // the switch (and take the store from the preferences) read the new store. The save task runs without the
    // notifier (it may outlive it); it changes the loaded preferences before its first wait.
    mirror(membership.storeId, current->userName);
    QCoro::Task<> saving = saveStore(std::move(membership));
    leaveStore(current, next);
    setState(next);
    return saving;
}

void SessionNotifier::clear() {
    leaveStore(state(), std::nullopt);
    setState(std::nullopt);
    mirror(std::nullopt, std::nullopt);
}

const platform::state::NotifierProvider<SessionNotifier> sessionProvider({.name = "sessionProvider"});

QString storeMessageScope() { return QStringLiteral("store"); }

const platform::state::Provider<bool> hasStoreProvider(
    [](platform::state::Ref ref) {
        const std::optional<SessionData> session = ref.watch(sessionProvider);
        return session.has_value() && session->storeId.has_value();
    },
    {.name = "hasStoreProvider"});

} // namespace app
