// The goods-received entry page driven like a user: the picker, the line cards, supplier, day and invoice, the
// refused quantity, a save while the back end is down and again after it is back (one note, under the number
// shown), and the camera that is not there.
#include "PurchasingWorld.h"
#include "modules/kho/screens/PhieuNhapHangScreen.h"
#include "modules/kho/screens/PoLineCard.h"
#include "modules/kho/screens/ProductPickerSheet.h"
#include "modules/kho/widgets/KhoChip.h"
#include "modules/kho/widgets/KhoPageBar.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

using namespace purchasing;
using testsupport::saveScreenshot;
using testsupport::waitUntil;

namespace {

// An ASSERT in a void helper only leaves the helper, not the calling test, so callers still have
// to wait for the new line card before they use it.
void pickFromPicker(ProductPickerSheet *picker, const QString &name) {
    QWidget *row = picker->rowOf(name);
    ASSERT_NE(row, nullptr) << name.toStdString();
    QTest::mouseClick(row, Qt::LeftButton);
}

// Sends real key events, so the field's own formatting and refusals run after each character, as
// they would for a user. An empty text just leaves the field cleared.
void retype(QLineEdit *field, const QString &text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

// One page is carried through the whole visit, so the steps depend on each other: the quantities,
// costs, supplier and day set on the way are the values checked in the database at the end.
TEST_F(PurchasingLive, EntrySavesOneNoteUnderTheNumberShownEvenAfterAFailedTry) {
    // The price has a fraction on purpose: it shows further down whether the cost field cuts it
    // off or rounds it.
    const QString coffee = product(QStringLiteral("Cà phê"), QStringLiteral("ingredient"), 2, 12345.67);
    const QString milk = product(QStringLiteral("Sữa tươi"), QStringLiteral("purchased"), 0);
    product(QStringLiteral("Trà"), QStringLiteral("finished"), -2.5);
    const QString supplierId = supplier(QStringLiteral("Rau An"));

    auto *entry = new PhieuNhapHangScreen;
    // Turns null when the page is deleted, which is how the test learns that a save closed it.
    QPointer<PhieuNhapHangScreen> guard(entry);
    window.nav->push(entry);
    QPushButton *add = entry->findChild<QPushButton *>(QStringLiteral("addProduct"));
    // One supplier was made but two chips are expected, so the row holds one chip that is not a
    // supplier made here.
    ASSERT_TRUE(waitUntil([&] { return add->isVisible() && entry->supplierChips().size() == 2; }));
    EXPECT_TRUE(entry->findChild<KhoPageBar *>()->subtitle()->text() == entry->numberShown());
    saveScreenshot(&window, QStringLiteral("purchasing_entry_empty"));

    // The picker: neither letter case nor accents matter.
    QTest::mouseClick(add, Qt::LeftButton);
    ProductPickerSheet *picker = waitFor<ProductPickerSheet>();
    // All three product types are offered, and neither a zero nor a negative stock hides a
    // product. The expected order fits both rising stock (-2.5, 0, 2) and newest first.
    EXPECT_EQ(picker->offeredNames(), (QStringList{"Trà", "Sữa tươi", "Cà phê"}));
    QTest::keyClicks(picker->searchField(), QStringLiteral("xyz"));
    EXPECT_TRUE(picker->offeredNames().isEmpty());
    saveScreenshot(&window, QStringLiteral("purchasing_picker_nothing_found"));
    // setText replaces the earlier "xyz"; keyClicks would have typed on after it.
    picker->searchField()->setText(QStringLiteral("ca phe"));
    EXPECT_EQ(picker->offeredNames(), QStringList{"Cà phê"});
    picker->searchField()->setText(QStringLiteral("SUA"));
    EXPECT_EQ(picker->offeredNames(), QStringList{"Sữa tươi"});
    picker->searchField()->setText(QStringLiteral("CÀ"));
    EXPECT_EQ(picker->offeredNames(), QStringList{"Cà phê"});
    saveScreenshot(&window, QStringLiteral("purchasing_picker"));
    QPointer<ProductPickerSheet> pickerGuard(picker);
    pickFromPicker(picker, QStringLiteral("Cà phê"));
    ASSERT_TRUE(waitUntil([&] { return entry->lineCards().size() == 1; }));
    // The sheet may be hidden first and deleted later, so either counts as closed. Without this
    // wait the next waitFor could return the old sheet while it is still visible.
    ASSERT_TRUE(waitUntil([&] { return pickerGuard.isNull() || !pickerGuard->isVisible(); }));

    entry->pickProduct();
    picker = waitFor<ProductPickerSheet>();
    EXPECT_EQ(picker->offeredNames(), (QStringList{"Trà", "Sữa tươi"})); // the line's product is left out
    pickFromPicker(picker, QStringLiteral("Sữa tươi"));
    ASSERT_TRUE(waitUntil([&] { return entry->lineCards().size() == 2; }));

    // Cards come in the order of picking: coffee, then milk. Both pointers are used until the
    // save, so the cards must not be rebuilt while their fields are edited.
    PoLineCard *first = entry->lineCards()[0];
    PoLineCard *second = entry->lineCards()[1];
    // The fraction is cut off, not rounded: rounding 12345.67 would show 12,346.
    EXPECT_EQ(first->unitCostField()->text(), QStringLiteral("12,345"));
    EXPECT_EQ(first->referenceText(), QStringLiteral("↑ Lần trước: 12 K Đ"));
    // Milk was made with the default cost of 0, which counts as no earlier price: nothing is
    // filled in and no reference is shown.
    EXPECT_TRUE(second->unitCostField()->text().isEmpty());
    EXPECT_TRUE(second->referenceText().isEmpty());

    // Typed costs as the cost field shows them, the caret at the end.
    const std::pair<const char *, const char *> costs[] = {{"9876543", "9,876,543"}, {"12a3", "123"}, {"1.250.000", "1,250,000"}};
    // A letter is dropped (12a3 gives 123) and dots are taken as grouping, not as a decimal point.
    // Regrouping rewrites the text after a key, so the caret is checked too: if it slipped, the
    // next digit would land in the wrong place.
    for (const auto &[typed, shown] : costs) {
        retype(second->unitCostField(), QString::fromUtf8(typed));
        EXPECT_EQ(second->unitCostField()->text(), QString::fromUtf8(shown)) << typed;
        EXPECT_EQ(second->unitCostField()->cursorPosition(), second->unitCostField()->text().size()) << typed;
    }
    // Twenty nines are typed and fifteen stay.
    retype(second->unitCostField(), QString(20, QLatin1Char('9')));
    EXPECT_EQ(second->unitCostField()->text(), QStringLiteral("999,999,999,999,999")) << "the digits past the limit are refused";
    // With no cost the subtotal is blank rather than zero.
    retype(second->unitCostField(), QString());
    EXPECT_TRUE(second->unitCostField()->text().isEmpty());
    EXPECT_TRUE(second->subtotalText().isEmpty());
    // This cost stays until the save and is part of the total checked below.
    retype(second->unitCostField(), QStringLiteral("1.250.000"));

    // Quantities: "," or "."; the stepper adds exactly one and never goes under 1.
    retype(first->quantityField(), QStringLiteral("1,5"));
    // 1.5 + 1 = 2.5, shown with a dot although a comma was typed.
    QTest::mouseClick(first->plusButton(), Qt::LeftButton);
    EXPECT_EQ(first->quantityField()->text(), QStringLiteral("2.5"));
    // The first click gives 1.5; the second would give 0.5 and is held at 1.
    QTest::mouseClick(first->minusButton(), Qt::LeftButton);
    QTest::mouseClick(first->minusButton(), Qt::LeftButton);
    EXPECT_EQ(first->quantityField()->text(), QStringLiteral("1"));
    retype(first->quantityField(), QStringLiteral("1,5"));
    retype(first->unitCostField(), QStringLiteral("20000"));
    // 1.5 x 20,000 = 30,000, shown in thousands.
    EXPECT_EQ(first->subtotalText(), QStringLiteral("30 K Đ"));

    // A quantity of 0 stops the save.
    retype(second->quantityField(), QStringLiteral("0"));
    entry->submit();
    EXPECT_EQ(snack(), QStringLiteral("Vui lòng nhập số lượng cho tất cả sản phẩm"));
    // Checked without waiting, so the refusal must come before any saving starts.
    EXPECT_FALSE(entry->isSaving());
    retype(second->quantityField(), QStringLiteral("2"));

    // Supplier, day, note.
    for (KhoChip *chip : entry->supplierChips())
        if (chip->text() == QStringLiteral("Rau An")) QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(entry->supplierId().value_or(QString()), supplierId);
    const QDate yesterday = QDate::currentDate().addDays(-1);
    QTest::mouseClick(entry->findChild<QWidget *>(QStringLiteral("dateCard")), Qt::LeftButton);
    QCalendarWidget *calendar = waitFor<QCalendarWidget>();
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate::currentDate());
    // Selecting a day only marks it in the calendar; the page takes it over when the confirm
    // button is clicked.
    calendar->setSelectedDate(yesterday);
    saveScreenshot(&window, QStringLiteral("purchasing_entry_date_picker"));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pickerConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return entry->receiptDate() == QDateTime(yesterday, QTime(0, 0)); }));
    // The number is built from the chosen day and the first four characters of the note's id, so
    // it changes with the day. A note of 5 March 2024 whose id starts with 7f3a would show
    // PO-240305-7F3A.
    EXPECT_EQ(entry->numberShown(), QStringLiteral("PO-") + yesterday.toString(QStringLiteral("yyMMdd")) + QLatin1Char('-') +
                                         entry->noteId().left(4).toUpper());
    EXPECT_EQ(entry->findChild<QLabel *>(QStringLiteral("dateValue"))->text(), yesterday.toString(QStringLiteral("dd/MM/yyyy")));
    entry->findChild<QPlainTextEdit *>(QStringLiteral("noteField"))->setPlainText(QStringLiteral("Giao sáng"));

    // The invoice from the library; the camera is not there.
    env.fake().cameraAvailable = false;
    QTest::mouseClick(entry->findChild<QToolButton *>(QStringLiteral("invoiceCamera")), Qt::LeftButton);
    ASSERT_TRUE(waitSnack(QStringLiteral("Lỗi: Thiết bị không có máy ảnh")));
    EXPECT_FALSE(entry->invoicePath());
    env.fake().nextImage = pictureFile(QStringLiteral("hoa-don.png"));
    QTest::mouseClick(entry->findChild<QToolButton *>(QStringLiteral("invoiceGallery")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return entry->invoicePath().has_value(); }));
    // The size and quality limits are handed to the picker, so they are checked on the recorded
    // call and not on the picture.
    EXPECT_EQ(env.fake().lastArgs(QStringLiteral("pickImage"))["imageQuality"], 80);
    EXPECT_EQ(env.fake().lastArgs(QStringLiteral("pickImage"))["maxWidth"], 1200);
    // 1.5 x 20,000 for coffee plus 2 x 1,250,000 for milk.
    EXPECT_DOUBLE_EQ(entry->total(), 30000 + 2500000);
    saveScreenshot(&window, QStringLiteral("purchasing_entry_filled"));

    // The back end is down: the save fails and the page keeps everything.
    be->stop();
    entry->submit();
    ASSERT_TRUE(waitUntil([&] { return !entry->isSaving(); }, 30000));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Lỗi: "))) << snack().toStdString();
    EXPECT_EQ(entry->lineCards().size(), 2);
    saveScreenshot(&window, QStringLiteral("purchasing_entry_save_failed"));
    be->start();
    // Copied before the retry because the page, and with it these values, is gone once the save
    // succeeds.
    const QString shown = entry->numberShown();
    const QString id = entry->noteId();
    entry->submit();
    // From here on `entry` dangles; only the copies, the snack and the database may be used.
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }, 30000));
    EXPECT_EQ(snack(), QStringLiteral("✅ Nhập hàng thành công — 2 sản phẩm"));

    // The store is new for this test, so a row left by the failed try would make this 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.purchase_orders WHERE store_id = $1"), {store}), QStringLiteral("1"));
    const Json po = be->query(QStringLiteral("SELECT id::text, po_number, supplier_id::text, supplier_name, note, total_amount,"
                                             " invoice_image_url FROM public.purchase_orders WHERE store_id = $1"),
                              {store})[0];
    EXPECT_EQ(po["id"], id.toStdString());
    EXPECT_EQ(po["po_number"], shown.toStdString());
    EXPECT_EQ(po["supplier_id"], supplierId.toStdString());
    EXPECT_EQ(po["supplier_name"], "Rau An");
    EXPECT_EQ(po["note"], "Giao sáng");
    EXPECT_EQ(po["total_amount"], 2530000);
    // The picture is stored under the store's and the note's ids, so the path in the address ties
    // it to this note.
    EXPECT_NE(QString::fromStdString(po["invoice_image_url"].get<std::string>()).indexOf(QStringLiteral("purchase-invoices/") + store + QLatin1Char('/') + id), -1);
    // Ordering by line_no checks that the lines keep the order in which they were picked.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(product_name || ':' || quantity::text || 'x' || unit_cost::text, ',' ORDER BY line_no)"
                                    " FROM public.purchase_items WHERE po_id = $1"),
                     {id}),
              QStringLiteral("Cà phê:1.5x20000,Sữa tươi:2x1250000"));
    // Stock 2 + 1.5 = 3.5, and the latest cost is now the one typed on the note.
    EXPECT_EQ(scalar(QStringLiteral("SELECT stock_qty::text || '|' || cost_price_latest::text FROM public.products WHERE id = $1"), {coffee}),
              QStringLiteral("3.5|20000"));
    // Stock 0 + 2 = 2; a note booked twice would give 4.
    EXPECT_EQ(scalar(QStringLiteral("SELECT stock_qty::text || '|' || cost_price_latest::text FROM public.products WHERE id = $1"), {milk}),
              QStringLiteral("2|1250000"));
}

TEST_F(PurchasingLive, EntryWithoutSuppliersSaysWhereToAddThemAndTellsAMissingInvoice) {
    product(QStringLiteral("Đá"), QStringLiteral("ingredient"), 0);
    auto *entry = new PhieuNhapHangScreen;
    window.nav->push(entry);
    QLabel *none = entry->findChild<QLabel *>(QStringLiteral("noSuppliers"));
    ASSERT_TRUE(waitUntil([&] { return none->isVisible(); }));
    EXPECT_EQ(none->text(), QStringLiteral("Chưa có NCC — vào \"Quản lý\" để thêm"));
    EXPECT_TRUE(entry->supplierChips().isEmpty());
    // With no lines there is nothing to save: the top button is hidden, while the lower one is
    // shown disabled or not yet usable.
    EXPECT_FALSE(entry->findChild<QPushButton *>(QStringLiteral("confirmTop"))->isVisible());
    EXPECT_FALSE(entry->findChild<QPushButton *>(QStringLiteral("submitButton"))->isEnabled());

    // The photo cannot be read when saving: the note is written without it, and the message says so.
    QPointer<PhieuNhapHangScreen> guard(entry);
    ASSERT_TRUE(waitUntil([&] { return entry->findChild<QPushButton *>(QStringLiteral("addProduct"))->isVisible(); }));
    entry->pickProduct();
    ProductPickerSheet *picker = waitFor<ProductPickerSheet>();
    pickFromPicker(picker, QStringLiteral("Đá"));
    ASSERT_TRUE(waitUntil([&] { return entry->lineCards().size() == 1; }));
    const QString gone = pictureFile(QStringLiteral("xoa.png"));
    // The file exists when it is attached and is removed only afterwards, so the page holds a path
    // that fails at the moment of saving.
    entry->setInvoice(gone);
    QFile::remove(gone);
    entry->submit();
    // The page closes all the same: a lost photo does not count as a failed save. The line's cost
    // was left untouched too, and that does not stop the note.
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("✅ Nhập hàng thành công — 1 sản phẩm\n⚠️ Chưa tải được ảnh hoá đơn — thêm lại trong Chỉnh sửa phiếu"));
    // coalesce turns a null address into a word that can be compared as text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT coalesce(invoice_image_url, 'none') FROM public.purchase_orders WHERE store_id = $1"), {store}),
              QStringLiteral("none"));
}
