#pragma once
// Results of the account and store operations: returned, never thrown.
#include "core/models/StoreMembership.h"

#include <QList>
#include <QString>
#include <optional>

namespace app {

// Result of UserAuthService::login and register_.
struct AuthResult {
    bool isSuccess = false;
    std::optional<QString> userId;
    std::optional<QString> phone;        // the normalised phone number
    std::optional<QString> displayName;
    QList<StoreMembership> stores;       // empty on failure and after registration
    std::optional<StoreMembership> selectedStore;  // only with exactly one membership
    std::optional<QString> errorMessage;  // Vietnamese, shown to the user

    static AuthResult success(QString userId, QString phone, QString displayName, QList<StoreMembership> stores,
                              std::optional<StoreMembership> selectedStore = std::nullopt) {
        AuthResult r;
        r.isSuccess = true;
        r.userId = std::move(userId);
        r.phone = std::move(phone);
        r.displayName = std::move(displayName);
        r.stores = std::move(stores);
        r.selectedStore = std::move(selectedStore);
        return r;
    }
    static AuthResult error(QString message) {
        AuthResult r;
        r.errorMessage = std::move(message);
        return r;
    }
};

// Result of UserAuthService::createStore and joinStoreByCode; the store's name as stored, when known.
struct CreateStoreResult {
    bool isSuccess = false;
    std::optional<QString> storeId;
    std::optional<QString> storeCode;
    std::optional<QString> storeName;
    std::optional<QString> errorMessage;

    static CreateStoreResult success(QString storeCode, QString storeId,
                                     std::optional<QString> storeName = std::nullopt) {
        CreateStoreResult r;
        r.isSuccess = true;
        r.storeCode = std::move(storeCode);
        r.storeId = std::move(storeId);
        r.storeName = std::move(storeName);
        return r;
    }
    static CreateStoreResult error(QString message) {
        CreateStoreResult r;
        r.errorMessage = std::move(message);
        return r;
    }
};

// Who approved an action that needs a manager.
struct ManagerApproval {
    QString id;    // user_accounts.id
    QString name;  // display name, or "Quản lý"
    bool operator==(const ManagerApproval &) const = default;
};

// The approval check with the reason when there is no approver: empty for a wrong PIN, the back end's refusal
// text when too many wrong PINs were typed, the error's text when the call itself failed. An approval also
// carries the back end's one-use approval id for the action it approves.
struct ManagerApprovalCheck {
    std::optional<ManagerApproval> approver;
    QString approvalId;
    QString refusal;
    QString failure;
};

} // namespace app
