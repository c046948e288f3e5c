// A note's detail page and its edit sheet against a real back end: a note cancelled elsewhere, a cancellation
// with its reason (stock back), the stock-check refusal shown as it is, a failed read and its retry; the edit
// sheet's chips, "Không rõ", the free-text supplier and a failing save that keeps the sheet.
#include "PurchasingWorld.h"
#include "modules/kho/screens/PoDetailScreen.h"
#include "modules/kho/screens/PoEditSheet.h"
#include "modules/kho/widgets/KhoChip.h"
#include "platform/ui/BottomSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

using namespace purchasing;
using testsupport::saveScreenshot;
using testsupport::waitUntil;

namespace {

// Loading also ends when the read fails, so this serves the failure test too. EXPECT is used
// because gtest's ASSERT macros need a function that returns void.
PoDetailScreen *openDetail(testsupport::NavigatorWindow &window, const PurchaseOrderModel &po) {
    auto *page = new PoDetailScreen(po);
    window.nav->push(page);
    EXPECT_TRUE(waitUntil([&] { return !page->isLoading(); })) << "the note's page still loads";
    return page;
}

// The text must match exactly; a missing chip gives nullptr.
KhoChip *chipNamed(PoEditSheet *sheet, const QString &name) {
    for (KhoChip *chip : sheet->chips())
        if (chip->text() == name) return chip;
    return nullptr;
}

} // namespace

TEST_F(PurchasingLive, DetailShowsANoteCancelledElsewhereAndCancelsWithAReason) {
    const QString beans = product(QStringLiteral("Hạt cà phê"), QStringLiteral("ingredient"), 0);
    const PurchaseOrderModel gone = note({line(beans, QStringLiteral("Hạt cà phê"), 1, 1000)});
    // The cancellation goes through the repository and not the page, so the copy held in gone
    // stays out of date, as it would after a change made on another device.
    testsupport::runSync(env.container().read(khoRepositoryProvider)->cancelPurchaseOrder(gone.id, std::nullopt));
    PoDetailScreen *page = openDetail(window, gone); // the list's copy still says "received"
    EXPECT_EQ(page->statusChip()->text(), QStringLiteral("Đã huỷ"));
    // The two buttons are withdrawn differently on a cancelled note: the edit button exists but is
    // hidden, the cancel button is not there at all.
    EXPECT_FALSE(page->editButton()->isVisible());
    EXPECT_EQ(page->cancelButton(), nullptr);
    saveScreenshot(&window, QStringLiteral("purchasing_detail_cancelled"));
    window.nav->pop();

    const PurchaseOrderModel po = note({line(beans, QStringLiteral("Hạt cà phê"), 2.5, 25000.9)});
    // The first note's 1 kg went in and was taken out again by its cancellation, so 0 + 1 - 1 +
    // 2.5 leaves exactly this note's quantity.
    EXPECT_EQ(scalar(QStringLiteral("SELECT stock_qty::text FROM public.products WHERE id = $1"), {beans}), QStringLiteral("2.5"));
    page = openDetail(window, po);
    // The page is deleted once the cancellation succeeds. The guarded pointer turns null at that
    // moment, which is the signal waited for below; page itself must not be used after that.
    QPointer<PoDetailScreen> guard(page);
    EXPECT_EQ(page->statusChip()->text(), QStringLiteral("Đã nhập"));
    EXPECT_EQ(page->lineTexts(), QStringList{QStringLiteral("Hạt cà phê|2.5 × 25,000đ")});
    saveScreenshot(&window, QStringLiteral("purchasing_detail"));

    QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
    QPlainTextEdit *reason = waitFor<QPlainTextEdit>();
    ASSERT_EQ(reason->objectName(), QStringLiteral("cancelReason"));
    // The limit must hold for text set in one go, not only for typing: of 250 characters, 200
    // remain.
    reason->setPlainText(QString(250, QLatin1Char('x')));
    EXPECT_EQ(reason->toPlainText().size(), 200);
    // The spaces around the reason must be gone from the message shown afterwards.
    reason->setPlainText(QStringLiteral("  hàng lỗi  "));
    saveScreenshot(&window, QStringLiteral("purchasing_cancel_dialog"));
    QTest::mouseClick(button(QStringLiteral("Huỷ phiếu")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("Đã huỷ phiếu và hoàn kho · Lý do: hàng lỗi"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM public.purchase_orders WHERE id = $1"), {po.id}), QStringLiteral("cancelled"));
    // Cancelling takes the received quantity back out of stock: 2.5 - 2.5 = 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT stock_qty::text FROM public.products WHERE id = $1"), {beans}), QStringLiteral("0"));
}

TEST_F(PurchasingLive, DetailShowsTheStockRefusalAsItIsAndRetriesAFailedRead) {
    const QString milk = product(QStringLiteral("Sữa"), QStringLiteral("purchased"), 0);
    const PurchaseOrderModel po = note({line(milk, QStringLiteral("Sữa"), 3, 30000)});
    // The stock is forced down to 1 as if 2 of the 3 had been used. Cancelling would need 1 - 3 =
    // -2, so the back end refuses.
    be->exec(QStringLiteral("UPDATE public.products SET stock_qty = 1 WHERE id = '%1'").arg(milk));
    PoDetailScreen *page = openDetail(window, po);
    QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("Huỷ phiếu")), Qt::LeftButton);
    // Both conditions are needed, so that the checks below see the message and also a page that
    // has finished its attempt.
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty() && !page->isCancelling(); }));
    // The refusal is a sentence meant for the user, so it is shown without the "Lỗi" prefix that
    // other failures carry.
    EXPECT_FALSE(snack().startsWith(QStringLiteral("Lỗi"))) << snack().toStdString();
    EXPECT_TRUE(snack().contains(QStringLiteral("không đủ để hoàn kho"))) << snack().toStdString();
    EXPECT_TRUE(page->isVisible());
    // The refused cancellation must leave the note as received, not half cancelled.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM public.purchase_orders WHERE id = $1"), {po.id}), QStringLiteral("received"));
    saveScreenshot(&window, QStringLiteral("purchasing_cancel_refused"));
    window.nav->pop();

    // The back end stops before the page opens, so the page's first read of the lines is the one
    // that fails.
    be->stop();
    page = openDetail(window, po);
    EXPECT_TRUE(page->itemsMessage().startsWith(QStringLiteral("Lỗi: "))) << page->itemsMessage().toStdString();
    saveScreenshot(&window, QStringLiteral("purchasing_detail_read_failed"));
    // The back end must be running again before the retry is clicked, or the second read would
    // fail as well.
    be->start();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("retryLoad")), Qt::LeftButton);
    // Waiting for the lines as well as for the end of loading makes sure the retry brought data
    // and did not merely finish.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && !page->lineTexts().isEmpty(); }));
    EXPECT_TRUE(page->itemsMessage().isEmpty());
}

TEST_F(PurchasingLive, EditSheetChoosesSuppliersKeepsItsInputOnFailureAndTakesFreeText) {
    const QString sugar = product(QStringLiteral("Đường"), QStringLiteral("ingredient"), 0);
    const QString an = supplier(QStringLiteral("Rau An"));
    supplier(QStringLiteral("Đà Lạt Farm"));
    // The note starts with both a supplier name and that supplier's id, which matters for the
    // check on supplier_id further down.
    const PurchaseOrderModel po = note({line(sugar, QStringLiteral("Đường"), 1, 5000)}, QStringLiteral("Rau An"), an);
    PoDetailScreen *page = openDetail(window, po);

    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    PoEditSheet *sheet = waitFor<PoEditSheet>();
    // Two suppliers plus the "Không rõ" chip make three. The count is asserted first because the
    // chips are then read by index.
    ASSERT_EQ(sheet->chips().size(), 3);
    EXPECT_EQ(sheet->chips()[0]->text(), QStringLiteral("Không rõ"));
    EXPECT_TRUE(chipNamed(sheet, QStringLiteral("Rau An"))->isMarked());
    // While there are suppliers to choose from, the sheet has no free-text field.
    EXPECT_EQ(sheet->supplierField(), nullptr);
    sheet->noteField()->setPlainText(QStringLiteral("  giao trễ  "));
    QTest::mouseClick(chipNamed(sheet, QStringLiteral("Đà Lạt Farm")), Qt::LeftButton);
    saveScreenshot(&window, QStringLiteral("purchasing_edit_sheet"));
    // A successful save closes and deletes the sheet, so the pointer turning null means the save
    // went through.
    QPointer<PoEditSheet> guard(sheet);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("Đã cập nhật phiếu ") + po.poNumber);
    Json row = be->query(QStringLiteral("SELECT note, supplier_name, supplier_id FROM public.purchase_orders WHERE id = $1"), {po.id})[0];
    EXPECT_EQ(row["note"], "giao trễ");
    EXPECT_EQ(row["supplier_name"], "Đà Lạt Farm");
    // The old id belonged to "Rau An"; kept beside the new name, it would tie the note to the
    // wrong supplier.
    EXPECT_TRUE(row["supplier_id"].is_null());
    // The open page must take over the saved values itself, since it is not opened again here.
    EXPECT_EQ(page->po().supplierName.value_or(QString()), QStringLiteral("Đà Lạt Farm"));

    // "Không rõ": no supplier name, and no row for it on the page.
    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    sheet = waitFor<PoEditSheet>();
    QTest::mouseClick(sheet->chips()[0], Qt::LeftButton);
    guard = sheet;
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    // Qt treats a null string and an empty one as equal, so this holds whether the column is null
    // or blank.
    EXPECT_EQ(scalar(QStringLiteral("SELECT supplier_name FROM public.purchase_orders WHERE id = $1"), {po.id}), QString());
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("supplierRow")), nullptr);

    // A failing save keeps the sheet open with what was typed.
    be->exec(QStringLiteral("CREATE FUNCTION public.test_refuse_po() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                            " RAISE EXCEPTION 'khoá thử'; END $$;"
                            " CREATE TRIGGER test_refuse_po BEFORE UPDATE ON public.purchase_orders FOR EACH ROW"
                            " WHEN (OLD.id = '%1') EXECUTE FUNCTION public.test_refuse_po();")
                 .arg(po.id));
    // The trigger now refuses each update of this one note, so the save fails in the back end
    // after the form has been accepted; other notes are not affected.
    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    sheet = waitFor<PoEditSheet>();
    sheet->noteField()->setPlainText(QStringLiteral("ghi chú mới"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The sheet is expected to survive this time, so the wait is for the end of saving and not for
    // its deletion.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving(); }));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Lỗi: "))) << snack().toStdString();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->noteField()->toPlainText(), QStringLiteral("ghi chú mới"));
    // The page has a saving state of its own, which must end on failure too.
    EXPECT_FALSE(page->isSaving());
    saveScreenshot(&window, QStringLiteral("purchasing_edit_failed"));
    // The trigger goes first, because PostgreSQL will not drop a function that a trigger still
    // uses. Both must be gone before the last save of this test can succeed.
    be->exec(QStringLiteral("DROP TRIGGER test_refuse_po ON public.purchase_orders; DROP FUNCTION public.test_refuse_po();"));
    guard = sheet;
    // Closing the sheet drops the unsaved note text, so the next sheet starts from the stored
    // values.
    platform::ui::closeSheet(sheet);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));

    // No suppliers left: the name is typed.
    be->exec(QStringLiteral("UPDATE public.suppliers SET is_deleted = true WHERE store_id = '%1'").arg(store));
    // The sheet is opened anew so that it is built from the supplier list as it is now, with each
    // supplier marked deleted.
    QTest::mouseClick(page->editButton(), Qt::LeftButton);
    sheet = waitFor<PoEditSheet>();
    ASSERT_NE(sheet->supplierField(), nullptr);
    // Without suppliers even the "Không rõ" chip is gone, and the text field is the only way to
    // name one.
    EXPECT_TRUE(sheet->chips().isEmpty());
    // The typed name is stored without its outer spaces, as the final query shows.
    sheet->supplierField()->setText(QStringLiteral("  Chợ Bình Điền "));
    saveScreenshot(&window, QStringLiteral("purchasing_edit_free_text"));
    guard = sheet;
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT supplier_name FROM public.purchase_orders WHERE id = $1"), {po.id}),
              QStringLiteral("Chợ Bình Điền"));
}
