// The permissions tab: role cards, the action permission section with its loads and saves, against the real
// back end.
#include "core/providers/StoreRolesProvider.h"
#include "modules/staff/ActionPermsSection.h"
#include "modules/staff/StaffWidgets.h"
#include "staff_screen_live/ScreenFixture.h"

using namespace screentest;
using app::staff::ActionPermsSection;

namespace {

// Adds the steps the permission tests share: opening the tab, reading a role's stored value,
// choosing a role and listing its grants.
class Permissions : public ScreenFixture {
protected:
    // Signs in before opening, so the screen starts with a session. This method returns a value,
    // so it can use EXPECT but not ASSERT; after a failed wait the result may be null, which is
    // why callers assert it first.
    ActionPermsSection *openSection() {
        signInOwner();
        open();
        screen->selectTab(1);
        ActionPermsSection *section = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            // Looked up afresh on each try, since the tab and its section may not exist yet on the
            // first ones. A section counts as ready once a role is chosen and its load has ended.
            section = permsTab() ? permsTab()->actionSection() : nullptr;
            return section && !section->selectedRole().isEmpty() && !section->isLoading();
        }));
        return section;
    }
    // Each role has its own settings row, keyed by the role's name. The tests read an empty result
    // as no stored value.
    QString stored(const QString &role) {
        return sql(
            QStringLiteral("SELECT value FROM public.app_settings WHERE store_id = $1 AND key = 'action_perms_%1'")
                .arg(role));
    }
    // Returns once the load has ended, whether or not it succeeded. A failed ASSERT in here leaves
    // this helper only, and the calling test carries on.
    void choose(ActionPermsSection *s, const QString &role) {
        s->_onRoleChanged(role);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !s->isLoading(); }));
    }
    // Sorted because the set has no fixed order. The result is therefore alphabetical, unlike the
    // stored value, which follows the table.
    QStringList granted(ActionPermsSection *s) {
        QStringList keys = s->granted().values();
        keys.sort();
        return keys;
    }
};

} // namespace

TEST_F(Permissions, RoleCardsAndTheFirstRoleChosenOnce) {
    // Written before the screen opens, so that its first load sees it. Eight modules are more than
    // the five chips a card shows, and the icon key is one the table does not know.
    be->exec(
        QStringLiteral("UPDATE public.store_roles SET modules = "
                       "'[\"pos\",\"ban\",\"report\",\"kho\",\"kitchen\",\"finance\",\"bill_printer\",\"loyalty\"]',"
                       " icon = 'unknown_icon' WHERE store_id = '%1' AND name = 'Bếp'")
            .arg(storeId));
    ActionPermsSection *section = openSection();
    ASSERT_TRUE(section);
    app::staff::PermissionsTab *tab = permsTab();
    EXPECT_EQ(tab->bannerText(), QString::fromUtf8("3 vai trò đang hoạt động"));
    const QList<app::StoreRole> roles = env.container().read(app::storeRolesProvider).value();
    EXPECT_EQ(section->selectedRole(), roles.front().name);
    EXPECT_EQ(section->selectedRole(), QString::fromUtf8("Thu ngân")); // the first role created
    app::staff::RoleSummaryCard *bep = nullptr;
    // Cards are found by object name, which ends in the role's name.
    for (auto *c : tab->roleCards())
        if (c->objectName() == QString::fromUtf8("roleSummary_Bếp")) bep = c;
    ASSERT_TRUE(bep);
    EXPECT_EQ(bep->countText(), "8/12 module");
    // Five labels in stored order, then "+3" for "finance", "bill_printer" and "loyalty".
    EXPECT_EQ(bep->chipTexts(), QStringList({"Bán hàng", "Bàn", "Báo cáo", "Kho", "Bếp", "+3"}));
    EXPECT_EQ(bep->iconGlyph(), app::staff::roleIconGlyph(QStringLiteral("badge")));
    shot(QStringLiteral("staff_permissions_tab"));

    // A later change of the role list does not choose again.
    choose(section, QString::fromUtf8("Nhân viên"));
    env.container().invalidate(app::storeRolesProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !env.container().read(app::storeRolesProvider).isLoading(); }));
    // A second choice would arrive late if it came at all, so the test gives it time before
    // checking that the role is still "Nhân viên".
    testsupport::settle(100);
    EXPECT_EQ(section->selectedRole(), QString::fromUtf8("Nhân viên"));

    // No roles: only the empty state.
    be->exec(QStringLiteral("DELETE FROM public.store_roles WHERE store_id = '%1'").arg(storeId));
    // The row was deleted behind the app's back, so the provider has to be told to load again.
    env.container().invalidate(app::storeRolesProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return tab->state() == QLatin1String("empty"); }));
    // The section is gone in this state, so the `section` pointer from above must not be used from
    // here on.
    EXPECT_EQ(tab->actionSection(), nullptr);
    EXPECT_EQ(tab->shiftSection(), nullptr);
}

TEST_F(Permissions, LoadsSavesAndLockedRoles) {
    be->exec(
        QString::fromUtf8("INSERT INTO public.store_roles (store_id, name, sort_order) VALUES ('%1', 'Bếp trưởng', -1),"
                          " ('%1', 'Quản lý', -2), ('%1', 'Kho', -3)")
            .arg(storeId));
    // Two roles get a stored value, one readable and one not. "Bếp trưởng" and "Quản lý" get none,
    // which leaves them to their defaults.
    be->exec(QString::fromUtf8("INSERT INTO public.app_settings (store_id, key, value) VALUES"
                               " ('%1', 'action_perms_Thu ngân', '[\"pos.view_history\"]'),"
                               " ('%1', 'action_perms_Kho', 'không phải JSON')")
                 .arg(storeId));
    ActionPermsSection *section = openSection();
    ASSERT_TRUE(section);

    // "Thu ngân" gains "pos.checkout", stored back without a save.
    choose(section, QString::fromUtf8("Thu ngân"));
    EXPECT_EQ(granted(section), QStringList({"pos.checkout", "pos.view_history"}));
    // The added key reaches the database after the load has ended, so the row is polled and not
    // read once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(QString::fromUtf8("Thu ngân")).contains("pos.checkout"); }));

    // Nothing stored for "Bếp trưởng": "trưởng" comes before the kitchen words, all ten; they may be changed.
    choose(section, QString::fromUtf8("Bếp trưởng"));
    EXPECT_EQ(section->granted().size(), 10);
    EXPECT_FALSE(section->isLocked());
    EXPECT_TRUE(section->canSave());

    // "Quản lý": all ten, locked, no save.
    choose(section, QString::fromUtf8("Quản lý"));
    EXPECT_EQ(section->granted().size(), 10);
    EXPECT_TRUE(section->isLocked());
    EXPECT_FALSE(section->saveButton()->isVisible());
    // Called directly, since the point is that the section itself refuses the change: a toggle
    // that worked would leave nine.
    section->toggle(QStringLiteral("report.view"));
    EXPECT_EQ(section->granted().size(), 10);

    // A stored value that cannot be read: the error, and no save that would write defaults over it.
    choose(section, QStringLiteral("Kho"));
    EXPECT_TRUE(section->loadError().size() > 0);
    EXPECT_FALSE(section->saveButton()->isVisible());
    // The unreadable text is still there, so choosing the role wrote nothing back.
    EXPECT_EQ(stored(QStringLiteral("Kho")), QString::fromUtf8("không phải JSON"));

    // Switching quickly shows the keys of the last role chosen.
    section->_onRoleChanged(QString::fromUtf8("Bếp trưởng"));
    section->_onRoleChanged(QString::fromUtf8("Thu ngân"));
    // The grants are emptied at the moment of the change, so the previous role's keys are not
    // shown under the new name.
    EXPECT_TRUE(section->granted().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->isLoading(); }));
    // Leaves time for a late answer for "Bếp trưởng", whose ten keys would otherwise replace the
    // two expected below.
    testsupport::settle(200);
    EXPECT_EQ(section->selectedRole(), QString::fromUtf8("Thu ngân"));
    EXPECT_EQ(granted(section), QStringList({"pos.checkout", "pos.view_history"}));

    // A save stores the switches in table order and says so.
    click(section->findChild<QWidget *>(QStringLiteral("permRow_pos.cancel_bill")));
    EXPECT_TRUE(section->granted().contains(QStringLiteral("pos.cancel_bill")));
    section->_save();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->isSaving(); }));
    EXPECT_EQ(snack(), QString::fromUtf8("Đã lưu quyền cho \"Thu ngân\""));
    // The exact text is compared, so order counts: "pos.checkout" comes last as in the table,
    // although it was granted before "pos.cancel_bill".
    EXPECT_EQ(stored(QString::fromUtf8("Thu ngân")), "[\"pos.cancel_bill\",\"pos.view_history\",\"pos.checkout\"]");
}

TEST_F(Permissions, AWaitersSaveIsRefused) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("waiter"));
    signIn(lan, QStringLiteral("waiter"), false);
    // The section stands alone in a plain widget, without the screen. `window` stays null in this
    // test, so the message is read from `holder` and not through snack().
    auto *holder = new QWidget;
    holder->resize(420, 860);
    auto *section = new ActionPermsSection(storeId, holder);
    holder->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->selectedRole().isEmpty() && !section->isLoading(); }));
    section->_onRoleChanged(QString::fromUtf8("Nhân viên"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->isLoading(); }));
    // The switch itself works for a waiter; the refusal comes with the save.
    section->toggle(QStringLiteral("report.view"));
    section->_save();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !section->isSaving(); }));
    const QString message = platform::ui::Snack::currentText(holder);
    // Just the prefix is checked, as the rest is the error's own text.
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("Lỗi lưu: "))) << message.toStdString();
    // No row was written, so the refusal took place before anything was stored.
    EXPECT_EQ(stored(QString::fromUtf8("Nhân viên")), "");
    // Deletes the section with it, as its child. TearDown() deletes `window` and knows nothing of
    // this widget.
    delete holder;
}
