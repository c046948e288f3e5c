#pragma once
// The dashboard's pure rules: the header's texts, the role's module list, the visible tiles and their order, and
// the module routes.
#include "core/models/SessionData.h"
#include "core/modules/ModuleConfig.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace app::dashboard {

// "Thứ 2" … "Thứ 7", "Chủ nhật" for Qt's day of week 1–7.
QString weekdayName(int dayOfWeek);
// "Chủ nhật, 14/12/2026".
QString dateLine(const QDate &date);
// A remaining quantity: whole without decimals ("2"), else up to three decimals ("2.5", "0.25", 1/3 → "0.333").
QString remainingText(double quantity);
// "Còn " + quantity + " " + unit.
QString remainingLabel(double quantity, const QString &unit);

// The module keys a canonical role may open while its permissions load or cannot be read; any other role gets
// the cashier's list.
QStringList fallbackModules(const QString &rawRole);
// Whether the dashboard limits the tiles to the role's list: a session without the owner flag that has a store.
bool usesRoleModules(const std::optional<SessionData> &session);
// The role's list with "tarq_ops" appended when it is missing, and "chamcong" while the clock-in gate applies to
// the session (the gate sends the member there).
QStringList withOps(QStringList keys, const std::optional<SessionData> &session = std::nullopt);

// The header's title: the member's own name for a member without the owner flag with a store, else the store's
// name when set, else the shop name.
QString headerTitle(const std::optional<SessionData> &session, const QString &shopName);
// The pill under the title: the store's name ("Velico" when missing) for a member, else "Velico · POS".
QString headerPill(const std::optional<SessionData> &session);

// The role permission word of a tile key ("table" → "ban"); none for keys without one.
std::optional<QString> permissionKeyOf(const QString &tileKey);
// The catalogue's modules that have a tile: the active ones without `allowed`, else those whose permission key
// is allowed (active or not); by `order`.
QList<ModuleConfig> visibleModules(const QList<ModuleConfig> &catalog, const std::optional<QStringList> &allowed);

// The module section's order of tiles, kept across builds.
struct TileOrder {
    QStringList keys;
    bool ready = false;
    std::optional<QString> lastRole;

    // One build: a new role refills it; otherwise keys no longer visible go and new visible keys (not removed
    // during this edit) are appended in their order.
    void merge(const QStringList &visibleKeys, const std::optional<QString> &role, const QSet<QString> &removedKeys);
};

// The shell tab of a module route; none for routes the map does not know (and for "/tarq_ops",
// "/bill_printer", which open pages of their own).
std::optional<int> tabForRoute(const QString &route);
// Whether the attendance gate covers `route` for the session (before the open shift is looked at).
bool gateCoversRoute(const std::optional<SessionData> &session, const QString &route);

} // namespace app::dashboard
