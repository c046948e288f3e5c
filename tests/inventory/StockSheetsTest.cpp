// The stock sheets offscreen against a recording server: the adjustment dialog, the journal sheets, the topping
// link sheet, the options manager and the goods-received tab.
#include "InventoryWorld.h"

#include "modules/ban/screens/ModifierManagerSheet.h"
#include "modules/kho/screens/AdjustStockDialog.h"
#include "modules/kho/screens/MovementSheets.h"
#include "modules/kho/screens/ReceiptListTab.h"
#include "modules/kho/screens/ToppingLinkSheet.h"

#include <QLineEdit>
#include <QPushButton>

using namespace app;
using namespace inventorytest;
using testsupport::Recorded;
using testsupport::Reply;
using testsupport::waitUntil;

namespace {

Reply busyServer() { return Reply::json(Json{{"code", "XX000"}, {"message", "máy chủ bận"}}, 503); }

// The number picks the product: an odd n belongs to pid(1), an even one to pid(2). The tests lean
// on this: movements 1 and 3 form one product's history, while movement 2 points at a product that
// the journal's feed doesn't hold.
StockMovementModel movement(int n, double delta, const QString &reason, const QString &at,
                            std::optional<QString> note = std::nullopt) {
    return {QString::number(n), pid(n % 2 == 1 ? 1 : 2), delta, reason, note, at};
}

using StockSheets = InventoryWorld;

} // namespace

TEST_F(StockSheets, AdjustmentRefusesBadQuantitiesAndRetriesWithTheSameMovement) {
    // Counts the requests that reach the server. The refused entries must leave it at 0, so that
    // the first valid confirm meets the failure and the second one the success.
    int calls = 0;
    answer(QStringLiteral("/rpc/apply_stock_change"), [&](const Recorded &) {
        return ++calls == 1 ? busyServer() : Reply::json(Json{{"applied", true}});
    });
    AdjustStockDialog::open(page(), stockItem(1, QString::fromUtf8("Cà phê hạt"), 10, 0));
    AdjustStockDialog *dialog = waitFor<AdjustStockDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->quantityField()->placeholderText(), QString::fromUtf8("Số lượng (phần)"));
    // A text that is no number and one with a minus sign get the same message; the direction is
    // chosen with setAdding(), not with a sign. An empty field is treated like 0 and asks for a
    // quantity above it.
    const std::pair<const char *, const char *> refused[] = {
        {"abc", "Số lượng không hợp lệ"}, {"-3", "Số lượng không hợp lệ"}, {"0", "Nhập số lượng lớn hơn 0"},
        {"", "Nhập số lượng lớn hơn 0"}};
    for (const auto &[text, message] : refused) {
        dialog->quantityField()->setText(QString::fromUtf8(text));
        dialog->confirm();
        EXPECT_EQ(dialog->fieldError(), QString::fromUtf8(message)) << text;
    }
    EXPECT_EQ(calls, 0);
    dialog->setAdding(true);
    dialog->setReason(QStringLiteral("waste"));
    dialog->quantityField()->setText(QStringLiteral("2,5"));
    dialog->confirm();
    // This wait works if confirm() has made the dialog busy before it returns. Were busy set
    // later, the condition would hold at once and the error would be read before the answer came.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_TRUE(dialog->errorText().startsWith(QString::fromUtf8("Lỗi: máy chủ bận"))) << dialog->errorText().toStdString();
    EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("2,5"));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_adjust_error"));
    // The dialog is deleted after a success, so the end is seen through a QPointer turning null.
    // The retry presses confirm without typing, which needs the text kept from the failed attempt.
    QPointer<AdjustStockDialog> guard(dialog);
    dialog->confirm();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    const QList<Recorded> sent = requestsTo(QStringLiteral("/rpc/apply_stock_change"));
    ASSERT_EQ(sent.size(), 2);
    // Both attempts carry one movement id. After a failed answer the client can't be sure whether
    // the change was stored, and with the same id a server can tell a repeat from a second
    // movement.
    EXPECT_EQ(sent[0].json()["p_movement_id"], sent[1].json()["p_movement_id"]);
    EXPECT_EQ(sent[1].json()["p_delta"], 2.5);
    EXPECT_EQ(sent[1].json()["p_reason"], "waste");
}

TEST_F(StockSheets, TakingOutIsTheDefault) {
    answer(QStringLiteral("/rpc/apply_stock_change"), [](const Recorded &) { return Reply::json(Json{{"applied", true}}); });
    AdjustStockDialog::open(page(), stockItem(1, QStringLiteral("Bia"), 10, 0));
    AdjustStockDialog *dialog = waitFor<AdjustStockDialog>();
    // Neither the direction nor the reason is touched, so the request shows the starting values: 5
    // goes out as -5 with the reason "adjustment".
    dialog->quantityField()->setText(QStringLiteral("5"));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_adjust_dialog"));
    QPointer<AdjustStockDialog> guard(dialog);
    dialog->confirm();
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    const Json args = requestsTo(QStringLiteral("/rpc/apply_stock_change")).value(0).json();
    EXPECT_EQ(args["p_delta"], -5);
    EXPECT_EQ(args["p_reason"], "adjustment");
}

TEST_F(StockSheets, JournalSheetsShowTheirRows) {
    // The feed holds product 1 alone. Movement 2 belongs to pid(2), so its row finds no name and
    // falls back to "Không rõ".
    feed().items = {stockItem(1, QStringLiteral("Bia"), 10, 0)};
    feed().movements = {movement(1, 12, QStringLiteral("waste"), QStringLiteral("2025-03-05T07:05:00Z")),
                        movement(2, -3, QStringLiteral("purchase"), QStringLiteral("2025-03-05T06:00:00Z"))};
    RecentMovementsSheet::open(page());
    RecentMovementsSheet *recent = waitFor<RecentMovementsSheet>();
    ASSERT_TRUE(waitUntil([&] { return recent->state() == QLatin1String("list"); }));
    // Times are shown at UTC+7, so 07:05Z reads 14:05. The label follows the reason code and not
    // the sign of the amount: a +12 is still "Hao hụt" and a -3 is still "Nhập hàng".
    EXPECT_EQ(recent->rowTexts(),
              (QStringList{QString::fromUtf8("Bia | Hao hụt | 5/3 14:05 | +12"),
                           QString::fromUtf8("Không rõ | Nhập hàng | 5/3 13:00 | -3")}));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_recent_movements"));
}

TEST_F(StockSheets, HistoryOfOneProduct) {
    const StockItem beer = stockItem(1, QStringLiteral("Bia"), 10, 0);
    // The provider is keyed by product id, so the override replaces the history of this one
    // product. It has to be in place before the sheet opens and starts to read.
    env.container().overrideWith(
        productMovementsProvider(beer.id),
        platform::state::StreamProvider<QList<StockMovementModel>>(
            [](platform::state::Ref) {
                // One entry has a note and the other has none, which covers both forms of the
                // middle column: a note stands in for the reason label, and without one the -0.4
                // is labelled "Xuất kho".
                return platform::Stream<QList<StockMovementModel>>::single(
                    {movement(1, 2.6, QStringLiteral("purchase"), QStringLiteral("2025-03-05T02:07:00Z"),
                              QString::fromUtf8("Phiếu PO-1")),
                     movement(3, -0.4, QStringLiteral("adjustment"), QStringLiteral("2025-03-04T02:07:00Z"))});
            },
            {.name = "fedHistory"}));
    HistorySheet::open(page(), beer);
    HistorySheet *history = waitFor<HistorySheet>();
    ASSERT_TRUE(waitUntil([&] { return history->state() == QLatin1String("list"); }));
    EXPECT_EQ(history->rowTexts(), (QStringList{QString::fromUtf8("+2.6 phần | Phiếu PO-1 | 5/3 09:07"),
                                                QString::fromUtf8("-0.4 phần | Xuất kho | 4/3 09:07")}));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_history"));
}

TEST_F(StockSheets, ToppingLinksWriteAtTapAndAFailedReadIsShown) {
    // The two toppings differ in what they leave out. The first has both units and its row shows
    // "viên", so topping_unit wins over unit. The second has neither and costs 0, which gives
    // "Miễn phí / phần".
    const Json toppings = Json::array({Json{{"id", pid(5).toStdString()}, {"name", "Trân châu"}, {"sell_price", 5000},
                                            {"topping_unit", "viên"}, {"unit", "phần"}},
                                       Json{{"id", pid(6).toStdString()}, {"name", "Thạch"}, {"sell_price", 0}}});
    bool failReads = true;
    // This read fails while the one for the links succeeds, so the sheet has to report an error
    // although part of its data arrived. The flag is held by reference and switches the answer in
    // mid-test.
    answer(QStringLiteral("/rest/v1/products"), [&](const Recorded &) { return failReads ? busyServer() : Reply::json(toppings); });
    answer(QStringLiteral("/rest/v1/product_topping_links"), [&](const Recorded &r) {
        // This answer stays the same after a write. The second link that the test sees later can
        // therefore not come from a fresh read, but from the sheet's own set.
        if (r.method == "GET") return Reply::json(Json::array({Json{{"topping_id", pid(5).toStdString()}}}));
        return Reply{201, "", "application/json"};
    });
    ToppingLinkSheet::open(page(), stockItem(1, QString::fromUtf8("Trà sữa"), 3, 0));
    ToppingLinkSheet *sheet = waitFor<ToppingLinkSheet>();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == QLatin1String("error"); }));
    EXPECT_TRUE(sheet->errorText().startsWith(QString::fromUtf8("Lỗi: máy chủ bận"))) << sheet->errorText().toStdString();
    EXPECT_TRUE(sheet->badgeText().isEmpty());
    failReads = false;
    sheet->reload();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == QLatin1String("list"); }));
    EXPECT_EQ(sheet->badgeText(), QString::fromUtf8("1 đã chọn"));
    EXPECT_EQ(sheet->rowTexts(), (QStringList{QString::fromUtf8("Trân châu | +5000đ / viên | Đã gắn"),
                                              QString::fromUtf8("Thạch | Miễn phí / phần")}));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_topping_links"));
    sheet->toggle(pid(6));
    ASSERT_TRUE(waitUntil([&] { return sheet->linked().size() == 2; }));
    const Recorded upsert = requestsTo(QStringLiteral("/rest/v1/product_topping_links"), "POST").value(0);
    EXPECT_EQ(upsert.json()["topping_id"], pid(6).toStdString());
    EXPECT_EQ(upsert.json()["product_id"], pid(1).toStdString());
    EXPECT_TRUE(upsert.query.contains(QStringLiteral("on_conflict=product_id,topping_id")));
}

TEST_F(StockSheets, OptionsManagerGroupsAddsAndReportsFailures) {
    // These rows cover the odd values. A null group_name lands in "Mặc định", together with the
    // row that names that group itself. A null is_active counts as on, so "Thêm Mực" has no
    // "(tắt)". Of the three prices just the positive one appears in the text: 0 and -5000 are left
    // out there.
    Json rows = Json::array({Json{{"id", pid(11).toStdString()}, {"group_name", "Mức cay"}, {"name", "Cấp độ 2"},
                                  {"price_adjust", 0}, {"is_active", true}},
                             Json{{"id", pid(12).toStdString()}, {"group_name", nullptr}, {"name", "Thêm Mực"},
                                  {"price_adjust", 15000}, {"is_active", nullptr}},
                             Json{{"id", pid(13).toStdString()}, {"group_name", "Mặc định"}, {"name", "Ít hành"},
                                  {"price_adjust", -5000}, {"is_active", false}}});
    bool failRead = false, failWrite = false;
    answer(QStringLiteral("/rest/v1/product_modifiers"), [&](const Recorded &r) {
        if (r.method == "GET") return failRead ? busyServer() : Reply::json(rows);
        return failWrite ? busyServer() : Reply{201, "", "application/json"};
    });
    ProductModel pho;
    pho.id = pid(1);
    pho.name = QString::fromUtf8("Phở bò");
    ModifierManagerSheet::open(page(), pho);
    ModifierManagerSheet *sheet = waitFor<ModifierManagerSheet>();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == QLatin1String("list"); }));
    EXPECT_EQ(sheet->groupTexts(), (QStringList{QString::fromUtf8("Mức cay: Cấp độ 2"),
                                                QString::fromUtf8("Mặc định: Thêm Mực  +15.000 đ, Ít hành (tắt)")}));
    // The recording server returns the rows as they were written above and doesn't sort them, so
    // the wanted order can be checked in the request alone.
    const QString order = requestsTo(QStringLiteral("/rest/v1/product_modifiers"), "GET").value(0).query;
    EXPECT_TRUE(order.contains(QStringLiteral("order=group_name.desc.nullslast,sort_order.desc.nullslast"))) << order.toStdString();
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_options"));

    sheet->nameField()->setText(QStringLiteral("Cay"));
    sheet->priceField()->setText(QStringLiteral("abc"));
    // A price that can't be read stops the add before a request goes out. The POST at index 0
    // below is the corrected entry, which proves it.
    sheet->addModifier();
    EXPECT_EQ(sheet->priceError(), QString::fromUtf8("Giá không hợp lệ"));
    sheet->groupField()->setText(QStringLiteral("  Thêm  "));
    // In a price the dot groups thousands, so "15.000" is sent as 15000. The group goes out
    // without the spaces around it.
    sheet->priceField()->setText(QStringLiteral("15.000"));
    sheet->addModifier();
    ASSERT_TRUE(waitUntil([&] { return sheet->nameField()->text().isEmpty(); }));
    Json added = requestsTo(QStringLiteral("/rest/v1/product_modifiers"), "POST").value(0).json();
    EXPECT_EQ(added["price_adjust"], 15000);
    EXPECT_EQ(added["group_name"], "Thêm");
    EXPECT_EQ(added["sort_order"], 0);
    sheet->nameField()->setText(QStringLiteral("Bớt"));
    sheet->priceField()->setText(QStringLiteral("-5000"));
    sheet->groupField()->clear();
    sheet->addModifier();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/rest/v1/product_modifiers"), "POST").size() == 2; }));
    added = requestsTo(QStringLiteral("/rest/v1/product_modifiers"), "POST").value(1).json();
    EXPECT_EQ(added["price_adjust"], -5000);
    EXPECT_EQ(added["group_name"], "Mặc định");

    failWrite = true;
    // The wait before this ended as soon as the second POST was recorded, so the sheet may still
    // be handling its answer. The toggle comes once that is over.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    // This is the row whose is_active is null. As null counts as on, switching it must send false.
    sheet->toggleModifier(rows[1]);
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith(QString::fromUtf8("Lỗi: máy chủ bận")); }));
    EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/product_modifiers"), "PATCH").value(0).json()["is_active"], false);
    failRead = true;
    sheet->reload();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == QLatin1String("error"); }));
    EXPECT_TRUE(sheet->errorText().startsWith(QString::fromUtf8("Lỗi: máy chủ bận"))) << sheet->errorText().toStdString();
}

TEST_F(StockSheets, OptionsManagerExplainsWhenEmpty) {
    ProductModel pho;
    pho.id = pid(2);
    pho.name = QStringLiteral("Bún");
    ModifierManagerSheet::open(page(), pho);
    ModifierManagerSheet *sheet = waitFor<ModifierManagerSheet>();
    // No answer is registered for the options here, so the empty state rests on what the recording
    // server replies by default.
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == QLatin1String("empty"); }));
    EXPECT_EQ(ModifierManagerSheet::exampleText(),
              QString::fromUtf8("• Nhóm: \"Mức cay\"  -> Tên: \"Cấp độ 2\"  -> Giá: 0\n"
                                "• Nhóm: \"Ghi chú\" -> Tên: \"Không hành\" -> Giá: 0\n"
                                "• Nhóm: \"Thêm món\" -> Tên: \"Thêm Mực\" -> Giá: 15000"));
    testsupport::saveScreenshot(&window, QStringLiteral("inventory_options_empty"));
}

TEST_F(StockSheets, GoodsReceivedTabFiltersAndEmptyStates) {
    const QDateTime now(QDate(2025, 3, 7), QTime(14, 0));
    // The clock is static and outlasts the tab, so it holds a copy of `now` and is reset at the
    // end. Otherwise later tests in the process would stay on 7 March 2025.
    ReceiptListTab::setClockForTests([now] { return now; });
    const auto note = [](int n, const QDateTime &at, const char *supplier, const char *status, int lines) {
        PurchaseOrderModel p;
        p.id = QString::number(n);
        p.createdAt = at.toUTC().toString(Qt::ISODate);
        if (*supplier) p.supplierName = QString::fromUtf8(supplier);
        p.status = QString::fromLatin1(status);
        p.totalAmount = 1500000;
        for (int i = 0; i < lines; ++i) p.items << PurchaseItemModel{{}, {}, QStringLiteral("Sữa"), 2};
        return p;
    };
    auto *tab = new ReceiptListTab([] {});
    window.nav->push(tab);
    ASSERT_TRUE(waitUntil([&] { return tab->state() == QLatin1String("empty"); }));
    EXPECT_EQ(tab->emptyText(), QString::fromUtf8("Chưa có phiếu nhập nào\nNhấn \"Tạo phiếu\" để bắt đầu"));
    EXPECT_FALSE(tab->isSupplierPickerShown());

    feed().notes = {note(1, now, "An Phát", "received", 5), note(2, now.addDays(-3), "", "received", 1),
                    note(3, now.addDays(-20), "Bình Minh", "cancelled", 2)};
    refreshFeed();
    ASSERT_TRUE(waitUntil([&] { return tab->state() == QLatin1String("list"); }));
    EXPECT_EQ(tab->supplierChoices(), (QStringList{QString::fromUtf8("An Phát"), QString::fromUtf8("Bình Minh")}));
    EXPECT_EQ(tab->shown().size(), 2);
    testsupport::saveScreenshot(tab, QStringLiteral("inventory_receipts"));
    tab->setSupplier(QString::fromUtf8("An Phát"));
    EXPECT_EQ(tab->shown().size(), 1);
    // The chosen supplier doesn't narrow the cancelled view: the one note shown is Bình Minh's,
    // with An Phát still selected.
    tab->setView(kho::ReceiptView::cancelled);
    EXPECT_EQ(tab->shown().size(), 1);
    EXPECT_TRUE(tab->shown()[0].isCancelled());
    testsupport::saveScreenshot(tab, QStringLiteral("inventory_receipts_cancelled"));
    tab->setView(kho::ReceiptView::all);
    EXPECT_EQ(tab->supplier(), QString::fromUtf8("An Phát")); // the supplier choice stays
    // An empty name lifts the supplier filter, so the next count depends on the period alone: just
    // note 1 is from today.
    tab->setSupplier(QString());
    tab->setView(kho::ReceiptView::today);
    EXPECT_EQ(tab->shown().size(), 1);
    // Bình Minh's one note is from 15 February and cancelled, so nothing is left for today.
    tab->setSupplier(QString::fromUtf8("Bình Minh"));
    EXPECT_EQ(tab->emptyText(), QString::fromUtf8("Không có phiếu trong kỳ này"));
    ReceiptListTab::setClockForTests({});
}
