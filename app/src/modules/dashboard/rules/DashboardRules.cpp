/*
 * Turns the session, role names and the module catalogue into the texts, tiles and routes of the
 * dashboard. A list of role keys, such as the one from fallbackModules, can be extended by withOps
 * and then filters the catalogue in visibleModules. TileOrder::merge fits visible keys into the
 * order already on show, and is the one place here that keeps changing state between calls.
 */
#include "modules/dashboard/rules/DashboardRules.h"

#include "core/services/staff/StaffService.h"
#include "core/utils/DecimalText.h"
#include "main/shell/NavTabs.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace app::dashboard {

QString weekdayName(int dayOfWeek) {
    static const QStringList names = {QStringLiteral("Thứ 2"), QStringLiteral("Thứ 3"), QStringLiteral("Thứ 4"),
                                      QStringLiteral("Thứ 5"), QStringLiteral("Thứ 6"), QStringLiteral("Thứ 7"),
                                      QStringLiteral("Chủ nhật")};
    // Day 1 maps to index 0 and day 7 to index 6. An invalid QDate reports day 0, which ends here
    // with an empty name.
    if (dayOfWeek < 1 || dayOfWeek > 7) return QString();
    return names.at(dayOfWeek - 1);
}

QString dateLine(const QDate &date) {
    return weekdayName(date.dayOfWeek()) + QStringLiteral(", ") + date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString remainingText(double quantity) { return quantityText(quantity); }

QString remainingLabel(double quantity, const QString &unit) {
    return QStringLiteral("Còn ") + remainingText(quantity) + QLatin1Char(' ') + unit;
}

QStringList fallbackModules(const QString &rawRole) {
    QStringList keys = StaffService::builtInModules(StaffService::canonicalRole(rawRole));
    // The test is on the list, not on the role's name: any role whose built-in list is empty gets
    // the cashier's.
    if (keys.isEmpty()) keys = StaffService::builtInModules(QStringLiteral("cashier"));
    return keys;
}

// True also guarantees that a session is present, which headerTitle and headerPill rely on when
// they dereference it.
bool usesRoleModules(const std::optional<SessionData> &session) {
    return session && !session->isOwner && session->storeId.has_value();
}

// Works on its own copy of the list. With the gate on, ["pos"] becomes ["pos", "tarq_ops",
// "chamcong"]; the contains checks keep a second call from adding duplicates.
QStringList withOps(QStringList keys, const std::optional<SessionData> &session) {
    if (!keys.contains(QLatin1String("tarq_ops"))) keys.append(QStringLiteral("tarq_ops"));
    if (NavTabs::gateApplies(session, NavTabs::kPos) && !keys.contains(QLatin1String("chamcong")))
        keys.append(QStringLiteral("chamcong"));
    return keys;
}

QString headerTitle(const std::optional<SessionData> &session, const QString &shopName) {
    if (usesRoleModules(session)) return session->userName;
    // No session and a store without a name both end as an empty string, so one test sends both to
    // the shop name.
    const QString store = session ? session->storeName.value_or(QString()) : QString();
    return store.isEmpty() ? shopName : store;
}

// Uses the same test as headerTitle, so title and pill switch together: a member's own name stands
// above the store's name.
QString headerPill(const std::optional<SessionData> &session) {
    if (!usesRoleModules(session)) return QStringLiteral("Velico · POS");
    const QString store = session->storeName.value_or(QString());
    return store.isEmpty() ? QStringLiteral("Velico") : store;
}

// "table" is the one key whose permission word differs. A tile key missing from this table is
// hidden by visibleModules whenever a role list applies, so a new module needs an entry here.
std::optional<QString> permissionKeyOf(const QString &tileKey) {
    static const QHash<QString, QString> map = {
        {QStringLiteral("table"), QStringLiteral("ban")},         {QStringLiteral("pos"), QStringLiteral("pos")},
        {QStringLiteral("kho"), QStringLiteral("kho")},           {QStringLiteral("finance"), QStringLiteral("finance")},
        {QStringLiteral("kitchen"), QStringLiteral("kitchen")},   {QStringLiteral("report"), QStringLiteral("report")},
        {QStringLiteral("loyalty"), QStringLiteral("loyalty")},   {QStringLiteral("staff"), QStringLiteral("staff")},
        {QStringLiteral("chamcong"), QStringLiteral("chamcong")}, {QStringLiteral("kho_pro"), QStringLiteral("kho_pro")},
        {QStringLiteral("tinhluong"), QStringLiteral("tinhluong")},
        {QStringLiteral("tarq_ops"), QStringLiteral("tarq_ops")},
    };
    const auto it = map.constFind(tileKey);
    if (it == map.constEnd()) return std::nullopt;
    return *it;
}

QList<ModuleConfig> visibleModules(const QList<ModuleConfig> &catalog, const std::optional<QStringList> &allowed) {
    QList<ModuleConfig> out;
    for (const ModuleConfig &m : catalog) {
        if (!moduleTile(m.id)) continue;
        // No list and an empty list differ: without a list the active modules show, with an empty
        // one nothing does.
        if (!allowed) {
            if (m.isActive) out << m;
            continue;
        }
        const std::optional<QString> key = permissionKeyOf(m.id);
        if (key && allowed->contains(*key)) out << m;
    }
    // The sort is stable, so modules of equal order keep their catalogue sequence: A, B, C with
    // orders 2, 1, 2 become B, A, C.
    std::stable_sort(out.begin(), out.end(), [](const ModuleConfig &a, const ModuleConfig &b) { return a.order < b.order; });
    return out;
}

void TileOrder::merge(const QStringList &visibleKeys, const std::optional<QString> &role,
                      const QSet<QString> &removedKeys) {
    if (role != lastRole) {
        lastRole = role;
        ready = false;
    }
    // Existing keys keep their places: [pos, kho, report] merged with visible [kho, pos, staff]
    // gives [pos, kho, staff], or [pos, kho] when staff is among the removed keys.
    if (ready && !keys.isEmpty()) {
        keys.removeIf([&](const QString &k) { return !visibleKeys.contains(k); });
        for (const QString &k : visibleKeys)
            if (!keys.contains(k) && !removedKeys.contains(k)) keys << k;
        return;
    }
    // The first build, a changed role and an emptied list all take the visible keys in their given
    // order.
    keys = visibleKeys;
    ready = true;
}

// Matches the whole string, so a route with a longer path or a query finds no tab.
std::optional<int> tabForRoute(const QString &route) {
    static const QHash<QString, int> map = {
        {QStringLiteral("/pos"), NavTabs::kPos},          {QStringLiteral("/kho"), NavTabs::kInventory},
        {QStringLiteral("/finance"), NavTabs::kFinance},  {QStringLiteral("/loyalty"), NavTabs::kLoyalty},
        {QStringLiteral("/report"), NavTabs::kReports},   {QStringLiteral("/table"), NavTabs::kTables},
        {QStringLiteral("/kitchen"), NavTabs::kKitchen},  {QStringLiteral("/staff"), NavTabs::kStaff},
        {QStringLiteral("/chamcong"), NavTabs::kTimeClock}, {QStringLiteral("/kho_pro"), NavTabs::kRecipes},
        {QStringLiteral("/tinhluong"), NavTabs::kPayroll}, {QStringLiteral("/tarq_ops"), NavTabs::kOps},
        {QStringLiteral("/log_viewer"), NavTabs::kActivityLog},
    };
    const auto it = map.constFind(route);
    if (it == map.constEnd()) return std::nullopt;
    return *it;
}

bool gateCoversRoute(const std::optional<SessionData> &session, const QString &route) {
    // The time clock stays reachable because the gate sends the member there to clock in. Any
    // other route, even one tabForRoute does not know, gets the gate's answer.
    if (route == QLatin1String("/chamcong")) return false;
    // The shell's own rule for a gated tab: any tab but the dashboard and the time clock.
    return NavTabs::gateApplies(session, NavTabs::kPos);
}

} // namespace app::dashboard
