// The product editor offscreen against a recording server: the checks under the fields, one product id across
// retries, the type an edit keeps, hiding, the picture area's search without a configured service, and the
// topping line of a main product.
#include "InventoryWorld.h"

#include "modules/kho/screens/ProductEditorSheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace app;
using namespace inventorytest;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::waitUntil;

namespace {

class Editor : public InventoryWorld {
protected:
    // Without a product the sheet adds a new one; with a product it edits that one. Null comes
    // back, with a failure already recorded, when no sheet shows in time, so callers that go on to
    // use it assert it first.
    ProductEditorSheet *openEditor(std::optional<StockItem> product) {
        ProductEditorSheet::open(page(), std::move(product));
        return waitFor<ProductEditorSheet>();
    }
    static void typeInto(QLineEdit *field, const QString &text) { field->setText(text); }
};

// The message in this body is what the sheet must show after its own prefix, "Lỗi: " or "Lỗi lưu:
// ".
Reply serverError() { return Reply::json(Json{{"code", "XX000"}, {"message", "máy chủ bận"}}, 503); }

} // namespace

TEST_F(Editor, AddingChecksTheFieldsAndKeepsOneIdAcrossRetries) {
    int posts = 0;
    // The first POST fails with 503 and each later one succeeds with 201 and an empty body. Other
    // methods get the plain default reply and do not count.
    answer(QStringLiteral("/rest/v1/products"), [&](const Recorded &r) {
        if (r.method != "POST") return Reply{};
        return ++posts == 1 ? serverError() : Reply{201, "", "application/json"};
    });
    ProductEditorSheet *sheet = openEditor(std::nullopt);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->saveButton()->text(), QString::fromUtf8("Thêm sản phẩm"));
    // In a price the dot only groups thousands, so "12.5" is refused while "1.500.000" below is
    // 1500000. A quantity may have decimals, and its "1,5" becomes 1.5.
    typeInto(sheet->priceField(), QStringLiteral("12.5"));
    typeInto(sheet->minStockField(), QStringLiteral("abc"));
    // All three errors stand as soon as save() returns and no saving begins, so nothing has to be
    // waited for.
    sheet->save();
    EXPECT_EQ(sheet->fieldError(QStringLiteral("name")), QString::fromUtf8("Vui lòng nhập tên"));
    EXPECT_EQ(sheet->fieldError(QStringLiteral("price")), QString::fromUtf8("Giá không hợp lệ"));
    EXPECT_EQ(sheet->fieldError(QStringLiteral("minStock")), QString::fromUtf8("Số lượng không hợp lệ"));
    EXPECT_FALSE(sheet->isSaving());
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_editor_errors"));

    typeInto(sheet->nameField(), QString::fromUtf8("Bánh flan"));
    typeInto(sheet->priceField(), QStringLiteral("1.500.000"));
    typeInto(sheet->minStockField(), QStringLiteral("1,5"));
    sheet->tapChip(QStringLiteral("category"), QString::fromUtf8("Tráng miệng"));
    sheet->tapChip(QStringLiteral("unit"), QStringLiteral("cái"));
    sheet->save();
    // The refused save ends with the sheet still open and the typed name in place, ready for
    // another try.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving(); }));
    EXPECT_TRUE(sheet->imageSection()->errorText().startsWith(QString::fromUtf8("Lỗi lưu: máy chủ bận"))) << sheet->imageSection()->errorText().toStdString();
    EXPECT_EQ(sheet->nameField()->text(), QString::fromUtf8("Bánh flan"));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_editor_save_error"));

    // The sheet is deleted after a successful save. The QPointer turns null at that moment, which
    // is the sign waited for; the plain pointer must not be used after it.
    QPointer<ProductEditorSheet> guard(sheet);
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Đã thêm \"Bánh flan\""));
    const QList<Recorded> sent = requestsTo(QStringLiteral("/rest/v1/products"), "POST");
    // Two requests for three calls of save(): the one with field errors sent nothing.
    ASSERT_EQ(sent.size(), 2);
    // Both tries carry the id made for this sheet, so a first write that did reach the store would
    // not become a second product on the retry.
    EXPECT_EQ(sent[0].json()["id"], sent[1].json()["id"]);
    const Json row = sent[1].json();
    EXPECT_EQ(row["sell_price"], 1500000);
    EXPECT_EQ(row["min_stock"], 1.5); // a quantity keeps its decimals
    EXPECT_EQ(row["category"], "Tráng miệng");
    EXPECT_EQ(row["unit"], "cái");
    // No chip was tapped for the type or the station, so these two are what a new product gets by
    // default.
    EXPECT_EQ(row["product_type"], "finished");
    EXPECT_EQ(row["station_code"], "bep_nong");
    EXPECT_EQ(row["store_id"], kStore.toStdString());
}

TEST_F(Editor, AnEditKeepsASemiFinishedTypeAndWritesTheWholeRow) {
    // The category is the one for ingredients, yet the type must stay "semi_finished": an edit
    // must not work out the type again from the category.
    StockItem item = stockItem(7, QString::fromUtf8("Nước dùng"), 4, 2, QStringLiteral("semi_finished"));
    item.category = QString::fromUtf8("Nguyên liệu");
    item.sellPrice = 30000;
    // This differs from the "bep_nong" a new product gets, but the same "Bếp Nóng" chip shows as
    // chosen. The stored code has to go back as it was, not be swapped for the chip's own.
    item.stationCode = QStringLiteral("nong");
    item.imageUrl = QStringLiteral("http://127.0.0.1:9/none.png");
    // Takes the place of the 2 given above, to check that a decimal minimum fills its field as
    // "1.5" and is sent back as the number 1.5.
    item.minStock = 1.5;
    ProductEditorSheet *sheet = openEditor(item);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->priceField()->text(), QStringLiteral("30000"));
    EXPECT_EQ(sheet->minStockField()->text(), QStringLiteral("1.5"));
    EXPECT_EQ(sheet->priceLabel(), QString::fromUtf8("Giá bán (đ) — không bắt buộc"));
    EXPECT_EQ(sheet->selectedChip(QStringLiteral("station")), QString::fromUtf8("Bếp Nóng"));
    EXPECT_EQ(sheet->headerName(), QString::fromUtf8("Nước dùng"));
    typeInto(sheet->nameField(), QString::fromUtf8("Nước dùng bò"));
    EXPECT_EQ(sheet->headerName(), QString::fromUtf8("Nước dùng")); // the header keeps the opening name
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_editor_edit"));
    QPointer<ProductEditorSheet> guard(sheet);
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    // An edit is a PATCH, where adding was a POST. It carries the untouched fields too, so a field
    // left out of the sheet's row would show here.
    const QList<Recorded> sent = requestsTo(QStringLiteral("/rest/v1/products"), "PATCH");
    ASSERT_EQ(sent.size(), 1);
    const Json f = sent[0].json();
    EXPECT_EQ(f["product_type"], "semi_finished");
    EXPECT_EQ(f["station_code"], "nong"); // unchanged unless a chip is tapped
    EXPECT_EQ(f["name"], "Nước dùng bò");
    EXPECT_EQ(f["image_url"], "http://127.0.0.1:9/none.png");
    EXPECT_EQ(f["min_stock"], 1.5);
    // The message uses the newly typed name, unlike the header, which kept the old one.
    EXPECT_EQ(snack(), QString::fromUtf8("✅ Cập nhật \"Nước dùng bò\" thành công"));
}

TEST_F(Editor, AFailedHideShowsItsError) {
    // Only the PATCH fails, because that is the request hiding a product sends. The reads the
    // sheet makes on opening still get an ordinary reply.
    answer(QStringLiteral("/rest/v1/products"), [](const Recorded &r) { return r.method == "PATCH" ? serverError() : Reply{}; });
    ProductEditorSheet *sheet = openEditor(stockItem(8, QStringLiteral("Bia"), 1, 0));
    sheet->confirmDelete();
    QPushButton *yes = nullptr;
    // The dialog's button is found by its text. The sheet's own delete button is ruled out by its
    // object name, as a click there would not confirm anything.
    ASSERT_TRUE(waitUntil([&] {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->isVisible() && b->text() == QString::fromUtf8("Xoá") && b->objectName() != QLatin1String("deleteProduct")) {
                yes = b;
                return true;
            }
        return false;
    }));
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet->imageSection()->errorText().isEmpty(); }));
    EXPECT_TRUE(sheet->imageSection()->errorText().startsWith(QString::fromUtf8("Lỗi: máy chủ bận"))) << sheet->imageSection()->errorText().toStdString();
    // A failed hide must also end the busy state, or the sheet could not be used for another try.
    EXPECT_FALSE(sheet->isSaving());
}

TEST_F(Editor, ChipsFollowTheirRules) {
    ProductEditorSheet *sheet = openEditor(std::nullopt);
    // Choosing this category does two things: it sets the topping flag and puts "viên" first among
    // the units.
    sheet->tapChip(QStringLiteral("category"), QStringLiteral("Topping"));
    EXPECT_TRUE(sheet->isTopping());
    EXPECT_EQ(sheet->chips(QStringLiteral("unit")).first(), QString::fromUtf8("viên"));
    EXPECT_FALSE(sheet->isLinkSectionShown()); // only while editing
    // While the flag is on, one tap sets both the product's unit and the topping's unit.
    sheet->tapChip(QStringLiteral("unit"), QStringLiteral("ml"));
    EXPECT_EQ(sheet->unit(), QStringLiteral("ml"));
    EXPECT_EQ(sheet->toppingUnit(), QStringLiteral("ml"));
    // The name is trimmed before it is kept and chosen.
    sheet->addCustomCategory(QString::fromUtf8(" Hải sản "));
    EXPECT_TRUE(sheet->isTopping()); // a custom category leaves the flag on
    EXPECT_EQ(sheet->category(), QString::fromUtf8("Hải sản"));
    // A tap on a fixed category other than "Topping" clears the flag, unlike a custom one.
    sheet->tapChip(QStringLiteral("category"), QString::fromUtf8("Đồ uống"));
    EXPECT_FALSE(sheet->isTopping());
    sheet->addCustomCategory(QString::fromUtf8("Món nướng"));
    EXPECT_EQ(sheet->customCategories(), (QStringList{QString::fromUtf8("Hải sản"), QString::fromUtf8("Món nướng")}));
    // "Món nướng" was the chosen category, being the last one added. Removing it leaves nothing
    // chosen; the sheet does not go back to "Hải sản".
    sheet->removeCustomCategory(QString::fromUtf8("Món nướng"));
    EXPECT_TRUE(sheet->category().isEmpty());
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_editor_chips"));
}

// A category typed into "Thêm" that the sheet already shows, in either accent form, is that chip: chosen, never a
// second chip of the same name.
TEST_F(Editor, ATypedCategoryThatIsThereIsChosen) {
    // Decomposed form splits an accented letter into a base letter and its marks: "ả" is one
    // character composed and two decomposed. QString's == compares the characters as stored, so
    // both forms look the same on screen and still count as different.
    const auto nfd = [](const char *text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_D); };
    StockItem crab = stockItem(13, QString::fromUtf8("Cua rang"), 5, 0);
    crab.category = nfd("Hải sản"); // stored decomposed by an older device
    feed().items = {crab};
    refreshFeed();
    ProductEditorSheet *sheet = openEditor(std::nullopt);
    // The chip keeps the form the product was stored with; it is not turned into the composed one.
    ASSERT_TRUE(waitUntil([&] { return sheet->customCategories() == QStringList{nfd("Hải sản")}; }))
        << sheet->customCategories().join(", ").toStdString();
    // Taken once, before the cases run: each of them must leave this very list, in the same order.
    const QStringList chips = sheet->chips(QStringLiteral("category"));
    const struct {
        QString typed;
        QString chosen;
    } cases[] = {
        {QString::fromUtf8("Hải sản"), nfd("Hải sản")},                 // composed, the chip decomposed
        {nfd("Đồ uống"), QString::fromUtf8("Đồ uống")},                 // a fixed chip, typed decomposed
        {QString::fromUtf8(" Đồ uống "), QString::fromUtf8("Đồ uống")}, // as shown
        {QString::fromUtf8("Tráng miệng"), QString::fromUtf8("Tráng miệng")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        sheet->addCustomCategory(c.typed);
        // What is chosen is the chip's own spelling, not the typed one. In the first case a
        // composed name goes in and the decomposed one comes out, so the new product falls under
        // the same category as the old one.
        EXPECT_EQ(sheet->category(), c.chosen);
        EXPECT_EQ(sheet->selectedChip(QStringLiteral("category")), c.chosen);
        EXPECT_EQ(sheet->chips(QStringLiteral("category")), chips) << "no second chip";
    }
}

TEST_F(Editor, TheSearchNeedsANameAndAConfiguredService) {
    ProductEditorSheet *sheet = openEditor(std::nullopt);
    sheet->dishSearch().setBaseUrl(QString());
    // Spaces alone count as no name. This check comes before the one for the service, so the
    // message is about the name although the base URL is already unset.
    typeInto(sheet->nameField(), QStringLiteral("   "));
    sheet->searchImage();
    EXPECT_EQ(sheet->imageSection()->errorText(), QString::fromUtf8("Nhập tên sản phẩm trước"));
    typeInto(sheet->nameField(), QString::fromUtf8("Phở"));
    sheet->searchImage();
    // The missing service is reported once the search has ended, so the test waits for the
    // searching state to clear before it reads the text.
    ASSERT_TRUE(waitUntil([&] { return !sheet->imageState().searching; }));
    EXPECT_EQ(sheet->imageSection()->errorText(), QString::fromUtf8("Chưa cấu hình dịch vụ tìm ảnh món"));
    EXPECT_TRUE(requestsTo(QStringLiteral("/api/recipes/")).isEmpty());
}

TEST_F(Editor, NoCameraSaysSo) {
    env.fake().cameraAvailable = false;
    ProductEditorSheet *sheet = openEditor(std::nullopt);
    // The argument asks for the camera rather than the library. The fake device has none, so the
    // sheet must explain that and point to the library.
    sheet->pickImage(true);
    ASSERT_TRUE(waitUntil([&] { return !sheet->imageSection()->errorText().isEmpty(); }));
    EXPECT_EQ(sheet->imageSection()->errorText(), QString::fromUtf8("Máy này không có camera — hãy chọn ảnh từ Thư viện"));
}

TEST_F(Editor, AFailedToppingReadIsNotAZeroCount) {
    // Only the read fails. Without this route the default reply would pass for a product with no
    // toppings, which is the very thing the line must not claim after an error.
    answer(QStringLiteral("/rest/v1/products"), [](const Recorded &r) { return r.method == "GET" ? serverError() : Reply{}; });
    // An existing product is needed, as the link section shows only while editing.
    ProductEditorSheet *sheet = openEditor(stockItem(9, QString::fromUtf8("Trà sữa"), 5, 0));
    ASSERT_TRUE(waitUntil([&] { return sheet->linkedLine().startsWith(QStringLiteral("Lỗi")); }));
    EXPECT_TRUE(sheet->linkedLine().startsWith(QString::fromUtf8("Lỗi: máy chủ bận"))) << sheet->linkedLine().toStdString();
}

// "Thêm danh mục mới": the field takes the keyboard as the dialog shows; "Thêm" with a blank name says what is
// missing, in a place kept for it (nothing moves under the pointer), and stays open; a category added with one product is offered to the next one (the stock list reads again
// after the save), and so are the categories the store's products already use.
TEST_F(Editor, ANewCategoryIsTypedChecksItsNameAndIsOfferedToTheNextProduct) {
    // Its category is not one of the sheet's fixed chips, so it must be offered as a custom one.
    // The other product's "Đồ ăn" must not be, as the full list checked near the end shows.
    StockItem shrimp = stockItem(11, QString::fromUtf8("Tôm hấp"), 5, 0);
    shrimp.category = QString::fromUtf8("Món hấp");
    feed().items = {stockItem(10, QString::fromUtf8("Phở bò"), 5, 0), shrimp};
    refreshFeed();
    ProductEditorSheet *sheet = openEditor(std::nullopt);
    sheet->askCustomCategory();
    QLineEdit *field = waitFor<QLineEdit>("newCategoryField");
    ASSERT_TRUE(field);
    // Lets the dialog settle, so that the focus it asks for is in place when it is read.
    QApplication::processEvents();
    // focusWidget() names the child that holds the window's focus even when the window itself is
    // not active, which an offscreen window may not be.
    EXPECT_EQ(window.focusWidget(), field) << "the field has no focus: typing is lost";
    QPushButton *add = nullptr; // the dialog's "Thêm" (the sheet's chip reads "+ Thêm")
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == QString::fromUtf8("Thêm")) add = b;
    ASSERT_TRUE(add);
    // Both places are taken in window coordinates before any message shows, to compare with after
    // each click.
    const QPoint addAt = add->mapTo(&window, QPoint(0, 0));
    const QPoint fieldAt = field->mapTo(&window, QPoint(0, 0));
    // The empty name checks the message when it first appears; the spaces check it when it is
    // already there.
    for (const char *blank : {"", "   "}) {
        SCOPED_TRACE(blank);
        field->setText(QString::fromLatin1(blank));
        QTest::mouseClick(add, Qt::LeftButton);
        // Gives a pending layout the chance to run; without it a moved button would go unnoticed.
        QApplication::processEvents();
        EXPECT_TRUE(field->isVisible()) << "a blank name closed the dialog";
        EXPECT_EQ(add->mapTo(&window, QPoint(0, 0)), addAt) << "the message moved the button under the pointer";
        EXPECT_EQ(field->mapTo(&window, QPoint(0, 0)), fieldAt);
        auto *error = find<QLabel>("newCategoryError");
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), QString::fromUtf8("Vui lòng nhập tên danh mục"));
    }
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_editor_category_missing"));
    field->clear();
    for (const QChar c : QString::fromUtf8("Hải sản")) { // typed at the keyboard: to the widget with the focus
        // The line edit takes the letter from the event's text, so the key code can stay unknown
        // for accented letters. Sending to the focus widget also proves that the field still has
        // the focus after the clicks on the button.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(window.focusWidget(), &press);
    }
    EXPECT_EQ(field->text(), QString::fromUtf8("Hải sản"));
    EXPECT_FALSE(find<QLabel>("newCategoryError")->isVisible()) << "typing clears the message";
    QTest::mouseClick(add, Qt::LeftButton);
    // Adding a category also chooses it for the product being made.
    ASSERT_TRUE(waitUntil([&] { return sheet->category() == QString::fromUtf8("Hải sản"); }));
    EXPECT_TRUE(sheet->chips(QStringLiteral("category")).contains(QString::fromUtf8("Hải sản")));
    // The categories of the store's products come from the stock list, which may arrive later than
    // the sheet, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return sheet->customCategories().contains(QString::fromUtf8("Món hấp")); }))
        << "a category of the store's products is not offered";

    typeInto(sheet->nameField(), QString::fromUtf8("Mực nướng"));
    typeInto(sheet->priceField(), QStringLiteral("120000"));
    // What the store holds once the product is written; the stock list shows it only when it reads again.
    StockItem squid = stockItem(12, QString::fromUtf8("Mực nướng"), 0, 0);
    squid.category = QString::fromUtf8("Hải sản");
    // refreshFeed() is not called after this, so the next sheet can offer "Hải sản" only if the
    // save itself makes the stock list read again.
    feed().items << squid;
    QPointer<ProductEditorSheet> guard(sheet);
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/products"), "POST").last().json()["category"], "Hải sản");

    ProductEditorSheet *next = openEditor(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return next->customCategories().contains(QString::fromUtf8("Hải sản")); }))
        << next->customCategories().join(", ").toStdString();
    // The shrimp with "Món hấp" stands before the squid in the feed, yet "Hải sản" comes first, so
    // the chips do not follow the order of the products.
    EXPECT_EQ(next->customCategories(), (QStringList{QString::fromUtf8("Hải sản"), QString::fromUtf8("Món hấp")}));
    EXPECT_TRUE(next->category().isEmpty()) << "offered, not chosen";
    next->removeCustomCategory(QString::fromUtf8("Món hấp"));
    // The shrimp is still in the feed, so the new read brings "Món hấp" again. The sheet has to
    // remember the removal and not rebuild its chips from the products alone.
    refreshFeed();
    QApplication::processEvents();
    EXPECT_EQ(next->customCategories(), QStringList{QString::fromUtf8("Hải sản")}) << "a removed chip stays removed";
}
