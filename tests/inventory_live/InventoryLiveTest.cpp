// The inventory's screens against a real back end: the editor writes products, pictures land in the store's
// folder with their real type (the old one goes only after a successful save), another store's member reaches
// neither the pictures nor the options, topping links from both sides, and adjustments from the dialog.
#include "core/providers/AppProviders.h"
#include "core/repositories/KeptSave.h"
#include "core/services/products/ProductImageService.h"
#include "modules/ban/screens/ModifierManagerSheet.h"
#include "modules/kho/providers/KhoProviders.h"
#include "modules/kho/screens/AdjustStockDialog.h"
#include "modules/kho/screens/InventoryScreen.h"
#include "modules/kho/screens/PhieuNhapHangScreen.h"
#include "modules/kho/screens/PoDetailScreen.h"
#include "modules/kho/screens/PoLineCard.h"
#include "modules/kho/screens/ProductEditorSheet.h"
#include "modules/kho/screens/ProductPickerSheet.h"
#include "modules/kho/screens/ReceiveStockSheet.h"
#include "modules/kho/screens/ToppingLinkSheet.h"
#include "modules/kho/widgets/StockCard.h"
#include "modules/kho/widgets/StockList.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/MemberClient.h"
#include "support/NavigatorWindow.h"
#include "support/RelayedClient.h"
#include "support/Screenshot.h"
#include "support/TcpProxy.h"
#include "support/TestBackend.h"
#include "support/TwoStores.h"
#include "support/WidgetProbe.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using platform::backend::BackendClient;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Seeded at the first call and then shared by the tests of this process; it isn't freed. What a
// test changes in it stays for the next one, which is why the fixture makes a new store of its own
// each time.
testsupport::TwoStores &world() {
    static testsupport::TwoStores *w = nullptr;
    if (!w) w = new testsupport::TwoStores(testsupport::TwoStores::seed(QStringLiteral("VI"), '4'));
    return *w;
}

// Encodes a small one-colour image in the given format. The bytes carry their real type, whatever
// file name or content type a test attaches to them, and the picture tests use that mismatch.
QByteArray picture(const char *format, QColor color) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Each test gets a new store that Alice owns and Carol belongs to, with the device signed in as
// Alice and a blank page on which sheets open. The tests drive the app's own screens and compare
// the result through `be`, which asks the database apart from the signed-in client. Members are
// built in the order they are declared, so the world exists before the environment.
class InventoryLive : public ::testing::Test {
protected:
    InventoryLive()
        : env([] {
              testsupport::AppOptions o;
              o.backend = testsupport::Backend::live();
              o.instantMotion = true;
              return o;
          }()) {
        store = testsupport::newStoreOf(w->alice, w->carol, QStringLiteral("Quán Kho"));
        // Carol keeps the stock here (a "stock" role may open the stock screens).
        be->query(QStringLiteral("UPDATE public.store_members SET role = 'stock' WHERE store_id = $1 AND user_id = $2"
                                 " RETURNING id"),
                  {store, w->carol});
        actAs(w->aliceToken, store);
        window.show();
        page = new QWidget;
        window.nav->push(page);
    }
    // This runs while the members still exist. It drops the store id source and points the shared
    // client at the environment's own, so that neither is left on something a test put there.
    ~InventoryLive() override {
        platform::backend::setStoreIdSource(nullptr);
        BackendClient::setInstanceForTests(env.client());
    }
    // Switches the member and the store on the same client, also in the middle of a test. A sheet
    // that is already open goes on as the new member from its next request.
    void actAs(const QByteArray &token, const std::optional<QString> &current) {
        BackendClient::setInstanceForTests(env.client());
        testsupport::actAs(*env.client(), token, current);
    }
    // Inserts with SQL, past the app, so a starting stock leaves no row in stock_movements. No
    // sell price is set, and a test that saves the product in the editor has to give it one. The
    // parameters travel as text, hence the casts for the number and the flag.
    QString product(const QString &inStore, const QString &name, const QString &type = QStringLiteral("finished"),
                    double stock = 0, bool topping = false, const QString &category = QString::fromUtf8("Đồ ăn")) {
        return be->scalar(QStringLiteral("INSERT INTO public.products (store_id, name, product_type, stock_qty, is_topping,"
                                         " category) VALUES ($1, $2, $3, $4::numeric, $5::boolean, $6) RETURNING id"),
                          {inStore, name, type, QString::number(stock), topping ? QStringLiteral("true") : QStringLiteral("false"),
                           category});
    }
    // Loads the product the way the app does, as the member who is signed in. The id must be one
    // that this member can read, as the result is dereferenced straight away.
    StockItem itemOf(const QString &id) {
        const std::optional<ProductModel> p = runSync(env.container().read(productRepositoryProvider)->getById(id));
        return StockItem::fromProduct(*p);
    }
    // Waits for a T that is visible, since a closed sheet may still exist hidden under the window.
    // If several are visible, the last one in the child list is returned. A timeout records a test
    // failure and returns null.
    template <typename T>
    T *waitFor() {
        T *found = nullptr;
        if (!waitUntil([&] {
                for (T *w : window.findChildren<T *>())
                    if (w->isVisible()) found = w;
                return found != nullptr;
            }))
            ADD_FAILURE() << testsupport::noneShown<T>(&window);
        return found;
    }
    QString scalar(const QString &sql, const QStringList &params = {}) { return be->scalar(sql, params); }
    int objectsIn(const QString &folder) {
        return scalar(QStringLiteral("SELECT count(*) FROM storage.objects WHERE bucket_id = 'product-images'"
                                     " AND name LIKE $1 || '/%'"),
                      {folder})
            .toInt();
    }

    testsupport::TestBackend *be = &testsupport::TestBackend::instance();
    testsupport::TwoStores *w = &world();
    testsupport::AppEnvironment env;
    // This device relayed so a test can lose chosen answers; it goes after the window and its sheets.
    std::optional<testsupport::RelayedClient> relayed;
    testsupport::NavigatorWindow window{{420, 860}};
    QWidget *page = nullptr;
    QString store;
};

} // namespace

TEST_F(InventoryLive, TheEditorAddsEditsKeepingTheTypeAndHides) {
    ProductEditorSheet::open(page, std::nullopt);
    ProductEditorSheet *sheet = waitFor<ProductEditorSheet>();
    sheet->nameField()->setText(QString::fromUtf8("Bánh mì"));
    // The dot groups thousands in a price, while the comma is the decimal sign in a quantity:
    // 25.000 is stored as 25000 and 2,5 as 2.5.
    sheet->priceField()->setText(QStringLiteral("25.000"));
    sheet->minStockField()->setText(QStringLiteral("2,5"));
    // The sheet has picked the new product's id before the first save. It is read here because the
    // sheet is gone once the save succeeds, and the null QPointer is the sign of that.
    const QString id = sheet->productId();
    QPointer<ProductEditorSheet> guard(sheet);
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    Json row = be->query(QStringLiteral("SELECT name, sell_price, min_stock, product_type, store_id::text FROM"
                                        " public.products WHERE id = $1"),
                         {id})[0];
    EXPECT_EQ(row["name"], "Bánh mì");
    EXPECT_EQ(row["sell_price"], 25000);
    EXPECT_EQ(row["min_stock"], 2.5);
    EXPECT_EQ(row["store_id"], store.toStdString());

    // The type differs from the default "finished" and the test doesn't touch it in the sheet, so
    // the edit must carry it through instead of writing a default.
    const QString broth = product(store, QString::fromUtf8("Nước dùng"), QStringLiteral("semi_finished"));
    ProductEditorSheet::open(page, itemOf(broth));
    sheet = waitFor<ProductEditorSheet>();
    sheet->nameField()->setText(QString::fromUtf8("Nước dùng bò"));
    sheet->priceField()->setText(QStringLiteral("5000"));
    guard = sheet;
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT product_type || '|' || name FROM public.products WHERE id = $1"), {broth}),
              QString::fromUtf8("semi_finished|Nước dùng bò"));

    ProductEditorSheet::open(page, itemOf(broth));
    sheet = waitFor<ProductEditorSheet>();
    guard = sheet;
    sheet->confirmDelete();
    QPushButton *yes = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The sheet's own delete button has the same label as the one in the question, so it is
        // left out by its object name and the confirming one is clicked.
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->isVisible() && b->text() == QString::fromUtf8("Xoá") && b->objectName() != QLatin1String("deleteProduct"))
                yes = b;
        return yes != nullptr;
    }));
    yes->click();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_deleted::text FROM public.products WHERE id = $1"), {broth}),
              QStringLiteral("true"));
}

// A minimum stock is a quantity: typed with "," or ".", stored with up to three decimals, shown again as stored by
// the editor and the stock card.
TEST_F(InventoryLive, AMinimumStockKeepsItsDecimalsFromTheFieldToTheCard) {
    const QString flour = product(store, QString::fromUtf8("Bột mì"));
    be->query(QStringLiteral("UPDATE public.products SET unit = 'kg' WHERE id = $1 RETURNING id"), {flour});
    // The rounds share one product, so each later one starts from the value left before it; the
    // last shows that clearing the field resets 12 to 0. A zero minimum is shown as an empty field
    // and drops the "min" part from the card. "2.0005" has four decimals and is rounded up at the
    // third, giving 2.001.
    const struct {
        const char *typed, *stored, *shown, *card;
    } cases[] = {
        {"1,5", "1.5", "1.5", "Tồn: 0 kg / min 1.5"},
        {"1.5", "1.5", "1.5", "Tồn: 0 kg / min 1.5"},
        {"0,25", "0.25", "0.25", "Tồn: 0 kg / min 0.25"},
        {"2.0005", "2.001", "2.001", "Tồn: 0 kg / min 2.001"},
        {"12", "12", "12", "Tồn: 0 kg / min 12"},
        {"", "0", "", "Tồn: 0 kg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ProductEditorSheet::open(page, itemOf(flour));
        ProductEditorSheet *sheet = waitFor<ProductEditorSheet>();
        sheet->priceField()->setText(QStringLiteral("25.000"));
        sheet->minStockField()->setText(QString::fromUtf8(c.typed));
        QPointer<ProductEditorSheet> guard(sheet);
        sheet->save();
        ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
        // trim_scale removes trailing zeros, so the comparison doesn't depend on how many decimals
        // the column keeps: 1.500 reads as 1.5.
        EXPECT_EQ(scalar(QStringLiteral("SELECT trim_scale(min_stock)::text FROM public.products WHERE id = $1"), {flour}),
                  QString::fromUtf8(c.stored));
        const StockItem stored = itemOf(flour);
        EXPECT_EQ(StockCard(stored, {}).stockText(), QString::fromUtf8(c.card));

        // The stored value is opened and saved again without typing. This catches a field that
        // shows "2.001" and then reads it as a price is read, with the dot grouping thousands,
        // which would store 2001.
        ProductEditorSheet::open(page, stored);
        sheet = waitFor<ProductEditorSheet>();
        EXPECT_EQ(sheet->minStockField()->text(), QString::fromUtf8(c.shown));
        if (QByteArray(c.typed) == "1,5") testsupport::saveScreenshot(&window, QStringLiteral("inventory_editor_min_stock_decimals"));
        guard = sheet;
        sheet->save(); // unchanged: the same minimum again
        ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
        EXPECT_EQ(scalar(QStringLiteral("SELECT trim_scale(min_stock)::text FROM public.products WHERE id = $1"), {flour}),
                  QString::fromUtf8(c.stored));
    }
}

// The first press lands but its answer is lost. Pressed again unchanged, the sheet closes as for a first save;
// pressed again with another price, it shows what was stored and becomes that product's edit.
TEST_F(InventoryLive, AProductWhoseAnswerWasLostIsAddedOnceAndNeverShownWithUnsavedValues) {
    // From here the device talks through the proxy, while scalar() still asks the database
    // directly and so sees what was stored although its answer got lost. The relay belongs to the
    // fixture, so the reference stays valid for the whole test.
    testsupport::TcpProxy &proxy = relayed.emplace(w->aliceToken, store).proxy;
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "unchanged");
        ProductEditorSheet::open(page, std::nullopt);
        ProductEditorSheet *sheet = waitFor<ProductEditorSheet>();
        QPointer<ProductEditorSheet> guard(sheet);
        const QString name = edited ? QString::fromUtf8("Bánh flan") : QString::fromUtf8("Sữa chua");
        sheet->nameField()->setText(name);
        sheet->priceField()->setText(QStringLiteral("25.000"));
        // The id is fixed before the first press and kept for the retries. This is what ties a
        // second press to the row that the first one stored.
        const QString id = sheet->productId();
        auto *notice = sheet->findChild<QLabel *>(QStringLiteral("saveNotice"));
        ASSERT_NE(notice, nullptr);

        proxy.loseAnswersTo("POST /rest/v1/products");
        sheet->save();
        ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving() && notice->isVisible(); }));
        EXPECT_EQ(notice->text(), rows::outcomeUnknownNotice());
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.products WHERE id = $1"), {id}), "1");
        proxy.keepAnswers();

        if (!edited) {
            sheet->save();
            ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
        } else {
            // 25.000 is stored and the form now says 30.000. The second press reports the stored
            // price and leaves 25000 in the row; it takes the third press, now an edit under the
            // same id, to write 30000.
            sheet->priceField()->setText(QStringLiteral("30.000"));
            sheet->save();
            // The notice is still visible from the first press, so the wait looks for words of the
            // new text instead of its visibility.
            ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving() && notice->text().contains("trước đó"); }));
            EXPECT_FALSE(guard.isNull());
            EXPECT_EQ(notice->text(), QString::fromUtf8("Sản phẩm đã được lưu trước đó với tên \"Bánh flan\", giá bán"
                                                        " 25.000đ. Bấm \"Lưu thay đổi\" để cập nhật theo thông tin mới."));
            EXPECT_TRUE(sheet->isEdit());
            EXPECT_EQ(scalar(QStringLiteral("SELECT sell_price FROM public.products WHERE id = $1"), {id}), "25000");
            testsupport::saveScreenshot(sheet->window(), QStringLiteral("product_stored_earlier"));
            sheet->save();  // now the edit of the stored product
            ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
            EXPECT_EQ(scalar(QStringLiteral("SELECT sell_price FROM public.products WHERE id = $1"), {id}), "30000");
        }
        // Counting by name finds a second row stored under another id, which the counts by id
        // above would miss.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.products WHERE store_id = $1 AND name = $2"),
                         {store, name}),
                  "1");
    }
}

TEST_F(InventoryLive, AnOptionWhoseAnswerWasLostIsAddedOnceAndAnEditedRetryShowsTheStoredOne) {
    testsupport::TcpProxy &proxy = relayed.emplace(w->aliceToken, store).proxy;
    ProductModel dish;
    dish.id = product(store, QString::fromUtf8("Mì cay"));
    dish.name = QString::fromUtf8("Mì cay");
    ModifierManagerSheet::open(page, dish);
    ModifierManagerSheet *sheet = waitFor<ModifierManagerSheet>();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() != QLatin1String("loading"); }));
    sheet->groupField()->setText(QString::fromUtf8("Mức cay"));
    sheet->nameField()->setText(QString::fromUtf8("Cấp 2"));
    proxy.loseAnswersTo("POST /rest/v1/product_modifiers");
    sheet->addModifier();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy() && sheet->saveNotice()->isVisible(); }));
    EXPECT_EQ(sheet->saveNotice()->text(), rows::outcomeUnknownNotice());
    proxy.keepAnswers();

    // The name changes between the lost answer and the retry. The retry then adds nothing: it
    // reports "Cấp 2" as stored and leaves "Cấp 3" in the field.
    sheet->nameField()->setText(QString::fromUtf8("Cấp 3"));
    sheet->addModifier();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy() && sheet->saveNotice()->text().contains("trước đó"); }));
    EXPECT_EQ(sheet->saveNotice()->text(), QString::fromUtf8("Tuỳ chọn đã được lưu trước đó với tên \"Cấp 2\"."
                                                             " Thêm lần nữa sẽ ghi một tuỳ chọn mới."));
    ASSERT_TRUE(waitUntil([&] { return sheet->groupTexts().join('|').contains(QString::fromUtf8("Cấp 2")); }));
    EXPECT_EQ(sheet->nameField()->text(), QString::fromUtf8("Cấp 3"));  // what is typed stays
    // Unlike the product editor, this sheet doesn't turn into an edit of the stored row. Another
    // press adds the typed option as a new one, so both names end up stored.
    sheet->addModifier();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy() && sheet->nameField()->text().isEmpty(); }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(name, ',' ORDER BY name) FROM public.product_modifiers"
                                    " WHERE product_id = $1"),
                     {dish.id}),
              QString::fromUtf8("Cấp 2,Cấp 3"));
}

// The stock keeper (role "stock", no owner rights) opens a dish's options from its card on the inventory page: the
// options she adds, switches off and deletes are stored (the back end takes them from the stock screens' members).
TEST_F(InventoryLive, TheStockKeeperKeepsADishsOptionsFromTheInventoryPage) {
    const QString dish = product(store, QString::fromUtf8("Mì cay"));
    actAs(w->carolToken, store);
    auto *screen = new InventoryScreen;
    window.nav->push(screen);
    StockCard *card = nullptr;
    // The search repeats until the list has built the dish's card and shows it. The cast is tried
    // again each time, as a null result just means that the first page isn't ready yet.
    ASSERT_TRUE(waitUntil([&] {
        const auto *list = qobject_cast<StockList *>(screen->page(0));
        if (!list) return false;
        for (StockCard *c : list->builtCards())
            if (c->nameText() == QString::fromUtf8("Mì cay")) card = c;
        return card != nullptr && card->isVisible();
    }));
    StockActionButton *options = card->action(QString::fromUtf8("Tùy chọn"));
    ASSERT_TRUE(options);
    // A real click on the card's button covers the way a stock keeper reaches the sheet, which
    // calling open() directly would skip.
    QTest::mouseClick(options, Qt::LeftButton);
    ModifierManagerSheet *sheet = waitFor<ModifierManagerSheet>();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == QLatin1String("empty"); }));

    sheet->groupField()->setText(QString::fromUtf8("Mức cay"));
    for (const char *name : {"Cấp 1", "Cấp 2"}) {
        sheet->nameField()->setText(QString::fromUtf8(name));
        sheet->priceField()->setText(QStringLiteral("5.000"));
        sheet->addModifier();
        ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy() && sheet->nameField()->text().isEmpty(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return sheet->rows().size() == 2; }));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_options_by_stock_keeper"));
    // The stored options as one text, sorted by name, in the form name:price:on. Both options cost
    // 5000, so the checks below need the names alone to tell them apart.
    const auto stored = [&] {
        return scalar(QStringLiteral("SELECT string_agg(name || ':' || price_adjust || ':' || is_active, ','"
                                     " ORDER BY name) FROM public.product_modifiers WHERE product_id = $1"),
                      {dish});
    };
    EXPECT_EQ(stored(), QString::fromUtf8("Cấp 1:5000:true,Cấp 2:5000:true"));
    // Copied, because the sheet's rows may change after the toggle. The test takes whichever
    // option the sheet lists first and later deletes the other one, so it doesn't rest on the
    // order of the rows.
    const Json first = sheet->rows().at(0);
    const QString firstName = QString::fromStdString(first["name"].get<std::string>());
    sheet->toggleModifier(first);
    ASSERT_TRUE(waitUntil([&] { return stored().contains(firstName + QStringLiteral(":5000:false")); }));
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    Json second;
    for (const Json &row : sheet->rows())
        if (row["name"] != first["name"]) second = row;
    ASSERT_TRUE(second.is_object());
    sheet->deleteModifier(second);
    // string_agg puts a comma between entries, so a text without one means that a single option is
    // left.
    ASSERT_TRUE(waitUntil([&] { return !stored().contains(QLatin1Char(',')); }));
    EXPECT_EQ(stored(), firstName + QStringLiteral(":5000:false"));
}

TEST_F(InventoryLive, PicturesLandInTheStoreFolderAndTheOldOneGoesOnlyAfterASave) {
    ProductImageService images;
    const QString oldUrl = runSync(images.uploadBytes(picture("JPEG", Qt::blue)));
    EXPECT_TRUE(oldUrl.endsWith(QStringLiteral(".jpeg")));
    const QString cake = product(store, QString::fromUtf8("Bánh kem"));
    // The sell price is set here because the test types none in the editor.
    be->exec(QStringLiteral("UPDATE public.products SET image_url = '%1', sell_price = 10000 WHERE id = '%2'").arg(oldUrl, cake));
    EXPECT_EQ(objectsIn(store), 1);
    // The bucket takes nothing else: no root-level name, no type that differs from the extension, no other ending.
    const auto refusedUpload = [&](const QString &path, const QString &type) {
        // A thrown error counts as a refusal. The bytes are a PNG in each call, so the path and
        // the declared type are what varies.
        try {
            platform::backend::FileOptions options;
            options.contentType = type;
            runSync(env.client()->storage().from(QStringLiteral("product-images")).upload(path, picture("PNG", Qt::red), options));
        } catch (const std::exception &) {
            return true;
        }
        return false;
    };
    const QString id = testsupport::newUuid();
    EXPECT_TRUE(refusedUpload(id + QStringLiteral(".png"), QStringLiteral("image/png")));
    EXPECT_TRUE(refusedUpload(store + QLatin1Char('/') + id + QStringLiteral(".png"), QStringLiteral("image/jpeg")));
    EXPECT_TRUE(refusedUpload(store + QLatin1Char('/') + id + QStringLiteral(".svg"), QStringLiteral("image/svg")));
    // The same bytes with a matching path and type go through, so the three refusals come from the
    // bucket's rules and not from an upload that fails anyway. The picture is then removed to
    // bring the count back to 1.
    EXPECT_FALSE(refusedUpload(store + QLatin1Char('/') + id + QStringLiteral(".png"), QStringLiteral("image/png")));
    runSync(images.deleteByUrl(env.client()->storage().from(QStringLiteral("product-images"))
                                   .getPublicUrl(store + QLatin1Char('/') + id + QStringLiteral(".png"))));
    EXPECT_EQ(objectsIn(store), 1);

    // A PNG whose file name says JPG: stored as what it is.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/photo.JPG");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(picture("PNG", Qt::red));
    f.close();
    env.fake().nextImage = file;

    // Refuses updates of this one product, so that the picture is uploaded and the save after it
    // fails. Function and trigger live in the database, outside the fixture, and are dropped
    // before the retry, which needs the update to pass.
    be->exec(QStringLiteral("CREATE FUNCTION public.test_refuse_update() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                            " RAISE EXCEPTION 'khoá thử'; END $$;"
                            " CREATE TRIGGER test_refuse BEFORE UPDATE ON public.products FOR EACH ROW"
                            " WHEN (OLD.id = '%1') EXECUTE FUNCTION public.test_refuse_update();")
                 .arg(cake));
    ProductEditorSheet::open(page, itemOf(cake));
    ProductEditorSheet *sheet = waitFor<ProductEditorSheet>();
    sheet->pickImage(false);
    ASSERT_TRUE(waitUntil([&] { return sheet->imageState().newPicture.has_value(); }));
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving(); }));
    EXPECT_TRUE(sheet->imageSection()->errorText().startsWith(QStringLiteral("Lỗi lưu: "))) << sheet->imageSection()->errorText().toStdString();
    EXPECT_EQ(objectsIn(store), 2); // the new one is up, the old one is still there
    be->exec(QStringLiteral("DROP TRIGGER test_refuse ON public.products; DROP FUNCTION public.test_refuse_update();"));

    QPointer<ProductEditorSheet> guard(sheet);
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    const QString saved = scalar(QStringLiteral("SELECT image_url FROM public.products WHERE id = $1"), {cake});
    EXPECT_TRUE(saved.contains(QStringLiteral("/product-images/") + store + QLatin1Char('/')));
    EXPECT_TRUE(saved.endsWith(QStringLiteral(".png")));
    ASSERT_TRUE(waitUntil([&] { return objectsIn(store) == 1; })); // the retry uploaded nothing more; the old one went
    // One object is left by now, so the query gives one value. The type follows the bytes, a PNG,
    // and not the name photo.JPG.
    EXPECT_EQ(scalar(QStringLiteral("SELECT metadata->>'mimetype' FROM storage.objects WHERE bucket_id = 'product-images'"
                                    " AND name LIKE $1 || '/%'"),
                     {store}),
              QStringLiteral("image/png"));
}

TEST_F(InventoryLive, AnotherStoresMemberReachesNeitherPicturesNorOptions) {
    ProductImageService images;
    const QString url = runSync(images.uploadBytes(picture("PNG", Qt::green)));
    const QString pho = product(store, QString::fromUtf8("Phở"));
    const QString option = be->scalar(QStringLiteral("INSERT INTO public.product_modifiers (product_id, group_name, name)"
                                                     " VALUES ($1, 'Mức cay', 'Cấp 2') RETURNING id"),
                                      {pho});
    const QString path = store + url.mid(url.lastIndexOf(QLatin1Char('/')));

    actAs(w->bobToken, w->s2);
    runSync(images.deleteByUrl(url)); // not a picture of Bob's store: left alone
    // This skips the service's own check and asks the storage directly. The back end doesn't raise
    // an error for a foreign object; it returns an empty list of removed ones.
    const Json removed = runSync(env.client()->storage().from(QStringLiteral("product-images")).remove({path}));
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(objectsIn(store), 1);
    // Bob cannot put a picture under Alice's folder either.
    const QString refused = [&] {
        // The outcome becomes a text: the error when the upload is refused, an empty string when
        // it goes through.
        try {
            runSync(env.client()->storage().from(QStringLiteral("product-images"))
                        .upload(store + QStringLiteral("/") + testsupport::newUuid() + QStringLiteral(".png"),
                                picture("PNG", Qt::red), {.contentType = QStringLiteral("image/png")}));
        } catch (const std::exception &e) {
            return platform::errorText(e);
        }
        return QString();
    }();
    EXPECT_FALSE(refused.isEmpty());

    // The sheet is handed a foreign product's id directly, so what follows tests the back end's
    // rules and not which products the app offers.
    ProductModel foreign;
    foreign.id = pho;
    foreign.name = QString::fromUtf8("Phở");
    ModifierManagerSheet::open(page, foreign);
    ModifierManagerSheet *sheet = waitFor<ModifierManagerSheet>();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() != QLatin1String("loading"); }));
    EXPECT_EQ(sheet->state(), QStringLiteral("empty")); // nothing of Alice's is read
    // This name stays in the field when the add is refused, and Alice's add below uses it without
    // typing it again. That is why her option is called "Bob's".
    sheet->nameField()->setText(QStringLiteral("Bob's"));
    sheet->addModifier();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    // The sheet hasn't listed this option, so its row is made by hand from the id. Marked active,
    // it makes a toggle ask for false, both in Bob's attempt here and in Alice's later one.
    Json row = Json::object();
    row["id"] = option.toStdString();
    row["is_active"] = true;
    sheet->toggleModifier(row);
    sheet->deleteModifier(row);
    // Nothing should change, so there is nothing to wait for; the pause gives both requests time
    // to arrive before the database is checked.
    testsupport::settle(300);
    // One row means that Bob's add wasn't stored and his delete had no effect, and true means that
    // his toggle had none.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) || '|' || bool_and(is_active)::text FROM public.product_modifiers"
                                    " WHERE product_id = $1"),
                     {pho}),
              QStringLiteral("1|true"));

    // Alice herself adds, switches off and deletes.
    actAs(w->aliceToken, store);
    sheet->reload();
    ASSERT_TRUE(waitUntil([&] { return sheet->rows().size() == 1; }));
    sheet->priceField()->setText(QStringLiteral("15.000"));
    sheet->addModifier();
    ASSERT_TRUE(waitUntil([&] { return sheet->rows().size() == 2; }));
    sheet->toggleModifier(row);
    ASSERT_TRUE(waitUntil([&] {
        return scalar(QStringLiteral("SELECT is_active::text FROM public.product_modifiers WHERE id = $1"), {option}) ==
               QLatin1String("false");
    }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT price_adjust FROM public.product_modifiers WHERE product_id = $1 AND"
                                    " name = 'Bob''s'"),
                     {pho}),
              QStringLiteral("15000"));
}

TEST_F(InventoryLive, ToppingLinksFromBothSides) {
    const QString tea = product(store, QString::fromUtf8("Trà sữa"));
    const QString pearl = product(store, QString::fromUtf8("Trân châu"), QStringLiteral("finished"), 0, true, QStringLiteral("Topping"));
    const QString jelly = product(store, QString::fromUtf8("Thạch"), QStringLiteral("finished"), 0, true, QStringLiteral("Topping"));
    product(store, QString::fromUtf8("Bột"), QStringLiteral("ingredient"), 0, false, QString::fromUtf8("Nguyên liệu"));
    const auto links = [&] {
        return scalar(QStringLiteral("SELECT count(*) FROM public.product_topping_links WHERE product_id = $1"), {tea}).toInt();
    };

    ToppingLinkSheet::open(page, itemOf(tea));
    ToppingLinkSheet *sheet = waitFor<ToppingLinkSheet>();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == QLatin1String("list"); }));
    EXPECT_EQ(sheet->toppings().size(), 2);
    sheet->toggle(pearl);
    ASSERT_TRUE(waitUntil([&] { return sheet->linked().size() == 1; }));
    // Read without a wait, so linked() must not grow before the link is stored.
    EXPECT_EQ(links(), 1);

    ProductEditorSheet::open(page, itemOf(jelly));
    ProductEditorSheet *editor = waitFor<ProductEditorSheet>();
    ASSERT_TRUE(waitUntil([&] { return !editor->linkChips().isEmpty(); }));
    EXPECT_EQ(editor->linkChips(), (QStringList{QString::fromUtf8("Trà sữa")})); // no ingredient, no topping
    editor->toggleProductLink(tea);
    ASSERT_TRUE(waitUntil([&] { return links() == 2; }));
    // The tick shows that the editor has taken in the new link. The next toggle depends on that
    // state: pressed too early, it could ask to add the link again instead of removing it.
    ASSERT_TRUE(waitUntil([&] { return editor->linkChips().value(0).startsWith(QStringLiteral("✓")); }));
    editor->toggleProductLink(tea);
    ASSERT_TRUE(waitUntil([&] { return links() == 1; }));
    // Removing the jelly's link leaves the one made from the product's sheet, so the query finds
    // one row, the pearl's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT topping_id::text FROM public.product_topping_links WHERE product_id = $1"), {tea}),
              pearl);
}

TEST_F(InventoryLive, AdjustmentsFromTheDialogAreOneMovementEachReachAnotherDeviceAndAddUp) {
    const QString milk = product(store, QString::fromUtf8("Sữa"), QStringLiteral("finished"), 10);
    // Carol has a client of her own, so two devices work at the same time in one process. Her
    // repository gets a raw pointer to it, so the client is declared first and outlives it.
    auto carol = testsupport::memberClient(w->carol, store);

    // Carol's device follows the store's latest movements.
    auto khoOfCarol = std::make_shared<KhoRepository>(std::make_shared<CoreProductRepository>(), carol.get());
    QList<StockMovementModel> seen;
    platform::Subscription sub =
        khoOfCarol->watchRecentMovements().listen([&seen](QList<StockMovementModel> list) { seen = std::move(list); });

    AdjustStockDialog::open(page, itemOf(milk));
    AdjustStockDialog *dialog = waitFor<AdjustStockDialog>();
    dialog->quantityField()->setText(QStringLiteral("2,5"));
    QPointer<AdjustStockDialog> guard(dialog);
    // Not waited for, so both changes are under way together and may arrive in either order. The
    // sum is the same: 10 - 2.5 + 4 = 11.5, which a client that wrote a total instead of a
    // difference could miss.
    dialog->confirm();
    // Meanwhile Carol adjusts the same product from her device.
    QCoro::Task<> hers = [](auto kho, QString id) -> QCoro::Task<> {
        // The lambda is a temporary that is gone after this statement, while the coroutine runs
        // on. The repository and the id are therefore parameters, which are copied into the
        // coroutine's frame, and not captures, which would go with the lambda.
        co_await kho->adjustStock(id, QStringLiteral("adjustment"), 4);
    }(khoOfCarol, milk);
    runSync(std::move(hers));
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT stock_qty FROM public.products WHERE id = $1"), {milk}).toDouble(), 11.5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(trim_scale(delta)::text, ',' ORDER BY delta) FROM public.stock_movements"
                                    " WHERE product_id = $1"),
                     {milk}),
              QStringLiteral("-2.5,4"));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
}

// Stock this device moves shows on its stock card and in the header at once, not at the list's next read (held back
// an hour here): a quick receipt, an adjustment, a goods-received note and the note's cancellation. Carol's device
// follows each at its own read.
TEST_F(InventoryLive, StockMovedHereShowsAtOnceAndReachesAnotherDevice) {
    const QString latte = product(store, QString::fromUtf8("Cà phê sữa"), QStringLiteral("finished"), 5);
    // The cost price gives the expected amounts: 5 cups at 36000 are 180000, shown as "180 K Đ".
    // As the store has no other product, the header's total equals the card's value throughout.
    be->query(QStringLiteral("UPDATE public.products SET unit = 'ly', cost_price = 36000 WHERE id = $1 RETURNING id"),
              {latte});
    env.container().read(productRepositoryProvider)->setRefreshIntervalMs(3600 * 1000);

    auto carol = testsupport::memberClient(w->carol, store);
    auto carolsProducts = std::make_shared<CoreProductRepository>(carol.get());
    carolsProducts->setRefreshIntervalMs(200);
    KhoRepository carolsKho(carolsProducts, carol.get());
    // Empty until Carol's first list arrives, so "not seen yet" differs from a stock of 0.
    std::optional<double> carolSees;
    platform::Subscription carolsList = carolsKho.watchAllStock().listen([&](QList<StockItem> items) {
        for (const StockItem &i : items)
            if (i.id == latte) carolSees = i.stockQty;
    });

    auto *screen = new InventoryScreen;
    window.nav->push(screen);
    // Looked up afresh at each call, because the list may rebuild its cards when stock changes and
    // a kept pointer could dangle. Null means that the list isn't loaded or the card isn't
    // visible.
    const auto card = [&]() -> StockCard * {
        auto *list = qobject_cast<StockList *>(screen->page(0));
        if (!list || list->state() != QLatin1String("list")) return nullptr;
        for (StockCard *c : list->builtCards())
            if (c->item().id == latte && c->isVisible()) return c;
        return nullptr;
    };
    // The card's stock line and value, and the header's stock value.
    const auto shown = [&] {
        // Without a card the text matches no expected one, so a wait goes on instead of failing on
        // a null pointer.
        StockCard *c = card();
        return c ? c->stockText() + QStringLiteral(" | ") + c->valueText() + QStringLiteral(" | ") +
                       screen->headerFigures().value(3)
                 : QStringLiteral("<no card>");
    };
    // This device shows `text`, and Carol's list has `stock`.
    const auto shows = [&](const char *text, double stock) {
        // Two waits in a row, so Carol's poll of 200 ms gets time of its own after this device has
        // shown the change.
        return waitUntil([&] { return shown() == QString::fromUtf8(text); }) &&
               waitUntil([&] { return carolSees == stock; });
    };
    const auto seen = [&] { return shown().toStdString() + " / Carol: " + std::to_string(carolSees.value_or(-1)); };
    ASSERT_TRUE(shows("Tồn: 5 ly | 180 K Đ | 180 K Đ", 5)) << seen();

    // A quick receipt of 4 from the card's sheet.
    screen->openReceive(card()->item());
    ReceiveStockSheet *receive = waitFor<ReceiveStockSheet>();
    receive->findChild<QLineEdit *>(QStringLiteral("quantityField"))->setText(QStringLiteral("4"));
    QPointer<ReceiveStockSheet> receiveGuard(receive);
    QTest::mouseClick(receive->findChild<QPushButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return receiveGuard.isNull(); }));
    ASSERT_TRUE(shows("Tồn: 9 ly | 324 K Đ | 324 K Đ", 9)) << seen();

    // Two taken out.
    screen->openAdjust(card()->item());
    AdjustStockDialog *adjust = waitFor<AdjustStockDialog>();
    adjust->setAdding(false);
    adjust->quantityField()->setText(QStringLiteral("2"));
    QPointer<AdjustStockDialog> adjustGuard(adjust);
    adjust->confirm();
    ASSERT_TRUE(waitUntil([&] { return adjustGuard.isNull(); }));
    ASSERT_TRUE(shows("Tồn: 7 ly | 252 K Đ | 252 K Đ", 7)) << seen();

    // A goods-received note of 3.
    screen->openReceiptEntry();
    PhieuNhapHangScreen *entry = waitFor<PhieuNhapHangScreen>();
    QPointer<PhieuNhapHangScreen> entryGuard(entry);
    entry->pickProduct();
    ProductPickerSheet *picker = waitFor<ProductPickerSheet>();
    QWidget *row = picker->rowOf(QString::fromUtf8("Cà phê sữa"));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return entry->lineCards().size() == 1; }));
    entry->lineCards()[0]->quantityField()->setText(QStringLiteral("3"));
    // The same cost as the product already has, so the value stays quantity times 36000: 7 + 3 =
    // 10 cups make 360 K.
    entry->lineCards()[0]->unitCostField()->setText(QStringLiteral("36000"));
    entry->submit();
    ASSERT_TRUE(waitUntil([&] { return entryGuard.isNull() || !entryGuard->isVisible(); }));
    ASSERT_TRUE(shows("Tồn: 10 ly | 360 K Đ | 360 K Đ", 10)) << seen();

    // The note cancelled: its 3 go back.
    const QString noteId = scalar(QStringLiteral("SELECT id FROM public.purchase_orders WHERE store_id = $1"), {store});
    const std::optional<PurchaseOrderModel> note =
        runSync(env.container().read(khoRepositoryProvider)->fetchPurchaseOrderById(noteId));
    ASSERT_TRUE(note);
    auto *detail = new PoDetailScreen(*note);
    QPointer<PoDetailScreen> detailGuard(detail);
    window.nav->push(detail);
    ASSERT_TRUE(waitUntil([&] { return !detail->isLoading(); }));
    detail->confirmCancel();
    QPushButton *yes = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->isVisible() && b->text().trimmed() == QString::fromUtf8("Huỷ phiếu")) yes = b;
        return yes != nullptr;
    }));
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return detailGuard.isNull() || !detailGuard->isVisible(); }));
    ASSERT_TRUE(shows("Tồn: 7 ly | 252 K Đ | 252 K Đ", 7)) << seen();
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_stock_moved_here"));
}
