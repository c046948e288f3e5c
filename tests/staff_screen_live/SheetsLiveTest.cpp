// The add-staff sheet and the staff detail sheet against the real back end.
#include "core/providers/StoreRolesProvider.h"
#include "modules/staff/AddStaffSheet.h"
#include "modules/staff/StaffDetailSheet.h"
#include "staff_screen_live/ScreenFixture.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace screentest;
using app::staff::AddStaffSheet;
using app::staff::StaffDetailSheet;

namespace {

// Drives the add-staff and staff detail sheets with clicks and typed text, then checks the outcome
// both in the widgets and in the store's rows. The helpers open a sheet, submit it or read a role
// back by SQL, and poll because sheets, cards and role lists appear asynchronously. The tests
// create accounts and members first, then sign in, open the screen and wait for the list before
// they touch a card. Steps within a test build on the rows and sheets left by the steps before
// them, so their order matters.
class Sheets : public ScreenFixture {
protected:
    // A timeout is recorded with EXPECT and null comes back, because the ASSERT macros return
    // without a value and so cannot be used in a function that returns a pointer.
    AddStaffSheet *openAdd() {
        click(screen->actionButton());
        AddStaffSheet *s = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (s = sheet<AddStaffSheet>()) != nullptr; }));
        return s;
    }
    // Submits `phone` and waits for the sheet to settle (a member added closes and deletes it).
    void submit(AddStaffSheet *sheet, const QString &phone) {
        // The sheet may be deleted while the wait runs. QPointer turns null then, so the wait ends
        // in both cases: sheet gone after a success, or sheet alive and no longer busy after a
        // refusal.
        QPointer<AddStaffSheet> s(sheet);
        s->phoneField()->setText(phone);
        click(s->findChild<QPushButton *>(QStringLiteral("addStaffSubmit")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !s || !s->isBusy(); }));
    }
    // The list tab and the card are looked up afresh on each poll, since either may not exist yet.
    StaffDetailSheet *openDetail(const QString &memberId) {
        app::staff::StaffCard *card = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            card = listTab() ? listTab()->cardFor(memberId) : nullptr;
            return card != nullptr;
        }));
        if (!card) return nullptr;
        click(card);
        StaffDetailSheet *s = nullptr;
        // Checking the member id keeps a sheet for another member, such as one that was just
        // closed, from being taken for the new one.
        EXPECT_TRUE(
            testsupport::waitUntil([&] { return (s = sheet<StaffDetailSheet>()) && s->member().id == memberId; }));
        return s;
    }
    // arg() fills %1 with the user id, while $1 stays in the text as a bind parameter for sql().
    QString roleOf(const QString &userId) {
        return sql(
            QStringLiteral("SELECT role FROM public.store_members WHERE store_id = $1 AND user_id = '%1'").arg(userId));
    }
    // `values` carries its own %1 for the store id, and arg() replaces each occurrence of it, so
    // one string can hold several rows. An empty string leaves the store without roles.
    void replaceRoles(const QString &values) {
        be->exec(QStringLiteral("DELETE FROM public.store_roles WHERE store_id = '%1'").arg(storeId));
        if (!values.isEmpty())
            be->exec(QStringLiteral("INSERT INTO public.store_roles (store_id, name, sort_order) VALUES %1")
                         .arg(values.arg(storeId)));
        // The rows were changed behind the provider, so a value it already holds would be stale
        // without this.
        env.container().invalidate(app::storeRolesProvider);
    }
};

} // namespace

TEST_F(Sheets, AddingByPhone) {
    // Lan is already a member, while Tú and Vy only have accounts: the first must be refused and
    // the other two added.
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("waiter"));
    const Account tu = registerAccount(QString::fromUtf8("Tú"));
    const Account vy = registerAccount(QString::fromUtf8("Vy"));
    signInOwner();
    open();
    loadedList();
    AddStaffSheet *add = openAdd();
    // The combo appears once the roles are loaded, which the value() read below depends on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return add->findChild<QComboBox *>(QStringLiteral("addRoleCombo")); }));
    // The store has no role named "cashier": its first role (the first created) is shown and is what will be sent.
    const QList<app::StoreRole> roles = env.container().read(app::storeRolesProvider).value();
    EXPECT_EQ(add->selectedRole(), roles.front().name);
    EXPECT_EQ(add->selectedRole(), QString::fromUtf8("Thu ngân"));
    testsupport::saveScreenshot(window, QStringLiteral("staff_add_sheet"));

    // Taken before the three refused submits and compared after them, to show that none of them
    // wrote a membership.
    const int before = count("store_members");
    // Spaces alone count as no number at all.
    submit(add, QStringLiteral("   "));
    EXPECT_EQ(add->error(), QString::fromUtf8("Nhập số điện thoại"));
    // Kept in a variable because the expected message quotes the number.
    const QString unknown = freshPhone();
    submit(add, unknown);
    const QString notFound = QString::fromUtf8("Không tìm thấy tài khoản với số ") + unknown +
                             QString::fromUtf8(".\nNhân viên cần tự đăng ký tài khoản trước.");
    EXPECT_EQ(add->error(), notFound);
    EXPECT_EQ(snack(), notFound);
    // The message leaves the phone field and "Thêm vào quán" free for the next try.
    QWidget *message = platform::ui::Snack::current(window);
    // The snack and the controls have different parents, so their rectangles are mapped to window
    // coordinates before they are compared.
    ASSERT_TRUE(message);
    const QRect messageArea(message->mapTo(window, QPoint(0, 0)), message->size());
    // The casts give both list elements the same type, which the range-for needs to deduce its
    // initializer list.
    for (QWidget *control : {static_cast<QWidget *>(add->phoneField()),
                             static_cast<QWidget *>(add->findChild<QPushButton *>(QStringLiteral("addStaffSubmit")))})
        EXPECT_FALSE(QRect(control->mapTo(window, QPoint(0, 0)), control->size()).intersects(messageArea))
            << control->objectName().toStdString();
    testsupport::saveScreenshot(window, QStringLiteral("staff_add_sheet_error"));
    submit(add, lan.phone);
    EXPECT_EQ(add->error(), QString::fromUtf8("Lan đã là thành viên của quán này."));
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(count("store_members"), before);

    add->chooseRole(QString::fromUtf8("Thu ngân"));
    submit(add, tu.phone);
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã thêm Tú"));
    // For a store role, the membership stores the role's name itself.
    EXPECT_EQ(roleOf(tu.id), QString::fromUtf8("Thu ngân"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return listTab()->cardFor(tu.id) != nullptr; }));
    // The old sheet must be gone before openAdd() runs again, or the helper could return the
    // closing one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet<AddStaffSheet>() == nullptr; }));

    // No roles: an orange notice, and the member joins as "cashier".
    replaceRoles(QString());
    add = openAdd();
    ASSERT_TRUE(testsupport::waitUntil([&] { return add->findChild<QLabel *>(QStringLiteral("noRolesNotice")); }));
    submit(add, vy.phone);
    EXPECT_EQ(roleOf(vy.id), QStringLiteral("cashier"));
}

// The combo is left untouched before submitting, so the stored role shows that the preselected
// entry is what gets sent. The roles are replaced before open(), so the screen starts with this
// list.
TEST_F(Sheets, AFirstRoleQuanLyIsSelectedAndSent) {
    const Account tu = registerAccount(QString::fromUtf8("Tú"));
    signInOwner();
    // The role list comes lowest sort order first.
    replaceRoles(QString::fromUtf8("('%1', 'Quản lý', 0), ('%1', 'Phục vụ', 1)"));
    open();
    loadedList();
    AddStaffSheet *add = openAdd();
    ASSERT_TRUE(testsupport::waitUntil([&] { return add->findChild<QComboBox *>(QStringLiteral("addRoleCombo")); }));
    EXPECT_EQ(add->selectedRole(), QString::fromUtf8("Quản lý"));
    submit(add, tu.phone);
    EXPECT_EQ(roleOf(tu.id), QString::fromUtf8("Quản lý"));
}

// The members cover three kinds of role text: Hoa has the exact name of a store role, while Lan's
// "cashier" and Mai's "waiter" are codes that the store's role list does not contain.
TEST_F(Sheets, DetailSheetForAManager) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("cashier"));
    const Account hoa = member(QStringLiteral("Hoa"), QString::fromUtf8("Thu ngân"));
    const Account mai = member(QStringLiteral("Mai"), QStringLiteral("waiter"));
    signInOwner();
    open();
    loadedList();

    // The owner: the owner badge, read-only, no role section.
    StaffDetailSheet *d = openDetail(owner.id);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->badge().label, QString::fromUtf8("Chủ quán"));
    EXPECT_FALSE(d->canEdit());
    EXPECT_FALSE(d->findChild<QPushButton *>(QStringLiteral("editSwitch")));
    EXPECT_FALSE(d->findChild<QPushButton *>(QStringLiteral("removeStaffButton")));
    // A read-only sheet says that there is no description. Lan's editable sheet below shows a hint
    // to press "Sửa" instead.
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("jobDescText"))->text(),
              QString::fromUtf8("Chưa có mô tả công việc"));
    // It opens at 75 % of the height.
    QWidget *panel = d->parentWidget();
    while (panel && panel->objectName() != QLatin1String("bottomSheetPanel")) panel = panel->parentWidget();
    // The loop climbs the parents until it meets the panel's object name and ends on null if there
    // is none.
    ASSERT_TRUE(panel);
    // The cast avoids integer division, which would truncate the ratio to 0. With a route 800
    // high, a panel of 592 to 608 passes.
    EXPECT_NEAR(double(panel->height()) / window->nav->routeRect().height(), 0.75, 0.01); // below the band
    platform::ui::closeSheet(d);

    // An unchanged store role saves nothing; "owner" is refused.
    d = openDetail(hoa.id);
    ASSERT_TRUE(testsupport::waitUntil([&] { return d->findChild<QComboBox *>(QStringLiteral("roleCombo")); }));
    EXPECT_EQ(d->role(), QString::fromUtf8("Thu ngân"));
    click(d->findChild<QPushButton *>(QStringLiteral("saveRoleButton")));
    // A save that does nothing gives no event to wait for, so time is allowed to pass before
    // checking that the sheet stayed open and no log row was written.
    testsupport::settle(150);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(count("staff_perm_logs", "AND action = 'role_change'"), 0);
    // Upper case shows that the refusal does not hang on the exact spelling "owner".
    d->chooseRole(QStringLiteral("OWNER"));
    click(d->findChild<QPushButton *>(QStringLiteral("saveRoleButton")));
    EXPECT_EQ(snack(), QString::fromUtf8("Không thể gán vai trò Chủ quán"));
    EXPECT_EQ(roleOf(hoa.id), QString::fromUtf8("Thu ngân"));
    platform::ui::closeSheet(d);

    // Profile: a salary that is not money is refused under its field; "2.500.000" is 2 500 000.
    d = openDetail(lan.id);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("jobDescText"))->text(),
              QString::fromUtf8("Nhấn \"Sửa\" để thêm mô tả"));
    click(d->findChild<QPushButton *>(QStringLiteral("editSwitch")));
    EXPECT_TRUE(d->isEditing());
    // The outer spaces are dropped on saving: the row read back below holds "Pha chế ca sáng".
    d->findChild<QPlainTextEdit *>(QStringLiteral("jobDescField"))
        ->setPlainText(QString::fromUtf8("  Pha chế ca sáng "));
    d->findChild<QLineEdit *>(QStringLiteral("baseSalaryField"))->setText(QStringLiteral("2.500.000"));
    // One bad field blocks the whole save, so the valid salary and description are not stored
    // either.
    d->findChild<QLineEdit *>(QStringLiteral("hourlyRateField"))->setText(QStringLiteral("25k"));
    // The start date comes from the date picker: 1 Jan 2020 to today, opening on today for an empty field.
    click(d->findChild<QLineEdit *>(QStringLiteral("startDateField")));
    QCalendarWidget *calendar = nullptr;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (calendar = find<QCalendarWidget>(QStringLiteral("pickerCalendar"))) != nullptr; }));
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate::currentDate());
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    // Day 5 and month 3 differ, so swapping them would show. The field uses the form 2024-03-05
    // and the label after saving uses 05/03/2024.
    calendar->setSelectedDate(QDate(2024, 3, 5));
    click(find<QPushButton>(QStringLiteral("pickerConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return d->findChild<QLineEdit *>(QStringLiteral("startDateField"))->text() == QLatin1String("2024-03-05");
    }));
    testsupport::saveScreenshot(window, QStringLiteral("staff_detail_editing"));
    click(d->findChild<QPushButton *>(QStringLiteral("saveProfileButton")));
    // There is no wait here: the refusal comes within the click itself, before a save starts.
    EXPECT_TRUE(d->findChild<QLabel *>(QStringLiteral("hourlyRateFieldError"))->isVisible());
    EXPECT_FALSE(d->isSaving());
    EXPECT_EQ(count("staff_profiles", QStringLiteral("AND user_id = '%1'").arg(lan.id)), 0);
    EXPECT_NE(snack(), QString::fromUtf8("✅ Đã cập nhật hồ sơ"));

    // A comma groups thousands just as a dot does, so this is stored as 25000.
    d->findChild<QLineEdit *>(QStringLiteral("hourlyRateField"))->setText(QStringLiteral("25,000"));
    click(d->findChild<QPushButton *>(QStringLiteral("saveProfileButton")));
    // Leaving edit mode is what marks success. Not saving would also be true after a refusal like
    // the one above.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !d->isSaving() && !d->isEditing(); }));
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã cập nhật hồ sơ"));
    // The four columns are joined into one text for a single comparison. In SQL, || with a NULL
    // gives NULL, so one missing column would fail the check too.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT job_desc || '|' || base_salary || '|' || hourly_rate || '|' || start_date FROM "
                           "public.staff_profiles WHERE store_id = $1 AND user_id = '%1'")
                .arg(lan.id)),
        QString::fromUtf8("Pha chế ca sáng|2500000|25000|2024-03-05"));
    // The label is just called "value", so it is looked up inside its own info widget.
    EXPECT_EQ(
        d->findChild<QWidget *>(QStringLiteral("baseSalaryInfo"))->findChild<QLabel *>(QStringLiteral("value"))->text(),
        QString::fromUtf8("2,500,000đ"));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("startDateText"))->text(),
              QString::fromUtf8("Bắt đầu: 05/03/2024"));
    testsupport::saveScreenshot(window, QStringLiteral("staff_detail_manager"));

    // "cashier" is no store role: it stays chosen, so saving changes nothing; a refused save keeps the sheet usable.
    ASSERT_TRUE(d->findChild<QComboBox *>(QStringLiteral("roleCombo")));
    EXPECT_EQ(d->role(), QStringLiteral("cashier"));
    click(d->findChild<QPushButton *>(QStringLiteral("saveRoleButton")));
    EXPECT_EQ(roleOf(lan.id), QStringLiteral("cashier"));
    // A different role has to be chosen first, because an unchanged one saves nothing and could
    // not fail.
    d->chooseRole(QString::fromUtf8("Bếp"));
    // With the membership gone, the role update has no row to change and the save reports an
    // error.
    be->exec(QStringLiteral("DELETE FROM public.store_members WHERE user_id = '%1'").arg(lan.id));
    click(d->findChild<QPushButton *>(QStringLiteral("saveRoleButton")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: ")); }));
    EXPECT_FALSE(d->isSaving());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->findChild<QPushButton *>(QStringLiteral("saveRoleButton"))->isEnabled());
    platform::ui::closeSheet(d);

    // A joined member's "waiter" is offered first as "Phục vụ", chosen, and can be chosen back.
    d = openDetail(mai.id);
    ASSERT_TRUE(testsupport::waitUntil([&] { return d->findChild<QComboBox *>(QStringLiteral("roleCombo")); }));
    auto *combo = d->findChild<QComboBox *>(QStringLiteral("roleCombo"));
    QStringList entries;
    // Each entry is written as label=stored value. Store roles have the same text on both sides,
    // while "waiter" differs from its label.
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
    EXPECT_EQ(
        entries,
        QString::fromUtf8("Phục vụ=waiter,Thu ngân=Thu ngân,Nhân viên=Nhân viên,Bếp=Bếp").split(QLatin1Char(',')));
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("Phục vụ"));
    EXPECT_EQ(d->role(), QStringLiteral("waiter"));
    // Clears the earlier message out of the screenshot.
    platform::ui::Snack::hide(window);
    testsupport::saveScreenshot(window, QStringLiteral("staff_detail_joined_member_role"));
    // Entries are found by stored value, so choosing the first one back must give "waiter" and not
    // its label "Phục vụ".
    combo->setCurrentIndex(combo->findData(QString::fromUtf8("Bếp")));
    combo->setCurrentIndex(combo->findData(QStringLiteral("waiter")));
    EXPECT_EQ(d->role(), QStringLiteral("waiter"));
    click(d->findChild<QPushButton *>(QStringLiteral("saveRoleButton")));
    EXPECT_EQ(roleOf(mai.id), QStringLiteral("waiter"));

    // A role change and a removal close the sheet.
    d->chooseRole(QString::fromUtf8("Bếp"));
    click(d->findChild<QPushButton *>(QStringLiteral("saveRoleButton")));
    // The saved role and the closed sheet are awaited together. `d` must not be used after this
    // until it is set again.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return roleOf(mai.id) == QString::fromUtf8("Bếp") && !sheet<StaffDetailSheet>(); }));
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã cập nhật vai trò"));
    // The card is fetched on each poll and may be null while the list is being updated.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto *card = listTab()->cardFor(mai.id);
        return card && card->badge().label == QString::fromUtf8("Bếp");
    }));
    d = openDetail(mai.id);
    ASSERT_TRUE(d);
    click(d->findChild<QPushButton *>(QStringLiteral("removeStaffButton")));
    // Removal takes a second click, on the confirmation's own button.
    ASSERT_TRUE(testsupport::waitUntil([&] { return buttonWithText(QString::fromUtf8("Xoá")) != nullptr; }));
    testsupport::saveScreenshot(window, QStringLiteral("staff_remove_confirm"));
    click(buttonWithText(QString::fromUtf8("Xoá")));
    // Row, sheet and card go at different moments, so each has its own wait.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return count("store_members", QStringLiteral("AND user_id = '%1'").arg(mai.id)) == 0; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet<StaffDetailSheet>() == nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return listTab()->cardFor(mai.id) == nullptr; }));
}

TEST_F(Sheets, AMemberSeesOthersProfilesEmpty) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("waiter"));
    const Account mai = member(QStringLiteral("Mai"), QStringLiteral("waiter"));
    // Both profiles exist in the database, so Mai's empty sheet below cannot come from missing
    // data. %3 is the store id, used in both rows.
    be->exec(QStringLiteral(
                 "INSERT INTO public.staff_profiles (user_id, store_id, base_salary, hourly_rate, job_desc) VALUES "
                 "('%1', '%3', 5000000, 30000, 'Phục vụ bàn'), ('%2', '%3', 4000000, 0, 'Rửa ly')")
                 .arg(lan.id, mai.id, storeId));
    signIn(lan, QStringLiteral("waiter"), false);
    open();
    loadedList();
    StaffDetailSheet *d = openDetail(mai.id);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->canEdit());
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("jobDescText"))->text(),
              QString::fromUtf8("Chưa có mô tả công việc"));
    // Lan sees a dash, neither Mai's stored 4000000 nor a zero amount.
    EXPECT_EQ(
        d->findChild<QWidget *>(QStringLiteral("baseSalaryInfo"))->findChild<QLabel *>(QStringLiteral("value"))->text(),
        QString::fromUtf8("—"));
    platform::ui::closeSheet(d);
    d = openDetail(lan.id);
    ASSERT_TRUE(d);
    // Lan's own profile stays readable to her: 5000000 is shown as 5,000,000đ.
    EXPECT_EQ(
        d->findChild<QWidget *>(QStringLiteral("baseSalaryInfo"))->findChild<QLabel *>(QStringLiteral("value"))->text(),
        QString::fromUtf8("5,000,000đ"));
    testsupport::saveScreenshot(window, QStringLiteral("staff_detail_readonly"));
}
