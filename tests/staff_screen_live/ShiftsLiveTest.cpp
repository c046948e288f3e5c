// Shift configurations on the permissions tab: the default shifts, the form sheet, members of a shift and the
// picker, deletion, against the real back end.
#include "modules/staff/ShiftConfigSection.h"
#include "modules/staff/StaffCells.h"
#include "modules/staff/ShiftFormSheet.h"
#include "modules/staff/StaffPickerSheet.h"
#include "staff_screen_live/ScreenFixture.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace screentest;
using app::staff::ShiftConfigCard;
using app::staff::ShiftConfigSection;
using app::staff::ShiftFormSheet;
using app::staff::ShiftStaffPanel;
using app::staff::StaffPickerSheet;

namespace {

// Opens the section as the owner, acts on its cards, panels and sheets, and confirms results by
// SQL as well as in the widgets. The helpers follow the path a user takes: section, card, panel,
// picker, with a wait at each stage until the next widget is ready. Direct SQL serves two ends: it
// sets up states that the screen does not offer, and it removes rows the screen still shows so
// that a write fails. Cards, counts and assignments carry over from step to step within a test.
class Shifts : public ScreenFixture {
protected:
    // The owner signs in first because the permissions tab, index 1, is there only for those who
    // may manage staff. The tab and its section may still be null while polling.
    ShiftConfigSection *openSection() {
        signInOwner();
        open();
        screen->selectTab(1);
        ShiftConfigSection *section = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            section = permsTab() ? permsTab()->shiftSection() : nullptr;
            return section && section->state() == QLatin1String("list");
        }));
        return section;
    }
    // Joins name and time label, as in "Ca sáng 06:00 – 14:00", in the order the cards are shown,
    // so one comparison covers content and sorting.
    QStringList shiftTexts(ShiftConfigSection *s) {
        QStringList out;
        for (ShiftConfigCard *c : s->cards()) out.append(c->shift().name + QLatin1Char(' ') + c->shift().timeLabel());
        return out;
    }
    ShiftFormSheet *form() {
        ShiftFormSheet *f = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (f = sheet<ShiftFormSheet>()) != nullptr; }));
        return f;
    }
    ShiftStaffPanel *openPanel(ShiftConfigCard *card) {
        card->setOpen(true);
        // Loaded and drawn: the widgets of a redraw are shown on the next turn.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            // The panel is read from the card on each poll. One that shows an error also ends the
            // wait, which leaves it to the caller's checks to notice.
            ShiftStaffPanel *p = card->panel();
            return p && !p->isLoading() &&
                   (child(p, QStringLiteral("shiftAddMember")) || child(p, QStringLiteral("shiftPanelError")));
        }));
        return card->panel();
    }
    StaffPickerSheet *picker(ShiftStaffPanel *panel) {
        QPushButton *add = nullptr; // a panel drawn again shows its button on the next turn
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return (add = child<QPushButton>(panel, QStringLiteral("shiftAddMember"))) != nullptr; }));
        click(add);
        StaffPickerSheet *p = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (p = sheet<StaffPickerSheet>()) != nullptr; }));
        return p;
    }
    QStringList offered(StaffPickerSheet *p) {
        QStringList out;
        for (const app::StaffMember &m : p->offered()) out.append(m.displayName);
        return out;
    }
    // The left join keeps a member without a shift in the result, and coalesce turns the missing
    // name into "-".
    QString shiftOf(const QString &userId) {
        return sql(QStringLiteral(
                       "SELECT coalesce(c.name, '-') FROM public.store_members m LEFT JOIN public.store_shift_configs c"
                       " ON c.id = m.shift_config_id WHERE m.store_id = $1 AND m.user_id = '%1'")
                       .arg(userId));
    }
    // The panel shows `userId` among its members (or, with `in` false, no longer).
    void waitListed(ShiftStaffPanel *panel, const QString &userId, bool in = true) {
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // Members held during a load may be out of date, so they are not judged until it ends.
            if (panel->isLoading()) return false;
            bool found = false;
            for (const app::StaffMember &m : panel->_assigned()) found = found || m.id == userId;
            return found == in;
        }));
    }
};

} // namespace

TEST_F(Shifts, DefaultsFormAndDeletion) {
    ShiftConfigSection *section = openSection();
    ASSERT_TRUE(section);
    // Created once, listed by sort order from highest to lowest.
    EXPECT_EQ(shiftTexts(section),
              QStringList({"Ca tối 22:00 – 06:00", "Ca chiều 14:00 – 22:00", "Ca sáng 06:00 – 14:00"}));
    EXPECT_EQ(count("store_shift_configs"), 3);

    section->openNewShiftForm();
    ShiftFormSheet *f = form();
    ASSERT_TRUE(f);
    click(f->findChild<QPushButton *>(QStringLiteral("shiftFormSubmit")));
    EXPECT_EQ(f->error(), QString::fromUtf8("Vui lòng nhập tên ca"));
    // A name of spaces alone is refused like an empty one.
    f->nameField()->setText(QStringLiteral("   "));
    click(f->findChild<QPushButton *>(QStringLiteral("shiftFormSubmit")));
    EXPECT_EQ(f->error(), QString::fromUtf8("Vui lòng nhập tên ca"));
    // The error stays while typing; a preset clears it and fills everything.
    f->nameField()->setText(QString::fromUtf8("ca sáng"));
    EXPECT_EQ(f->error(), QString::fromUtf8("Vui lòng nhập tên ca"));
    // The preset is matched with regard to case: "ca sáng" highlights nothing, while "Ca Sáng" is
    // preset 0.
    EXPECT_EQ(f->highlightedPreset(), std::nullopt);
    f->nameField()->setText(QString::fromUtf8("Ca Sáng"));
    EXPECT_EQ(f->highlightedPreset(), 0);
    // Presets count from 0, so this is the third. It replaces the name, both times and the colour
    // together.
    click(f->findChild<QPushButton *>(QStringLiteral("preset_2")));
    EXPECT_EQ(f->nameField()->text(), QString::fromUtf8("Ca Tối"));
    EXPECT_EQ(f->startTime(), QTime(17, 0));
    EXPECT_EQ(f->endTime(), QTime(23, 0));
    EXPECT_EQ(f->colorText(), "#8B5CF6");
    EXPECT_EQ(f->error(), QString());
    // The outer spaces are cut on saving, which is why the card and the row are looked up as "Ca
    // gãy".
    f->nameField()->setText(QString::fromUtf8("  Ca gãy  "));
    f->setTimes(QTime(23, 30), QTime(5, 15)); // over midnight, stored as entered
    click(f->findChild<QPushButton *>(QStringLiteral("swatch_10B981")));
    EXPECT_EQ(f->selectedSwatch(), 3);
    shot(QStringLiteral("staff_shift_form"));
    click(f->findChild<QPushButton *>(QStringLiteral("shiftFormSubmit")));
    // The card appears after the write and a new read, so the row can be queried safely from here
    // on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->cardNamed(QString::fromUtf8("Ca gãy")) != nullptr; }));
    // Hours and minutes are separate number columns, so 05:15 comes back as "5:15" without the
    // leading zero.
    EXPECT_EQ(
        sql(QString::fromUtf8(
            "SELECT start_hour || ':' || start_minute || '-' || end_hour || ':' || end_minute || ' '"
            " || color || ' ' || sort_order FROM public.store_shift_configs WHERE store_id = $1 AND name = 'Ca gãy'")),
        "23:30-5:15 #10B981 99");
    EXPECT_EQ(sheet<ShiftFormSheet>(), nullptr);
    EXPECT_EQ(shiftTexts(section).size(), 4);
    EXPECT_TRUE(shiftTexts(section).first().startsWith(QString::fromUtf8("Ca gãy"))); // sort order 99: first

    // Editing a shift whose colour is not a palette text keeps that colour.
    be->exec(QString::fromUtf8(
                 "UPDATE public.store_shift_configs SET color = '#123456' WHERE name = 'Ca gãy' AND store_id = '%1'")
                 .arg(storeId));
    env.container().invalidate(app::staff::_shiftConfigsProvider);
    // Waits for the colour and not just the card, because a card with this name was there before
    // the new read.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        ShiftConfigCard *c = section->cardNamed(QString::fromUtf8("Ca gãy"));
        return c && c->shift().color == QLatin1String("#123456");
    }));
    click(section->cardNamed(QString::fromUtf8("Ca gãy"))->findChild<QPushButton *>(QStringLiteral("editShiftButton")));
    f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->findChild<QLabel *>(QStringLiteral("shiftFormTitle"))->text(), QString::fromUtf8("Sửa ca"));
    // A colour outside the palette selects no swatch. Only the name is edited next, so the save
    // has to carry #123456 through unchanged.
    EXPECT_EQ(f->selectedSwatch(), std::nullopt);
    f->nameField()->setText(QString::fromUtf8("Ca đêm"));
    click(f->findChild<QPushButton *>(QStringLiteral("shiftFormSubmit")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->cardNamed(QString::fromUtf8("Ca đêm")) != nullptr; }));
    EXPECT_EQ(
        sql(QString::fromUtf8("SELECT color FROM public.store_shift_configs WHERE store_id = $1 AND name = 'Ca đêm'")),
        "#123456");

    // A deletion that fails says so; deleting every shift brings the three defaults back.
    ShiftConfigCard *night = section->cardNamed(QString::fromUtf8("Ca đêm"));
    // The provider is deliberately not invalidated yet: the card must stay on screen so that its
    // delete button acts on a row that is gone.
    be->exec(QString::fromUtf8("DELETE FROM public.store_shift_configs WHERE name = 'Ca đêm' AND store_id = '%1'")
                 .arg(storeId));
    click(night->findChild<QPushButton *>(QStringLiteral("deleteShiftButton")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: ")); }));
    // Now the section reads again and drops the stale card, leaving the three defaults.
    env.container().invalidate(app::staff::_shiftConfigsProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->cards().size() == 3; }));
    // Goes from 3 cards to 2, then to 1, and stops there because deleting the last one behaves
    // differently. The front card is fetched anew each time since the list changes.
    for (int left = 3; left > 1; --left) {
        click(section->cards().front()->findChild<QPushButton *>(QStringLiteral("deleteShiftButton")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return section->cards().size() == left - 1; }));
    }
    // Shifts deleted through the screen stay in the table as inactive rows, so the active ones are
    // counted separately.
    EXPECT_EQ(count("store_shift_configs", "AND is_active"), 1);
    click(section->cards().front()->findChild<QPushButton *>(QStringLiteral("deleteShiftButton")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return count("store_shift_configs", "AND is_active") == 3; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return section->cards().size() == 3; }));
    // Three inactive defaults plus three new active ones make 6. "Ca đêm" is not among them, as
    // its row was deleted by SQL.
    EXPECT_EQ(count("store_shift_configs"), 6);
}

TEST_F(Shifts, MembersOfAShiftAndThePicker) {
    const Account lan = member(QStringLiteral("Lan"), QStringLiteral("waiter"));
    const Account mai = member(QStringLiteral("Mai"), QStringLiteral("cashier"));
    ShiftConfigSection *section = openSection();
    ASSERT_TRUE(section);
    ShiftConfigCard *morning = section->cardNamed(QString::fromUtf8("Ca sáng"));
    ShiftConfigCard *evening = section->cardNamed(QString::fromUtf8("Ca chiều"));
    // Both cards are used from here to the end of the test, so it stops at once if either is
    // missing.
    ASSERT_TRUE(morning && evening);

    ShiftStaffPanel *panel = openPanel(morning);
    EXPECT_TRUE(child<QLabel>(panel, QStringLiteral("shiftPanelEmpty")));
    StaffPickerSheet *p = picker(panel);
    EXPECT_EQ(offered(p), QStringList({"Lan", "Mai"})); // never the owner
    shot(QStringLiteral("staff_shift_picker"));
    click(p->findChild<QPushButton *>(QStringLiteral("pickRow_") + lan.id));
    waitListed(morning->panel(), lan.id);
    EXPECT_EQ(shiftOf(lan.id), QString::fromUtf8("Ca sáng"));
    EXPECT_EQ(sheet<StaffPickerSheet>(), nullptr);

    // Members of other shifts are offered too, and move.
    ShiftStaffPanel *other = openPanel(evening);
    p = picker(other);
    // Lan is still offered although she already belongs to "Ca sáng".
    EXPECT_EQ(offered(p), QStringList({"Lan", "Mai"}));
    click(p->findChild<QPushButton *>(QStringLiteral("pickRow_") + mai.id));
    waitListed(other, mai.id);
    EXPECT_EQ(shiftOf(mai.id), QString::fromUtf8("Ca chiều"));
    p = picker(other);
    click(p->findChild<QPushButton *>(QStringLiteral("pickRow_") + lan.id));
    waitListed(other, lan.id);
    // A membership has a single shift_config_id, so joining "Ca chiều" takes Lan out of "Ca sáng".
    EXPECT_EQ(shiftOf(lan.id), QString::fromUtf8("Ca chiều"));
    // Lan and Mai are both in this shift now, so the picker has nobody left to offer and shows its
    // message.
    p = picker(other);
    ASSERT_TRUE(p->findChild<QLabel *>(QStringLiteral("pickerAllAssigned")));
    EXPECT_EQ(p->findChild<QLabel *>(QStringLiteral("pickerAllAssigned"))->text(),
              QString::fromUtf8("Tất cả nhân viên đã có ca rồi 🎉"));
    platform::ui::closeSheet(p);

    // An owner whose membership names the shift is listed and can be removed.
    be->exec(
        QString::fromUtf8("UPDATE public.store_members SET shift_config_id = (SELECT id FROM public.store_shift_configs"
                          " WHERE store_id = '%1' AND name = 'Ca chiều') WHERE store_id = '%1' AND user_id = '%2'")
            .arg(storeId, owner.id));
    // Folding and opening again makes the panel read the members, which brings in the owner's row
    // changed by SQL.
    evening->setOpen(false);
    other = openPanel(evening);
    // Lan, Mai and the owner.
    EXPECT_EQ(other->_assigned().size(), 3);
    QWidget *ownerChip = nullptr; // drawn after the members are read
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (ownerChip = child(other, QStringLiteral("assignedChip_") + owner.id)) != nullptr; }));
    // The button is looked up inside the owner's chip, since the other chips have one of their
    // own.
    click(child<QPushButton>(ownerChip, QStringLiteral("unassignButton")));
    waitListed(other, owner.id, false);
    EXPECT_EQ(shiftOf(owner.id), QLatin1String("-"));
    EXPECT_EQ(other->_assigned().size(), 2);

    // A removal whose panel is folded before the write returns reads nothing again.
    const app::StaffMember lanRow = other->_assigned().front();
    // The removal is started directly and the panel folded in the same turn, before the event loop
    // can deliver the reply.
    other->_remove(lanRow);
    evening->setOpen(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shiftOf(lanRow.id) == QLatin1String("-"); }));
    // Gives a late reply time to arrive, so that a card opened again by it would be caught.
    testsupport::settle(100);
    EXPECT_FALSE(evening->isOpen());

    // A failed assignment says so.
    panel = openPanel(morning);
    // The picker still offers Mai from members read earlier, so her row can be clicked and the
    // assignment fails because her membership no longer exists.
    be->exec(QStringLiteral("DELETE FROM public.store_members WHERE user_id = '%1'").arg(mai.id));
    p = picker(panel);
    click(p->findChild<QPushButton *>(QStringLiteral("pickRow_") + mai.id));
    ASSERT_TRUE(testsupport::waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: ")); }));
}
