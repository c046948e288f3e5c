// The supplier list and form against a real back end: the empty state, the form's required name, tags chosen,
// typed and left in the input, blanks stored as null; the cards' count, avatars, tags and detail lines; the
// delete dialog answered no and yes; a custom tag shown again on re-edit.
#include "PurchasingWorld.h"
#include "modules/kho/rules/SupplierRules.h"
#include "modules/kho/screens/SupplierFormScreen.h"
#include "modules/kho/screens/SupplierListScreen.h"
#include "modules/kho/widgets/KhoChip.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

using namespace purchasing;
using testsupport::saveScreenshot;
using testsupport::waitUntil;

namespace {

// Matches the supplier's name exactly and returns the first hit, or nullptr when no card carries
// it. Callers dereference the result straight away, so ask for a name only after waiting for the
// list to fill. The pointer is borrowed from the list.
SupplierCard *cardNamed(SupplierListScreen *list, const QString &name) {
    for (SupplierCard *card : list->cards())
        if (card->supplier().name == name) return card;
    return nullptr;
}

// Works by each action's data string, such as "edit" or "delete", so visible labels can change
// without touching it and no popup has to open. An unknown value triggers nothing and reports
// nothing; the caller's next wait is what fails.
void chooseFromMenu(SupplierCard *card, const QString &value) {
    for (QAction *action : card->menu()->actions())
        if (action->data().toString() == value) action->trigger();
}

// Keeps the order of tagChips() and adds × to removable chips, so one list comparison checks
// selection, order and kind: "Khác" is a marked preset, "Bột×" a marked custom tag.
QStringList markedTags(SupplierFormScreen *form) {
    QStringList out;
    for (KhoChip *chip : form->tagChips())
        if (chip->isMarked()) out << chip->text() + (chip->isRemovable() ? QStringLiteral("×") : QString());
    return out;
}

} // namespace

TEST_F(PurchasingLive, SupplierFormRequiresANameAndStoresTagsAndBlanksAsNull) {
    auto *list = new SupplierListScreen;
    window.nav->push(list);
    ASSERT_TRUE(waitUntil([&] {
        auto *empty = list->findChild<QWidget *>(QStringLiteral("emptyState"));
        return empty && empty->isVisible();
    }));
    EXPECT_EQ(list->countLine()->text(), QStringLiteral("0 nhà cung cấp đang hoạt động"));
    saveScreenshot(&window, QStringLiteral("purchasing_suppliers_empty"));

    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("addFirstSupplier")), Qt::LeftButton);
    SupplierFormScreen *form = waitFor<SupplierFormScreen>();
    // The guard turns null when the form is destroyed, which is how the test learns that a save
    // went through and closed it. The raw form pointer must not be used after that until it is set
    // again.
    QPointer<SupplierFormScreen> guard(form);
    EXPECT_FALSE(form->isEdit());
    // Spaces alone must count as a missing name, so a plain test for an empty string would not be
    // enough.
    form->field(SupplierFormScreen::Name)->setText(QStringLiteral("   "));
    QTest::mouseClick(form->bottomSave(), Qt::LeftButton);
    EXPECT_TRUE(form->nameError()->isVisible());
    EXPECT_EQ(form->nameError()->text(), QStringLiteral("Bắt buộc nhập"));
    saveScreenshot(&window, QStringLiteral("purchasing_supplier_form_required"));

    form->field(SupplierFormScreen::Name)->setText(QStringLiteral("  An  "));
    form->field(SupplierFormScreen::Phone)->setText(QStringLiteral("   "));
    form->field(SupplierFormScreen::Contact)->setText(QStringLiteral("Lan"));
    form->field(SupplierFormScreen::BankAccount)->setText(QStringLiteral("VCB 0123456789"));
    // Typing a preset's label selects it; a custom tag becomes a removable chip; the rest is left in the input.
    form->tagInput()->insert(QStringLiteral("Khác"));
    QTest::keyClick(form->tagInput(), Qt::Key_Return);
    form->tagInput()->insert(QStringLiteral("Bột"));
    QTest::keyClick(form->tagInput(), Qt::Key_Return);
    // Entering a preset that is already marked must neither unmark it nor add a custom chip of the
    // same name, so the marked list stays at two.
    form->tagInput()->insert(QStringLiteral("Khác"));
    QTest::keyClick(form->tagInput(), Qt::Key_Return);
    EXPECT_EQ(markedTags(form), (QStringList{"Khác", "Bột×"}));
    EXPECT_EQ(form->tagChips().size(), 9);
    // No Return follows, so this text is still in the input on saving. It is trimmed and joined
    // last, which gives "Khác, Bột, Nấm" in the category column.
    form->tagInput()->insert(QStringLiteral(" Nấm "));
    saveScreenshot(&window, QStringLiteral("purchasing_supplier_form"));
    QTest::mouseClick(form->topSave(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("✅ Đã thêm nhà cung cấp"));

    const Json row = be->query(QStringLiteral("SELECT name, phone, contact_person, email, bank_account, category, address, note"
                                              " FROM public.suppliers WHERE store_id = $1"),
                               {store})[0];
    EXPECT_EQ(row["name"], "An");
    EXPECT_TRUE(row["phone"].is_null());
    EXPECT_TRUE(row["email"].is_null());
    EXPECT_TRUE(row["address"].is_null());
    EXPECT_TRUE(row["note"].is_null());
    EXPECT_EQ(row["contact_person"], "Lan");
    EXPECT_EQ(row["category"], "Khác, Bột, Nấm");

    // The list reloaded; editing shows the custom tags again after the presets.
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 1; }));
    EXPECT_EQ(list->countLine()->text(), QStringLiteral("1 nhà cung cấp đang hoạt động"));
    chooseFromMenu(list->cards()[0], QStringLiteral("edit"));
    form = waitFor<SupplierFormScreen>();
    // The guard went null with the first form and needs the new one, otherwise the wait after the
    // second save would pass at once.
    guard = form;
    EXPECT_TRUE(form->isEdit());
    EXPECT_EQ(markedTags(form), (QStringList{"Khác", "Bột×", "Nấm×"}));
    // Emptying a stored value has to write null over "Lan"; a save that skipped blank fields would
    // leave the old contact in place.
    form->field(SupplierFormScreen::Contact)->clear();
    QTest::mouseClick(form->bottomSave(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("✅ Đã cập nhật nhà cung cấp"));
    // coalesce turns SQL null into the text null, so the result can be compared as a string.
    EXPECT_EQ(scalar(QStringLiteral("SELECT coalesce(contact_person, 'null') FROM public.suppliers WHERE store_id = $1"), {store}),
              QStringLiteral("null"));
}

TEST_F(PurchasingLive, SupplierCardsShowAvatarsTagsDetailsAndDeleteOnlyWhenConfirmed) {
    // The extra arguments are SQL fragments for more columns and their values, each opening with a
    // comma. The category ends in ", ", and its empty last part must not become a second tag.
    supplier(QStringLiteral("An"), QStringLiteral(", phone, category"), QStringLiteral(", '0912 345 678', 'Rau củ quả, '"));
    const QString da = supplier(QStringLiteral("Đà"), QStringLiteral(", bank_account"), QStringLiteral(", 'VCB 01'"));
    supplier(QStringLiteral("Bình"));
    auto *list = new SupplierListScreen;
    window.nav->push(list);
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 3; }));
    EXPECT_EQ(list->countLine()->text(), QStringLiteral("3 nhà cung cấp đang hoạt động"));
    SupplierCard *an = cardNamed(list, QStringLiteral("An"));
    SupplierCard *daCard = cardNamed(list, QStringLiteral("Đà"));
    EXPECT_EQ(an->avatarColor(), QColor::fromRgba(0xFF2563EB));     // blue
    EXPECT_EQ(daCard->avatarColor(), QColor::fromRgba(0xFFDC2626)); // red
    EXPECT_EQ(an->tagTexts(), QStringList{"Rau củ quả"});
    EXPECT_EQ(an->detailTexts(), QStringList{"0912 345 678"});
    EXPECT_EQ(daCard->detailTexts(), QStringList{"VCB 01"});
    EXPECT_TRUE(cardNamed(list, QStringLiteral("Bình"))->detailTexts().isEmpty());
    saveScreenshot(&window, QStringLiteral("purchasing_suppliers"));

    chooseFromMenu(daCard, QStringLiteral("delete"));
    QPushButton *no = button(QStringLiteral("Huỷ"));
    saveScreenshot(&window, QStringLiteral("purchasing_supplier_delete_dialog"));
    QTest::mouseClick(no, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !no->isVisible(); }));
    EXPECT_EQ(list->cards().size(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_deleted::text FROM public.suppliers WHERE id = $1"), {da}), QStringLiteral("false"));

    // Looked up afresh by name, so this step does not depend on daCard still being valid.
    chooseFromMenu(cardNamed(list, QStringLiteral("Đà")), QStringLiteral("delete"));
    QTest::mouseClick(button(QStringLiteral("Xoá")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 2; }));
    // The row can still be read after the deletion: confirming sets is_deleted and drops the card,
    // it does not remove the record.
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_deleted::text FROM public.suppliers WHERE id = $1"), {da}), QStringLiteral("true"));
    EXPECT_EQ(list->countLine()->text(), QStringLiteral("2 nhà cung cấp đang hoạt động"));
}
