// Goods-received notes against the real back end: one transaction per note, retries and two devices, costs,
// invoice photos, cancellation and the live list.
#include "StockWorld.h"

#include "modules/kho/rules/PurchaseRules.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace app;
using namespace stocklive;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Fixture for the note tests. It builds notes through the helpers below, sends them through the
// fixture's repository and then reads the tables back, so the checks rest on the rows written and
// not just on the receipt.
class Notes : public StockLive {
protected:
    // The unit is "kg" whatever unit the product was seeded with, so a note's unit may differ from
    // its product's, as with milk kept in "hộp".
    PurchaseOrderLine line(const QString &productId, const QString &name, double qty, double cost) {
        return PurchaseOrderLine{productId, name, QStringLiteral("kg"), qty, cost};
    }
    // The default date is a fixed local time, which is why the expected note numbers can carry
    // 250305. Tests that need an order in time pass their own date.
    NewPurchaseOrder note(QList<PurchaseOrderLine> lines, QDateTime date = QDateTime(QDate(2025, 3, 5), QTime(10, 0))) {
        NewPurchaseOrder o;
        // A new id per call makes a new note. To test a repeat, send the same object twice;
        // calling this helper again would give a second, separate note.
        o.id = testsupport::newUuid();
        o.date = date;
        o.lines = std::move(lines);
        return o;
    }
    int notesOf(const QString &inStore) {
        return count(QStringLiteral("SELECT count(*) FROM public.purchase_orders WHERE store_id = $1"), {inStore});
    }
    // The reason defaults to the receipt's own. Pass "cancel_purchase" to count the rows that took
    // stock back.
    int movementsOf(const QString &productId, const QString &reason = QStringLiteral("purchase")) {
        return count(
            QStringLiteral("SELECT count(*) FROM public.stock_movements WHERE product_id = $1 AND reason = $2"),
            {productId, reason});
    }
    // Writes a small file and returns its path. The bytes are not a real image, so the type
    // expected later follows from the file name. The file is flushed and closed when f goes out of
    // scope at the return.
    QString photo(const QString &name, const QByteArray &bytes = "picture") {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Removed with the fixture after each test, so a path from photo() is good only while its test
    // runs.
    QTemporaryDir dir;
};

} // namespace

TEST_F(Notes, ANoteWritesLinesStockMovingAveragesMovementsAndTheExpenseInOneGo) {
    // The id is made by the database and read back, because the note must carry a supplier that
    // exists in this store.
    const QString supplier = be->scalar(
        QStringLiteral("INSERT INTO public.suppliers (store_id, name) VALUES ($1, 'An Phát') RETURNING id"), {store});
    // The moving average's cases: held stock at an average, nothing held, an average of 0 (the latest counts),
    // stock below zero, and a line without a price.
    struct Case {
        // The seed reads name, unit, stock, average cost, latest cost. Milk: (10 × 20000 + 5 ×
        // 26000) / 15 = 22000. Tea has average 0, so its latest 18000 stands in: (2 × 18000 + 2 ×
        // 20000) / 4 = 19000. With stock at 0 or -2 the old average drops out and the new cost is
        // taken. The line priced 0 adds stock and leaves both costs alone.
        ProductSeed seed;
        double qty, cost;
        double stock, average, latest;
    } cases[] = {
        {{"Sữa", "hộp", 10, 20000, 0}, 5, 26000, 15, 22000, 26000},
        {{"Đường", "kg", 0, 9999, 0}, 2, 15000, 2, 15000, 15000},
        {{"Trà", "kg", 2, 0, 18000}, 2, 20000, 4, 19000, 20000},
        {{"Bột", "kg", -2, 5000, 0}, 3, 7000, 1, 7000, 7000},
        {{"Ly", "cái", 3, 500, 600}, 1.23456, 0, 4.235, 500, 600},
    };
    // Starts without lines because they need the product ids, which exist only once the loop below
    // has seeded the products.
    NewPurchaseOrder order = note({});
    QStringList ids;
    double total = 0;
    for (const Case &c : cases) {
        // ids, order.lines and cases share one index; the checks below pair them by position, so
        // they must be filled in the same order.
        ids << product(store, c.seed);
        order.lines << line(ids.last(), c.seed.name, c.qty, c.cost);
        // Comes to 130000 + 30000 + 40000 + 21000 + 0 = 221000. The line with the long fraction
        // costs 0, so rounding its quantity cannot shift the total.
        total += c.qty * c.cost;
    }
    order.supplierId = supplier;
    order.supplierName = QStringLiteral("An Phát");
    order.note = QStringLiteral("Giao sáng");

    const PurchaseOrderReceipt receipt = runSync(repo.createPurchaseOrder(order));
    EXPECT_TRUE(receipt.created);
    EXPECT_EQ(receipt.id, order.id);
    // The number follows from the note's date and id alone, so the test can work it out without
    // asking the server, and a repeat gets the same one.
    EXPECT_EQ(receipt.poNumber, kho::poNumber(QDate(2025, 3, 5), order.id));
    EXPECT_TRUE(receipt.poNumber.startsWith(QStringLiteral("PO-250305-")));
    EXPECT_FALSE(receipt.invoiceMissing);

    // Costs and stock are read from the product rows, not from the receipt. The name is added to
    // each failure message because the loop would otherwise hide which case broke.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        EXPECT_DOUBLE_EQ(stockOf(ids[i]), c.stock) << c.seed.name.toStdString();
        EXPECT_DOUBLE_EQ(number("SELECT cost_price FROM public.products WHERE id = $1", {ids[i]}), c.average)
            << c.seed.name.toStdString();
        EXPECT_DOUBLE_EQ(number("SELECT cost_price_latest FROM public.products WHERE id = $1", {ids[i]}), c.latest)
            << c.seed.name.toStdString();
    }
    // The movements carry the note's own date and not the time of writing. The date is local, so
    // it is turned to UTC and compared as an instant inside the database.
    const Json movements =
        be->query(QStringLiteral("SELECT product_id, delta, note, created_at = $2::timestamptz AS at_note FROM"
                                 " public.stock_movements WHERE store_id = $1 ORDER BY delta"),
                  {store, order.date.toUTC().toString(Qt::ISODateWithMs)});
    // One movement per line, the unpriced one included. The assertion stops the test here, before
    // the loop could pass on an empty result.
    ASSERT_EQ(movements.size(), 5u);
    for (const Json &m : movements) {
        EXPECT_EQ(m["note"], ("Phiếu " + receipt.poNumber).toStdString());
        EXPECT_EQ(m["at_note"], true);
    }
    // Quantities are kept to three decimals: 1.23456 becomes 1.235, which is also why the stock
    // above ends at 3 + 1.235 = 4.235.
    EXPECT_EQ(be->scalar("SELECT delta FROM public.stock_movements WHERE product_id = $1", {ids[4]}),
              QStringLiteral("1.235"));

    // line_no keeps the order in which the lines were entered, so the first and last items must be
    // the first and last cases.
    const Json items = be->query(QStringLiteral("SELECT product_name, quantity, subtotal FROM public.purchase_items"
                                                " WHERE po_id = $1 ORDER BY line_no"),
                                 {order.id});
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]["product_name"], "Sữa");
    EXPECT_EQ(items[4]["product_name"], "Ly");
    // The whole note gives one expense, tied to it by reference_id, dated like the note and booked
    // to "cash" when the request names no fund.
    const Json expense =
        be->query(QStringLiteral("SELECT amount, description, fund_type, is_auto,"
                                 " recorded_at = $2::timestamptz AS at_note FROM public.finance_records"
                                 " WHERE reference_id = $1 AND type = 'expense'"),
                  {order.id, order.date.toUTC().toString(Qt::ISODateWithMs)});
    ASSERT_EQ(expense.size(), 1u);
    EXPECT_DOUBLE_EQ(expense[0]["amount"].get<double>(), total);
    EXPECT_EQ(expense[0]["description"], ("Nhập hàng " + receipt.poNumber + " — An Phát").toStdString());
    EXPECT_EQ(expense[0]["fund_type"], "cash");
    EXPECT_EQ(expense[0]["at_note"], true);

    // The same note sent again (an answer that was lost): the note as it is, nothing written.
    const PurchaseOrderReceipt again = runSync(repo.createPurchaseOrder(order));
    // A repeat is an ordinary answer with created false, not an error. A second application would
    // lift the milk from 15 to 20 and add five more movements and another expense.
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.poNumber, receipt.poNumber);
    EXPECT_DOUBLE_EQ(stockOf(ids[0]), 15);
    EXPECT_EQ(count("SELECT count(*) FROM public.stock_movements WHERE store_id = $1", {store}), 5);
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE store_id = $1", {store}), 1);

    // Read back whole.
    const std::optional<PurchaseOrderModel> read = runSync(repo.fetchPurchaseOrderById(order.id));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->supplierId, supplier);
    EXPECT_EQ(read->note, QStringLiteral("Giao sáng"));
    ASSERT_EQ(read->items.size(), 5);
    EXPECT_EQ(read->items[1].productName, QString::fromUtf8("Đường"));
    // The separate items call must agree with the items inside the whole note, in content and in
    // order.
    EXPECT_EQ(runSync(repo.getPurchaseItems(order.id)), read->items);
    // Reading an unknown id gives an empty optional, while editing or cancelling one is an error,
    // as the later tests show.
    EXPECT_EQ(runSync(repo.fetchPurchaseOrderById(testsupport::newUuid())), std::nullopt);
}

// Both devices send the same id at the same time, so neither can rely on having seen the other's
// note first.
TEST_F(Notes, OneNoteFromTwoDevicesAtOnceIsWrittenOnce) {
    const QString milk = product(store, {"Sữa", "hộp", 0, 0, 0});
    const NewPurchaseOrder order = note({line(milk, "Sữa", 4, 10000)});
    auto carol = device(people->carol, store);
    const KhoRepository carols{products, carol.get()};
    auto tally = std::make_shared<Tally>();
    QList<PurchaseOrderReceipt> receipts;
    // The inner lambda is the coroutine and captures nothing: its arguments are copied into the
    // coroutine's frame. A capturing one would lose its captures when the temporary lambda dies at
    // the end of this statement, while the call is still waiting.
    const auto send = [&](const KhoRepository *on) -> QCoro::Task<> {
        return [](const KhoRepository *r, NewPurchaseOrder o, QList<PurchaseOrderReceipt> *out) -> QCoro::Task<> {
            out->append(co_await r->createPurchaseOrder(o));
        }(on, order, &receipts);
    };
    track(send(&repo), tally);
    track(send(&carols), tally);
    // Both tasks run on the event loop, and receipts is filled through a pointer, so nothing may
    // be read before both are done.
    ASSERT_TRUE(waitUntil([&] { return tally->done == 2; }));
    EXPECT_EQ(tally->errors, QStringList{});
    ASSERT_EQ(receipts.size(), 2);
    // The two flags must differ: one device created the note, the other was told that it already
    // existed. Which of them wins is left open.
    EXPECT_NE(receipts[0].created, receipts[1].created);
    EXPECT_EQ(notesOf(store), 1);
    // Written twice, the stock would be 8.
    EXPECT_DOUBLE_EQ(stockOf(milk), 4);
    EXPECT_EQ(movementsOf(milk), 1);
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE reference_id = $1", {order.id}), 1);
}

// The foreign product is on the last line, after two good ones, so this shows that the good lines
// are not kept when a later one is refused.
TEST_F(Notes, ALineNamingAnotherStoresProductWritesNothingAndNamesIt) {
    const QString milk = product(store, {"Sữa", "hộp", 1, 0, 0});
    const QString tea = product(store, {"Trà", "kg", 1, 0, 0});
    const QString foreign = product(people->s2, {"Bánh của Bob", "cái", 7, 0, 0});
    const NewPurchaseOrder order =
        note({line(milk, "Sữa", 2, 1000), line(tea, "Trà", 1, 5000), line(foreign, "Bánh của Bob", 3, 100)});
    EXPECT_EQ(errorOf([&] { runSync(repo.createPurchaseOrder(order)); }),
              QString::fromUtf8("Sản phẩm \"Bánh của Bob\" không có trong quán này"));
    EXPECT_EQ(notesOf(store), 0);
    EXPECT_DOUBLE_EQ(stockOf(milk), 1);
    EXPECT_DOUBLE_EQ(stockOf(foreign), 7);
    // Seeding a product writes no movement, so the count over both stores must be exactly 0.
    EXPECT_EQ(count("SELECT count(*) FROM public.stock_movements WHERE store_id IN ($1, $2)", {store, people->s2}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE store_id = $1", {store}), 0);

    // Refusals before anything is sent or written, in the user's words.
    EXPECT_EQ(errorOf([&] { runSync(repo.createPurchaseOrder(note({}))); }),
              QString::fromUtf8("Phiếu nhập chưa có sản phẩm"));
    // A quantity of exactly 0 is already refused; the message names the line's product so the user
    // can find it.
    EXPECT_EQ(errorOf([&] { runSync(repo.createPurchaseOrder(note({line(milk, "Sữa", 0, 1000)}))); }),
              QString::fromUtf8("Số lượng của \"Sữa\" phải lớn hơn 0"));
    // Alice stays signed in but has no store chosen. The note itself is valid, so the missing
    // store is the one reason left to refuse it.
    actAs(people->aliceToken, std::nullopt);
    EXPECT_EQ(errorOf([&] { runSync(repo.createPurchaseOrder(note({line(milk, "Sữa", 1, 1)}))); }),
              QString::fromUtf8("Chưa chọn quán"));
    EXPECT_EQ(notesOf(store), 0);
}

TEST_F(Notes, InvoicePhotosGoToTheStoresFolderAndAFailedUploadStillWritesTheNote) {
    const QString milk = product(store, {"Sữa", "hộp", 0, 0, 0});
    NewPurchaseOrder withPhoto = note({line(milk, "Sữa", 1, 1000)});
    // The upper-case ending checks that the type is worked out without regard to case: "JPG" is
    // stored as ".jpeg" with the type image/jpeg.
    withPhoto.invoicePath = photo(QStringLiteral("bill.JPG"));
    withPhoto.supplierId = be->scalar(
        QStringLiteral("INSERT INTO public.suppliers (store_id, name) VALUES ($1, 'An Phát') RETURNING id"), {store});
    withPhoto.supplierName = QStringLiteral("An Phát");
    const PurchaseOrderReceipt a = runSync(repo.createPurchaseOrder(withPhoto));
    // The object's path is made of the store and the note's id; the name of the user's file does
    // not appear in it.
    const QString object = QStringLiteral("purchase-invoices/%1/%2.jpeg").arg(store, withPhoto.id);
    EXPECT_FALSE(a.invoiceMissing);
    EXPECT_EQ(a.invoiceImageUrl, env.client()->storage().from(QStringLiteral("invoices")).getPublicUrl(object));
    const Json stored = be->query(QStringLiteral("SELECT metadata FROM storage.objects WHERE bucket_id = 'invoices'"
                                                 " AND name = $1"),
                                  {object});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["metadata"]["mimetype"], "image/jpeg");

    NewPurchaseOrder unreadable = note({line(milk, "Sữa", 1, 1000)});
    // This path is built but no file is written there, so reading the photo fails before there is
    // anything to upload.
    unreadable.invoicePath = dir.filePath(QStringLiteral("missing.png"));
    // Must be set up before the call, since it counts what is logged while it exists.
    testsupport::LogCapture log;
    const PurchaseOrderReceipt b = runSync(repo.createPurchaseOrder(unreadable));
    EXPECT_TRUE(b.created);
    // A lost photo does not undo the goods: the note is created, the flag tells the caller, and
    // the address stays empty.
    EXPECT_TRUE(b.invoiceMissing);
    EXPECT_EQ(b.invoiceImageUrl, std::nullopt);
    EXPECT_EQ(log.count(QStringLiteral("[KhoRepo] ⚠️ Invoice upload failed: ")), 1);
    // Both notes counted, 1 + 1, the one without its photo included.
    EXPECT_DOUBLE_EQ(stockOf(milk), 2);

    // An edit: a new photo beside it ("-edit", "?t="), the note text and supplier name; the link is cleared.
    const std::optional<QString> edited =
        runSync(repo.updatePurchaseOrderInfo(withPhoto.id, a.invoiceImageUrl, photo(QStringLiteral("scan.png?x=1")),
                                             QStringLiteral("Đã kiểm"), QStringLiteral("Chợ đầu mối")));
    ASSERT_TRUE(edited.has_value());
    const QString editObject = QStringLiteral("purchase-invoices/%1/%2-edit.png").arg(store, withPhoto.id);
    // Only the beginning is compared, because the value after "?t=" is not known to the test.
    EXPECT_TRUE(edited->startsWith(env.client()->storage().from(QStringLiteral("invoices")).getPublicUrl(editObject) +
                                   QStringLiteral("?t=")));
    const Json row = be->query(QStringLiteral("SELECT note, supplier_name, supplier_id, invoice_image_url, status"
                                              " FROM public.purchase_orders WHERE id = $1"),
                               {withPhoto.id});
    EXPECT_EQ(row[0]["note"], "Đã kiểm");
    EXPECT_EQ(row[0]["supplier_name"], "Chợ đầu mối");
    // A supplier name typed in an edit replaces the link to the supplier's row, so the id becomes
    // null even though the note was created with one.
    EXPECT_EQ(row[0]["supplier_id"], nullptr);
    EXPECT_EQ(row[0]["invoice_image_url"], edited->toStdString());
    EXPECT_EQ(row[0]["status"], "received");
    // The photo removed and none given: no address.
    EXPECT_EQ(
        runSync(repo.updatePurchaseOrderInfo(withPhoto.id, std::nullopt, std::nullopt, std::nullopt, std::nullopt)),
        std::nullopt);
    // The scalar comes back as the database's text, where true reads "t".
    EXPECT_EQ(be->scalar("SELECT invoice_image_url IS NULL FROM public.purchase_orders WHERE id = $1", {withPhoto.id}),
              QStringLiteral("t"));
    EXPECT_EQ(errorOf([&] {
                  runSync(repo.updatePurchaseOrderInfo(testsupport::newUuid(), std::nullopt, std::nullopt, std::nullopt,
                                                       std::nullopt));
              }),
              QString::fromUtf8("Phiếu nhập không tồn tại"));
}

TEST_F(Notes, CancellingTakesStockBackBooksTheIncomeInTheExpensesFundAndLeavesANotice) {
    const QString milk = product(store, {"Sữa", "hộp", 1, 0, 0});
    const QString tea = product(store, {"Trà", "kg", 0, 0, 0});
    // Worth 4 × 10000 + 1.5 × 20000 = 70000, the amount the income below must give back.
    const NewPurchaseOrder order = note({line(milk, "Sữa", 4, 10000), line(tea, "Trà", 1.5, 20000)});
    const PurchaseOrderReceipt r = runSync(repo.createPurchaseOrder(order));
    // Moves the expense out of the default "cash", so the check below can tell an income that
    // follows its expense from one that falls back to the default fund.
    be->exec(
        QStringLiteral("UPDATE public.finance_records SET fund_type = 'bank' WHERE reference_id = '%1'").arg(order.id));

    EXPECT_TRUE(runSync(repo.cancelPurchaseOrder(order.id, QString::fromUtf8("Hỏng hàng"))));
    // Back to the 1 held before the note, not to 0: the cancellation takes off the 4 received and
    // leaves the earlier stock.
    EXPECT_DOUBLE_EQ(stockOf(milk), 1);
    EXPECT_DOUBLE_EQ(stockOf(tea), 0);
    // Lowest delta first, so the milk's -4 comes before the tea's -1.5; both rows must be there.
    const Json back = be->query(QStringLiteral("SELECT delta, note FROM public.stock_movements WHERE reason ="
                                               " 'cancel_purchase' AND store_id = $1 ORDER BY delta"),
                                {store});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]["note"], ("Huỷ phiếu " + r.poNumber + " — Lý do: Hỏng hàng").toStdString());
    const Json income = be->query(QStringLiteral("SELECT amount, description, fund_type FROM public.finance_records"
                                                 " WHERE reference_id = $1 AND type = 'income'"),
                                  {order.id});
    ASSERT_EQ(income.size(), 1u);
    EXPECT_DOUBLE_EQ(income[0]["amount"].get<double>(), 70000);
    // The reason is joined on differently here: the movement's note has "Lý do:" before it, the
    // finance text has just the dash.
    EXPECT_EQ(income[0]["description"], ("Huỷ nhập hàng " + r.poNumber + " — Hỏng hàng").toStdString());
    EXPECT_EQ(income[0]["fund_type"], "bank");
    const Json po = be->query(QStringLiteral("SELECT status, cancel_reason, cancelled_by, cancelled_at IS NOT NULL AS"
                                             " at FROM public.purchase_orders WHERE id = $1"),
                              {order.id});
    EXPECT_EQ(po[0]["status"], "cancelled");
    EXPECT_EQ(po[0]["cancel_reason"], "Hỏng hàng");
    EXPECT_EQ(po[0]["cancelled_by"], "Nhân viên kho");
    EXPECT_EQ(po[0]["at"], true);
    const Json notice = be->query(QStringLiteral("SELECT type, title, body, is_read FROM public.notifications WHERE"
                                                 " reference_id = $1"),
                                  {order.id});
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0]["type"], "po_cancelled");
    EXPECT_EQ(notice[0]["title"], "Phiếu nhập bị huỷ");
    EXPECT_EQ(notice[0]["body"], ("Nhân viên kho đã huỷ phiếu " + r.poNumber + ". Lý do: Hỏng hàng").toStdString());

    // A second cancellation (a retry, another device) writes nothing and is no error.
    testsupport::LogCapture log;
    // False means that this call changed nothing. The caller can tell it from the first
    // cancellation without handling an error.
    EXPECT_FALSE(runSync(repo.cancelPurchaseOrder(order.id, std::nullopt)));
    EXPECT_EQ(log.count(QStringLiteral("[Kho] cancelPurchaseOrder: PO %1 đã cancelled, bỏ qua").arg(order.id)), 1);
    EXPECT_DOUBLE_EQ(stockOf(milk), 1);
    // Two records in all: the expense from the receipt and the single income from the first
    // cancellation.
    EXPECT_EQ(count("SELECT count(*) FROM public.finance_records WHERE reference_id = $1", {order.id}), 2);
    EXPECT_EQ(count("SELECT count(*) FROM public.notifications WHERE store_id = $1", {store}), 1);
    EXPECT_EQ(errorOf([&] { runSync(repo.cancelPurchaseOrder(testsupport::newUuid(), std::nullopt)); }),
              QString::fromUtf8("Phiếu nhập không tồn tại"));
}

TEST_F(Notes, TwoDevicesCancellingAtOnceTakeStockBackOnceAndTheStockCheckWritesNothing) {
    const QString milk = product(store, {"Sữa", "hộp", 0, 0, 0});
    const NewPurchaseOrder order = note({line(milk, "Sữa", 4, 10000)});
    runSync(repo.createPurchaseOrder(order));
    auto carol = device(people->carol, store);
    const KhoRepository carols{products, carol.get()};
    auto tally = std::make_shared<Tally>();
    // Same shape as the sending lambda above: the coroutine captures nothing and owns copies of
    // the pointer and the id while it waits.
    const auto cancel = [&](const KhoRepository *on) -> QCoro::Task<> {
        return [](const KhoRepository *r, QString id) -> QCoro::Task<> {
            co_await r->cancelPurchaseOrder(id, std::nullopt);
        }(on, order.id);
    };
    track(cancel(&repo), tally);
    track(cancel(&carols), tally);
    ASSERT_TRUE(waitUntil([&] { return tally->done == 2; }));
    // The device that comes second is not refused either; its call ends normally.
    EXPECT_EQ(tally->errors, QStringList{});
    EXPECT_DOUBLE_EQ(stockOf(milk), 0);
    // One returning movement. A second would have taken 4 more than was received.
    EXPECT_EQ(movementsOf(milk, QStringLiteral("cancel_purchase")), 1);
    EXPECT_EQ(
        count("SELECT count(*) FROM public.finance_records WHERE reference_id = $1 AND type = 'income'", {order.id}),
        1);

    // Stock that no longer allows the return: refused with the numbers as they are, nothing written. Stock
    // exactly equal to the line's quantity passes.
    const QString tea = product(store, {"Trà sen", "kg", 0, 0, 0});
    const QString cups = product(store, {"Ly", "cái", 0, 0, 0});
    // The cups come first and could be returned, the tea cannot. The cups' stock must therefore
    // stay at 2 when the tea is refused.
    const NewPurchaseOrder second = note({line(cups, "Ly", 2, 100), line(tea, "Trà sen", 3, 1000)});
    runSync(repo.createPurchaseOrder(second));
    // Leaves 3 - 0.5 = 2.5 of the tea, less than the 3 that the cancellation has to take back.
    runSync(repo.adjustStock(tea, QStringLiteral("waste"), -0.5));
    EXPECT_EQ(errorOf([&] { runSync(repo.cancelPurchaseOrder(second.id, std::nullopt)); }),
              QString::fromUtf8("\"Trà sen\" chỉ còn 2.5 — không đủ để hoàn kho 3"));
    EXPECT_EQ(be->scalar("SELECT status FROM public.purchase_orders WHERE id = $1", {second.id}),
              QStringLiteral("received"));
    EXPECT_EQ(movementsOf(cups, QStringLiteral("cancel_purchase")), 0);
    EXPECT_DOUBLE_EQ(stockOf(cups), 2);
    // Brings the tea to exactly 3. The same note can now be cancelled, so the refusal left it in a
    // state that allows another try.
    runSync(repo.adjustStock(tea, QStringLiteral("adjustment"), 0.5));
    EXPECT_TRUE(runSync(repo.cancelPurchaseOrder(second.id, std::nullopt)));
    EXPECT_DOUBLE_EQ(stockOf(tea), 0);
    // Without a reason the text ends at the note's number, with no dash and no "Lý do:".
    EXPECT_EQ(be->scalar("SELECT note FROM public.stock_movements WHERE product_id = $1 AND reason = 'cancel_purchase'",
                         {tea}),
              QStringLiteral("Huỷ phiếu ") + kho::poNumber(QDate(2025, 3, 5), second.id));
}

// Twenty different notes race on one product row. An update lost between two of them would show in
// the stock, in the average or in both.
TEST_F(Notes, TwentyNotesOnOneProductFromTwoDevicesAddUpToTheWeightedAverage) {
    const QString beans = product(store, {"Cà phê hạt", "kg", 0, 0, 0});
    auto carol = device(people->carol, store);
    const KhoRepository carols{products, carol.get()};
    auto tally = std::make_shared<Tally>();
    double qtySum = 0, valueSum = 0;
    for (int i = 0; i < 20; ++i) {
        // The quantities run 1, 1.5, 2, 2.5 five times over, 35 in all. They are multiples of a
        // half, so the sum is exact in a double.
        const double qty = 1 + (i % 4) * 0.5;
        const double cost = 100000 + 5000 * i;
        qtySum += qty;
        valueSum += qty * cost;
        const NewPurchaseOrder order = note({line(beans, "Cà phê hạt", qty, cost)});
        const auto send = [](const KhoRepository *r, NewPurchaseOrder o) -> QCoro::Task<> {
            co_await r->createPurchaseOrder(o);
        };
        // Odd rounds go to Carol, even ones to the fixture's own repository. The tasks are started
        // without waiting, so their calls overlap.
        track(send(i % 2 ? &carols : &repo, order), tally);
    }
    ASSERT_TRUE(waitUntil([&] { return tally->done == 20; }, 60000));
    EXPECT_EQ(tally->errors, QStringList{});
    EXPECT_DOUBLE_EQ(stockOf(beans), qtySum);
    // A weighted mean does not depend on the order of arrival: 5225000 / 35 is about 149285.71. It
    // is reached in twenty steps, so a small tolerance is allowed.
    EXPECT_NEAR(number("SELECT cost_price FROM public.products WHERE id = $1", {beans}), valueSum / qtySum, 0.05);
    EXPECT_EQ(movementsOf(beans), 20);
}

TEST_F(Notes, TheLiveListIsNewestFirstWithItsLinesAndFollowsAnotherDevice) {
    const QString milk = product(store, {"Sữa", "hộp", 0, 0, 0});
    const NewPurchaseOrder older = note({line(milk, "Sữa", 1, 1000)}, QDateTime(QDate(2025, 3, 4), QTime(23, 0)));
    runSync(repo.createPurchaseOrder(older));
    QList<QList<PurchaseOrderModel>> lists;
    // Declared after lists, so it is destroyed first and the callback cannot write into a list
    // that is gone.
    platform::Subscription sub = repo.watchPurchaseOrders().listen([&](QList<PurchaseOrderModel> l) { lists << l; });
    // The first list must arrive before Carol writes; otherwise the test could not tell a followed
    // change from a first load that already had both notes.
    ASSERT_TRUE(waitUntil([&] { return !lists.isEmpty(); }));
    ASSERT_EQ(lists.last().size(), 1);

    // Carol writes a newer note on her device.
    auto carol = device(people->carol, store);
    const KhoRepository carols{products, carol.get()};
    // Two lines name the same product at different costs. They must stay two items in the order
    // given, not be merged.
    const NewPurchaseOrder newer =
        note({line(milk, "Sữa", 2, 1000), line(milk, "Sữa", 1, 2000)}, QDateTime(QDate(2025, 3, 5), QTime(6, 0)));
    runSync(carols.createPurchaseOrder(newer));
    // Waits for the size and not for a number of emissions, since the list may be sent more than
    // once on the way.
    ASSERT_TRUE(waitUntil([&] { return lists.last().size() == 2; }));
    EXPECT_EQ(lists.last()[0].id, newer.id);
    ASSERT_EQ(lists.last()[0].items.size(), 2);
    EXPECT_DOUBLE_EQ(lists.last()[0].items[1].unitCost, 2000);
    EXPECT_EQ(lists.last()[1].id, older.id);
}
