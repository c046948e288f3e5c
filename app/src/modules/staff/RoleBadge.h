#pragma once
// How a member's role text shows: the badge (label, glyph, colour) of the staff cards and the detail sheet, the
// role icons of store roles, and the ten-key glyph table of the staff list's filter chips.
#include "core/models/StoreRole.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace app::staff {

struct RoleBadge {
    QString label;
    QString glyph; // drawn with AppEmoji
    QColor color;
    bool operator==(const RoleBadge &) const = default;
};

// The six built-in roles ("owner", "manager", "cashier", "waiter", "kitchen", "stock"), matched exactly.
std::optional<RoleBadge> builtInRole(const QString &key);
// "Chủ quán", star, #FF6B35: every member with the owner flag.
RoleBadge ownerBadge();
// The store role named exactly `role` (its name, icon and colour), else the built-in row, else the text itself
// with the badge glyph in navy.
RoleBadge _resolveRole(const QString &role, const QList<StoreRole> &storeRoles);
// The badge of a member: the owner badge for the owner flag, else _resolveRole.
RoleBadge memberBadge(const QString &role, bool isOwner, const QList<StoreRole> &storeRoles);
// What the role-change notice calls a role: the built-in label, else the text itself.
QString roleChangeLabel(const QString &role);

// The 45 icon keys a store role may name, in their order.
const QStringList &roleIconKeys();
// The glyph of a role icon key; a key outside the 45 shows the badge glyph.
QString roleIconGlyph(const QString &key);
// The glyph of a filter chip: only ten keys have their own, every other key shows the badge glyph.
QString chipIconGlyph(const QString &key);
// The glyph of the "Tất cả" chip.
QString allStaffGlyph();

} // namespace app::staff
