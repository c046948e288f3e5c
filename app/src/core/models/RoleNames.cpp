#include "core/models/RoleNames.h"

namespace app {

QString roleDisplayName(const QString &role) {
    if (role == QLatin1String("owner")) return QStringLiteral("Chủ quán");
    if (role == QLatin1String("manager")) return QStringLiteral("Quản lý");
    if (role == QLatin1String("cashier")) return QStringLiteral("Thu ngân");
    if (role == QLatin1String("waiter")) return QStringLiteral("Phục vụ");
    if (role == QLatin1String("kitchen")) return QStringLiteral("Bếp");
    if (role == QLatin1String("stock")) return QStringLiteral("Kho");
    return role;
}

} // namespace app
