// The add-items sheet driven like a user on the real back end: touch-down adding, an option, a topping twice,
// quick notes, a preview delete, the 80.000 đ line sent as 40.000 × 2, a failed add that keeps the draft, and
// the confirmed rows in the session sheet.
#include "FloorScreenWorld.h"

#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/session/AddItemsSheet.h"
#include "modules/ban/screens/session/TableSessionSheet.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace floorlive;
using app::ban::AddItemsSheet;
using app::ban::DraftPreviewSheet;
using app::ban::TableSessionSheet;
using testsupport::saveScreenshot;
using testsupport::waitUntil;

namespace {

// Plays a waiter adding dishes to an open table, with the store's rows seeded through SQL before
// the screen opens. Control runs from the floor's card to the session sheet, from its add button
// to the add-items sheet, and back once the draft is confirmed. The draft lives in the sheet's
// cart, so cart checks follow a call directly, while whatever depends on a read, a write or a
// redraw is polled with waitUntil. Sheets and row buttons are looked up again after such a step,
// because a redraw may have replaced the widget found before.
class AddItems : public FloorPage {
protected:
    // Inserts the product and returns its id. The numbers are bound as text and cast to numeric in
    // the statement, so the one list of string parameters serves every column. A product is in
    // stock unless the caller says otherwise.
    QString product(const QString &name, int price, const QString &category, int stock = 10, int minStock = 0) {
        return scalar(QStringLiteral("INSERT INTO public.products (store_id, name, sell_price, category, stock_qty,"
                                     " min_stock) VALUES ($1, $2, $3::numeric, $4, $5::numeric, $6::numeric)"
                                     " RETURNING id"),
                      {store, name, QString::number(price), category, QString::number(stock), QString::number(minStock)});
    }
    // The row's button (by object name) of a product in the sheet.
    QToolButton *rowButton(AddItemsSheet *sheet, const QString &productId, const QString &name) const {
        // A list built again can leave its old rows among the sheet's children, marked
        // "discarded"; without that check a press could land on a dead button. The first live row
        // of the product decides.
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("productRow")))
            if (row->property("productId").toString() == productId && !row->property("discarded").toBool())
                return row->findChild<QToolButton *>(name);
        // Null means the product has no live row yet, so callers poll for a button that a redraw
        // brings in.
        return nullptr;
    }
};

// The sums rest on the topping being counted once for the whole line, not once per cup: 2 ×
// (30.000 + 5.000) + 1 × 10.000 = 80.000 đ for the milk tea. With the coffee's 25.000 đ that makes
// 105.000 đ.
TEST_F(AddItems, TouchDownOptionsToppingsNotesPreviewAndConfirm) {
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"));
    const QString tableId = seedTable(store, zone, QString::fromUtf8("Bàn 5"));
    const QString sessionId = openSession(tableId, 2);
    const QString milkTea = product(QString::fromUtf8("Trà sữa"), 30000, QString::fromUtf8("Đồ uống"));
    const QString coffee = product(QString::fromUtf8("Cà phê"), 25000, QString::fromUtf8("Đồ uống"));
    const QString pearls = product(QString::fromUtf8("Trân châu"), 10000, QStringLiteral("Topping"));
    const QString cake = product(QString::fromUtf8("Bánh flan"), 20000, QString::fromUtf8("Bánh"), 0, 5);
    // The link is what offers the pearls as a topping under the milk tea; they remain a product of
    // their own, so the list still shows four.
    query("INSERT INTO public.product_topping_links (product_id, topping_id) VALUES ($1, $2) RETURNING product_id",
          {milkTea, pearls});
    const QString lessIce = scalar("INSERT INTO public.product_modifiers (product_id, group_name, name, price_adjust)"
                                   " VALUES ($1, 'Đá', 'Ít đá', 5000) RETURNING id",
                                   {milkTea});

    open({420, 860});
    // The count is tested first, so that card() is dereferenced only once the table is on the
    // floor.
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 1 && card(QString::fromUtf8("Bàn 5"))->isOccupied(); }));
    card(QString::fromUtf8("Bàn 5"))->tap();
    ASSERT_TRUE(waitUntil([&] { return shown<TableSessionSheet>() && shown<TableSessionSheet>()->isEmptyStateShown(); }));
    shown<TableSessionSheet>()->findChild<QPushButton *>(QStringLiteral("sessionAddItems"))->click();
    ASSERT_TRUE(waitUntil([&] { return shown<AddItemsSheet>() && shown<AddItemsSheet>()->shownProducts().size() == 4; }));
    AddItemsSheet *sheet = shown<AddItemsSheet>();
    // After the "all" chip the categories stand in code-point order: "Đ" (U+0110) comes after "T",
    // where a Vietnamese alphabet would put it before.
    EXPECT_EQ(sheet->chips(), (QStringList{QString::fromUtf8("Tất cả"), QString::fromUtf8("Bánh"), "Topping",
                                           QString::fromUtf8("Đồ uống")}));
    EXPECT_EQ(sheet->confirmText(), QString::fromUtf8("Quay lại Bàn"));
    ASSERT_TRUE(rowButton(sheet, cake, "productAdd"));
    EXPECT_FALSE(rowButton(sheet, cake, "productAdd")->isEnabled()) << "out of stock";

    // Touch-down: the press alone adds.
    QTest::mousePress(rowButton(sheet, milkTea, "productAdd"), Qt::LeftButton);
    // Read with no wait and no mouse release: the cart must have changed inside the press itself.
    EXPECT_EQ(sheet->cart().quantity(milkTea), 1);
    // The plus button exists only after the row is drawn again with a quantity, so it is awaited
    // and then looked up afresh for the press.
    ASSERT_TRUE(waitUntil([&] { return rowButton(sheet, milkTea, "productPlus") != nullptr; }));
    QTest::mousePress(rowButton(sheet, milkTea, "productPlus"), Qt::LeftButton);
    EXPECT_EQ(sheet->cart().quantity(milkTea), 2);
    ASSERT_TRUE(waitUntil([&] { return sheet->flyCount() == 2; }));

    sheet->toggleExpanded(milkTea);
    // Options and toppings are read when the row expands. Toggling before they arrive would find
    // nothing to choose, and first() on an empty list of toppings is not allowed.
    ASSERT_TRUE(waitUntil([&] { return !sheet->cart().optionRows(milkTea).isEmpty() && !sheet->toppingsOf(milkTea).isEmpty(); }));
    sheet->toggleOption(milkTea, lessIce);
    const Json pearlRow = sheet->toppingsOf(milkTea).first();
    sheet->stepTopping(milkTea, pearlRow, 1);
    sheet->stepTopping(milkTea, pearlRow, 1);
    EXPECT_EQ(sheet->cart().toppingCount(milkTea, pearls), 2);
    // Two steps up and one down leave one portion of pearls, the +1 that the preview line and the
    // total count on.
    sheet->stepTopping(milkTea, pearlRow, -1);
    sheet->toggleQuickNote(milkTea, QString::fromUtf8("Không đá"));
    sheet->toggleQuickNote(milkTea, QString::fromUtf8("Ít đường"));
    // A second tap on the same note takes it off again, so of the two notes chosen only "Ít đường"
    // stays.
    sheet->toggleQuickNote(milkTea, QString::fromUtf8("Không đá"));
    EXPECT_EQ(sheet->cart().note(milkTea), QString::fromUtf8("Ít đường"));
    saveScreenshot(&window, "floor_add_items_panel");

    sheet->addOne(coffee);
    EXPECT_EQ(sheet->totalText(), QString::fromUtf8("Tổng cộng: 105.000 đ"));
    sheet->showPreview();
    ASSERT_TRUE(waitUntil([&] { return shown<DraftPreviewSheet>() != nullptr; }));
    EXPECT_EQ(shown<DraftPreviewSheet>()->lineTexts().size(), 2);
    saveScreenshot(&window, "floor_add_items_preview");
    // The last delete button belongs to the coffee, added after the milk tea. The click replaces
    // the preview, so the sheet is asked for again instead of being kept in a pointer.
    shown<DraftPreviewSheet>()->findChildren<QToolButton *>(QStringLiteral("previewDelete")).last()->click();
    ASSERT_TRUE(waitUntil([&] { return shown<DraftPreviewSheet>() && shown<DraftPreviewSheet>()->lineTexts().size() == 1; }))
        << "the preview opens again with the updated draft";
    EXPECT_EQ(shown<DraftPreviewSheet>()->lineTexts().first(),
              QString::fromUtf8("2x Trà sữa | Ít đá | +1 Trân châu | 📝 Ít đường"));
    platform::ui::closeSheet(shown<DraftPreviewSheet>());
    ASSERT_TRUE(waitUntil([&] { return !shown<DraftPreviewSheet>(); }));
    // The deletion in the preview reached the sheet's own cart: 105.000 − 25.000 = 80.000 đ. The
    // button counts portions, not lines, so one line of two reads "2 món".
    EXPECT_EQ(sheet->totalText(), QString::fromUtf8("Tổng cộng: 80.000 đ"));
    EXPECT_EQ(sheet->confirmText(), QString::fromUtf8("Xác nhận • Thêm 2 món"));

    // A failed add keeps the draft and the sheet.
    query("UPDATE public.ban_sessions SET status = 'closed' WHERE id = $1 RETURNING id", {sessionId});
    sheet->confirm();
    ASSERT_TRUE(waitUntil([&] {
        return platform::ui::Snack::currentText(sheet) == QString::fromUtf8("Lỗi thêm món: Bàn này không còn mở");
    })) << platform::ui::Snack::currentText(sheet).toStdString();
    // The saving state has to end with the failure, since the same sheet is confirmed a second
    // time below.
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_EQ(sheet->cart().quantity(milkTea), 2);
    saveScreenshot(&window, "floor_add_items_failed");

    query("UPDATE public.ban_sessions SET status = 'open' WHERE id = $1 RETURNING id", {sessionId});
    sheet->confirm();
    ASSERT_TRUE(waitUntil([&] { return !shown<AddItemsSheet>(); }));
    const Json row = query("SELECT unit_price::text AS price, quantity::text AS qty, note, added_by FROM"
                           " public.ban_session_items WHERE session_id = $1",
                           {sessionId});
    // One row shows both that the refused attempt stored nothing and that the topping went in with
    // its drink instead of as a row of its own.
    ASSERT_EQ(row.size(), 1u);
    // The unit price carries option and topping spread over the quantity: 80.000 / 2 = 40.000.
    EXPECT_EQ(row[0]["price"], "40000");
    // Compared as a number, because the text of a numeric may carry trailing zeros, such as
    // "2.000".
    EXPECT_EQ(QString::fromStdString(row[0]["qty"].get<std::string>()).toDouble(), 2.0);
    EXPECT_EQ(row[0]["note"], "Ít đường");
    TableSessionSheet *session = shown<TableSessionSheet>();
    ASSERT_TRUE(waitUntil([&] { return session->rows().size() == 1; }));
    EXPECT_EQ(session->totalText(), QString::fromUtf8("80.000 đ"));
    saveScreenshot(&window, "floor_session_after_add");
}

// Opened again, the sheet finds the options of its products already read: they arrive while their rows are built,
// and the list is built once more after that pass, each product once.
TEST_F(AddItems, OpenedAgainWithOptionsAlreadyReadListsEachProductOnce) {
    const QString zone = seedZone(store, QString::fromUtf8("Trong nhà"));
    const QString tableId = seedTable(store, zone, QString::fromUtf8("Bàn 6"));
    openSession(tableId, 2);
    QStringList ids;
    QObject holder; // another view that keeps the products' options read
    for (const char *name : {"Trà sữa & Trân châu", "Trà đào", "Cà phê"}) {
        // The size of ids is read before this product is appended: at 0 and 1 the product goes to
        // "Trà & Trà sữa", at 2 to "Cà phê".
        const QString id =
            product(QString::fromUtf8(name), 30000, QString::fromUtf8(ids.size() < 2 ? "Trà & Trà sữa" : "Cà phê"));
        query("INSERT INTO public.product_modifiers (product_id, group_name, name, price_adjust)"
              " VALUES ($1, 'Đá', 'Ít đá', 0) RETURNING id",
              {id});
        // The callback does nothing; the subscription alone keeps the options read. It is tied to
        // the holder, which outlives both openings.
        env.container().listen(&holder, app::ban::productModifiersProvider(id), [](const auto &) {});
        ids << id;
    }
    open({420, 860});
    ASSERT_TRUE(waitUntil([&] { return shownTables() == 1 && card(QString::fromUtf8("Bàn 6"))->isOccupied(); }));
    card(QString::fromUtf8("Bàn 6"))->tap();
    ASSERT_TRUE(waitUntil([&] { return shown<TableSessionSheet>() != nullptr; }));
    for (int opening = 0; opening < 2; ++opening) {
        shown<TableSessionSheet>()->findChild<QPushButton *>(QStringLiteral("sessionAddItems"))->click();
        AddItemsSheet *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            sheet = shown<AddItemsSheet>();
            // A product listed twice would make the count 4 or more, so this wait would run out
            // instead of passing.
            if (!sheet || sheet->shownProducts().size() != 3) return false;
            for (const QString &id : ids)
                if (sheet->cart().optionRows(id).isEmpty()) return false;
            return true;
        })) << opening;
        // Three products give two categories, each named once, and the "&" in a name must come
        // back unchanged although Qt can take it as a shortcut mark in a widget's text.
        EXPECT_EQ(sheet->chips(), (QStringList{QString::fromUtf8("Tất cả"), QString::fromUtf8("Cà phê"),
                                               QString::fromUtf8("Trà & Trà sữa")}));
        platform::ui::closeSheet(sheet);
        // The closed sheet must be gone before the next round, or shown() could hand back the old
        // one and the second opening would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return !shown<AddItemsSheet>(); }));
    }
}

} // namespace
