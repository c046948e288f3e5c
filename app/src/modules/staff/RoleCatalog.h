#pragma once
// What the role manager offers: the module catalogue, the icon set of roles and the role templates.
#include <QList>
#include <QString>
#include <QStringList>

namespace app::roles {

struct ModuleEntry {
    QString key;
    QString label;
    QString glyph; // the picture shown for it
};

struct RoleTemplate {
    QString name;
    QString icon;
    QString color;
    QStringList modules;
};

// The twelve modules in their order.
const QList<ModuleEntry> &moduleCatalogue();
// The 48 icon keys in their order.
const QStringList &iconKeys();
// The picture of an icon key; a key outside the set shows as "badge".
QString iconGlyph(const QString &key);
// The eight templates in their order.
const QList<RoleTemplate> &templates();

} // namespace app::roles
