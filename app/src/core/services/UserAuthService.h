#pragma once
// The system's own accounts: sign-in with a phone number and a password checked by the back end, the stores
// of an account (create, join by code, select), and the manager quick PIN. Static operations that return
// result records or neutral values and never throw; they never touch the session cell (the screens do).
//
//   AuthResult r = co_await UserAuthService::login(phone, password);
//   CreateStoreResult c = co_await UserAuthService::createStore(name, session.userId);
//   std::optional<ManagerApproval> a = co_await UserAuthService::verifyManagerQuickPin(storeId, pin);
//
// A successful login or registration also keeps the user's signed token: on the shared client (every request
// and realtime carry it) and in the preferences under kAccessTokenKey, removed again at logout.
#include "core/models/SessionData.h"
#include "core/services/AuthResult.h"
#include "core/models/StoreMembership.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {
class Prefs;
}
namespace platform::backend {
class BackendClient;
}

namespace app {

class UserAuthService {
public:
    static inline const QString kAccessTokenKey = QStringLiteral("auth_access_token");
    // Shown on the login screen when the back end refuses the stored token.
    static inline const QString kSessionExpiredMessage =
        QStringLiteral("Phiên đăng nhập đã hết hạn. Vui lòng đăng nhập lại.");
    // Every key logout removes, in order (the token last).
    static QStringList sessionKeys();

    // Accounts
    static QCoro::Task<AuthResult> login(QString phone, QString password);
    static QCoro::Task<AuthResult> register_(QString displayName, QString phone, QString password);
    static QCoro::Task<std::optional<SessionData>> getCurrentSession();
    static QCoro::Task<> logout();

    // Stores
    static QCoro::Task<CreateStoreResult> createStore(QString storeName, QString ownerUserId);
    static QCoro::Task<CreateStoreResult> joinStoreByCode(QString code, QString userId);
    static QCoro::Task<> selectStore(StoreMembership membership);
    static QCoro::Task<std::optional<StoreMembership>> fetchStoreMembership(QString userId);
    // The user's membership of one store only (none when removed from it, or on a failed read, printed alike).
    static QCoro::Task<std::optional<StoreMembership>> fetchStoreMembership(QString userId, QString storeId);
    // Every store the account belongs to, in the back end's order. A failed read throws.
    static QCoro::Task<QList<StoreMembership>> fetchStoreMemberships(QString userId);
    // Forgets the current store on this device: the store fields, role and owner flag of the session keys
    // and the legacy store keys (the signed-in user stays).
    static QCoro::Task<> forgetStore();

    // Manager quick PIN
    static QCoro::Task<bool> updateQuickPin(QString pin);
    static QCoro::Task<bool> hasQuickPin();
    static QCoro::Task<std::optional<ManagerApproval>> verifyManagerQuickPin(QString storeId, QString pin);
    // The same check, with the back end's refusal text after too many wrong PINs.
    static QCoro::Task<ManagerApprovalCheck> checkManagerQuickPin(QString storeId, QString pin);
    // Owners and managers approve at once and may approve others: isOwnerOrManager (the owner flag, or a role
    // that maps to "manager"), the back end's rule.
    static bool isEligibleApprover(const QString &role, bool isOwner);

    // The stored token onto the shared client (start-up with a stored session). False when none is stored.
    static QCoro::Task<bool> restoreAccessToken();
    // A token the back end refused: forget it and the session keys on this device (no back-end call).
    static QCoro::Task<> dropExpiredSession();

    // Helpers shared with the other account operations.
    static QString _normalizePhone(const QString &text);
    static QString _hashPassword(const QString &phone, const QString &secret);
    static QString _generateCode();
    static QCoro::Task<> _saveSession(QString displayName, QString phone, QString userId);
    static QCoro::Task<> _saveFullSession(StoreMembership membership, QString displayName, QString phone,
                                          QString userId);
    static QCoro::Task<> _applyMembershipToPrefs(platform::Prefs *prefs, StoreMembership membership);
    // The shared back-end client, or nullptr when it was never initialised.
    static platform::backend::BackendClient *_db();
};

} // namespace app
