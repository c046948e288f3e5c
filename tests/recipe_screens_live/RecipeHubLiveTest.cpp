// The hub, the ingredient and recipe lists and the detail against the real back end.
#include "recipe_screens_live/RecipeScreensWorld.h"

#include "core/modules/ModuleRegistry.h"
#include "core/utils/CompactMoney.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "modules/kho_chuyen_nghiep/screens/IngredientListScreen.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProDashboardScreen.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProScreen.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProSidePanel.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeDetailScreen.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeFormScreen.h"
#include "modules/kho_chuyen_nghiep/screens/RecipeListScreen.h"
#include "modules/kho_chuyen_nghiep/widgets/IngredientCard.h"
#include "modules/kho_chuyen_nghiep/KhoProPalette.h"
#include "modules/kho_chuyen_nghiep/widgets/ProfitCard.h"
#include "modules/kho_chuyen_nghiep/widgets/KhoProWidgets.h"
#include "modules/kho_chuyen_nghiep/widgets/RecipeCard.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/LazyCardList.h"

#include <QLabel>
#include <QTabBar>

using namespace app;
using namespace app::khopro;
using namespace recipescreens;
using platform::ui::Navigator;
using testsupport::runSync;
using testsupport::waitUntil;

namespace app::kho_chuyen_nghiep {
// Declared by hand, as no included header is named for it; namespace and signature have to match
// the definition or the link fails.
void registerModule(app::ModuleRegistry &registry);
}

namespace {

class RecipeHubLive : public RecipeScreens {
protected:
    // Returns as soon as the page is pushed. Its data arrives later, so callers wait for a state
    // or a number of cards before they look at it.
    template <typename Screen>
    Screen *openPage() {
        auto *page = new Screen;
        window.show();
        window.nav->push(page);
        return page;
    }
    // Reads the filtered models and not the cards, so the result does not depend on which cards
    // the lazy list has built.
    QStringList shownNames(RecipeListScreen *list) {
        QStringList out;
        for (const RecipeModel &r : list->shown()) out << r.name;
        return out;
    }
    // Searches only the cards built so far and keeps looking until one has the name. cardAt() may
    // give null, hence the check. When the wait runs out, the failure is recorded and null is
    // returned.
    RecipeCard *cardOf(RecipeListScreen *list, const QString &name) {
        RecipeCard *found = nullptr;
        if (!waitUntil([&] {
                for (int i = 0; i < list->list()->builtCount(); ++i)
                    if (auto *c = static_cast<RecipeCard *>(list->list()->cardAt(i)); c && c->recipe().name == name)
                        found = c;
                return found != nullptr;
            }))
            ADD_FAILURE() << "no card of \"" << name.toStdString() << "\" among " << list->list()->builtCount()
                          << " built cards";
        return found;
    }
    static QString labelText(QWidget *in, const char *name) {
        auto *l = in->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(RecipeHubLive, TheHubOnTab11SwitchesTabsShowsThePanelAbove700AndGoesBack) {
    // Seeded first: the page made below starts the product list, whose next read comes only after 15 s.
    product({QString::fromUtf8("Bò viên"), "kg", "ingredient", 0.4});
    ModuleRegistry registry;
    app::kho_chuyen_nghiep::registerModule(registry);
    ASSERT_TRUE(registry.hasPage(NavTabs::kRecipes));
    // Creates the page through the registry, as a user of the registry would, to prove that this
    // tab leads to the hub. It is destroyed before the hub used below is opened.
    std::unique_ptr<QWidget> fromShell(registry.page(NavTabs::kRecipes)());
    EXPECT_TRUE(qobject_cast<KhoProScreen *>(fromShell.get()));
    fromShell.reset();

    auto *hub = openPage<KhoProScreen>();
    window.resize(700, 860);
    // A resize reaches the hub only through the layout, so the width is awaited first; otherwise
    // the hidden panel could be a leftover of an earlier size. 700 is the last width without the
    // panel, 701 the first with it.
    ASSERT_TRUE(waitUntil([&] { return hub->width() == 700; }));
    EXPECT_FALSE(hub->sidePanel()->isVisible());
    EXPECT_TRUE(qobject_cast<KhoProDashboardScreen *>(hub->page()));
    testsupport::saveScreenshot(&window, "khopro_hub_narrow");
    window.resize(701, 860);
    ASSERT_TRUE(waitUntil([&] { return hub->sidePanel()->isVisible(); }));

    hub->selectTab(1);
    // Tab and side panel must agree on the selection, and the switch must have settled, before the
    // page is taken from the hub.
    ASSERT_TRUE(waitUntil([&] { return hub->settledIndex() == 1 && hub->sidePanel()->current() == 1; }));
    auto *ingredients = qobject_cast<IngredientListScreen *>(hub->page());
    ASSERT_TRUE(ingredients);
    // On failure the output sets the page's state and counts beside the rows in the database,
    // which tells a product that was never stored from one that was not shown.
    ASSERT_TRUE(waitUntil([&] { return ingredients->state() == "list" && ingredients->list()->builtCount() == 1; }))
        << ingredients->state().toStdString() << " " << ingredients->list()->builtCount() << " of "
        << ingredients->shown().size() << " shown; in the store: "
        << be->scalar(QStringLiteral("SELECT string_agg(name || ':' || product_type, ',') FROM public.products"
                                     " WHERE store_id = $1"), {store}).toStdString();
    testsupport::saveScreenshot(&window, "khopro_hub_wide");
    // Typed so that there is something to lose: after a trip to another tab the search field must
    // be empty again.
    typeInto(ingredients->searchField(), QString::fromUtf8("bò"));
    EXPECT_EQ(ingredients->shown().size(), 1);
    hub->selectTab(2);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<RecipeListScreen *>(hub->page()); }));
    hub->selectTab(1);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<IngredientListScreen *>(hub->page()); }));
    // Fetched again from the hub, since the earlier pointer belongs to the page shown before the
    // switch.
    ingredients = qobject_cast<IngredientListScreen *>(hub->page());
    EXPECT_TRUE(ingredients->searchField()->text().isEmpty());

    // Put on the recipes tab first, so that the 0 read afterwards can only come from the back
    // button.
    env.container().set(navTabProvider, NavTabs::kRecipes);
    hub->backButton()->click();
    EXPECT_EQ(env.container().read(navTabProvider), 0);
}

// Four products are stored but three cards expected, because the finished one is no ingredient.
// The others cover the three statuses.
TEST_F(RecipeHubLive, TheIngredientTabListsIngredientsWithStatusAndSearchesWithoutAccents) {
    product({QString::fromUtf8("Bò viên"), "kg", "ingredient", 0.4});
    product({QString::fromUtf8("Nước dùng"), QString::fromUtf8("lít"), "semi_finished", 2, 0, 0, 0, 5});
    product({QString::fromUtf8("Hành"), "kg", "ingredient", -1, 0, 0, 0, 1});
    product({QString::fromUtf8("Bò lúc lắc"), QString::fromUtf8("đĩa"), "finished", 10});
    auto *screen = openPage<IngredientListScreen>();
    ASSERT_TRUE(waitUntil([&] { return screen->state() == "list" && screen->list()->builtCount() == 3; }));
    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        auto *c = static_cast<IngredientCard *>(screen->list()->cardAt(i));
        // Folds what a card shows into one string, such as "Hành=Tồn: -1 kg/Hết/border", so a
        // single comparison covers name, stock, status and border.
        rows << labelText(c, "ingredientName") + "=" + c->stockText() + "/" + c->statusText() +
                    (c->borderMarked() ? "/border" : "");
    }
    // Sorted because the order of the list is not what this test checks.
    rows.sort();
    // The last number given for a product acts as its low mark: 2 in stock against 5 is "Sắp hết",
    // while -1 is "Hết". 0.4 with no mark given stays "Còn", without a border.
    EXPECT_EQ(rows, QStringList({QString::fromUtf8("Bò viên=Tồn: 0.4 kg/Còn"), QString::fromUtf8("Hành=Tồn: -1 kg/Hết/border"),
                                 QString::fromUtf8("Nước dùng=Tồn: 2 lít/Sắp hết/border")}));
    testsupport::saveScreenshot(&window, "khopro_ingredients");
    typeInto(screen->searchField(), QString::fromUtf8("bò"));
    // "Bò lúc lắc" contains the word too, but as a finished product it must not turn up here.
    EXPECT_EQ(screen->shown().size(), 1);
    typeInto(screen->searchField(), QStringLiteral("BO VIEN"));
    EXPECT_EQ(screen->shown().size(), 1);
    typeInto(screen->searchField(), QStringLiteral("xyz"));
    EXPECT_TRUE(screen->shown().isEmpty());
    // The field stays on screen without any match, so the user can still change the search.
    EXPECT_TRUE(screen->searchField()->isVisible());
}

// The three recipes differ in their link: to a product with a price, to one priced 0, and to none.
// Each case shows different figures on its card.
TEST_F(RecipeHubLive, TheRecipeListFiltersShowsFiguresAndDeletesOnlyWhenConfirmed) {
    const QString beef = product({QString::fromUtf8("Thịt bò"), "kg", "ingredient", 5, 100000});
    const QString pho = product({QString::fromUtf8("Phở Bò"), QString::fromUtf8("tô"), "finished", 0, 0, 0, 50000});
    const QString tea = product({QString::fromUtf8("Trà sữa"), "ly", "finished", 0, 0, 0, 0});
    RecipeDraft a;
    a.name = QString::fromUtf8("Phở Bò");
    a.category = QString::fromUtf8("Món chính");
    a.posProductId = pho;
    a.ingredients = {line(beef, 150, "gram")}; // 15 000 of 50 000: 70 % margin
    saved(a);
    RecipeDraft b;
    b.name = QString::fromUtf8("Trà sữa");
    b.category = QString::fromUtf8("🧋 Topping");
    b.posProductId = tea;
    saved(b);
    RecipeDraft c;
    c.name = QString::fromUtf8("Gỏi cuốn");
    const RecipeModel plain = saved(c);

    auto *list = openPage<RecipeListScreen>();
    ASSERT_TRUE(waitUntil([&] { return list->state() == "list" && list->list()->builtCount() == 3; }));
    RecipeCard *priced = cardOf(list, QString::fromUtf8("Phở Bò"));
    // The card may appear before its figures, so the badge is awaited. The card is looked up anew
    // on each try, because the list may have replaced it meanwhile.
    ASSERT_TRUE(waitUntil([&] { return (priced = cardOf(list, QString::fromUtf8("Phở Bò"))) &&
                                       labelText(priced, "recipeBadge") == QString::fromUtf8("70% lãi"); }));
    EXPECT_EQ(labelText(priced, "recipePrice"), _fmt(50000));
    // 150 gram at 100000 per kg cost 15000. Of the price of 50000 that leaves 35000 profit, and
    // 15000 / 50000 is the food cost of 30 %.
    EXPECT_EQ(labelText(priced, "recipeProfit"), _fmt(35000));
    EXPECT_EQ(labelText(priced, "recipeFoodCost"), "30%");
    EXPECT_TRUE(priced->findChild<QWidget *>("recipeLinkedStrip"));
    RecipeCard *noPrice = cardOf(list, QString::fromUtf8("Trà sữa"));
    // A product priced 0 counts as having no price: the badge says so and the price label is
    // missing, but the strip still shows the link.
    EXPECT_EQ(labelText(noPrice, "recipeBadge"), QString::fromUtf8("Chưa gắn giá"));
    EXPECT_EQ(labelText(noPrice, "recipePrice"), "<none>");
    EXPECT_TRUE(noPrice->findChild<QWidget *>("recipeLinkedStrip"));
    RecipeCard *unlinked = cardOf(list, QString::fromUtf8("Gỏi cuốn"));
    EXPECT_EQ(labelText(unlinked, "recipeBadge"), "<none>");
    EXPECT_FALSE(unlinked->findChild<QWidget *>("recipeLinkedStrip"));
    testsupport::saveScreenshot(&window, "khopro_recipes");

    // Chip 6 filters by the topping category, which only "Trà sữa" has. Chip 0 lifts the filter,
    // or the search for "bò" below would find nothing.
    list->chipButton(6)->click();
    EXPECT_EQ(shownNames(list), QStringList{QString::fromUtf8("Trà sữa")});
    list->chipButton(0)->click();
    typeInto(list->searchField(), QString::fromUtf8("bò"));
    EXPECT_EQ(shownNames(list), QStringList{QString::fromUtf8("Phở Bò")});
    typeInto(list->searchField(), QStringLiteral("pho bo"));
    EXPECT_EQ(shownNames(list), QStringList{QString::fromUtf8("Phở Bò")});
    typeInto(list->searchField(), QStringLiteral("xyz"));
    EXPECT_TRUE(list->emptyShown());
    testsupport::saveScreenshot(&window, "khopro_recipes_empty");
    typeInto(list->searchField(), QString());
    // The emptied search has to bring all three cards back before the deletion part counts them.
    ASSERT_TRUE(waitUntil([&] { return list->list()->builtCount() == 3; }));

    // Deleting only marks the row, so the flag is checked and not whether the row exists.
    const auto alive = [&] {
        return count("SELECT count(*) FROM public.recipes WHERE id = $1 AND NOT is_deleted", {plain.id});
    };
    // Both ways out of the dialog are tried, the cancel button and a click on the barrier around
    // it. Neither may delete.
    list->deleteRecipe(plain);
    dialogButton(QString::fromUtf8("Huỷ"))->click();
    list->deleteRecipe(plain);
    QPushButton *yes = dialogButton(QString::fromUtf8("Xoá"));
    testsupport::saveScreenshot(&window, "khopro_delete_dialog");
    ASSERT_TRUE(window.nav->dismissByBarrier(yes));
    // Leaves time for a wrongly sent deletion to arrive, as there is no event to wait for when
    // nothing happens.
    testsupport::settle(200);
    EXPECT_EQ(alive(), 1);
    list->deleteRecipe(plain);
    dialogButton(QString::fromUtf8("Xoá"))->click();
    // Waits for the database and the list together: the card has to go without a reload by the
    // test.
    ASSERT_TRUE(waitUntil([&] { return alive() == 0 && list->list()->builtCount() == 2; }));
    // Only the id differs, so the deletion gets as far as the back end and finds no such row. The
    // user must be told, not left with a silent success.
    RecipeModel ghost = plain; // a recipe the store does not have
    ghost.id = testsupport::newUuid();
    list->deleteRecipe(ghost);
    dialogButton(QString::fromUtf8("Xoá"))->click();
    ASSERT_TRUE(waitUntil([&] { return platform::ui::Snack::currentText(&window).startsWith(QString::fromUtf8("Lỗi: ")); }));
    EXPECT_EQ(platform::ui::Snack::currentText(&window), QString::fromUtf8("Lỗi: Không tìm thấy công thức"));
}

// The recipe is changed and later deleted behind the list's back, while the test keeps handing
// openForm() the same outdated copy.
TEST_F(RecipeHubLive, EditingReadsAFreshCopyAndFallsBackToTheCardsCopy) {
    RecipeDraft d;
    d.name = QString::fromUtf8("Cơm gà");
    const RecipeModel recipe = saved(d);
    auto *list = openPage<RecipeListScreen>();
    ASSERT_TRUE(waitUntil([&] { return list->list()->builtCount() == 1; }));
    // The lambda is called on the spot to build the changed draft, leaving d as it was.
    runSync(repo()->updateRecipe(recipe.id, [&] {
        RecipeDraft changed = d;
        changed.name = QString::fromUtf8("Cơm gà xối mỡ");
        return changed;
    }()));
    list->openForm(recipe);
    auto *form = shown<RecipeFormScreen>();
    ASSERT_TRUE(form);
    // The copy passed in still has the old name, so the new one proves a fresh read.
    EXPECT_EQ(form->nameField()->text(), QString::fromUtf8("Cơm gà xối mỡ"));
    window.nav->pop();
    // The closed form must be gone, or the next lookup could find it in place of the new one.
    ASSERT_TRUE(waitUntil([&] { return window.findChildren<RecipeFormScreen *>().isEmpty(); }));
    runSync(repo()->deleteRecipe(recipe.id));
    list->openForm(recipe);
    form = shown<RecipeFormScreen>();
    ASSERT_TRUE(form);
    // With the recipe deleted there is nothing fresh to read, so the form falls back to the copy
    // passed in, which still has the first name.
    EXPECT_EQ(form->nameField()->text(), QString::fromUtf8("Cơm gà"));
}

// Shows the detail twice: with the back end running, to check the figures, and with it stopped, to
// check the error text.
TEST_F(RecipeHubLive, TheDetailCountsServingsFromRealStockAndShowsAFailedRead) {
    const QString beef = product({QString::fromUtf8("Thịt bò"), "kg", "ingredient", 1, 100000});
    RecipeDraft d;
    d.name = QString::fromUtf8("Bò bít tết");
    d.ingredients = {line(beef, 120, "gram", 0.8)}; // 150 g gross of 1 kg: 6.67 servings
    const RecipeModel recipe = saved(d);
    auto *detail = new RecipeDetailScreen(recipe, 40000);
    window.show();
    window.nav->push(detail);
    // "..." is shown until the count is in, so any other text means that the read has ended, well
    // or badly.
    ASSERT_TRUE(waitUntil([&] { return detail->servingsLabel()->text() != "..."; }));
    // 1000 / 150 = 6.67 is rounded down, since a part of a serving cannot be sold.
    EXPECT_EQ(detail->servingsLabel()->text(), QString::fromUtf8("6 phần"));
    EXPECT_TRUE(detail->servingsLabel()->styleSheet().contains(app::AppColors::css(palette::green)));
    // The draft has no category, and the screen shows this general one in its place.
    EXPECT_EQ(labelText(detail, "detailCategory"), QString::fromUtf8("Món ăn"));
    EXPECT_EQ(labelText(detail, "profitBand"), QString::fromUtf8("✦ Xuất sắc")); // 15 000 of 40 000
    // (40000 - 15000) / 40000 = 0.625.
    EXPECT_EQ(labelText(detail, "profitMargin"), "Margin: 62.5%");
    testsupport::saveScreenshot(&window, "khopro_detail");
    window.nav->pop();

    // Stopped before the second screen is built, so its stock read cannot succeed.
    be->stop();
    auto *failed = new RecipeDetailScreen(recipe, 0);
    window.nav->push(failed);
    ASSERT_TRUE(waitUntil([&] { return failed->servingsLabel()->text() != "..."; }));
    // Started again as soon as the outcome is on screen; the checks below only look at what is
    // already shown.
    be->start();
    EXPECT_TRUE(failed->servingsLabel()->text().startsWith(QString::fromUtf8("Lỗi: ")));
    // This screen was given a price of 0, with which no profit card appears.
    EXPECT_FALSE(failed->findChild<ProfitCard *>());
    testsupport::saveScreenshot(&window, "khopro_detail_failed");
}
