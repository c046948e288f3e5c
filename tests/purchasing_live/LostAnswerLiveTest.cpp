// The entry page and the supplier form when the answer to a save is lost on its way back: the save landed, the
// page says its outcome is unknown; a retry after an edit never reports the new values as saved (the page says
// what is stored, and the next save is a new note / the stored supplier's update); an unchanged retry succeeds.
// Nothing is written twice.
#include "PurchasingWorld.h"
#include "core/repositories/KeptSave.h"
#include "core/widgets/SaveNotice.h"
#include "modules/kho/screens/PhieuNhapHangScreen.h"
#include "modules/kho/screens/PoLineCard.h"
#include "modules/kho/screens/ProductPickerSheet.h"
#include "modules/kho/screens/SupplierFormScreen.h"
#include "support/TcpProxy.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace purchasing;
using platform::backend::BackendClient;
using testsupport::saveScreenshot;
using testsupport::waitUntil;

namespace {

// Puts a proxy between the app's client and the back end, so that a request can be carried out
// while its answer is dropped. The checks in SQL go through `be` and not through the relayed
// client, so they show what was really stored.
class LostAnswer : public PurchasingLive {
protected:
    // The base constructor has already made the store and installed the direct client. This one
    // signs a second client in as alice for the same store and puts it in place before a test
    // creates its page.
    LostAnswer() {
        relayed = std::make_unique<BackendClient>(QUrl(proxy.url()), QString::fromLatin1(be->anonKey()));
        testsupport::actAs(*relayed, w->aliceToken, store);
        BackendClient::setInstanceForTests(relayed.get());
    }
    // Runs before the members are destroyed, so the shared instance does not point at `relayed`
    // once that is gone.
    ~LostAnswer() override { BackendClient::setInstanceForTests(env.client()); }

    // A label that is missing or hidden reads as an empty text, so comparing with a message also
    // proves that the message is on screen.
    static QString notice(QWidget *form) {
        auto *label = form->findChild<QLabel *>(QLatin1String(widgets::kSaveNoticeName));
        return label && label->isVisible() ? label->text() : QString();
    }
    // Adds one line through the picker and returns only when the card is there and the sheet has
    // closed, so that the next call cannot find the old sheet. A failed ASSERT leaves this helper,
    // not the test.
    void pick(PhieuNhapHangScreen *entry, const QString &name) {
        const int before = int(entry->lineCards().size());
        entry->pickProduct();
        ProductPickerSheet *picker = waitFor<ProductPickerSheet>();
        QPointer<ProductPickerSheet> gone(picker);
        QWidget *row = picker->rowOf(name);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return entry->lineCards().size() == before + 1; }));
        ASSERT_TRUE(waitUntil([&] { return gone.isNull() || !gone->isVisible(); }));
    }

    // Declared before `relayed`, whose address comes from it; members are destroyed in reverse, so
    // the client goes first and the proxy after it.
    testsupport::TcpProxy proxy{be->port()};
    std::unique_ptr<BackendClient> relayed;
};

} // namespace

TEST_F(LostAnswer, ANoteRetriedWithAnotherLineSaysWhatWasSavedAndTheNextSaveIsANewNote) {
    const QString milk = product(QStringLiteral("Sữa"), QStringLiteral("ingredient"), 0);
    const QString tea = product(QStringLiteral("Trà"), QStringLiteral("ingredient"), 0);
    auto *entry = new PhieuNhapHangScreen;
    QPointer<PhieuNhapHangScreen> guard(entry);
    window.nav->push(entry);
    ASSERT_TRUE(waitUntil([&] { return entry->findChild<QPushButton *>(QStringLiteral("addProduct"))->isVisible(); }));
    pick(entry, QStringLiteral("Sữa"));
    // 2 x 1,000 = 2,000, the total that the message about the stored note has to name.
    entry->lineCards()[0]->quantityField()->setText(QStringLiteral("2"));
    entry->lineCards()[0]->unitCostField()->setText(QStringLiteral("1000"));
    // Kept because the page takes a new id and number later in the test.
    const QString firstId = entry->noteId();
    const QString firstNumber = entry->numberShown();

    // Only the answer is lost; the call still reaches the back end and writes the note.
    proxy.loseAnswersTo("/rpc/receive_purchase_order");
    entry->submit();
    // Waits for both, since the notice alone would not prove that the page is ready for another
    // submit.
    ASSERT_TRUE(waitUntil([&] { return notice(entry) == rows::outcomeUnknownNotice() && !entry->isSaving(); }, 30000));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Lỗi: "))) << snack().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.purchase_orders WHERE id = $1"), {firstId}),
              QStringLiteral("1")); // it landed
    // While the outcome is unknown the id must stay: it is what lets a retry meet the note already
    // stored instead of writing a second one.
    EXPECT_EQ(entry->noteId(), firstId);

    // A line added, saved again: the id holds the one-line note; the page stays with its input.
    proxy.keepAnswers();
    pick(entry, QStringLiteral("Trà"));
    entry->lineCards()[1]->unitCostField()->setText(QStringLiteral("5000"));
    // Sends the old id with two lines. The stored note has one, so the page must neither report
    // success nor close.
    entry->submit();
    // The message describes what is stored, one product and 2,000, and not the two lines now on
    // the page.
    const QString stored = QStringLiteral("Phiếu ") + firstNumber +
                           QStringLiteral(" đã được lưu trước đó với 1 sản phẩm, tổng 2,000đ. Có thể huỷ phiếu đó trong"
                                          " danh sách; lưu lần nữa sẽ tạo phiếu mới.");
    ASSERT_TRUE(waitUntil([&] { return notice(entry) == stored && !entry->isSaving(); }));
    EXPECT_FALSE(guard.isNull());
    EXPECT_NE(snack(), QStringLiteral("✅ Nhập hàng thành công — 2 sản phẩm"));
    EXPECT_EQ(entry->lineCards().size(), 2);
    // Once the stored note has been reported, the page moves to a fresh id and number. With the
    // old id, the next save would run into the same stored note again.
    EXPECT_NE(entry->noteId(), firstId);
    EXPECT_NE(entry->numberShown(), firstNumber);
    // Looks through every note of the store: the added line must not have been written anywhere,
    // neither into the first note nor into a new one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(product_name || ':' || quantity::text, ',') FROM public.purchase_items"
                                    " WHERE po_id IN (SELECT id FROM public.purchase_orders WHERE store_id = $1)"),
                     {store}),
              QStringLiteral("Sữa:2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT stock_qty::text FROM public.products WHERE id = $1"), {tea}), QStringLiteral("0"));
    saveScreenshot(&window, QStringLiteral("purchasing_entry_stored_earlier"));

    // The difference as a new note: Sữa removed, Trà saved under the new number.
    const QString secondNumber = entry->numberShown();
    // Sữa is already on the stored note, so leaving it here would receive it a second time.
    QTest::mouseClick(entry->lineCards()[0]->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return entry->lineCards().size() == 1; }));
    entry->submit();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("✅ Nhập hàng thành công — 1 sản phẩm"));
    // In PostgreSQL false sorts before true, so the number that equals $2 comes last and the
    // result has a fixed order.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(po_number, ',' ORDER BY po_number = $2) FROM public.purchase_orders"
                                    " WHERE store_id = $1"),
                     {store, secondNumber}),
              firstNumber + QLatin1Char(',') + secondNumber);
    // Milk is 0 + 2 from the first note only; tea is 0 + 1 from the second, its quantity never
    // having been touched. Milk received twice would read 4.
    EXPECT_EQ(scalar(QStringLiteral("SELECT stock_qty::text || '/' || (SELECT stock_qty FROM public.products WHERE id = $2)::text"
                                    " FROM public.products WHERE id = $1"),
                     {milk, tea}),
              QStringLiteral("2/1"));
}

// The counterpart of the test above: the same id with the same content is taken as the save that
// already landed, so the page closes with the usual success message.
TEST_F(LostAnswer, ANoteRetriedUnchangedIsSavedOnce) {
    product(QStringLiteral("Sữa"), QStringLiteral("ingredient"), 0);
    auto *entry = new PhieuNhapHangScreen;
    QPointer<PhieuNhapHangScreen> guard(entry);
    window.nav->push(entry);
    ASSERT_TRUE(waitUntil([&] { return entry->findChild<QPushButton *>(QStringLiteral("addProduct"))->isVisible(); }));
    pick(entry, QStringLiteral("Sữa"));
    proxy.loseAnswersTo("/rpc/receive_purchase_order");
    entry->submit();
    ASSERT_TRUE(waitUntil([&] { return notice(entry) == rows::outcomeUnknownNotice() && !entry->isSaving(); }, 30000));
    proxy.keepAnswers();
    entry->submit();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(snack(), QStringLiteral("✅ Nhập hàng thành công — 1 sản phẩm"));
    // The retry succeeded without adding a row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.purchase_orders WHERE store_id = $1"), {store}),
              QStringLiteral("1"));
}

TEST_F(LostAnswer, ASupplierRetriedAfterALostAnswerIsOneSupplier) {
    // `phoneOnRetry` is typed before the second submit, and `storedPhone` is what the row must
    // hold when the case ends.
    struct Case {
        const char *name;
        QString phoneOnRetry;
        QString storedPhone;
    };
    const Case cases[] = {{"unchanged", QStringLiteral("0901"), QStringLiteral("0901")},
                          {"another phone", QStringLiteral("0902"), QStringLiteral("0902")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one store, so each has its own supplier name and the counts by name do
        // not mix.
        const QString name = QStringLiteral("NCC ") + QString::fromLatin1(c.name);
        auto *form = new SupplierFormScreen;
        QPointer<SupplierFormScreen> guard(form);
        window.nav->push(form);
        form->field(SupplierFormScreen::Name)->setText(name);
        form->field(SupplierFormScreen::Phone)->setText(QStringLiteral("0901"));
        // The pattern names the method as well as the path, so it is aimed at the insert.
        proxy.loseAnswersTo("POST /rest/v1/suppliers");
        form->submit();
        ASSERT_TRUE(waitUntil([&] { return notice(form) == rows::outcomeUnknownNotice() && !form->isSaving(); }, 30000));
        // The supplier is stored although the form could not be told.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM public.suppliers WHERE name = $1"), {name}), QStringLiteral("1"));
        proxy.keepAnswers();
        form->field(SupplierFormScreen::Phone)->setText(c.phoneOnRetry);
        form->submit();
        // A changed phone takes two more saves, one that finds the stored supplier and one that
        // updates it; an unchanged form is done after one.
        if (c.phoneOnRetry != QStringLiteral("0901")) {
            // The id holds the supplier with the first phone: the form becomes its edit and says so.
            ASSERT_TRUE(waitUntil([&] { return form->isEdit() && !form->isSaving(); }));
            EXPECT_EQ(notice(form), QStringLiteral("Nhà cung cấp đã được lưu trước đó với thông tin khác. Bấm Lưu lần"
                                                   " nữa để cập nhật theo thông tin mới."));
            EXPECT_EQ(form->bottomSave()->text(), QStringLiteral("Cập nhật nhà cung cấp"));
            // Finding the stored supplier must not overwrite it: the first phone stays until the
            // user saves again.
            EXPECT_EQ(scalar(QStringLiteral("SELECT phone FROM public.suppliers WHERE name = $1"), {name}),
                      QStringLiteral("0901"));
            saveScreenshot(&window, QStringLiteral("purchasing_supplier_stored_earlier"));
            // The form is now an edit, so this submit updates the existing row, and the success
            // message is the one for an update.
            form->submit();
            ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
            EXPECT_EQ(snack(), QStringLiteral("✅ Đã cập nhật nhà cung cấp"));
        } else {
            ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
            EXPECT_EQ(snack(), QStringLiteral("✅ Đã thêm nhà cung cấp"));
        }
        // min() lets the phone stand beside the count in one row. For the changed phone the result
        // is 1/0902; a second insert would start with 2.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) || '/' || min(phone) FROM public.suppliers WHERE name = $1"), {name}),
                  QStringLiteral("1/") + c.storedPhone);
    }
}
