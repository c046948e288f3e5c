/*
 * Turns a member's role into the set of tab numbers they may open. allowedTabs takes the role and
 * owner flag from the session and hands them to navBarTabsForRole, which tries owner and manager
 * first, then the store's own roles, then a fixed set per canonical role. allowedTabs then adds
 * the tabs that must stay reachable whatever the role gave.
 */
#include "main/shell/NavAccess.h"

#include "core/services/staff/StaffService.h"
#include "core/utils/NameText.h"
#include "main/shell/NavTabs.h"

#include <QDebug>
#include <QStringList>

namespace app::NavTabs {

namespace {
QString setText(const QSet<int> &tabs) {
    QStringList parts;
    for (int t : sorted(tabs)) parts << QString::number(t);
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}
} // namespace

QSet<int> navBarTabsForRole(const std::optional<QString> &role, const QList<StoreRole> &storeRoles, bool isOwner) {
    const QString canonical = role ? StaffService::canonicalRole(*role) : QString();
    if (isOwner || canonical == QLatin1String("owner") || canonical == QLatin1String("manager")) return allTabs();

    // Base of the store-role path, and the whole answer for a member without a role; the fallback
    // sets at the end are written out in full and do not build on it.
    QSet<int> tabs{kDashboard, kSettings};
    QStringList names;
    for (const StoreRole &r : storeRoles) names << r.name;
    qInfo().noquote() << QStringLiteral("[NavTabs] role=%1 storeRoles=[%2] isOwner=%3")
                             .arg(role.value_or(QStringLiteral("null")), names.join(QStringLiteral(", ")),
                                  isOwner ? QStringLiteral("true") : QStringLiteral("false"));
    if (role && !storeRoles.isEmpty()) {
        for (const StoreRole &r : storeRoles) {
            if (!sameName(r.name, *role)) continue; // however the accents of either were typed
            // Words that tabForModule does not know add nothing. Modules pos, ban and bill_printer
            // turn {0, 6} into {0, 1, 6, 7}, and the next step adds 13. The first role with a
            // matching name decides.
            for (const QString &word : r.modules)
                if (const auto t = tabForModule(word)) tabs.insert(*t);
            tabs.insert(kOps);
            qInfo().noquote() << QStringLiteral("[NavTabs] matched role=%1 → tabs=%2").arg(*role, setText(tabs));
            return tabs;
        }
        qInfo().noquote() << QStringLiteral("[NavTabs] no match for role=%1 in storeRoles").arg(*role);
    }
    if (!role) return tabs;
    if (canonical == QLatin1String("kitchen")) return {0, 1, 6, 8, 13};
    if (canonical == QLatin1String("cashier")) return {0, 1, 6, 7, 13};
    if (canonical == QLatin1String("waiter")) return {0, 6, 7, 8, 13};
    if (canonical == QLatin1String("stock")) return {0, 1, 2, 6, 13};
    return {0, 6, 13};
}

QSet<int> allowedTabs(const std::optional<SessionData> &session, const QList<StoreRole> &storeRoles) {
    const QString raw = session ? session->role : QString();
    // Empty role text counts as no role, so the lookup and the canonical fallbacks are both
    // skipped.
    const std::optional<QString> role = raw.isEmpty() ? std::nullopt : std::optional<QString>(raw);
    QSet<int> tabs = navBarTabsForRole(role, storeRoles, session && session->isOwner);
    // Matters for a non-owner without a role, whose set would otherwise be {0, 6}; the other
    // results already hold 13.
    tabs.insert(kOps);
    // The gate sends the member to the time clock, which must then open (also to clock out).
    if (gateApplies(session, kPos)) tabs.insert(kTimeClock);
    return tabs;
}

} // namespace app::NavTabs
