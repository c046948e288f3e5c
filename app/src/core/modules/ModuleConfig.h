#pragma once
// The fixed catalogue of modules, a module's activation for the current store, and the dashboard tile of each.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace app {

struct ModuleConfig {
    QString id;      // module key
    QString name;    // display name
    QString icon;    // an emoji
    int order = 0;   // active: index in the store's list; inactive: catalogue order + 100
    bool isActive = false;

    bool operator==(const ModuleConfig &) const = default;
    ModuleConfig copyWith(int newOrder, bool active) const {
        ModuleConfig c = *this;
        c.order = newOrder;
        c.isActive = active;
        return c;
    }
};

// The 14 modules in catalogue order, with their default activation.
const QList<ModuleConfig> &moduleCatalog();
std::optional<ModuleConfig> catalogModule(const QString &key);
// Keys that are always active (pos, chamcong, tinhluong, log_viewer).
QStringList alwaysActiveModuleKeys();

struct ModuleTileData {
    QString key;
    QString title;
    QString subtitle;
    QString icon;   // a picture name of AppIcons
    QRgb color = 0;
    QString route;

    QColor qcolor() const { return QColor::fromRgb(color); }
};

// The dashboard tiles in registry order.
const QList<ModuleTileData> &moduleTileRegistry();
std::optional<ModuleTileData> moduleTile(const QString &key);

} // namespace app
