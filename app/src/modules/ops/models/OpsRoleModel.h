#pragma once
// A store role as the checklists read it (`store_roles`: id, name, color; icon is read and not kept).
#include <velico/Json.h>

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace app::ops {

struct OpsRoleModel {
    QString id;
    QString name;
    std::optional<QString> color;  // "#RRGGBB", or none

    bool operator==(const OpsRoleModel &) const = default;

    // Throws RowFormatError when `id` or `name` is not text.
    static OpsRoleModel fromMap(const Json &row);
    // The colour as an opaque colour; navy when missing or unreadable.
    QColor colorValue() const;
};

// The roles keyed by id (a later role with the same id replaces an earlier one).
QHash<QString, OpsRoleModel> rolesById(const QList<OpsRoleModel> &roles);

} // namespace app::ops
