#pragma once
// One row of `store_roles`: a named role of a store with the modules it opens.
#include <velico/Json.h>

#include <QColor>
#include <QString>
#include <QStringList>

namespace app {

struct StoreRole {
    QString id;
    QString name;
    QString icon = QStringLiteral("badge");
    QString color = QStringLiteral("#1C2151");
    QStringList modules;

    bool operator==(const StoreRole &) const = default;

    // Throws RowFormatError when `id`, `store_id` or `name` is not text. `modules` is read only from non-empty
    // text that decodes as a JSON array (its text entries); anything else gives an empty list.
    static StoreRole fromMap(const Json &row);
    QColor colorValue() const;
};

// "#RRGGBB" (any "#" removed, "FF" put in front) as an opaque colour; empty or unreadable text gives navy
// #1C2151.
QColor colorFromHex(const QString &text);
// A list of module keys as compact JSON text: ["pos","ban"].
QString modulesJsonText(const QStringList &modules);
// The text entries of a JSON array held as text; none when the text is not a JSON array.
std::optional<QStringList> modulesFromJsonText(const QString &text);

} // namespace app
