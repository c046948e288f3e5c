// The inventory's rules as tables: status and card texts, the warning tab and badge, the search, typed prices and
// quantities of the editor, the product type an edit keeps, goods-received periods, reason labels and journal texts.
#include "core/utils/ImageBytes.h"
#include "modules/kho/rules/InventoryRules.h"
#include "modules/kho/rules/ProductForm.h"
#include "modules/kho/rules/ReceiptListRules.h"
#include "platform/errors/AppError.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace app;
using namespace app::kho;

namespace {

// Uses the name as the id too. Price, SKU and category keep their defaults, and a test that needs
// them sets them afterwards.
StockItem item(const QString &name, double stock, double min, const QString &type = QStringLiteral("finished")) {
    StockItem i;
    i.id = name;
    i.name = name;
    i.unit = QStringLiteral("kg");
    i.stockQty = stock;
    i.minStock = min;
    i.productType = type;
    return i;
}

// Keeps the order, so one comparison covers both which items are present and how they are sorted.
QStringList names(const QList<StockItem> &items) {
    QStringList out;
    for (const StockItem &i : items) out << i.name;
    return out;
}

} // namespace

TEST(InventoryRules, StatusAndCardTexts) {
    // Stock at or below zero is out, whatever the minimum. Otherwise a minimum of 0 means the
    // product is not tracked, and stock equal to the minimum already counts as low: 5 of 5 is low,
    // 6 of 5 is not. Quantities show at most three decimals without trailing zeros, so 1.3333333
    // becomes 1.333 and 2.75 stays as it is.
    struct Case {
        double stock, min, cost, latest;
        const char *status, *line, *value;
    } cases[] = {
        {0, 0, 0, 0, "Hết hàng", "Tồn: 0 kg", ""},
        {3, 0, 0, 0, "Không theo dõi", "Tồn: 3 kg", ""},
        {5, 5, 0, 0, "Sắp hết", "Tồn: 5 kg / min 5", ""},
        {6, 5, 0, 0, "Còn hàng", "Tồn: 6 kg / min 5", ""},
        {-2, 0, 10000, 0, "Hết hàng", "Tồn: -2 kg", "-20000 Đ"},
        {0.4, 0, 0, 0, "Không theo dõi", "Tồn: 0.4 kg", ""},
        {2.75, 0.5, 0, 0, "Còn hàng", "Tồn: 2.75 kg / min 0.5", ""},
        {1.3333333, 0, 0, 0, "Không theo dõi", "Tồn: 1.333 kg", ""},
        {0.0005, 0, 0, 0, "Không theo dõi", "Tồn: 0.001 kg", ""}, // halves away from zero
        {-0.25, 0, 0, 0, "Hết hàng", "Tồn: -0.25 kg", ""},
        {3, 0, 10000, 12000, "Không theo dõi", "Tồn: 3 kg", "36 K Đ"},
        {3, 0, 0, 12000, "Không theo dõi", "Tồn: 3 kg", ""}, // no cost price: no value
        {1500, 0, 1000, 0, "Không theo dõi", "Tồn: 1500 kg", "1.5 Tr Đ"},
    };
    for (const Case &c : cases) {
        StockItem i = item(QStringLiteral("X"), c.stock, c.min);
        i.costPrice = c.cost;
        // The latest cost wins over the plain one when both are set: 3 × 12000 gives "36 K Đ", not
        // 30 K. With a plain cost of 0 the latest one is not used, and there is no value. Large
        // sums are shortened, 1500 × 1000 = 1500000 to "1.5 Tr Đ", while -2 × 10000 stays written
        // out.
        i.costPriceLatest = c.latest;
        EXPECT_EQ(statusLook(i.status()).label, QString::fromUtf8(c.status)) << c.stock << "/" << c.min;
        // The card's two parts are compared joined; with a minimum of 0 nothing follows the unit.
        EXPECT_EQ(stockLine(i) + minLine(i), QString::fromUtf8(c.line)) << c.stock;
        // An item without a value gives no text, which the table writes as "".
        EXPECT_EQ(stockValueText(i).value_or(QString()), QString::fromUtf8(c.value)) << c.stock;
    }
    EXPECT_EQ(statusLook(StockStatus::ok).borderWidth, 1);
    EXPECT_EQ(statusLook(StockStatus::low).borderWidth, 1.5);
    EXPECT_EQ(categoryLook(QStringLiteral("Đồ uống")).icon, QStringLiteral("local_cafe"));
    EXPECT_EQ(categoryLook(QStringLiteral("đồ uống")).icon, QStringLiteral("fastfood")); // exact match only
    // A missing category gets the same fallback icon as an unknown one.
    EXPECT_EQ(categoryLook(std::nullopt).icon, QStringLiteral("fastfood"));
}

TEST(InventoryRules, WarningTabOrderAndBadgeCountEachProductOnce) {
    // Two products at or below a minimum of 10 with stock, one with minimum 5 and stock 0.
    const QList<StockItem> all = {item(QStringLiteral("b"), 8, 10), item(QStringLiteral("Zeta"), 0, 5),
                                  item(QStringLiteral("A"), 10, 10), item(QStringLiteral("ok"), 20, 10),
                                  item(QStringLiteral("untracked"), 3, 0), item(QStringLiteral("Neg"), -1, 0)};
    // "A" sits exactly on its minimum and stays in, "Neg" comes in without any minimum because its
    // stock is below zero, and "ok" and "untracked" drop out.
    const QList<StockItem> alerts = alertItems(all);
    EXPECT_EQ(names(alerts), (QStringList{"Neg", "Zeta", "A", "b"})); // out of stock first, then upper before lower
    QList<StockItem> low, out;
    for (const StockItem &i : all) {
        // Two separate tests, not an else: a tracked product with no stock is low and out at once,
        // and belongs in both lists.
        if (i.isLowStock()) low << i;
        if (i.isOutOfStock()) out << i;
    }
    const QList<StockItem> example = {all[0], all[1], all[2]};
    QList<StockItem> exLow, exOut;
    for (const StockItem &i : example) {
        if (i.isLowStock()) exLow << i;
        if (i.isOutOfStock()) exOut << i;
    }
    // Low holds b, Zeta and A, out holds Zeta again: 3 + 1 = 4.
    ASSERT_EQ(exLow.size() + exOut.size(), 4); // the two lists hold one product twice …
    const AlertBadge badge = alertBadge(exLow, exOut);
    EXPECT_EQ(badge.count, 3); // … the badge counts it once, like the tab's cards
    EXPECT_TRUE(badge.anyOutOfStock);
    // Over the full list the two hold b, Zeta, A and Neg between them, so badge and tab both say
    // 4.
    EXPECT_EQ(alertBadge(low, out).count, int(alerts.size()));
    // A product that is only low adds to the count but does not raise the out-of-stock flag.
    EXPECT_FALSE(alertBadge({all[0]}, {}).anyOutOfStock);
}

TEST(InventoryRules, TabsAndSearch) {
    // The comparison fixes the order of the tabs as well as the choice.
    EXPECT_EQ(inventoryTabs(false), (QList<InventoryTab>{InventoryTab::goods, InventoryTab::alerts}));
    EXPECT_EQ(inventoryTabs(true).size(), 5);
    // Bought and finished products are goods, raw and half-made ones are ingredients. A type
    // outside these four belongs to neither group, so the two checks are not opposites of each
    // other.
    const struct {
        const char *type;
        bool goods, ingredient;
    } types[] = {{"purchased", true, false}, {"finished", true, false}, {"ingredient", false, true},
                 {"semi_finished", false, true}, {"other", false, false}};
    for (const auto &t : types) {
        const StockItem i = item(QStringLiteral("x"), 1, 0, QString::fromLatin1(t.type));
        EXPECT_EQ(isGoodsItem(i), t.goods) << t.type;
        EXPECT_EQ(isIngredientItem(i), t.ingredient) << t.type;
    }
}

TEST(InventoryRules, SearchIgnoresAccentsAndCaseOnNameOrSku) {
    // The name lacks "sku", so a hit on "sku-1" can only come from the SKU field, where it matches
    // the start of "SKU-10".
    StockItem sku = item(QStringLiteral("Trà"), 1, 0);
    sku.sku = QStringLiteral("SKU-10");
    // Looks like the query but has a space where the query has a hyphen; the search must not treat
    // the two as equal.
    const StockItem nameOnly = item(QStringLiteral("SKU 1 ly"), 1, 0);
    const StockItem coffee = item(QStringLiteral("Cà phê"), 1, 0);
    // "Đ" has no Unicode decomposition, so removing combining marks alone would leave it in place.
    // Finding this item by "duong" needs a mapping of its own for that letter.
    const StockItem sugar = item(QStringLiteral("Đường cát"), 1, 0);
    const struct {
        const StockItem &item;
        const char *query;
        bool found;
    } cases[] = {
        {sugar, "duong", true},    {sugar, "DUONG", true},     {sugar, "Đường", true},  {sugar, "duong cat", true},
        {coffee, "ca phe", true},  {coffee, "CÀ", true},       {coffee, "cà phê ", true}, {coffee, "", true},
        {coffee, "xyz", false},    {sku, "sku-1", true},       {nameOnly, "sku-1", false}, {sugar, "ca phe", false},
    };
    // An empty query matches, and a trailing space as in "cà phê " does not spoil a match.
    for (const auto &c : cases)
        EXPECT_EQ(matchesStockSearch(c.item, QString::fromUtf8(c.query)), c.found) << c.item.name.toStdString() << " / " << c.query;
}

TEST(InventoryRules, EditorReadsTypedMoneyAndQuantities) {
    // The same signs mean different things per field. In money, dots and commas group thousands:
    // "1.500.000" and "1,500,000" are both 1500000, and "12.5" is refused rather than guessed at.
    // In a quantity, either sign is the decimal point: "1,5" and "1.5" are both 1.5, and a second
    // separator makes it invalid. The largest quantity accepted here is 9999999.
    struct Case {
        const char *price, *cost, *min, *category;
        const char *priceError, *costError, *minError;
        double sell, costValue, minValue;
    } cases[] = {
        {"1.500.000", "", "", "", "", "", "", 1500000, 0, 0},
        {"1,500,000", "25.000", "5", "", "", "", "", 1500000, 25000, 5},
        {"12.5", "", "", "", "Giá không hợp lệ", "", "", 0, 0, 0},
        {"abc", "", "", "", "Giá không hợp lệ", "", "", 0, 0, 0},
        {"", "", "", "", "Giá > 0", "", "", 0, 0, 0},
        {"0", "", "", "", "Giá > 0", "", "", 0, 0, 0},
        {"", "", "", "Nguyên liệu", "", "", "", 0, 0, 0}, // an ingredient needs no price
        {"20000", "x1", "", "", "", "Giá không hợp lệ", "", 20000, 0, 0},
        {"20000", "", "1,5", "", "", "", "", 20000, 0, 1.5}, // a quantity keeps its decimals, like the stock
        {"20000", "", "1.5", "", "", "", "", 20000, 0, 1.5},
        {"20000", "", "0,25", "", "", "", "", 20000, 0, 0.25},
        {"20000", "", "2.0005", "", "", "", "", 20000, 0, 2.001}, // three decimals, halves away from zero
        {"20000", "", "9999999", "", "", "", "", 20000, 0, 9999999},
        {"20000", "", "10000000", "", "", "", "Số lượng không hợp lệ", 20000, 0, 0},
        {"20000", "", "1,5,0", "", "", "", "Số lượng không hợp lệ", 20000, 0, 0},
        {"20000", "", "-1", "", "", "", "Số lượng không hợp lệ", 20000, 0, 0},
        {"20000", "", "abc", "", "", "", "Số lượng không hợp lệ", 20000, 0, 0},
    };
    for (const Case &c : cases) {
        // The name is filled in, so a name error cannot hide what the row is about.
        const ProductFormInput in{QStringLiteral("Phở"), QString::fromUtf8(c.price), QString::fromUtf8(c.cost),
                                  QString::fromUtf8(c.min), QString::fromUtf8(c.category)};
        const ProductFormErrors e = checkProductForm(in);
        EXPECT_EQ(e.price, QString::fromUtf8(c.priceError)) << c.price;
        EXPECT_EQ(e.cost, QString::fromUtf8(c.costError)) << c.cost;
        EXPECT_EQ(e.minStock, QString::fromUtf8(c.minError)) << c.min;
        // Values are read only from a form that passed; the numbers in rows with an error are
        // fillers and are not compared.
        if (!e.ok()) continue;
        const ProductValues v = readProductForm(in);
        EXPECT_EQ(v.sellPrice, c.sell) << c.price;
        EXPECT_EQ(v.costPrice, c.costValue) << c.cost;
        EXPECT_EQ(v.minStock, c.minValue) << c.min;
    }
    // A name of spaces alone counts as missing.
    EXPECT_EQ(checkProductForm({QStringLiteral("  "), QStringLiteral("1"), {}, {}, {}}).name,
              QString::fromUtf8("Vui lòng nhập tên"));
    // Outer spaces go from the name, and a blank category becomes no category at all instead of an
    // empty text.
    const ProductValues blank = readProductForm({QStringLiteral(" Phở "), QStringLiteral("1"), {}, {}, QStringLiteral(" ")});
    EXPECT_EQ(blank.name, QString::fromUtf8("Phở"));
    EXPECT_FALSE(blank.category.has_value());
}

TEST(InventoryRules, AnEditKeepsTheStoredTypeUnlessTheCategoryCrossesIngredients) {
    const QString ing = QString::fromUtf8("Nguyên liệu");
    // What counts is whether the old and the new category lie on the same side of "Nguyên liệu".
    // If they do, the stored type survives, so a drink bought in stays "purchased" after a move to
    // food. Crossing the line sets "ingredient" or "finished". An empty stored type has nothing to
    // keep and becomes "finished".
    struct Case {
        const char *stored;
        std::optional<QString> before;
        QString after;
        const char *expected;
    } cases[] = {
        {"semi_finished", ing, ing, "semi_finished"},
        {"purchased", QString::fromUtf8("Đồ uống"), QString::fromUtf8("Đồ ăn"), "purchased"},
        {"purchased", std::nullopt, QString(), "purchased"},
        {"finished", QString::fromUtf8("Đồ ăn"), ing, "ingredient"},      // into "Nguyên liệu"
        {"semi_finished", ing, QString::fromUtf8("Combo"), "finished"},   // out of it
        {"", QString::fromUtf8("Combo"), QString::fromUtf8("Combo"), "finished"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(productTypeForEdit(QString::fromLatin1(c.stored), c.before, c.after), QString::fromLatin1(c.expected))
            << c.stored;
    // Adding has no stored type to keep, so the category alone decides. It cannot yield
    // "semi_finished", which is why an edit must not simply reuse this rule.
    EXPECT_EQ(productTypeForAdd(ing), QStringLiteral("ingredient"));
    EXPECT_EQ(productTypeForAdd(QString::fromUtf8("Đồ ăn")), QStringLiteral("finished"));

    StockItem before = item(QStringLiteral("x"), 1, 0, QStringLiteral("semi_finished"));
    // The same category as in the edit below, so the half-made type has to survive into the update
    // fields.
    before.category = ing;
    ProductValues v;
    v.name = QStringLiteral("x");
    v.category = ing;
    // Half a unit on purpose: the field sent must be the whole number 13.
    v.sellPrice = 12.5;
    v.isTopping = false;
    // A topping unit on a product that is no topping: the update has to send null and not "viên".
    v.toppingUnit = QStringLiteral("viên");
    v.stationCode = QStringLiteral("nong");
    const Json f = productUpdateFields(v, before);
    EXPECT_EQ(f["product_type"], "semi_finished");
    EXPECT_EQ(f["sell_price"], 13); // the same rounding as adding
    EXPECT_TRUE(f["topping_unit"].is_null());
    EXPECT_TRUE(f["image_url"].is_null());
    // The edit names no unit, and the "kg" that item() stored is not carried over.
    EXPECT_EQ(f["unit"], "phần");
    EXPECT_EQ(addedMessage({.name = QStringLiteral("Trân châu"), .isTopping = true}),
              QString::fromUtf8("✅ Đã thêm \"Trân châu\" (Topping)"));
    EXPECT_EQ(hiddenMessage(QStringLiteral("A")), QString::fromUtf8("Ẩn \"A\" thành công"));
}

TEST(InventoryRules, GoodsReceivedPeriods) {
    // Rows are built in the machine's local time, so the expectations hold only where that zone is
    // UTC+7. "2025-03-06T17:30:00Z" is then 00:30 on 7 March and counts as today; under UTC it
    // would be yesterday.
    const QDateTime now(QDate(2025, 3, 7), QTime(14, 0)); // local (Asia/Ho_Chi_Minh)
    // Turns a local moment into UTC text, the form in which createdAt is read by the filter.
    const auto at = [](const QDateTime &local) { return local.toUTC().toString(Qt::ISODateWithMs); };
    const auto note = [](const QString &created, const QString &status = QStringLiteral("received"),
                         const QString &supplier = QString()) {
        PurchaseOrderModel n;
        n.createdAt = created;
        n.status = status;
        // Left unset when none is given, so a note without a supplier can be told from one with an
        // empty name.
        if (!supplier.isEmpty()) n.supplierName = supplier;
        return n;
    };
    // The week counts whole elapsed days: 7 days 23 h is still 7 and passes, 8 days does not, and
    // a future date passes as well. Today and month follow the local calendar instead, so 23:30
    // yesterday fails although it is only 14.5 hours before now.
    struct Case {
        QString created;
        ReceiptView view;
        bool passes;
        const char *what;
    } cases[] = {
        {at(now.addDays(-7).addSecs(-23 * 3600)), ReceiptView::week, true, "7 days 23 h"},
        {at(now.addDays(-8)), ReceiptView::week, false, "8 days"},
        {at(now.addDays(1)), ReceiptView::week, true, "future"},
        {at(QDateTime(QDate(2025, 3, 6), QTime(23, 30))), ReceiptView::today, false, "yesterday 23:30"},
        {at(QDateTime(QDate(2025, 3, 7), QTime(0, 0))), ReceiptView::today, true, "local midnight"},
        {at(QDateTime(QDate(2025, 3, 1), QTime(0, 5))), ReceiptView::month, true, "first of the month"},
        {at(QDateTime(QDate(2025, 2, 28), QTime(23, 59))), ReceiptView::month, false, "last of the previous month"},
        {QStringLiteral("2025-03-06T17:30:00Z"), ReceiptView::today, true, "UTC evening is local morning"},
        {QStringLiteral("not a date"), ReceiptView::all, true, "unreadable, all"},
        {QStringLiteral("not a date"), ReceiptView::month, false, "unreadable, month"},
    };
    // The empty supplier means no supplier filter, so the period alone decides. An unreadable date
    // passes the view without a period and fails the month.
    for (const Case &c : cases) EXPECT_EQ(passesReceiptFilter(note(c.created), c.view, {}, now), c.passes) << c.what;

    // Same moment throughout, so only status and supplier can make a difference below.
    const QList<PurchaseOrderModel> notes = {note(at(now), QStringLiteral("received"), QStringLiteral("An")),
                                             note(at(now), QStringLiteral("cancelled"), QStringLiteral("Bình")),
                                             note(at(now), QStringLiteral("received"), QStringLiteral("Bình")),
                                             note(at(now), QStringLiteral("received"))};
    // Bình appears on two notes but is listed once, and the note without a supplier adds no entry.
    EXPECT_EQ(receiptSuppliers(notes), (QStringList{"An", QString::fromUtf8("Bình")})); // cancelled ones count too
    // Bình has two notes, but the "all" view leaves out cancelled ones, so one remains. For the
    // same reason the view without a supplier gives 3 of the 4.
    EXPECT_EQ(filterReceipts(notes, ReceiptView::all, QString::fromUtf8("Bình"), now).size(), 1);
    EXPECT_EQ(filterReceipts(notes, ReceiptView::cancelled, QStringLiteral("An"), now).size(), 1); // any supplier
    EXPECT_EQ(filterReceipts(notes, ReceiptView::all, {}, now).size(), 3);

    EXPECT_EQ(receiptTimeText(at(QDateTime(QDate(2025, 3, 7), QTime(14, 5)))), QStringLiteral("07/03/2025  14:05"));
    // An unreadable time shows a dash instead of the raw text.
    EXPECT_EQ(receiptTimeText(QStringLiteral("x")), QString::fromUtf8("—"));
    QList<PurchaseItemModel> lines;
    // Five lines, of which the text spells out three and counts the rest: 5 - 3 = "+2 thêm".
    // Quantities drop trailing zeros, 2.0 to 2, but keep 0.125 in full.
    for (const double q : {2.0, 1.26, 0.125, 1.0, 3.0}) lines << PurchaseItemModel{{}, {}, QStringLiteral("P"), q};
    EXPECT_EQ(receiptLinesText(lines), QString::fromUtf8("P ×2 · P ×1.26 · P ×0.125  +2 thêm"));
}

TEST(InventoryRules, ReasonLabelsAndJournalTexts) {
    const std::pair<const char *, const char *> labels[] = {
        {"adjustment", "Điều chỉnh tồn kho"}, {"waste", "Hao hụt"}, {"damaged", "Hư hỏng"}, {"transfer", "Chuyển kho"},
        {"receive", "Nhập kho"}, {"adjust", "Hiệu chỉnh"}, {"sale", "Bán hàng"}, {"production", "Sản xuất"},
        {"return", "Hoàn trả"}, {"purchase", "Nhập hàng"}, {"cancel_purchase", "Huỷ phiếu nhập"},
        {"loss", "Hao hụt món huỷ"}, {"", ""},
    };
    for (const auto &[key, label] : labels) EXPECT_EQ(reasonLabel(QString::fromLatin1(key)), QString::fromUtf8(label));
    // Far fewer than the keys with a label, since a label must also exist for movements that are
    // not in this list.
    EXPECT_EQ(adjustmentReasons().size(), 4);

    // A plus goes only to amounts above zero. Zero is where the two texts part: the history form
    // still puts a minus before it, the recent form shows a bare 0.
    const std::tuple<double, const char *, const char *> deltas[] = {
        {12, "+12 kg", "+12"}, {-3, "-3 kg", "-3"}, {-0.25, "-0.25 kg", "-0.25"}, {2.6, "+2.6 kg", "+2.6"},
        {0, "-0 kg", "0"}};
    for (const auto &[d, history, recent] : deltas) {
        EXPECT_EQ(historyQuantityText(d, QStringLiteral("kg")), QString::fromLatin1(history)) << d;
        EXPECT_EQ(recentQuantityText(d), QString::fromLatin1(recent)) << d;
    }
    const QDateTime now(QDate(2025, 3, 5), QTime(9, 7));
    // 07:05 UTC is 14:05 at UTC+7. Day and month are not padded, hours and minutes are.
    EXPECT_EQ(movementTimeText(QStringLiteral("2025-03-05T07:05:00Z"), now), QStringLiteral("5/3 14:05"));
    // Without a time of its own, a movement shows the given now.
    EXPECT_EQ(movementTimeText(QString(), now), QStringLiteral("5/3 09:07"));
}

TEST(ImageBytes, KindComesFromTheBytesAndTheCapHolds) {
    // Writing "WEBP" needs Qt's WebP image plugin at run time; without it the bytes stay empty and
    // the check below throws.
    const auto encode = [](const char *format) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    EXPECT_EQ(checkImageBytes(encode("PNG")), ImageKind::Png);
    EXPECT_EQ(checkImageBytes(encode("JPEG")), ImageKind::Jpeg);
    EXPECT_EQ(checkImageBytes(encode("WEBP")), ImageKind::Webp);
    // Returns the message of the refusal, or an empty text when the bytes were accepted. Only
    // AppError is caught, so another exception type fails the test.
    const auto refusal = [](const QByteArray &bytes) {
        try {
            checkImageBytes(bytes);
        } catch (const platform::AppError &e) {
            return e.message();
        }
        return QString();
    };
    // Qt can decode a BMP, so this refusal comes from the list of accepted kinds and not from a
    // failed decode.
    EXPECT_EQ(refusal(encode("BMP")), notAnImageText());
    EXPECT_EQ(refusal(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")), notAnImageText());
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes still look like a PNG
    // but hold no complete pixel data.
    EXPECT_EQ(refusal(encode("PNG").left(40)), notAnImageText()); // a header alone does not decode
    // One byte over the cap. The bytes are no picture either, so this message shows that the size
    // is checked first.
    EXPECT_EQ(refusal(QByteArray(kMaxImageBytes + 1, 'x')), imageTooLargeText());
    EXPECT_EQ(imageContentType(ImageKind::Webp), QStringLiteral("image/webp"));
}
