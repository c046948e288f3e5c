#pragma once
// The signed-in member as the running application knows it. Immutable: a change builds a new record.
#include <QString>
#include <optional>

namespace platform {
class Prefs;
}

namespace app {

struct SessionData {
    QString userId;                    // "auth_user_id"
    QString phone;                     // "auth_user_phone" (empty when not stored)
    QString userName;                  // "auth_user_name" (empty when not stored)
    std::optional<QString> storeId;    // "auth_store_id"; none while the member has no store
    std::optional<QString> storeName;  // "auth_store_name"
    std::optional<QString> storeCode;  // "auth_store_code"
    QString role;                      // "auth_role", as stored on the membership (empty when none)
    bool isOwner = false;              // "auth_is_owner"

    bool operator==(const SessionData &) const = default;

    // The same session with another role (what the role watcher and the staff screen install).
    SessionData withRole(QString newRole) const {
        SessionData copy = *this;
        copy.role = std::move(newRole);
        return copy;
    }
};

// The session stored on this device: none without "auth_user_id"; missing texts read as empty, missing store
// fields as none, a missing owner flag as false. The legacy store keys are not consulted.
std::optional<SessionData> storedSession(const platform::Prefs &prefs);

} // namespace app
