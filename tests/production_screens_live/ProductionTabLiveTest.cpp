// The production tab and the new-order sheet, driven like a user against the real back end.
#include "production_screens_live/ProductionWorld.h"

#include "core/repositories/KeptSave.h"
#include "core/widgets/SaveNotice.h"
#include "modules/kho_chuyen_nghiep/rules/ProductionTexts.h"
#include "modules/kho_chuyen_nghiep/screens/CreateProductionSheet.h"
#include "modules/kho_chuyen_nghiep/screens/KhoProScreen.h"
#include "modules/kho_chuyen_nghiep/screens/ProductionOrderScreen.h"
#include "modules/kho_chuyen_nghiep/widgets/ProductionCard.h"
#include "platform/async/Completer.h"
#include "shared/widgets/LazyCardList.h"

#include "support/TcpProxy.h"

#include <QLabel>
#include <QScopeGuard>

using namespace app;
using namespace app::khopro;
using namespace productionscreens;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Drives the production order screen and its creation sheet in a real window, then checks both
// what the widgets show and what the database holds. Helpers find cards and buttons by polling,
// since the list fills and changes asynchronously. A test seeds rows, opens the screen with
// openTab, clicks what cardButton returns and confirms through status, stockOf or SQL. Orders
// inserted while the screen is open are followed by an invalidate of the order provider, so that
// the list reads them. Some cases swap one part: a held stock check, a movable clock, or a proxy
// that drops answers.
class ProductionTabLive : public ProductionScreens {
protected:
    ProductionOrderScreen *openTab() {
        auto *page = new ProductionOrderScreen;
        window.show();
        window.nav->push(page);
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value. After a timeout the page is still returned, though not in its list state.
        EXPECT_TRUE(waitUntil([&] { return page->state() == "list"; }));
        return page;
    }
    // The built card of the order named `name` with the status badge `badge` (any when empty).
    ProductionCard *cardOf(ProductionOrderScreen *tab, const QString &name, const QString &badge = {}) {
        ProductionCard *found = nullptr;
        if (!waitUntil([&] {
                // Cleared on each poll, so a card matched in an earlier round and since replaced
                // is not returned.
                found = nullptr;
                // Only built cards are looked at, and the loop does not stop at a match: of
                // several fitting cards the last one wins.
                for (int i = 0; i < tab->list()->builtCount(); ++i) {
                    auto *c = qobject_cast<ProductionCard *>(tab->list()->cardAt(i));
                    if (!c || c->findChild<QLabel *>("productionName")->text() != name) continue;
                    if (badge.isEmpty() || c->badgeText() == badge) found = c;
                }
                return found != nullptr;
            }))
            ADD_FAILURE() << "no card of \"" << name.toStdString() << "\""
                          << (badge.isEmpty() ? std::string() : " marked \"" + badge.toStdString() + "\"") << " among "
                          << tab->list()->builtCount() << " built cards";
        // Null after a timeout, with the failure already recorded; callers that go on to use the
        // card wrap this in ASSERT_TRUE.
        return found;
    }
    // The button `button` of a built card of the order named `name` that has one.
    QPushButton *cardButton(ProductionOrderScreen *tab, const QString &name, const char *button) {
        QPushButton *found = nullptr;
        // Matching on the button as well as the name tells apart orders of one recipe, such as a
        // finished one and an open one. No reset is needed between polls, because the first poll
        // that finds a button ends the wait.
        if (!waitUntil([&] {
                for (int i = 0; i < tab->list()->builtCount(); ++i) {
                    auto *c = qobject_cast<ProductionCard *>(tab->list()->cardAt(i));
                    if (c && c->findChild<QLabel *>("productionName")->text() == name &&
                        c->findChild<QPushButton *>(button))
                        found = c->findChild<QPushButton *>(button);
                }
                return found != nullptr;
            }))
            ADD_FAILURE() << "no card of \"" << name.toStdString() << "\" with its button " << button << " among "
                          << tab->list()->builtCount() << " built cards";
        return found;
    }
    CreateProductionSheet *openSheet(ProductionOrderScreen *tab) {
        // The sheet gets its recipes as a constructor argument, so the click waits until they are
        // loaded; a sheet opened earlier could lack the recipe to pick.
        EXPECT_TRUE(waitUntil([&] { return env.container().read(recipesProvider).hasValue(); }));
        tab->fab()->click();
        return shown<CreateProductionSheet>();
    }
    // The typed text replaces what the field held: "2" followed by "1,5" leaves "1,5".
    static void setPortions(CreateProductionSheet *sheet, const QString &text) { typeInto(sheet->portionsField(), text); }
};

TEST_F(ProductionTabLive, TheSheetRefusesBadPortionsRetriesWithOneIdAndSchedulesThePickedDay) {
    const QString flour = product({QString::fromUtf8("Bột"), "kg", "ingredient", 0.5, 0, 20000});
    const RecipeModel cake = recipeOf(QString::fromUtf8("Bánh bao"), {line(flour, 0.3, "kg")});
    auto *tab = openTab();
    EXPECT_EQ(tab->dayLabel()->text(), headerDayText(QDate::currentDate(), QDate::currentDate()));
    EXPECT_EQ(tab->emptyText(), emptyOrdersText(std::nullopt, QDate::currentDate()));
    testsupport::saveScreenshot(&window, "khopro_production_empty");

    // Two days ahead, so an order wrongly scheduled for today would show up in the scheduled_date
    // check below.
    const QDate picked = QDate::currentDate().addDays(2);
    tab->setDay(QDateTime(picked, QTime(0, 0)));
    EXPECT_EQ(env.container().read(productionSelectedDateProvider).date(), picked);
    EXPECT_EQ(tab->dayLabel()->text(), dayText(picked));
    auto *sheet = openSheet(tab);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->submitButton()->isEnabled()); // no recipe yet
    ASSERT_TRUE(choose(sheet->recipeField(), cake.name));
    // The recipe is already picked, so only the portions can keep the button disabled here. Zero
    // and negative numbers are refused just like text that is no number.
    for (const char *bad : {"abc", "0", "-2", ""}) {
        setPortions(sheet, bad);
        EXPECT_FALSE(sheet->submitButton()->isEnabled()) << bad;
        EXPECT_FALSE(sheet->portionsError()->isHidden()) << bad;
    }
    // 2 portions need 0.6 kg of the 0.5 kg in stock; 1.5 need 0.45.
    setPortions(sheet, "2");
    // The check is asynchronous, hence the wait. In doubles 0.6 − 0.5 is slightly below 0.1, so
    // this also shows that the amount is rounded for display.
    ASSERT_TRUE(waitUntil([&] { return sheet->shortageLines() == QStringList{QString::fromUtf8("• Bột: thiếu 0.1 kg")}; }));
    testsupport::saveScreenshot(&window, "khopro_production_sheet");
    // A decimal comma is accepted: "1,5" ends up stored as 1.5.
    setPortions(sheet, "1,5");
    ASSERT_TRUE(waitUntil([&] { return sheet->shortageLines().isEmpty(); }));
    // 1.5 portions × 0.3 kg × 20000 per kg = 9000, written here as 450 g at 20 per gram.
    EXPECT_EQ(sheet->estimateText(), _fmt(20 * 450));
    EXPECT_TRUE(sheet->submitButton()->isEnabled());
    // Two spaces, to show below that the note is stored as typed and not trimmed.
    typeInto(sheet->noteField(), "  ");

    // With the back end stopped the save must fail, leaving the sheet open with its input intact.
    be->stop();
    sheet->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return snackText().startsWith(QString::fromUtf8("Lỗi: ")); }));
    // The enabled button marks the end of the failed save; only then is the back end started again
    // and the retry clicked.
    ASSERT_TRUE(waitUntil([&] { return sheet->submitButton()->isEnabled(); }));
    EXPECT_EQ(sheet->portionsField()->text(), "1,5");
    be->start();
    // QPointer turns null when the sheet is deleted, which is how the test sees it close. The raw
    // pointer must not be used after that.
    QPointer<CreateProductionSheet> open(sheet);
    sheet->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !open; }));
    EXPECT_EQ(snackText(), QString::fromUtf8("Đã tạo lệnh sản xuất \"Bánh bao\""));
    // Two clicks, one failed and one successful, must leave one row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.production_orders WHERE store_id = $1"), {store}), 1);
    // concat_ws skips nulls, so a note stored as null would drop its field and separator and the
    // comparison would fail.
    EXPECT_EQ(scalar(QStringLiteral("SELECT concat_ws(';', quantity::text, scheduled_date::text, note, status)"
                                    " FROM public.production_orders WHERE store_id = $1"),
                     {store}),
              QStringLiteral("1.5;%1;  ;pending").arg(picked.toString(Qt::ISODate)));
    ASSERT_TRUE(cardOf(tab, cake.name));
    // The card rounds the 1.5 portions to "2 phần", while the cost is still worked out from 1.5:
    // 9000, not 12000.
    EXPECT_EQ(cardOf(tab, cake.name)->detailText(), QString::fromUtf8("2 phần  ·  Giá vốn: ") + _fmt(20 * 450));

    // The back end refuses a quantity of 0 too.
    EXPECT_THROW(be->exec(QStringLiteral("INSERT INTO public.production_orders (store_id, recipe_id, recipe_name,"
                                         " quantity, scheduled_date) VALUES ('%1', '%2', 'x', 0, current_date)")
                              .arg(store, cake.id)),
                 std::runtime_error);
}

TEST_F(ProductionTabLive, StartCompleteShortageAndCancel) {
    const QString sugar = product({QString::fromUtf8("Đường"), "kg", "ingredient", 10, 0, 30000});
    const QString flour = product({QString::fromUtf8("Bột"), "kg", "ingredient", 0.5, 0, 20000});
    const RecipeModel syrup = recipeOf(QString::fromUtf8("Siro"), {line(sugar, 1, "kg")});
    // The recipe counts in grams and the stock in kilograms, so this order also exercises the unit
    // conversion: 2 × 300 g = 0.6 kg against 0.5 kg.
    const RecipeModel cake = recipeOf(QString::fromUtf8("Bánh"), {line(flour, 300, "gram")});
    const QString syrupOrder = order(syrup, 2);
    const QString cakeOrder = order(cake, 2);
    auto *tab = openTab();
    ASSERT_TRUE(cardOf(tab, syrup.name));
    testsupport::saveScreenshot(&window, "khopro_production_list");

    cardButton(tab, syrup.name, "productionStart")->click();
    ASSERT_TRUE(waitUntil([&] { return status(syrupOrder) == "in_progress"; }));
    // Waited for separately from the database status, because the row changes before the card
    // shows it.
    ASSERT_TRUE(cardOf(tab, syrup.name, QString::fromUtf8("⚡ Đang làm")));
    // The card is looked up again and not kept from before the click, since the list may have
    // replaced it.
    EXPECT_FALSE(cardOf(tab, syrup.name)->findChild<QPushButton *>("productionStart"));

    // Enough stock: no question; stock, movement, logs and status written.
    cardButton(tab, syrup.name, "productionComplete")->click();
    // Waiting for the badge first means the reads below come after the completion. Stock is then
    // 10 − 2 × 1 = 8.
    ASSERT_TRUE(cardOf(tab, syrup.name, QString::fromUtf8("✓ Hoàn thành")));
    EXPECT_EQ(status(syrupOrder), "done");
    EXPECT_DOUBLE_EQ(stockOf(sugar), 8);
    EXPECT_EQ(count("SELECT count(*) FROM public.stock_movements WHERE product_id = $1 AND reason = 'production'",
                    {sugar}),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM public.production_logs WHERE production_order_id = $1", {syrupOrder}), 1);

    // A shortage: "Huỷ" writes nothing; "Vẫn hoàn thành" completes.
    cardButton(tab, cake.name, "productionComplete")->click();
    // This order was not started first: completing is offered from the pending state too.
    QPushButton *no = dialogButton(QString::fromUtf8("Huỷ"));
    QStringList lines;
    // The lines are collected while the dialog is up, before the click that closes it.
    for (QLabel *l : window.findChildren<QLabel *>("shortageLine")) lines << l->text();
    // The need of 600 g is converted to the stock's unit and shown as 0.6 kg.
    EXPECT_EQ(lines, QStringList{QString::fromUtf8("• Bột: cần 0.6 kg, có 0.5")});
    testsupport::saveScreenshot(&window, "khopro_production_shortage_dialog");
    no->click();
    // The button comes back once the declined completion has ended, so the two reads that follow
    // cannot run ahead of a late write.
    ASSERT_TRUE(waitUntil([&] { return cardButton(tab, cake.name, "productionComplete")->isEnabled(); }));
    EXPECT_EQ(status(cakeOrder), "pending");
    EXPECT_DOUBLE_EQ(stockOf(flour), 0.5);
    cardButton(tab, cake.name, "productionComplete")->click();
    dialogButton(QString::fromUtf8("Vẫn hoàn thành"))->click();
    ASSERT_TRUE(waitUntil([&] { return status(cakeOrder) == "done"; }));
    // The whole need is deducted even though it exceeds the stock: 0.5 − 0.6 = −0.1. Stock may
    // therefore go negative.
    EXPECT_NEAR(stockOf(flour), -0.1, 1e-9);

    // Cancelling asks first, then greys the card.
    const QString third = order(syrup, 1);
    // The order was inserted by SQL behind the app's back, so the list has to be told to fetch
    // again.
    env.container().invalidate(productionOrdersByDateProvider);
    // Three orders of the day: the finished syrup, the finished cake and the new syrup.
    ASSERT_TRUE(waitUntil([&] { return tab->shown().size() == 3; }));
    cardButton(tab, syrup.name, "productionCancel")->click();
    QPushButton *yes = dialogButton(QString::fromUtf8("Hủy lệnh"));
    testsupport::saveScreenshot(&window, "khopro_production_cancel_dialog");
    yes->click();
    ASSERT_TRUE(waitUntil([&] { return status(third) == "cancelled"; }));
    EXPECT_TRUE(waitUntil([&] { return snackText() == QString::fromUtf8("Đã hủy lệnh \"Siro\""); }));
    tab->selectFilter(4);
    // One of the three orders remains under this filter, the cancelled one.
    ASSERT_TRUE(waitUntil([&] { return tab->shown().size() == 1; }));
    tab->selectFilter(1);
    // Nothing is pending any more, two orders being done and one cancelled, so the empty text
    // names the chosen filter.
    EXPECT_EQ(tab->emptyText(), QString::fromUtf8("Không có lệnh \"Chờ\" hôm nay"));
    // Still the 8 left by the first order: cancelling moved no stock.
    EXPECT_DOUBLE_EQ(stockOf(sugar), 8);
}

TEST_F(ProductionTabLive, OneDeductionForTwoCompletionsAndNoChangeToAnOrderDoneElsewhere) {
    const QString sugar = product({QString::fromUtf8("Đường"), "kg", "ingredient", 10, 0, 30000});
    const RecipeModel syrup = recipeOf(QString::fromUtf8("Siro"), {line(sugar, 1, "kg")});
    const QString twice = order(syrup, 2);
    // Fetched once while the order is pending, so both calls below start from the same outdated
    // picture of it.
    const ProductionOrderModel model = runSync(repo()->fetchProductionOrders()).first();

    // Two clients at once: the back end claims the order once.
    bool a = false, b = false;
    int finished = 0;
    // Kept in a named variable because a coroutine lambda reaches its captures through the lambda
    // object, which has to outlive both runs.
    auto complete = [&](bool *out) -> QCoro::Task<> {
        *out = co_await repo()->completeProductionOrder(model, syrup);
        ++finished;
    };
    // QCoro tasks start running when called, without being awaited, so both completions are under
    // way before the event loop turns again.
    complete(&a);
    complete(&b);
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    // Exactly one call may report success. The stock below is 10 − 2 = 8; a double deduction would
    // leave 6.
    EXPECT_NE(a, b);
    EXPECT_DOUBLE_EQ(stockOf(sugar), 8);
    EXPECT_EQ(status(twice), "done");

    // Shown open here, completed elsewhere, then cancelled here: refused.
    const QString other = order(syrup, 1);
    auto *tab = openTab();
    // Makes sure the card was built while the order was still open; the SQL update that follows
    // leaves this card outdated.
    ASSERT_TRUE(cardButton(tab, syrup.name, "productionCancel"));
    be->exec(QStringLiteral("UPDATE public.production_orders SET status = 'done' WHERE id = '%1'").arg(other));
    cardButton(tab, syrup.name, "productionCancel")->click();
    dialogButton(QString::fromUtf8("Hủy lệnh"))->click();
    ASSERT_TRUE(waitUntil(
        [&] { return snackText() == QString::fromUtf8("Lỗi: Lệnh sản xuất đã được cập nhật trên thiết bị khác"); }));
    EXPECT_EQ(status(other), "done");
    // The test invalidates nothing here: after the refusal the screen itself has to load the new
    // status. The two orders are the one completed twice and this one.
    ASSERT_TRUE(waitUntil([&] { return tab->shown().size() == 2 && tab->shown()[0].status == "done"; }));

    // The recipe deleted: marked done, stock unchanged.
    const QString orphan = order(syrup, 3);
    runSync(repo()->deleteRecipe(syrup.id));
    // Both providers are refreshed, since the orphan's card depends on the recipe being gone as
    // well as on the new order.
    env.container().invalidate(recipesProvider);
    env.container().invalidate(productionOrdersByDateProvider);
    ASSERT_TRUE(waitUntil([&] {
        // The badge separates this order from the two finished ones of the same name. Without its
        // recipe there is nothing to price, so the cost is a dash.
        ProductionCard *c = cardOf(tab, syrup.name, QString::fromUtf8("⏳ Chờ"));
        return c && c->detailText() == QString::fromUtf8("3 phần  ·  Giá vốn: —");
    }));
    cardButton(tab, syrup.name, "productionComplete")->click();
    ASSERT_TRUE(waitUntil([&] { return status(orphan) == "done"; }));
    // Deducting for the orphan would have taken 3 kg and left 5.
    EXPECT_DOUBLE_EQ(stockOf(sugar), 8);
}

TEST_F(ProductionTabLive, TheShortageBoxShowsTheLatestAnswer) {
    RecipeModel r;
    r.id = testsupport::newUuid();
    r.name = QString::fromUtf8("Chè");
    // Each check parks here until the test answers it. A copied Completer shares its state with
    // the original, so completing the one in the list resumes the coroutine waiting on the other.
    QList<platform::Completer<QList<StockWarning>>> held;
    auto check = [&](RecipeModel, double servings) -> QCoro::Task<QList<StockWarning>> {
        platform::Completer<QList<StockWarning>> c;
        held << c;
        QList<StockWarning> answer = co_await c.future();
        // Stamps the answer with the portions its call was made for, so the displayed line reveals
        // which call it came from.
        for (StockWarning &w : answer) w.needed = servings;
        co_return answer;
    };
    window.show();
    // The sheet is built directly with its own recipe and check function, so no stock query
    // decides the order of the answers.
    auto *sheet = new CreateProductionSheet({r}, QDateTime::currentDateTime(), {}, check);
    window.nav->push(sheet);
    choose(sheet->recipeField(), r.name);
    typeInto(sheet->portionsField(), "5");
    typeInto(sheet->portionsField(), "7");
    // Picking the recipe, typing 5 and typing 7 each start a check. The last two held are then the
    // ones for 5 and 7.
    ASSERT_TRUE(waitUntil([&] { return held.size() >= 3; }));
    // The 0 is a placeholder that the check overwrites with the portions; 1 kg is what is
    // available.
    const StockWarning w{QString::fromUtf8("Đậu"), 0, 1, QStringLiteral("kg")};
    held.last().complete({w});                   // the answer for 7 comes first …
    held[held.size() - 2].complete({w});         // … then the one for 5
    ASSERT_TRUE(waitUntil([&] { return !sheet->shortageLines().isEmpty(); }));
    // Gives the late answer for 5 time to arrive, since checking at once would pass before it
    // could do harm. For 7 the line says 7 − 1 = 6 kg, for 5 it would say 4.
    QTest::qWait(50);
    EXPECT_EQ(sheet->shortageLines(), QStringList{QString::fromUtf8("• Đậu: thiếu 6 kg")});
}

TEST_F(ProductionTabLive, TheHubTabStartsOnTodayAgain) {
    auto *hub = new KhoProScreen;
    window.show();
    window.nav->push(hub);
    hub->selectTab(3);
    ProductionOrderScreen *tab = nullptr;
    // The assignment inside the condition is intended: it stores the page once it is the
    // production screen and yields null until then.
    ASSERT_TRUE(waitUntil([&] { return (tab = qobject_cast<ProductionOrderScreen *>(hub->page())); }));
    tab->setDay(QDateTime(QDate::currentDate().addDays(-5), QTime(0, 0)));
    hub->selectTab(2);
    // The old page must be gone before going back, or the next wait could pick it up again. Its
    // pointer is not used from here on.
    ASSERT_TRUE(waitUntil([&] { return !qobject_cast<ProductionOrderScreen *>(hub->page()); }));
    hub->selectTab(3);
    ASSERT_TRUE(waitUntil([&] { return (tab = qobject_cast<ProductionOrderScreen *>(hub->page())); }));
    EXPECT_EQ(tab->day().date(), QDate::currentDate());
    EXPECT_EQ(env.container().read(productionSelectedDateProvider).date(), QDate::currentDate());
    EXPECT_TRUE(tab->dayLabel()->text().startsWith(QString::fromUtf8("Hôm nay, ")));
}

// Left open past midnight: the same day, no longer "Hôm nay".
TEST_F(ProductionTabLive, TheDayStopsBeingTodayAtMidnight) {
    // Held by shared_ptr and captured by value, so the clock function stays valid until the
    // fixture's destructor removes it. The test moves time by assigning through the pointer.
    const auto now = std::make_shared<QDateTime>(QDate(2025, 3, 5), QTime(23, 59, 59, 990));
    // Installed before the tab opens, because the tab takes its starting day from this clock.
    KhoProClock::setClockForTests([now] { return *now; });
    auto *tab = openTab();
    EXPECT_EQ(tab->dayLabel()->text(), QString::fromUtf8("Hôm nay, 5/3/2025"));

    *now = QDateTime(QDate(2025, 3, 6), QTime(0, 0));
    // Only the clock has moved, with no click and no invalidate, so the label has to refresh by
    // itself. It loses "Hôm nay, " and keeps the date.
    ASSERT_TRUE(waitUntil([&] { return tab->dayLabel()->text() == "5/3/2025"; }))
        << tab->dayLabel()->text().toStdString();
    EXPECT_EQ(tab->day().date(), QDate(2025, 3, 5));
}

} // namespace

TEST_F(ProductionTabLive, AnOrderWhoseAnswerWasLostIsWrittenOnceAndAnEditedRetrySaysWhatWasStored) {
    // 10 portions need 1 kg of the 100 in stock, so no shortage gets in the way of the save.
    const QString flour = product({QString::fromUtf8("Bột"), "kg", "ingredient", 100, 0, 20000});
    const RecipeModel flan = recipeOf(QString::fromUtf8("Bánh flan"), {line(flour, 0.1, "kg")});
    testsupport::TcpProxy proxy(be->port());
    // The app's requests go through the proxy, while the test's own SQL does not, so the stored
    // rows stay readable when answers are lost.
    platform::backend::BackendClient relayed(QUrl(proxy.url()), QString::fromLatin1(be->anonKey()));
    testsupport::actAs(relayed, w->aliceToken, store);
    platform::backend::BackendClient::setInstanceForTests(&relayed);
    // Declared after the proxy and the relayed client, so it runs before they are destroyed and
    // the app is not left holding a dead client.
    const auto restore = qScopeGuard([&] { platform::backend::BackendClient::setInstanceForTests(env.client()); });
    auto *tab = openTab();
    const auto notice = [](CreateProductionSheet *sheet) {
        auto *label = sheet->findChild<QLabel *>(QLatin1String(widgets::kSaveNoticeName));
        // A hidden label counts as no notice, so text left over in it cannot satisfy a wait.
        return label && label->isVisible() ? label->text() : QString();
    };
    const auto orders = [&] {
        // trim_scale drops trailing zeros, so a quantity reads "10" whatever scale the column
        // stores.
        return scalar(QStringLiteral("SELECT string_agg(trim_scale(quantity)::text, ',' ORDER BY created_at)"
                                     " FROM public.production_orders WHERE store_id = $1"),
                      {store});
    };
    // Each case: 10 portions whose answer is lost, then the retry with `retry` portions.
    struct Case {
        const char *name;
        const char *retry;
        QString afterRetry;
    };
    // Both cases share one store and one tab, so the second expects the first one's 10 and 12
    // before its own 10.
    for (const Case &c : {Case{"edited", "12", QStringLiteral("10")}, Case{"unchanged", "10", QStringLiteral("10,12,10")}}) {
        SCOPED_TRACE(c.name);
        auto *sheet = openSheet(tab);
        ASSERT_TRUE(sheet);
        QPointer<CreateProductionSheet> open(sheet);
        ASSERT_TRUE(choose(sheet->recipeField(), flan.name));
        setPortions(sheet, "10");
        // The request itself still reaches the back end and the row is written; only the reply is
        // dropped.
        proxy.loseAnswersTo("POST /rest/v1/production_orders");
        sheet->submitButton()->click();
        ASSERT_TRUE(waitUntil([&] { return notice(sheet) == rows::outcomeUnknownNotice() && sheet->submitButton()->isEnabled(); },
                              30000));
        EXPECT_TRUE(snackText().startsWith(QString::fromUtf8("Lỗi: ")));
        // Answers must flow again before the retry, or its outcome would be lost as well.
        proxy.keepAnswers();
        setPortions(sheet, c.retry);
        sheet->submitButton()->click();
        // An unchanged retry agrees with the stored order, so it counts as a success: the sheet
        // closes and no second row of 10 appears.
        if (QString::fromLatin1(c.retry) == QStringLiteral("10")) {
            ASSERT_TRUE(waitUntil([&] { return !open; }));
            EXPECT_EQ(snackText(), QString::fromUtf8("Đã tạo lệnh sản xuất \"Bánh flan\""));
            EXPECT_EQ(orders(), c.afterRetry);
            continue;
        }
        // The notice names the 10 portions that were stored, not the 12 now in the field. The tab
        // is on today, hence today's date.
        const QString stored = QString::fromUtf8("Lệnh sản xuất đã được lưu trước đó với \"Bánh flan\" × 10 phần, ngày ") +
                               QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                               QString::fromUtf8(". Có thể huỷ lệnh đó trong danh sách; tạo lần nữa sẽ ghi lệnh mới.");
        ASSERT_TRUE(waitUntil([&] { return notice(sheet) == stored && sheet->submitButton()->isEnabled(); }));
        EXPECT_TRUE(open);
        EXPECT_NE(snackText(), QString::fromUtf8("Đã tạo lệnh sản xuất \"Bánh flan\""));
        // The edited retry wrote nothing: neither a row of 12 nor a change to the 10.
        EXPECT_EQ(orders(), c.afterRetry);
        ASSERT_TRUE(cardOf(tab, flan.name));
        testsupport::saveScreenshot(&window, "khopro_production_stored_earlier");
        // Creating again writes a new order of 12.
        sheet->submitButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !open; }));
        EXPECT_EQ(orders(), QStringLiteral("10,12"));
    }
}
