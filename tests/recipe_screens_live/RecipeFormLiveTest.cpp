// The recipe form driven like a user against the real back end: lines, costs, saves, a retry after the back end
// came back, untouched and changed edits, refused numbers.
#include "recipe_screens_live/RecipeScreensWorld.h"

#include "core/providers/SharedCells.h"
#include "core/utils/CompactMoney.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho_chuyen_nghiep/widgets/LoadStack.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeFormScreen.h"
#include "modules/kho_chuyen_nghiep/widgets/IngLineCard.h"
#include "platform/ui/Snack.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace app;
using namespace app::khopro;
using namespace recipescreens;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// A stream that reports an error and never a value. Its message comes back in the form's error
// texts after the form's own prefix.
template <typename T>
platform::Stream<T> failingStream() {
    return platform::Stream<T>([](platform::StreamSink<T> sink) {
        sink.addError(std::make_exception_ptr(platform::AppError(QString::fromUtf8("Mất kết nối"))));
    });
}
const platform::state::StreamProvider<QList<ProductModel>>
    failingProducts([](platform::state::Ref) { return failingStream<QList<ProductModel>>(); }, {.name = "failingProducts"});
const platform::state::StreamProvider<QList<StockItem>>
    failingStock([](platform::state::Ref) { return failingStream<QList<StockItem>>(); }, {.name = "failingStock"});

class RecipeFormLive : public RecipeScreens {
protected:
    // Opens a new recipe when given none. EXPECT is used because gtest's ASSERT macros need a
    // function returning void. The wait needs both lists to load, so the test with failing reads
    // pushes its form itself.
    RecipeFormScreen *openForm(std::optional<RecipeModel> recipe = std::nullopt) {
        auto *form = new RecipeFormScreen(std::move(recipe));
        window.show();
        window.nav->push(form);
        // Lines can be added once the stock list is in; products can be linked once theirs is.
        EXPECT_TRUE(waitUntil([&] { return form->addLineButton()->isVisible() && form->productCombo()->isVisible(); }));
        return form;
    }
    // Cards appear some time after the click that adds them, so the lookup waits. value(i) yields
    // null for a missing line, where [i] would read out of range.
    IngLineCard *card(RecipeFormScreen *form, int i) {
        if (!waitUntil([&] { return form->lineCards().size() > i && form->lineCards()[i]->isVisible(); }))
            ADD_FAILURE() << "no shown line " << i << " (" << form->lineCards().size() << " lines)";
        return static_cast<IngLineCard *>(form->lineCards().value(i));
    }
};

} // namespace

// Follows a new recipe from the empty form to its stored rows, with one line in a converted unit
// with waste and one typed with a decimal comma.
TEST_F(RecipeFormLive, TwoLinesCostAsTypedAndSaveInOrderWithTheirYield) {
    const QString beef = product({QString::fromUtf8("Thịt bò"), "kg", "ingredient", 5, 100000, 120000});
    const QString veg = product({QString::fromUtf8("Rau thơm"), "kg", "ingredient", 3, 20000, 0});
    product({QString::fromUtf8("Phở bò tái"), QString::fromUtf8("tô"), "finished", 0, 0, 0, 60000});
    RecipeFormScreen *form = openForm();
    EXPECT_EQ(form->window()->findChild<QLabel *>("khoProTitle")->text(), QString::fromUtf8("Tạo công thức"));
    // An empty form offers no way to save: one button is hidden, the other disabled.
    EXPECT_FALSE(form->appBarSave()->isVisible());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->totalLabel()->text(), _fmt(0));

    // The spaces around the name are deliberate input: the message after saving repeats them,
    // while the stored name has none.
    typeInto(form->nameField(), QString::fromUtf8("  Phở bò  "));
    form->addLineButton()->click();
    IngLineCard *first = card(form, 0);
    EXPECT_EQ(first->wasteField()->text(), "0");
    EXPECT_TRUE(first->costText().isEmpty());
    // Saving is already possible here although the line has no ingredient chosen yet.
    EXPECT_TRUE(form->saveButton()->isEnabled());
    ASSERT_TRUE(choose(first->ingredientCombo(), QString::fromUtf8("Thịt bò")));
    ASSERT_TRUE(choose(first->unitCombo(), "gram"));
    typeInto(first->quantityField(), "200");
    typeInto(first->wasteField(), "20");
    // 20 % waste leaves 0.8 usable, so 200 gram net needs 200 / 0.8 = 250 gram from stock. At
    // 100000 per kg that costs 0.25 * 100000 = 25000; the other figure given for the beef, 120000,
    // would have made it 30000.
    EXPECT_EQ(first->wasteChipText(), QString::fromUtf8("Lấy 250 gram từ kho"));
    EXPECT_EQ(first->costText(), "= " + _fmt(25000));
    form->addLineButton()->click();
    IngLineCard *second = card(form, 1);
    ASSERT_TRUE(choose(second->ingredientCombo(), QString::fromUtf8("Rau thơm")));
    typeInto(second->quantityField(), "0,5");
    // The comma is read as a decimal point: 0.5 kg * 20000 = 10000, with no waste. Together with
    // the first line the total is 35000.
    EXPECT_EQ(second->costText(), "= " + _fmt(10000));
    EXPECT_EQ(form->totalLabel()->text(), _fmt(35000));
    ASSERT_TRUE(choose(form->productCombo(), QString::fromUtf8("Phở bò tái")));
    EXPECT_EQ(form->linkLine()->text(), QString::fromUtf8("✓ Khi bán \"Phở bò tái\" → tự động trừ kho"));
    testsupport::saveScreenshot(&window, "khopro_form");

    second->helpButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window.findChild<QWidget *>("wasteHelp") != nullptr; }));
    EXPECT_EQ(window.findChild<QWidget *>("wasteHelp")->findChildren<QWidget *>("wasteRow").size(), 8);
    testsupport::saveScreenshot(&window, "khopro_waste_dialog");
    window.findChild<QPushButton *>("wasteHelpOk")->click();
    // The dialog must be gone before the form is used again.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<QWidget *>("wasteHelp") == nullptr; }));

    // The form has its recipe id before anything is saved. It is read now because a successful
    // save destroys the form, and the queries below need it.
    const QString id = form->recipeId();
    // A QPointer turns null when its widget is deleted, so it serves here as the sign that the
    // save succeeded and the form closed.
    QPointer<RecipeFormScreen> guard(form);
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(platform::ui::Snack::currentText(&window), QString::fromUtf8("Đã lưu công thức \"  Phở bò  \""));
    EXPECT_EQ(scalar("SELECT name FROM public.recipes WHERE id = $1 AND store_id = $2", {id, store}),
              QString::fromUtf8("Phở bò"));
    // Joins the lines in sort_order into one string, so a wrong order fails as well as a wrong
    // value. Waste is stored as a yield: 20 % becomes 0.8 and 0 % becomes 1.
    EXPECT_EQ(scalar("SELECT string_agg(concat_ws(':', ingredient_id, quantity::text, unit, yield_factor::text), ','"
                     " ORDER BY sort_order) FROM public.recipe_ingredients WHERE recipe_id = $1",
                     {id}),
              beef + ":200:gram:0.8," + veg + ":0.5:kg:1");
}

// The same form is submitted twice, first against a stopped back end. The entries must survive the
// failure, and the second attempt must not add a second recipe or line.
TEST_F(RecipeFormLive, ASaveRetriedAfterTheBackEndCameBackWritesOneRecipe) {
    const QString beef = product({QString::fromUtf8("Thịt bò"), "kg", "ingredient", 5, 100000});
    RecipeFormScreen *form = openForm();
    typeInto(form->nameField(), QString::fromUtf8("Bò kho"));
    form->addLineButton()->click();
    ASSERT_TRUE(choose(card(form, 0)->ingredientCombo(), QString::fromUtf8("Thịt bò")));
    be->stop();
    form->saveButton()->click();
    // A failed save leaves the form open, so the test waits for saving() to end and not for the
    // form to go.
    ASSERT_TRUE(waitUntil([&] { return !form->saving(); }));
    EXPECT_TRUE(platform::ui::Snack::currentText(&window).startsWith(QString::fromUtf8("Lỗi: ")));
    EXPECT_TRUE(form->isVisible());
    be->start();
    QPointer<RecipeFormScreen> guard(form);
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    // Counted over the whole store, not by id, so that a duplicate under another id would show up
    // too.
    EXPECT_EQ(count("SELECT count(*) FROM public.recipes WHERE store_id = $1", {store}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM public.recipe_ingredients i JOIN public.recipes r ON r.id = i.recipe_id"
                    " WHERE r.store_id = $1",
                    {store}),
              1);
    Q_UNUSED(beef);
}

// The first edit saves without touching a field, the second changes three things; the two use
// different save buttons. What the user left alone must keep its stored value even where the form
// shows it rounded or has no such choice in its lists.
TEST_F(RecipeFormLive, AnUntouchedEditChangesNothingAndChangesLandAsMade) {
    const QString a = product({"A", "kg", "ingredient", 5, 100000});
    const QString b = product({"B", "gram", "ingredient", 500, 10});
    const QString c = product({"C", QString::fromUtf8("phần"), "semi_finished", 5, 3000});
    const QString dish = product({QString::fromUtf8("Lẩu thái"), QString::fromUtf8("nồi"), "finished", 0, 0, 0, 300000});
    RecipeDraft d;
    d.name = QString::fromUtf8("Lẩu thái");
    d.description = QString::fromUtf8("Cay vừa");
    d.category = QString::fromUtf8("Lẩu"); // none of the six
    d.servingSize = 1.5;
    d.servingUnit = QString::fromUtf8("nồi"); // none of the six
    d.posProductId = dish;
    // 0.125 has more decimals than the quantity field shows, and a yield of 0.8751 means 12.49 %
    // waste. Writing the displayed figures back would alter both.
    d.ingredients = {line(a, 0.125, "kg", 0.8751), line(b, 30, "gram"), line(c, 2, QString::fromUtf8("phần"), 0.9)};
    const RecipeModel recipe = saved(d);
    // Snapshot of the stored state, compared after the untouched save.
    const QString before = storedRecipes();

    RecipeFormScreen *form = openForm(recipe);
    EXPECT_EQ(form->servingSizeField()->text(), "1.5");
    EXPECT_EQ(form->categoryCombo()->currentText(), QString::fromUtf8("Lẩu"));
    EXPECT_EQ(form->servingUnitCombo()->currentText(), QString::fromUtf8("nồi"));
    // Only the display is rounded: the comparison after saving fails if 0.13 replaces 0.125.
    EXPECT_EQ(card(form, 0)->quantityField()->text(), "0.13");
    EXPECT_EQ(card(form, 2)->unitCombo()->currentText(), QString::fromUtf8("phần"));
    EXPECT_EQ(form->linkLine()->text(), QString::fromUtf8("✓ Khi bán \"Lẩu thái\" → tự động trừ kho"));
    QPointer<RecipeFormScreen> guard(form);
    form->appBarSave()->click();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(storedRecipes(), before);

    // The second round starts from the recipe as read back from the back end, not from the model
    // in memory.
    form = openForm(*runSync(repo()->fetchRecipeById(recipe.id)));
    form->descriptionField()->clear();
    ASSERT_TRUE(choose(form->productCombo(), QString::fromUtf8("— Không gắn —")));
    EXPECT_FALSE(form->linkLine()->isVisible());
    card(form, 1)->removeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->lineCards().size() == 2; }));
    // With the middle line removed, index 1 is the former third line, whose quantity is 2.
    EXPECT_EQ(card(form, 1)->quantityField()->text(), "2");
    // The first form is gone, so the guard has to be pointed at the new one.
    guard = form;
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(scalar("SELECT coalesce(description, '<none>') || '/' || coalesce(pos_product_id::text, '<none>')"
                     " FROM public.recipes WHERE id = $1",
                     {recipe.id}),
              "/<none>");
    EXPECT_EQ(scalar("SELECT string_agg(concat_ws(':', ingredient_id, quantity::text, yield_factor::text), ','"
                     " ORDER BY sort_order) FROM public.recipe_ingredients WHERE recipe_id = $1",
                     {recipe.id}),
              a + ":0.125:0.8751," + c + ":2:0.9");
}

// Checks refused input at two levels: the buttons are disabled, and submit() itself, called
// directly, must not save either.
TEST_F(RecipeFormLive, UnreadableOrNegativeNumbersAreMarkedAndNothingIsSaved) {
    product({QString::fromUtf8("Đường"), "kg", "ingredient", 5, 20000});
    RecipeFormScreen *form = openForm();
    typeInto(form->nameField(), QString::fromUtf8("Chè"));
    form->addLineButton()->click();
    IngLineCard *first = card(form, 0);
    ASSERT_TRUE(choose(first->ingredientCombo(), QString::fromUtf8("Đường")));
    for (const QString &text : {QStringLiteral("abc"), QStringLiteral("-1")}) {
        typeInto(first->quantityField(), text);
        auto *error = first->findChild<QLabel *>("lineQuantityError");
        EXPECT_TRUE(error->isVisible()) << text.toStdString();
        EXPECT_FALSE(error->text().isEmpty());
        EXPECT_FALSE(form->saveButton()->isEnabled()) << text.toStdString();
        EXPECT_FALSE(form->appBarSave()->isEnabled()) << text.toStdString();
        // Goes past the disabled buttons, so the form's own check has to stop the save.
        form->submit();
    }
    // Makes the quantity valid again, leaving the serving size as the only reason for a disabled
    // button.
    typeInto(first->quantityField(), "1");
    typeInto(form->servingSizeField(), "abc");
    EXPECT_FALSE(form->saveButton()->isEnabled());
    // Now the name is the cause: it holds only spaces, and the unreadable serving size is cleared.
    typeInto(form->nameField(), "   ");
    typeInto(form->servingSizeField(), "");
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_FALSE(form->appBarSave()->isVisible());
    form->submit();
    // Nothing signals that a save did not happen, so a wrongly started one gets 300 ms to reach
    // the database before the count.
    testsupport::settle(300);
    EXPECT_EQ(count("SELECT count(*) FROM public.recipes WHERE store_id = $1", {store}), 0);
}

TEST_F(RecipeFormLive, FailedProductAndStockReadsAreShownAndTheLinkAndLinesAreSavedAsTheyWere) {
    const QString a = product({"A", "kg", "ingredient", 5, 100000});
    const QString dish = product({QString::fromUtf8("Cơm"), QString::fromUtf8("đĩa"), "finished"});
    RecipeDraft d;
    d.name = QString::fromUtf8("Cơm sườn");
    d.posProductId = dish;
    d.ingredients = {line(a, 0.2, "kg", 0.9)};
    const RecipeModel recipe = saved(d);
    const QString before = storedRecipes();
    // The overrides are in place before the form is built, so it meets the errors from its first
    // read.
    env.container().overrideWith(allProductsProvider, failingProducts);
    env.container().overrideWith(allStockProvider, failingStock);
    auto *form = new RecipeFormScreen(recipe);
    window.show();
    window.nav->push(form);
    ASSERT_TRUE(waitUntil([&] { return form->stockStack()->state() == "error" && form->productStack()->state() == "error"; }));
    EXPECT_EQ(form->stockStack()->errorText(), QString::fromUtf8("Lỗi kho: Mất kết nối"));
    EXPECT_EQ(form->productStack()->errorText(), QString::fromUtf8("Lỗi: Mất kết nối"));
    // Without the product list the name cannot be looked up, so the line shows the linked
    // product's id.
    EXPECT_EQ(form->linkLine()->text(), "✓ Khi bán \"" + dish + QString::fromUtf8("\" → tự động trừ kho"));
    testsupport::saveScreenshot(&window, "khopro_form_failed_reads");
    QPointer<RecipeFormScreen> guard(form);
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    // Neither list was available, yet the link and the line must be written back unchanged and not
    // dropped as unknown.
    EXPECT_EQ(storedRecipes(), before);
}
