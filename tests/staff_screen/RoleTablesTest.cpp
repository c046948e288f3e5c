// Role badges, icon and chip glyph tables, the permissions tab's module chips and action table, and the
// permissions version cell.
#include "core/providers/PermsVersionProvider.h"
#include "core/services/staff/StaffService.h"
#include "modules/staff/PermissionTables.h"
#include "modules/staff/RoleBadge.h"
#include "modules/staff/RoleCatalog.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::staff;

namespace {

// Builds a store role from the fields these tests vary. The parameters are taken by value and
// moved on, and `modules` defaults to empty because the badge cases do not look at it.
StoreRole role(QString name, QString icon, QString color, QStringList modules = {}) {
    StoreRole r;
    r.name = std::move(name);
    r.icon = std::move(icon);
    r.color = std::move(color);
    r.modules = std::move(modules);
    return r;
}

} // namespace

TEST(RoleBadges, StoreRoleThenBuiltInThenTheTextItself) {
    // "Barista" carries an icon key and a colour that are not taken over: its case below expects
    // the "badge" glyph and the default colour. "pink" is a name QColor itself knows, so a switch
    // to plain QColor name parsing would make that case fail.
    const QList<StoreRole> roles = {
        role(QString::fromUtf8("Thu ngân"), QStringLiteral("payments"), QStringLiteral("#00AA44")),
        role(QStringLiteral("Barista"), QStringLiteral("nope"), QStringLiteral("pink"))};
    // The store's "Thu ngân" has the same label as the built-in "cashier", so the glyph and colour
    // are what show which source answered: #00AA44 from the store, #1D4ED8 from the built-in
    // table. Built-in words match by exact case: "Cashier" keeps its own text and gets the default
    // badge.
    struct Case {
        const char *role;
        const char *label;
        QString glyph;
        QColor color;
    } cases[] = {
        {"Thu ngân", "Thu ngân", roleIconGlyph(QStringLiteral("payments")), QColor(0x00, 0xAA, 0x44)},
        {"cashier", "Thu ngân", roleIconGlyph(QStringLiteral("point_of_sale")), QColor(0x1D, 0x4E, 0xD8)},
        {"manager", "Quản lý", roleIconGlyph(QStringLiteral("manage_accounts")), QColor(0x7C, 0x3A, 0xED)},
        {"waiter", "Phục vụ", roleIconGlyph(QStringLiteral("room_service")), QColor(0x06, 0x5F, 0x46)},
        {"kitchen", "Bếp", roleIconGlyph(QStringLiteral("kitchen")), QColor(0xDC, 0x26, 0x26)},
        {"stock", "Kho", roleIconGlyph(QStringLiteral("inventory")), QColor(0x92, 0x40, 0x0E)},
        {"owner", "Chủ quán", roleIconGlyph(QStringLiteral("star")), QColor(0xFF, 0x6B, 0x35)},
        {"Pha chế", "Pha chế", roleIconGlyph(QStringLiteral("badge")), QColor(0x1C, 0x21, 0x51)},
        {"Cashier", "Cashier", roleIconGlyph(QStringLiteral("badge")), QColor(0x1C, 0x21, 0x51)},
        {"Barista", "Barista", roleIconGlyph(QStringLiteral("badge")), QColor(0x1C, 0x21, 0x51)},
    };
    for (const Case &c : cases) {
        const RoleBadge b = _resolveRole(QString::fromUtf8(c.role), roles);
        EXPECT_EQ(b.label, QString::fromUtf8(c.label)) << c.role;
        EXPECT_EQ(b.glyph, c.glyph) << c.role;
        EXPECT_EQ(b.color, c.color) << c.role;
    }
    // The owner flag wins over any role text.
    EXPECT_EQ(memberBadge(QStringLiteral("cashier"), true, roles).label, QString::fromUtf8("Chủ quán"));
    // No store roles are passed here, so the label comes from the built-in words or else is the
    // text itself.
    EXPECT_EQ(roleChangeLabel(QStringLiteral("cashier")), QString::fromUtf8("Thu ngân"));
    EXPECT_EQ(roleChangeLabel(QString::fromUtf8("Pha chế")), QString::fromUtf8("Pha chế"));
}

TEST(RoleBadges, FortyFiveIconKeysWithTheirExceptionsAndTenChipKeys) {
    EXPECT_EQ(roleIconKeys().size(), 45);
    QStringList unique = roleIconKeys();
    // removeDuplicates() returns how many entries it removed, so 0 means that the 45 counted above
    // are 45 different keys. It changes its list, hence the copy.
    EXPECT_EQ(unique.removeDuplicates(), 0);
    // The "badge" glyph is also the answer for an unknown key. A listed key that yields it would
    // look just like a missing table entry, so the loop demands a different glyph for every key
    // but "badge" itself.
    const QString badge = roleIconGlyph(QStringLiteral("badge"));
    for (const QString &key : roleIconKeys()) {
        if (key != QLatin1String("badge")) {
            EXPECT_NE(roleIconGlyph(key), badge) << key.toStdString();
        }
    }
    // Words that do not name their glyph.
    EXPECT_EQ(roleIconGlyph(QStringLiteral("forklift")), roleIconGlyph(QStringLiteral("warehouse")));
    EXPECT_EQ(roleIconGlyph(QStringLiteral("kitchen")), QString::fromUtf8("🔥"));
    EXPECT_EQ(roleIconGlyph(QStringLiteral("inventory")), QString::fromUtf8("📦"));
    // The two tables name this glyph differently: "cleaning" here, "cleaning_services" in the role
    // manager's table. The latter key falls back to "badge" in this one, as the loop below checks.
    EXPECT_EQ(roleIconGlyph(QStringLiteral("cleaning")), roles::iconGlyph(QStringLiteral("cleaning_services")));
    EXPECT_EQ(roleIconGlyph(QStringLiteral("emoji_events")), QString::fromUtf8("🏆"));
    // Keys of the role manager's own set that are not among the 45.
    for (const char *key : {"store", "brush", "music_note", "fitness", "cleaning_services", ""})
        EXPECT_EQ(roleIconGlyph(QString::fromUtf8(key)), badge) << key;

    const QStringList chipKeys = {"badge",     "star",         "kitchen",         "point_of_sale", "inventory",
                                  "table_bar", "room_service", "manage_accounts", "local_cafe",    "security"};
    for (const QString &key : chipKeys) EXPECT_EQ(chipIconGlyph(key), roleIconGlyph(key)) << key.toStdString();
    // Keys that have a role icon but no chip icon must fall back to "badge", so a key added to the
    // chip table has to be added to `chipKeys` too.
    for (const QString &key : roleIconKeys()) {
        if (!chipKeys.contains(key)) {
            EXPECT_EQ(chipIconGlyph(key), badge) << key.toStdString();
        }
    }
}

TEST(PermissionTables, RoleCardCountsAndChips) {
    // `chips` holds the labels shown, then the overflow text. Up to five modules are shown in the
    // order given and the rest are counted: eight modules give five labels and "+3", while exactly
    // five leave the overflow empty. "bill_printer" has no label of its own, so its key is shown,
    // and it still counts towards the total.
    struct Case {
        QStringList modules;
        const char *count;
        ModuleChips chips;
    } cases[] = {
        {{}, "0/12 module", {}},
        {{"pos", "kho", "kho_pro", "ban", "kitchen"}, "5/12 module", {{"Bán hàng", "Kho", "Kho CN", "Bàn", "Bếp"}, {}}},
        {{"pos", "kho", "kho_pro", "ban", "kitchen", "finance"},
         "6/12 module",
         {{"Bán hàng", "Kho", "Kho CN", "Bàn", "Bếp"}, "+1"}},
        {{"report", "loyalty", "staff", "chamcong", "tinhluong", "tarq_ops", "pos", "kho"},
         "8/12 module",
         {{"Báo cáo", "Điểm", "Nhân viên", "Chấm công", "Lương"}, "+3"}},
        {{"bill_printer", "finance"}, "2/12 module", {{"bill_printer", "Thu chi"}, {}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(moduleCountText(c.modules), QString::fromUtf8(c.count)) << c.modules.join(',').toStdString();
        EXPECT_EQ(moduleChips(c.modules), c.chips) << c.modules.join(',').toStdString();
    }
}

TEST(PermissionTables, ActionKeysAndGroups) {
    QStringList keys;
    for (const ActionPermission &p : actionPermissionTable()) keys.append(p.key);
    // List equality includes order, so the key list must follow the table row by row.
    EXPECT_EQ(keys, allActionPermissionKeys());
    QStringList groups;
    QList<int> sizes;
    for (const ActionPermissionGroup &g : actionPermissionGroups()) {
        groups.append(g.name);
        sizes.append(int(g.permissions.size()));
    }
    EXPECT_EQ(groups, QStringList({"POS", "Quản lý bàn", "Kho", "Thu Chi", "Báo Cáo"}));
    // The sizes add up to ten, the number of grants the live permissions test expects for a role
    // that holds everything.
    EXPECT_EQ(sizes, QList<int>({5, 1, 2, 1, 1}));
    // "Quản lý ca" passes here although isManagerSession() refuses the same text: this test is the
    // wider of the two.
    for (const char *name : {"manager", "Quản lý ca"})
        EXPECT_TRUE(holdsAllActions(QString::fromUtf8(name))) << name;
    // "Bếp trưởng" is refused here even though it starts with all ten actions when nothing is
    // stored for it. Default grants and this test are separate rules.
    for (const char *name : {"owner", "Chủ quán", "Bếp trưởng", "Thu ngân", "waiter"})
        EXPECT_FALSE(holdsAllActions(QString::fromUtf8(name))) << name;
}

TEST(PermsVersion, StartsAtZeroAndBumpReturnsTheOldValue) {
    platform::state::ProviderContainer::Scope scope;
    auto &c = scope.container();
    EXPECT_EQ(c.read(permsVersionProvider), 0);
    // -1 is no value the counter takes here, so it cannot be mistaken for a notification.
    int heard = -1;
    c.listen(&c, permsVersionProvider, [&](int v) { heard = v; });
    // bump() works like a post-increment: the first call returns 0 and leaves 1, the second
    // returns 1 and leaves 2. The listener gets the new value, so it ends at 2 and not at the last
    // returned 1.
    EXPECT_EQ(c.notifier(permsVersionProvider).bump(), 0);
    EXPECT_EQ(c.notifier(permsVersionProvider).bump(), 1);
    EXPECT_EQ(c.read(permsVersionProvider), 2);
    EXPECT_EQ(heard, 2);
}
