#pragma once
// The tables of the permissions tab: module labels of the role cards and the ten sensitive action permissions
// with their labels, descriptions and groups.
#include <QList>
#include <QString>
#include <QStringList>

namespace app::staff {

// The short label of a module key; the key itself for a key outside the table of twelve.
QString moduleLabel(const QString &key);
// How many module keys the label table holds: the denominator of a role card's count.
int moduleTableSize();
// "3/12 module" (keys outside the table count too).
QString moduleCountText(const QStringList &modules);

// The chips of a role card: labels of the first five keys, then "+N" for the keys beyond five (none for five or
// fewer).
struct ModuleChips {
    QStringList labels;
    QString more;
    bool operator==(const ModuleChips &) const = default;
};
ModuleChips moduleChips(const QStringList &modules);

struct ActionPermission {
    QString key;
    QString label;
    QString description;
    QString group;
};
// The ten keys in their order.
const QList<ActionPermission> &actionPermissionTable();

struct ActionPermissionGroup {
    QString name;
    QList<ActionPermission> permissions;
};
// The table cut into its groups, each created where its name first occurs: "POS", "Quản lý bàn", "Kho",
// "Thu Chi", "Báo Cáo".
const QList<ActionPermissionGroup> &actionPermissionGroups();

// Roles whose name maps to "owner" or "manager" always hold all ten keys; their stored keys are never used.
bool holdsAllActions(const QString &roleName);

} // namespace app::staff
