#pragma once
// The roles of a store (`store_roles`): list, create, edit and delete. Writes let failures reach the caller.
//
//   QList<StoreRole> roles = co_await StoreRoleService::getRoles(storeId);
//   std::optional<StoreRole> r = co_await StoreRoleService::createRole("#1D4ED8", "point_of_sale",
//                                                                      {"pos", "ban"}, "Thu ngân", storeId);
#include "core/models/StoreRole.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class StoreRoleService {
public:
    // Highest sort order first, then newest. A failed read is printed and thrown.
    static QCoro::Task<QList<StoreRole>> getRoles(QString storeId);
    // None without a client. A taken name fails with "Tên vai trò \"<name>\" đã tồn tại".
    static QCoro::Task<std::optional<StoreRole>> createRole(QString color, QString icon, QStringList modules,
                                                            QString name, QString storeId);
    static QCoro::Task<> updateRole(QStringList modules, QString roleId, std::optional<QString> name = std::nullopt,
                                    std::optional<QString> icon = std::nullopt,
                                    std::optional<QString> color = std::nullopt);
    // Members holding the role move to the store's first other role ("member" when there is none).
    static QCoro::Task<> deleteRole(QString roleId, QString roleName, QString storeId);
};

} // namespace app
