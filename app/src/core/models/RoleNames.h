#pragma once
// What a member's role text is called on screen: the six built-in role words by their Vietnamese names (as the
// role list and the store cards show them), any other text (a store role's name) as it stands.
//
//   roleDisplayName("kitchen")   // "Bếp"
//   roleDisplayName("Barista")   // "Barista"
#include <QString>

namespace app {

QString roleDisplayName(const QString &role);

} // namespace app
