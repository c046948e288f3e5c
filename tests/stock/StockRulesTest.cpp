// The stock rules apart from the back end: status and low-stock precedence, the summary, journal order, note
// numbers, invoice objects, audit lines and the rows' readers.
#include "core/utils/DecimalText.h"
#include "modules/kho/models/PurchaseOrderModel.h"
#include "modules/kho/models/StockItem.h"
#include "modules/kho/models/SupplierModel.h"
#include "modules/kho/rules/KhoAuditText.h"
#include "modules/kho/rules/PurchaseRules.h"
#include "modules/kho/rules/StockSummary.h"
#include "core/models/RowReader.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// The parameters follow the order in which the tests vary them. Both prices default to 0 since
// status and low stock do not depend on them, and the id matters just where items are looked up by
// product.
StockItem stockItem(double qty, double min, double latest = 0, double average = 0, QString id = QStringLiteral("p")) {
    StockItem i;
    i.id = id;
    i.stockQty = qty;
    i.minStock = min;
    i.costPriceLatest = latest;
    i.costPrice = average;
    return i;
}

} // namespace

TEST(StockRules, StatusAndTheLowStockTestFollowTheirOwnPrecedence) {
    // Status is decided in order: a quantity of 0 or below is out, then a minimum of 0 or below is
    // untracked, then a quantity up to the minimum is low, otherwise ok. The low test needs a
    // minimum above 0 and ignores "out", so an item at 0 with minimum 5 is both low and out.
    struct Case {
        double qty, min;
        StockStatus status;
        bool low, out;
    } cases[] = {
        {0, 5, StockStatus::outOfStock, true, true}, // in both lists, status "out"
        {5, 5, StockStatus::low, true, false},        {5.001, 5, StockStatus::ok, false, false},
        {3, 0, StockStatus::untracked, false, false}, {-2, 0, StockStatus::outOfStock, false, true},
        {-2, 5, StockStatus::outOfStock, true, true}, {1, -1, StockStatus::untracked, false, false},
    };
    for (const Case &c : cases) {
        const StockItem i = stockItem(c.qty, c.min);
        EXPECT_EQ(i.status(), c.status) << c.qty << " / " << c.min;
        EXPECT_EQ(i.isLowStock(), c.low) << c.qty << " / " << c.min;
        EXPECT_EQ(i.isOutOfStock(), c.out) << c.qty << " / " << c.min;
    }
}

TEST(StockRules, SummaryCountsValuesAndPricesTodaysReceiptsAtTheUnitValueNow) {
    const QList<StockItem> items{stockItem(0, 5, 0, 12000, "a"), stockItem(10, 2, 15000, 9000, "b"),
                                 stockItem(-2, 0, 0, 1000, "c")};
    // a: latest 0 → the average; b: the latest whatever the average; c: negative stock lowers the value.
    const QHash<QString, double> values{{"a", 12000}, {"b", 15000}};
    // The second argument holds today's received quantity per product and the third the unit value
    // per product. "gone" and the empty id have no value, which is how a receipt of a product that
    // no longer resolves is modelled.
    const KhoStats s = kho::summarizeStock(items, {{"a", 2}, {"b", 1.5}, {"gone", 4}, {QString(), 1}}, values);
    EXPECT_EQ(s.totalProducts, 3);
    // Just "a" is low, with 0 against a minimum of 5. "b" has 10 against 2, and "c" has no
    // minimum. "a" and "c" are both out, at 0 and −2.
    EXPECT_EQ(s.lowStockItems, 1);
    EXPECT_EQ(s.outOfStockItems, 2);
    // 0 + 150000 − 2000 = 148000.
    EXPECT_DOUBLE_EQ(s.stockValue, 0 * 12000 + 10 * 15000 - 2 * 1000);
    // The quantity does include the products without a value: 2 + 1.5 + 4 + 1 = 8.5. The value
    // below leaves them at 0: 24000 + 22500 = 46500.
    EXPECT_DOUBLE_EQ(s.todayPurchaseQty, 8.5);
    EXPECT_DOUBLE_EQ(s.todayPurchaseValue, 2 * 12000 + 1.5 * 15000); // unknown products count 0
    EXPECT_EQ(kho::summarizeStock({}, {}, {}), KhoStats{});
}

TEST(StockRules, JournalListsSortByParsedInstantsNotByText) {
    QList<StockMovementModel> list;
    // The rows are added out of order, so the expected result cannot come from insertion order.
    const auto add = [&](QString id, QString at) {
        StockMovementModel m;
        m.id = id;
        m.createdAt = at;
        list << m;
    };
    add("old", "2025-03-05T09:00:00+00:00");
    add("newest", "2025-03-05T17:30:00+07:00"); // 10:30 UTC: newest, though its text sorts below "2025-03-05T9"
    add("unreadable", "");
    add("middle", "2025-03-05T10:00:00.000Z");
    // The sort takes a function that returns the time text, so one rule can serve different row
    // types. As instants the rows are 10:30, 10:00 and 09:00 UTC, and a time that cannot be read
    // goes last.
    kho::sortNewestFirst(list, [](const StockMovementModel &m) { return m.createdAt; });
    QStringList order;
    for (const auto &m : list) order << m.id;
    EXPECT_EQ(order, (QStringList{"newest", "middle", "old", "unreadable"}));
}

TEST(StockRules, NoteNumbersAndInvoiceObjects) {
    // The number is the date as yyMMdd followed by the first four characters of the id in upper
    // case. The same date and id therefore give the same number again, with no counter involved.
    EXPECT_EQ(kho::poNumber(QDate(2025, 3, 5), QStringLiteral("1a2b3c4d-0000-4000-8000-000000000000")),
              QStringLiteral("PO-250305-1A2B"));
    EXPECT_EQ(kho::poNumber(QDate(2024, 12, 31), QStringLiteral("ffff0000-0000-4000-8000-000000000000")),
              QStringLiteral("PO-241231-FFFF"));

    // The extension is compared without regard to case and without the query part. "jpg" becomes
    // "jpeg", and an unsupported or missing extension also falls back to "jpeg".
    struct Case {
        const char *path, *ext, *type;
    } cases[] = {
        {"/tmp/bill.JPG", "jpeg", "image/jpeg"},  {"/tmp/bill.jpg", "jpeg", "image/jpeg"},
        {"/x/scan.png?x=1", "png", "image/png"},  {"/x/SCAN.PNG", "png", "image/png"},
        {"/x/a.webp", "webp", "image/webp"},      {"/x/a.gif", "jpeg", "image/jpeg"},
        {"/x/noextension", "jpeg", "image/jpeg"}, {"/x/a.jpeg", "jpeg", "image/jpeg"},
    };
    for (const Case &c : cases) {
        const QString ext = kho::invoiceExtension(QString::fromUtf8(c.path));
        EXPECT_EQ(ext, QLatin1String(c.ext)) << c.path;
        // The type is derived from the normalised extension, not from the path, so the object's
        // name and its content type cannot disagree.
        EXPECT_EQ(kho::invoiceContentType(ext), QLatin1String(c.type)) << c.path;
    }
    EXPECT_EQ(kho::invoiceObjectPath("S", "N", "png"), QStringLiteral("purchase-invoices/S/N.png"));
    // The "-edit" suffix gives an image added while editing its own object path, so it does not
    // take the place of the first one under the same note.
    EXPECT_EQ(kho::invoiceEditObjectPath("S", "N", "jpeg"), QStringLiteral("purchase-invoices/S/N-edit.jpeg"));
}

TEST(StockRules, AuditLinesWriteQuantitiesWithAtLeastOneDecimal) {
    // Whole numbers get ".0", other values keep just the digits they need, and no exponent
    // appears: 1e21 is written out in full, where usual number formatting would switch to "1e+21".
    struct Case {
        double value;
        const char *text;
    } cases[] = {{5, "5.0"},
                 {2.5, "2.5"},
                 {-3, "-3.0"},
                 {0.1, "0.1"},
                 {1.235, "1.235"},
                 {0, "0.0"},
                 {1234567.25, "1234567.25"},
                 {1e21, "1000000000000000000000.0"}};
    for (const Case &c : cases) EXPECT_EQ(shortestDecimalText(c.value), QLatin1String(c.text)) << c.value;

    EXPECT_EQ(kho::quickReceiptAuditLine(QStringLiteral("Cà phê"), 5),
              QString::fromUtf8("Nhap kho nhanh san pham Cà phê - So luong: 5.0."));
    // The change is written with its sign, and the reason appears as its stored code, not as a
    // translated label.
    EXPECT_EQ(kho::adjustmentAuditLine(QStringLiteral("Sữa"), QStringLiteral("waste"), -3),
              QString::fromUtf8("Dieu chinh ton kho san pham Sữa. Ly do: waste. Thay doi: -3.0."));
}

TEST(StockRules, RowsReadWithTheirLinesDefaultsAndTags) {
    // Mixes explicit nulls with fields that are absent: the second line has no product, cost or
    // subtotal. Both kinds of gap must read as defaults without failing the whole note.
    const Json note = Json::parse(R"({"id":"n1","po_number":"PO-250305-AAAA","supplier_id":null,"supplier_name":"",
        "status":null,"total_amount":125000.5,"note":null,"created_at":"2025-03-05T03:00:00+00:00",
        "invoice_image_url":null,"__items":[{"id":"i1","po_id":"n1","product_id":"p1","product_name":"Sữa",
        "quantity":2.5,"unit_cost":50000,"subtotal":125000},{"id":"i2","po_id":"n1","quantity":1}]})");
    const PurchaseOrderModel po = PurchaseOrderModel::fromMap(note);
    // A null status reads as "received". A null supplier id stays absent, while the empty supplier
    // name stays an empty text.
    EXPECT_EQ(po.status, QStringLiteral("received"));
    EXPECT_EQ(po.supplierName, QString());
    EXPECT_EQ(po.supplierId, std::nullopt);
    ASSERT_EQ(po.items.size(), 2);
    EXPECT_DOUBLE_EQ(po.items[0].quantity, 2.5);
    EXPECT_EQ(po.items[1].productId, QString());
    EXPECT_DOUBLE_EQ(po.items[1].unitCost, 0);

    // The name is required: a null there throws instead of reading as empty, unlike the optional
    // phone below.
    EXPECT_THROW(SupplierModel::fromMap(Json::parse(R"({"id":"s1","name":null})")), RowFormatError);
    const SupplierModel s =
        SupplierModel::fromMap(Json::parse(R"({"id":"s1","name":"An","category":"Rau củ quả,Khác, ","phone":null})"));
    // The category is one text split at commas. The last piece is a lone space, so it is dropped
    // instead of becoming a blank tag.
    EXPECT_EQ(s.tags(), (QStringList{QString::fromUtf8("Rau củ quả"), QString::fromUtf8("Khác")}));
    EXPECT_EQ(SupplierModel::tagsOf(std::nullopt), QStringList{});
}
