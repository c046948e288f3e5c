/*
 * Turns a member's role text and the icon keys of roles into what the staff screens draw: a label,
 * an emoji glyph and a colour. A badge is settled in steps: the owner flag, then the store's own
 * roles, then a fixed table, then the bare text in a neutral look. Icon keys are narrowed by a
 * list of accepted keys before they reach the picture table of the role catalogue, and a rejected
 * key becomes the badge picture. The tables are built on first use and not changed afterwards.
 */
#include "modules/staff/RoleBadge.h"

#include "core/models/RoleNames.h"
#include "core/theme/AppColors.h"
#include "core/utils/NameText.h"
#include "modules/staff/RoleCatalog.h"

namespace app::staff {

namespace {

const QString kBadge = QStringLiteral("badge");

} // namespace

// Only the key column is compared, case included: "cashier" gives the "Thu ngân" badge, while
// "Cashier" or the label "Thu ngân" itself gives nullopt.
std::optional<RoleBadge> builtInRole(const QString &key) {
    namespace c = AppColors::staffBadge;
    static const QList<QPair<QString, RoleBadge>> table = {
        {QStringLiteral("owner"),
         {QStringLiteral("Chủ quán"), roleIconGlyph(QStringLiteral("star")), AppColors::color(c::owner)}},
        {QStringLiteral("manager"),
         {QStringLiteral("Quản lý"), roleIconGlyph(QStringLiteral("manage_accounts")), AppColors::color(c::manager)}},
        {QStringLiteral("cashier"),
         {QStringLiteral("Thu ngân"), roleIconGlyph(QStringLiteral("point_of_sale")), AppColors::color(c::cashier)}},
        {QStringLiteral("waiter"),
         {QStringLiteral("Phục vụ"), roleIconGlyph(QStringLiteral("room_service")), AppColors::color(c::waiter)}},
        {QStringLiteral("kitchen"),
         {QStringLiteral("Bếp"), roleIconGlyph(QStringLiteral("kitchen")), AppColors::color(c::kitchen)}},
        {QStringLiteral("stock"),
         {QStringLiteral("Kho"), roleIconGlyph(QStringLiteral("inventory")), AppColors::color(c::stock)}},
    };
    for (const auto &row : table)
        if (row.first == key) return row.second;
    return std::nullopt;
}

// Dereferences without a check, so the table above must keep its "owner" row under exactly that
// key.
RoleBadge ownerBadge() { return *builtInRole(QStringLiteral("owner")); }

RoleBadge _resolveRole(const QString &role, const QList<StoreRole> &storeRoles) {
    // Store roles come before the built-in table, so a store role named "cashier" shows its own
    // icon and colour. With two matches the first in the list wins.
    for (const StoreRole &r : storeRoles)
        if (sameName(r.name, role)) return {r.name, roleIconGlyph(r.icon), r.colorValue()};
    if (std::optional<RoleBadge> builtIn = builtInRole(role)) return *builtIn;
    return {role, roleIconGlyph(kBadge), AppColors::color(AppColors::deepNavy)};
}

RoleBadge memberBadge(const QString &role, bool isOwner, const QList<StoreRole> &storeRoles) {
    return isOwner ? ownerBadge() : _resolveRole(role, storeRoles);
}

QString roleChangeLabel(const QString &role) { return roleDisplayName(role); }

const QStringList &roleIconKeys() {
    static const QStringList keys = {
        QStringLiteral("badge"),         QStringLiteral("manage_accounts"), QStringLiteral("support_agent"),
        QStringLiteral("security"),      QStringLiteral("supervisor"),      QStringLiteral("person"),
        QStringLiteral("people"),        QStringLiteral("groups"),          QStringLiteral("kitchen"),
        QStringLiteral("local_cafe"),    QStringLiteral("restaurant"),      QStringLiteral("room_service"),
        QStringLiteral("lunch_dining"),  QStringLiteral("bakery"),          QStringLiteral("ramen"),
        QStringLiteral("wine_bar"),      QStringLiteral("local_bar"),       QStringLiteral("icecream"),
        QStringLiteral("cake"),          QStringLiteral("point_of_sale"),   QStringLiteral("storefront"),
        QStringLiteral("shopping_cart"), QStringLiteral("receipt"),         QStringLiteral("payments"),
        QStringLiteral("local_atm"),     QStringLiteral("inventory"),       QStringLiteral("warehouse"),
        QStringLiteral("delivery"),      QStringLiteral("local_shipping"),  QStringLiteral("forklift"),
        QStringLiteral("table_bar"),     QStringLiteral("chair"),           QStringLiteral("cleaning"),
        QStringLiteral("build"),         QStringLiteral("handyman"),        QStringLiteral("plumbing"),
        QStringLiteral("electrical"),    QStringLiteral("computer"),        QStringLiteral("design_services"),
        QStringLiteral("star"),          QStringLiteral("diamond"),         QStringLiteral("emoji_events"),
        QStringLiteral("school"),        QStringLiteral("medical"),         QStringLiteral("sports")};
    return keys;
}

QString roleIconGlyph(const QString &key) {
    // The test uses the key as it came in, before the renames below. Renaming first would turn
    // "cleaning" into "cleaning_services", which is not among the accepted keys, and it would end
    // as the badge.
    if (!roleIconKeys().contains(key)) return roles::iconGlyph(kBadge);
    // The role manager's picture set names two of these differently.
    if (key == QLatin1String("forklift")) return roles::iconGlyph(QStringLiteral("warehouse"));
    // Without these two renames the picture table would not find the key and would answer with its
    // first row, the badge.
    if (key == QLatin1String("cleaning")) return roles::iconGlyph(QStringLiteral("cleaning_services"));
    return roles::iconGlyph(key);
}

QString chipIconGlyph(const QString &key) {
    static const QStringList keys = {QStringLiteral("badge"),        QStringLiteral("star"),
                                     QStringLiteral("kitchen"),      QStringLiteral("point_of_sale"),
                                     QStringLiteral("inventory"),    QStringLiteral("table_bar"),
                                     QStringLiteral("room_service"), QStringLiteral("manage_accounts"),
                                     QStringLiteral("local_cafe"),   QStringLiteral("security")};
    // Two filters in a row: "delivery" is an accepted role icon but not one of these ten, so its
    // chip shows the badge. An empty key ends the same way.
    return roleIconGlyph(keys.contains(key) ? key : kBadge);
}

// Asks the picture table directly, because chipIconGlyph does not list "people" and would return
// the badge.
QString allStaffGlyph() { return roles::iconGlyph(QStringLiteral("people")); }

} // namespace app::staff
