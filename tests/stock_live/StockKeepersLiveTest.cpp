// Who writes the catalogue and the stock. A member with the store's default role (joined by its code) and a
// cashier, each with their own token and hand-made requests, are refused every write of the stock screens with a
// Vietnamese 403 and change nothing. The same outcomes through the app's own flows still work for those whose
// screens offer them: the stock keeper's receipts, notes, adjustments and product edits, the cashier's quick dish
// at the counter and sales (stock still taken), production.
#include "StockWorld.h"

#include "modules/kho/rules/ProductForm.h"
#include "modules/kho_chuyen_nghiep/repository/KhoProRepository.h"
#include "modules/pos/data/PosRepository.h"
#include "platform/backend/BackendError.h"
#include "support/MemberClient.h"
#include "support/StoreDigest.h"

#include <functional>

using namespace app;
using namespace stocklive;
using platform::backend::BackendClient;
using testsupport::runSync;

namespace {

// A refusal: the HTTP status (storage answers its client errors with 400 and the status in its body) and message.
struct KeeperRefusal {
    // Stays 0 when the request was not refused.
    int status = 0;
    QString message;
};

// Runs the request and turns a thrown refusal into a value, so one pair of checks serves table,
// function and storage requests. Exceptions of other types pass through and fail the test.
KeeperRefusal keeperRefusalOf(const std::function<void()> &request) {
    try {
        request();
    } catch (const platform::backend::StorageError &e) {
        // The status arrives as text here. toInt() gives 0 for text that is not a number, which
        // would then fail the check for 403.
        return {e.statusCode().toInt(), e.message()};
    } catch (const platform::backend::BackendError &e) {
        return {e.status(), e.message()};
    }
    // Status 0 and an empty message mean the request went through, so a write that should have
    // been refused fails the comparison with 403.
    return {};
}

// Takes the builder by value, so it lives in the coroutine's own frame. The callers build it in a
// local variable that is gone by the time the task resumes.
QCoro::Task<Json> sent(platform::backend::QueryBuilder q) {
    Json answer = co_await q.execute();
    co_return answer;
}

// Bucket and path are copied into the coroutine for the same reason as the builder above. The
// client is a plain pointer and must outlive the task.
QCoro::Task<Json> uploaded(BackendClient *client, QString bucket, QString path) {
    // The explicit length makes the body exactly eight bytes. With upsert on, a file already at
    // that path would be replaced, so a refusal cannot come from a name that is taken.
    co_await client->storage().from(bucket).upload(path, QByteArray("\x89PNG\r\n\x1a\n", 8),
                                                   {.contentType = QStringLiteral("image/png"), .upsert = true});
    // There is nothing to report. The empty value gives uploads the same return type as table and
    // function requests, so they fit in one list.
    co_return Json();
}

// These texts are compared word for word with what the back end answers, so a change of wording
// there must be repeated here.
const QString kNotKeeper = QString::fromUtf8("Bạn không có quyền nhập, xuất hay điều chỉnh kho của quán này");
const QString kNotEditor = QString::fromUtf8("Bạn không có quyền thay đổi sản phẩm của quán này");
const QString kNotPictures =
    QString::fromUtf8("Bạn không có quyền thay đổi ảnh sản phẩm hay hoá đơn nhập của quán này");
// The counter's own refusal: a cashier may add a product, but only with the fields named here.
// Members who may not add products at all get the editor message instead.
const QString kQuickOnly = QString::fromUtf8(
    "Tại quầy chỉ thêm được món mới với tên, giá, danh mục và đơn vị; tồn kho, ảnh và các thông tin khác sửa trong"
    " Kho hàng");

// Adds two members to the store, one with the default role and one cashier, each with a client of
// their own for hand-made requests. The digest shows whether a refused request left a trace, and
// the recipe helper prepares the sale and production steps.
class StockKeepers : public StockLive {
protected:
    void SetUp() override {
        // Runs first because both members below are joined to the store of the base fixture.
        StockLive::SetUp();
        auto joined = testsupport::joinedByCode(store, QString::fromUtf8("Dũng"));
        waiterId = joined.id;
        // Ownership of the client moves to the fixture, so it stays valid for tasks started
        // anywhere in the test.
        waiter = std::move(joined.client);
        auto cashierMember = testsupport::memberWithRole(store, QString::fromUtf8("Hạnh"), QStringLiteral("cashier"));
        cashierId = cashierMember.id;
        // The token is kept next to the client because actAs needs it to run the app's own
        // repositories as the cashier.
        cashierToken = cashierMember.token;
        cashier = std::move(cashierMember.client);
    }

    // Everything the stock module keeps for the store, as one digest.
    QString stockDigest() {
        QList<testsupport::DigestPart> parts =
            testsupport::storeTables({"public.products", "public.stock_movements", "public.purchase_orders",
                                      "public.finance_records", "public.notifications", "public.suppliers"});
        // Order lines are picked through their purchase order, and topping links below through
        // their product, instead of by a store column.
        parts.append(testsupport::DigestPart{.table = "public.purchase_items",
                      .where = "x.po_id IN (SELECT id FROM public.purchase_orders WHERE store_id = $1)"});
        // Sorted by both ids, so the same links give the same digest whatever order the database
        // returns them in.
        parts.append(testsupport::DigestPart{.table = "public.product_topping_links",
                      .where = "x.product_id IN (SELECT id FROM public.products WHERE store_id = $1)",
                      .orderBy = "x.product_id, x.topping_id"});
        // Stored files are found by the store id inside their name. The version is part of the row
        // text, so a file replaced under the same name changes the digest too.
        parts.append(testsupport::DigestPart{.table = "storage.objects",
                      .where = "x.name LIKE '%' || $1 || '%'",
                      .orderBy = "x.name",
                      .rowText = "x.name || ':' || x.version"});
        return testsupport::storeDigest(store, parts);
    }

    // Writes a recipe with one ingredient straight into the tables and returns its id. With a sold
    // product it drives what a sale takes from stock; with an empty soldId it belongs to no
    // product and serves production.
    QString recipeOf(const QString &soldId, const QString &ingredientId, double grams) {
        const QString id = testsupport::newUuid();
        be->query(QStringLiteral("INSERT INTO public.recipes (id, store_id, name, pos_product_id) VALUES"
                                 " ($1, $2, 'CT', $3) RETURNING id"),
                  {id, store, soldId.isEmpty() ? QString() : soldId});
        be->query(QStringLiteral("INSERT INTO public.recipe_ingredients (recipe_id, ingredient_id, quantity, unit)"
                                 " VALUES ($1, $2, $3::numeric, 'gram') RETURNING id"),
                  {id, ingredientId, QString::number(grams)});
        return id;
    }

    QString waiterId, cashierId;
    QByteArray cashierToken;
    std::unique_ptr<BackendClient> waiter, cashier;
};

} // namespace

// Sends each write of the stock screens as both members and expects a 403, the right message and
// an unchanged digest.
TEST_F(StockKeepers, MembersWithoutTheStockScreensAreRefusedEveryWriteAndChangeNothing) {
    const QString milk = product(store, {"Sữa", "hộp", 10, 20000, 21000});
    const QString pearl = product(store, {"Trân châu", "g", 500, 0, 0});
    const QString supplier =
        be->scalar(QStringLiteral("INSERT INTO public.suppliers (store_id, name) VALUES ($1, 'An Phát') RETURNING id"),
                   {store});
    // The owner's goods-received note (stock in, expense booked).
    NewPurchaseOrder note;
    note.id = testsupport::newUuid();
    note.date = QDateTime::currentDateTime();
    note.lines = {PurchaseOrderLine{milk, QStringLiteral("Sữa"), QStringLiteral("hộp"), 5, 20000}};
    runSync(repo.createPurchaseOrder(note));
    // Taken after the seeding and the owner's note, since either would otherwise count as a
    // change.
    const QString before = stockDigest();

    const std::string s = store.toStdString(), m = milk.toStdString();
    // Returns a request that is built later, once the client is known. It captures by copy because
    // values is a parameter of this helper and is gone when the request runs.
    const auto patchProduct = [&](Json values) {
        return [=](BackendClient *c) {
            auto q = c->from(QStringLiteral("products"));
            q.update(values).eq(QStringLiteral("id"), m);
            return sent(q);
        };
    };
    // The same idea for database functions. Only the pointer to the function name is copied, so
    // callers should pass a string literal.
    const auto call = [&](const char *function, Json args) {
        return [=](BackendClient *c) { return sent(c->rpc(QString::fromLatin1(function), args)); };
    };
    // Carries a stock and a minimum, fields the counter may not set, so the cashier is refused
    // with the quick-only message and the default role with the general one.
    Json fullProduct{{"id", testsupport::newUuid().toStdString()}, {"store_id", s}, {"name", "Bơ"},
                     {"unit", "kg"}, {"stock_qty", 500}, {"min_stock", 2}, {"sell_price", 1}, {"cost_price", 1}};
    // Has just the fields of a quick dish. A cashier may add it, so it serves as a refusal for the
    // default role alone.
    Json quickDish{{"id", testsupport::newUuid().toStdString()}, {"store_id", s}, {"name", "Trà vải"},
                   {"unit", "ly"}, {"sell_price", 25000}, {"cost_price", 9000}};
    // Each entry holds a label, a function that builds the request for a given client, and the
    // message expected for each member. The entry that posts a sale expects the same 403 as a
    // plain adjustment: the right to change stock is judged before the reason, for which the owner
    // gets a 400.
    const struct {
        const char *what;
        std::function<QCoro::Task<Json>(BackendClient *)> request;
        QString waiterMessage, cashierMessage;
    } writes[] = {
        {"sell price", patchProduct({{"sell_price", 1}}), kNotEditor, kNotEditor},
        {"cost price", patchProduct({{"cost_price", 1}}), kNotEditor, kNotEditor},
        {"stock quantity", patchProduct({{"stock_qty", 9999}}), kNotEditor, kNotEditor},
        {"hiding", patchProduct({{"is_deleted", true}, {"is_active", false}}), kNotEditor, kNotEditor},
        {"deletion",
         [&](BackendClient *c) {
             // The requests written out in the table capture by reference. That works because the
             // loop below runs them while the test's locals are alive.
             auto q = c->from(QStringLiteral("products"));
             q.delete_().eq(QStringLiteral("id"), m);
             return sent(q);
         },
         kNotEditor, kNotEditor},
        {"a stocked product",
         [&](BackendClient *c) {
             auto q = c->from(QStringLiteral("products"));
             q.insert(fullProduct);
             return sent(q);
         },
         kNotEditor, kQuickOnly},
        {"a quick dish (not the counter's member)",
         [&](BackendClient *c) {
             // Its empty cashier message is never compared, because the loop skips this entry for
             // the cashier.
             auto q = c->from(QStringLiteral("products"));
             q.insert(quickDish);
             return sent(q);
         },
         kNotEditor, QString()},
        {"adjust_product_stock", call("adjust_product_stock", {{"p_product_id", m}, {"p_delta", 100}}), kNotKeeper,
         kNotKeeper},
        {"apply_stock_change",
         call("apply_stock_change", {{"p_movement_id", testsupport::newUuid().toStdString()},
                                     {"p_store_id", s},
                                     {"p_product_id", m},
                                     {"p_delta", -3},
                                     {"p_reason", "adjustment"}}),
         kNotKeeper, kNotKeeper},
        {"apply_stock_change as a sale",
         call("apply_stock_change", {{"p_movement_id", testsupport::newUuid().toStdString()},
                                     {"p_store_id", s},
                                     {"p_product_id", m},
                                     {"p_delta", -3},
                                     {"p_reason", "sale"}}),
         kNotKeeper, kNotKeeper},
        {"receive_stock (a 10,000,000 đ expense)",
         call("receive_stock", {{"p_movement_id", testsupport::newUuid().toStdString()},
                                {"p_store_id", s},
                                {"p_product_id", m},
                                {"p_product_name", "Sữa"},
                                {"p_quantity", 1},
                                {"p_unit_cost", 10000000},
                                {"p_supplier_name", nullptr},
                                {"p_note", nullptr}}),
         kNotKeeper, kNotKeeper},
        {"receive_purchase_order",
         call("receive_purchase_order",
              {{"p_id", testsupport::newUuid().toStdString()},
               {"p_store_id", s},
               {"p_local_date", "2025-03-05"},
               {"p_created_at", "2025-03-05T02:00:00Z"},
               {"p_supplier_id", nullptr},
               {"p_supplier_name", ""},
               {"p_note", nullptr},
               {"p_invoice_image_url", nullptr},
               {"p_lines", Json::array({{{"product_id", m}, {"product_name", "Sữa"}, {"quantity", 3}, {"unit_cost", 1}}})}}),
         kNotKeeper, kNotKeeper},
        {"cancel_purchase_order (the owner's note)",
         call("cancel_purchase_order", {{"p_id", note.id.toStdString()}, {"p_store_id", s}, {"p_reason", "x"}}),
         kNotKeeper, kNotKeeper},
        {"a note's supplier, text and invoice",
         [&](BackendClient *c) {
             // Edits the owner's note directly in its table, which is a different way in from the
             // cancel function above and has its own message.
             auto q = c->from(QStringLiteral("purchase_orders"));
             q.update(Json{{"supplier_name", "Khác"}, {"note", "sửa"}, {"invoice_image_url", nullptr}})
                 .eq(QStringLiteral("id"), note.id.toStdString());
             return sent(q);
         },
         QString::fromUtf8("Bạn không có quyền sửa phiếu nhập của quán này"),
         QString::fromUtf8("Bạn không có quyền sửa phiếu nhập của quán này")},
        {"a new supplier",
         [&](BackendClient *c) {
             auto q = c->from(QStringLiteral("suppliers"));
             q.insert(Json{{"store_id", s}, {"name", "Lạ"}});
             return sent(q);
         },
         QString::fromUtf8("Bạn không có quyền thay đổi nhà cung cấp của quán này"),
         QString::fromUtf8("Bạn không có quyền thay đổi nhà cung cấp của quán này")},
        {"a supplier's phone",
         [&](BackendClient *c) {
             auto q = c->from(QStringLiteral("suppliers"));
             q.update(Json{{"phone", "0900"}}).eq(QStringLiteral("id"), supplier.toStdString());
             return sent(q);
         },
         QString::fromUtf8("Bạn không có quyền thay đổi nhà cung cấp của quán này"),
         QString::fromUtf8("Bạn không có quyền thay đổi nhà cung cấp của quán này")},
        {"a topping link",
         [&](BackendClient *c) {
             // Both ends of the link are products of this store, so the refusal is about the
             // member and not about a foreign product.
             auto q = c->from(QStringLiteral("product_topping_links"));
             q.insert(Json{{"product_id", m}, {"topping_id", pearl.toStdString()}});
             return sent(q);
         },
         kNotEditor, kNotEditor},
        {"a product picture",
         [&](BackendClient *c) {
             // The path starts with the store id, so a file that slipped through would also appear
             // in the digest.
             return uploaded(c, QStringLiteral("product-images"),
                             store + QLatin1Char('/') + testsupport::newUuid() + QStringLiteral(".png"));
         },
         kNotPictures, kNotPictures},
        {"an invoice photo",
         [&](BackendClient *c) {
             return uploaded(c, QStringLiteral("invoices"),
                             QStringLiteral("purchase-invoices/") + store + QLatin1Char('/') + note.id +
                                 QStringLiteral("-edit.png"));
         },
         kNotPictures, kNotPictures},
    };
    // Nineteen writes by two members, less the one skipped below, make 37 requests.
    for (const auto &w : writes) {
        for (const bool byCashier : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (byCashier ? " by the cashier" : " by the default role"));
            const QString expected = byCashier ? w.cashierMessage : w.waiterMessage;
            // The skip goes by the start of the label, so renaming that entry would break it. The
            // cashier's request would then succeed and alter the digest.
            if (byCashier && QString::fromLatin1(w.what).startsWith(QLatin1String("a quick dish"))) continue;
            BackendClient *c = byCashier ? cashier.get() : waiter.get();
            // The request is built inside the guarded call, so an exception thrown while building
            // or while sending is caught alike.
            const KeeperRefusal r = keeperRefusalOf([&] { runSync(w.request(c)); });
            EXPECT_EQ(r.status, 403) << r.message.toStdString();
            EXPECT_EQ(r.message, expected);
            // Compared after every request and not once at the end, so the trace names the write
            // that got through. The reference digest is fixed, so later entries would fail as
            // well.
            EXPECT_EQ(stockDigest(), before) << "nothing changed";
        }
    }
}

// The counterpart of the refusals: the stock keeper, the cashier and the owner each use the app's
// own repositories. Stock figures carry over from step to step, so the order of the steps matters.
TEST_F(StockKeepers, TheAppsOwnFlowsStillWorkForTheMembersWhoHaveThem) {
    const QString milk = product(store, {"Sữa", "hộp", 10, 20000, 21000});
    // Repository calls from here on run as Carol, until the next actAs.
    actAs(people->carolToken, store); // the stock keeper

    // Quick receipt, a note received, its information edited and the note cancelled, an adjustment.
    QuickReceipt r{testsupport::newUuid(), milk, QStringLiteral("Sữa"), std::nullopt, std::nullopt, 2, 22000};
    EXPECT_EQ(runSync(repo.receiveStock(r)).outcome, rows::SaveOutcome::Written);
    NewPurchaseOrder note;
    note.id = testsupport::newUuid();
    note.date = QDateTime::currentDateTime();
    note.lines = {PurchaseOrderLine{milk, QStringLiteral("Sữa"), QStringLiteral("hộp"), 4, 25000}};
    runSync(repo.createPurchaseOrder(note));
    // 10 + 2 from the quick receipt + 4 from the note = 16.
    EXPECT_DOUBLE_EQ(stockOf(milk), 16);
    // The two empty arguments leave their fields out of the edit. The note text comes before the
    // supplier, the reverse of the order in which the query below joins them.
    runSync(repo.updatePurchaseOrderInfo(note.id, std::nullopt, std::nullopt, QStringLiteral("Giao trễ"),
                                         QStringLiteral("An Phát")));
    EXPECT_EQ(be->scalar("SELECT supplier_name || '|' || note FROM public.purchase_orders WHERE id = $1", {note.id}),
              QString::fromUtf8("An Phát|Giao trễ"));
    EXPECT_TRUE(runSync(repo.cancelPurchaseOrder(note.id, QStringLiteral("Sai hàng"))));
    // Cancelling takes back the 4 units of the note and leaves the quick receipt: 16 - 4 = 12.
    EXPECT_DOUBLE_EQ(stockOf(milk), 12);
    runSync(repo.adjustStock(milk, QStringLiteral("waste"), -1.5));
    EXPECT_DOUBLE_EQ(stockOf(milk), 10.5);

    // The product editor's edit of the prices, then hiding.
    StockItem item = StockItem::fromProduct(*runSync(products->getById(milk)));
    // The texts are typed the Vietnamese way, with a dot for thousands and a comma for decimals:
    // 32.000 is read as 32000 and 1,5 as 1.5.
    kho::ProductValues values = kho::readProductForm({QStringLiteral("Sữa tươi"), QStringLiteral("32.000"),
                                                      QStringLiteral("21.500"), QStringLiteral("1,5"), {}});
    // Unit and station are not among the texts read above, so they are set on the values
    // separately.
    values.unit = QStringLiteral("hộp");
    values.stationCode = QStringLiteral("nong");
    runSync(products->update(milk, kho::productUpdateFields(values, item)));
    EXPECT_EQ(be->scalar("SELECT name || '|' || sell_price || '|' || cost_price || '|' || min_stock FROM"
                         " public.products WHERE id = $1",
                         {milk}),
              QString::fromUtf8("Sữa tươi|32000|21500|1.5"));
    // The row stays in the table with its flag set, which is why it can still be read afterwards.
    runSync(products->softDelete(milk));
    EXPECT_EQ(be->scalar("SELECT is_deleted::text FROM public.products WHERE id = $1", {milk}), QStringLiteral("true"));

    // The cashier adds a dish at the counter as its quick form does; more than the form offers is refused.
    actAs(cashierToken, store);
    // No stock is passed, and the new dish is stored with 0.
    const QString dish = runSync(products->create(QString::fromUtf8("Trà vải"), QString::fromUtf8("Đồ uống"),
                                                  QStringLiteral("ly"), 25000, 9000, {.id = testsupport::newUuid()}));
    EXPECT_EQ(be->scalar("SELECT name || '|' || sell_price || '|' || stock_qty FROM public.products WHERE id = $1",
                         {dish}),
              QString::fromUtf8("Trà vải|25000|0"));
    const KeeperRefusal more = keeperRefusalOf([&] {
        // A minimum stock is the one thing added beyond the quick form, and it is enough for a
        // refusal.
        runSync(products->create(QStringLiteral("Bơ"), std::nullopt, QStringLiteral("kg"), 1, 1, {.minStock = 2}));
    });
    EXPECT_EQ(more.status, 403);
    EXPECT_EQ(more.message, kQuickOnly);
    // Adding a dish gives no right to edit it: even the price of the cashier's own new dish is
    // closed to them.
    EXPECT_EQ(keeperRefusalOf([&] { runSync(products->update(dish, Json{{"sell_price", 1}})); }).message, kNotEditor);

    // The cashier's sale still takes the stock: the product's own and a recipe's ingredient.
    const QString tea = product(store, {"Trà đào", "ly", 20, 0, 0});
    const QString peach = product(store, {"Đào ngâm", "gram", 1000, 0, 0});
    // The juice has no stock of its own. Selling it takes 150 of the peach through the recipe
    // below.
    const QString juice = product(store, {"Nước ép", "ly", 0, 0, 0});
    recipeOf(juice, peach, 150);
    // Sets both selling prices to the 30000 that the cart lines below charge.
    be->query("UPDATE public.products SET sell_price = 30000 WHERE id IN ($1, $2) RETURNING id", {tea, juice});
    CounterSale sale;
    sale.orderId = testsupport::newUuid();
    sale.lines << CartLine{testsupport::newUuid(), tea, QString::fromUtf8("Trà đào"), 2, 30000, 0, {}, {}}
               << CartLine{testsupport::newUuid(), juice, QString::fromUtf8("Nước ép"), 1, 30000, 0, {}, {}};
    // 2 teas and 1 juice at 30000 each make 90000.
    sale.expectedTotal = 90000;
    sale.soldAt = QDateTime::currentDateTimeUtc();
    PosRepository pos;
    runSync(pos.completeSale(sale));
    EXPECT_DOUBLE_EQ(stockOf(tea), 18);
    // One juice takes 150: 1000 - 150 = 850. The teas come from their own stock, 20 - 2 = 18.
    EXPECT_DOUBLE_EQ(stockOf(peach), 850);

    // Production takes its ingredients too.
    actAs(people->aliceToken, store);
    KhoProRepository pro{products};
    const QString soup = recipeOf(QString(), peach, 100);
    const std::optional<RecipeModel> soupRecipe = runSync(pro.fetchRecipeById(soup));
    // Must stop the test when the recipe is missing, because it is dereferenced below.
    ASSERT_TRUE(soupRecipe);
    const QString order =
        runSync(pro.createProductionOrder(soup, QStringLiteral("CT"), 2, QDateTime::currentDateTime(), std::nullopt))
            .stored->id;
    // Completing takes the whole order model and not its id, so the new order is looked up in the
    // fetched list.
    ProductionOrderModel o;
    for (const ProductionOrderModel &each : runSync(pro.fetchProductionOrders()))
        if (each.id == order) o = each;
    EXPECT_TRUE(runSync(pro.completeProductionOrder(o, *soupRecipe)));
    // 2 batches of 100 leave 650 of the 850 that remained after the sale.
    EXPECT_DOUBLE_EQ(stockOf(peach), 650);
}
