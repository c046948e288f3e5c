#pragma once
// What a member's role text is called on screen, and which of the store's roles it counts under.
//
//   roleDisplayName("kitchen")   // "Bếp"
//   roleDisplayName("Barista")   // "Barista"
//   storeRoleIndexFor("waiter", {"Thu ngân", "Nhân viên", "Bếp"})   // 1
#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// The role a member gets when joining a store by its code.
inline const QString kDefaultMemberRole = QStringLiteral("waiter");
// The store role every new store starts with for its general staff: the default role stands for it.
inline const QString kGeneralStaffRoleName = QStringLiteral("Nhân viên");

// The six built-in role words by their Vietnamese names (as the role list and the store cards show them), any
// other text (a store role's name) as it stands.
QString roleDisplayName(const QString &role);

// The store role (an index into `storeRoleNames`) that a member with this role text counts under, for the role
// filters and the checklists set for a role: the role named exactly like it; else the first whose name equals it
// trimmed and in lower case; names compare composed, however their accents were typed; else, for the default role
// "waiter", the store's role named by its Vietnamese name "Phục vụ", or else the general staff role "Nhân viên". None
// when nothing fits.
std::optional<int> storeRoleIndexFor(const QString &role, const QStringList &storeRoleNames);

} // namespace app
