// The purchasing pages' rules: a note line (stepper, typed quantities and costs), the picker's filter and type
// labels, the detail's texts, the supplier avatar, detail lines and tags.
#include "core/theme/AppColors.h"
#include "modules/kho/rules/PoDetailRules.h"
#include "modules/kho/rules/PurchaseEntryRules.h"
#include "modules/kho/rules/SupplierRules.h"

#include <gtest/gtest.h>

using namespace app;
using namespace app::kho;

namespace {

StockItem stockItem(const QString &id, const QString &name, double cost = 0, const QString &type = QStringLiteral("finished")) {
    StockItem s;
    s.id = id;
    s.name = name;
    s.unit = QStringLiteral("kg");
    s.costPrice = cost;
    s.productType = type;
    return s;
}

} // namespace

TEST(PurchaseLine, StepperAddsAndTakesExactlyOneNeverBelowOne) {
    // A comma is read as a decimal point and the result is written with a point. Blank or
    // unreadable text starts at 1, and -3 + 1 = -2 is raised to 1.
    const std::pair<const char *, const char *> up[] = {{"1", "2"}, {"1.5", "2.5"}, {"1,5", "2.5"}, {"abc", "1"}, {"", "1"}, {"-3", "1"}};
    for (const auto &[from, to] : up) EXPECT_EQ(stepUp(QString::fromUtf8(from)), QString::fromUtf8(to)) << from;
    // 1.5 - 1 = 0.5 is raised to the minimum of 1. The "-" stands in for a missing result, so such
    // a case fails the comparison and does not read an empty optional.
    const std::pair<const char *, const char *> down[] = {{"3", "2"}, {"2.5", "1.5"}, {"1.5", "1"}, {"1,5", "1"}};
    for (const auto &[from, to] : down) EXPECT_EQ(stepDown(QString::fromUtf8(from)).value_or(QStringLiteral("-")), QString::fromUtf8(to)) << from;
    // No result means there is no step to take. Note that 0.5 is left as it is and not lifted to
    // 1.
    for (const char *still : {"1", "0", "-2", "abc", "0.5"}) EXPECT_FALSE(stepDown(QString::fromUtf8(still))) << still;
}

TEST(PurchaseLine, ReadsQuantitiesCostsAndItsStartingTexts) {
    // The cost text drops the fraction without rounding, so 12345.67 shows as 12,345, while the
    // reference cost keeps the exact value.
    PoLine line = PoLine::fromStock(stockItem(QStringLiteral("p"), QStringLiteral("Sữa"), 12345.67));
    EXPECT_EQ(line.quantityText, QStringLiteral("1"));
    EXPECT_EQ(line.unitCostText, QStringLiteral("12,345"));
    EXPECT_DOUBLE_EQ(line.referenceCost, 12345.67);
    // A cost of zero leaves the field blank, not showing "0".
    EXPECT_TRUE(PoLine::fromStock(stockItem(QStringLiteral("q"), QStringLiteral("Đá"))).unitCostText.isEmpty());

    // The comma means two things: in a quantity it is the decimal mark, in a cost it separates
    // thousands. Hence 1.5 × 1,250,000 = 1,875,000.
    line.quantityText = QStringLiteral("1,5");
    line.unitCostText = QStringLiteral("1,250,000");
    EXPECT_DOUBLE_EQ(line.quantity(), 1.5);
    EXPECT_DOUBLE_EQ(line.unitCost(), 1250000);
    EXPECT_DOUBLE_EQ(line.subtotal(), 1875000);
    // A blank cost counts as zero, so a line without a price still has a subtotal.
    line.unitCostText = QString();
    EXPECT_DOUBLE_EQ(line.subtotal(), 0);
    const PurchaseOrderLine order = line.toOrderLine();
    EXPECT_EQ(order.productId, QStringLiteral("p"));
    EXPECT_DOUBLE_EQ(order.quantity, 1.5);

    // Only the second of two equal lines is spoiled, so a check that stops after the first good
    // line would fail.
    QList<PoLine> lines{line, line};
    EXPECT_TRUE(allQuantitiesSet(lines));
    for (const char *bad : {"0", "", "-1", "abc"}) {
        lines[1].quantityText = QString::fromUtf8(bad);
        EXPECT_FALSE(allQuantitiesSet(lines)) << bad;
    }
}

TEST(ProductPicker, LeavesOutTheNoteAndIgnoresLetterCaseAndAccents) {
    const QList<StockItem> all{stockItem(QStringLiteral("1"), QStringLiteral("Cà phê")), stockItem(QStringLiteral("2"), QStringLiteral("Trà đào")),
                               stockItem(QStringLiteral("3"), QStringLiteral("Cacao"))};
    const auto names = [](const QList<StockItem> &items) {
        QStringList out;
        for (const StockItem &i : items) out << i.name;
        return out;
    };
    EXPECT_EQ(names(pickerProducts(all, {}, QString())), (QStringList{"Cà phê", "Trà đào", "Cacao"}));
    // The second argument holds the ids already on the note; those products are not offered again.
    EXPECT_EQ(names(pickerProducts(all, {QStringLiteral("2")}, QString())), (QStringList{"Cà phê", "Cacao"}));
    EXPECT_EQ(names(pickerProducts(all, {}, QStringLiteral("ca phe"))), QStringList{"Cà phê"});
    EXPECT_EQ(names(pickerProducts(all, {}, QStringLiteral("DAO"))), QStringList{"Trà đào"});
    // Accents are dropped from the typed text as well as from the names, so "CÀ" also finds
    // "Cacao".
    EXPECT_EQ(names(pickerProducts(all, {}, QStringLiteral("CÀ"))), (QStringList{"Cà phê", "Cacao"}));
    EXPECT_TRUE(pickerProducts(all, {}, QStringLiteral("xyz")).isEmpty());
    // Both conditions apply together: "ca" matches products 1 and 3, and 1 is already on the note.
    EXPECT_EQ(names(pickerProducts(all, {QStringLiteral("1")}, QStringLiteral("ca"))), QStringList{"Cacao"});

    EXPECT_EQ(typeInfo(QStringLiteral("ingredient")).label, QStringLiteral("Nguyên liệu"));
    EXPECT_EQ(typeInfo(QStringLiteral("semi_finished")).color, AppColors::kho::semiFinished);
    EXPECT_EQ(typeInfo(QStringLiteral("purchased")).label, QStringLiteral("Hàng mua sẵn"));
    EXPECT_EQ(typeInfo(QStringLiteral("finished")).label, QStringLiteral("Thành phẩm"));
    EXPECT_EQ(typeInfo(QStringLiteral("")).label, QStringLiteral("Khác")); // never a raw key
    EXPECT_EQ(typeInfo(QStringLiteral("combo")).label, QStringLiteral("Khác"));
    // Finished goods have a label of their own but share the colour of the "other" type.
    EXPECT_EQ(typeInfo(QStringLiteral("finished")).color, AppColors::kho::otherType);
    StockItem minus = stockItem(QStringLiteral("4"), QStringLiteral("Bơ"));
    // Negative stock keeps its sign, and a whole number is shown without decimals.
    minus.stockQty = -2.5;
    EXPECT_EQ(pickerStockText(minus), QStringLiteral("Tồn: -2.5 kg"));
    minus.stockQty = 12;
    EXPECT_EQ(pickerStockText(minus), QStringLiteral("Tồn: 12 kg"));
    // The current day is passed in as the second date, so the result does not depend on when the
    // test runs.
    EXPECT_EQ(receiptDateText(QDate(2025, 3, 5), QDate(2025, 3, 5)), QStringLiteral("Hôm nay — 05/03/2025"));
    EXPECT_EQ(receiptDateText(QDate(2025, 3, 4), QDate(2025, 3, 5)), QStringLiteral("04/03/2025"));
}

TEST(PoDetailText, LinesKeepDecimalsAndReasonsAreTrimmed) {
    PurchaseItemModel item;
    item.quantity = 2.5;
    // The cost loses its fraction in the text, 25000.9 showing as 25,000, while the quantity keeps
    // its decimals.
    item.unitCost = 25000.9;
    EXPECT_EQ(poLineText(item), QStringLiteral("2.5 × 25,000đ"));
    // Text that cannot be read as a date is returned unchanged, so the page still has something to
    // show.
    EXPECT_EQ(poDateText(QStringLiteral("not a date")), QStringLiteral("not a date"));
    // The stored time is UTC and the shop's time is seven hours ahead, so 01:30 becomes 08:30.
    EXPECT_EQ(poDateText(QStringLiteral("2025-03-05T01:30:00Z")), QStringLiteral("05/03/2025 08:30")); // Asia/Ho_Chi_Minh
    // A reason of spaces only counts as no reason, and the message then ends without the "Lý do"
    // part.
    EXPECT_FALSE(cancelReason(QStringLiteral("   ")));
    EXPECT_EQ(cancelReason(QStringLiteral(" hỏng ")).value_or(QString()), QStringLiteral("hỏng"));
    EXPECT_EQ(cancelledMessage(std::nullopt), QStringLiteral("Đã huỷ phiếu và hoàn kho"));
    EXPECT_EQ(cancelledMessage(QStringLiteral("hỏng")), QStringLiteral("Đã huỷ phiếu và hoàn kho · Lý do: hỏng"));
}

TEST(SupplierRules, AvatarDetailLinesAndCount) {
    namespace K = AppColors::kho;
    // The colour is worked out from the name, and an empty name takes the first colour of the
    // palette.
    EXPECT_EQ(supplierAvatarColor(QStringLiteral("An")), K::avatarPalette[1]);
    EXPECT_EQ(supplierAvatarColor(QStringLiteral("Đà")), K::avatarPalette[4]);
    EXPECT_EQ(supplierAvatarColor(QString()), K::avatarPalette[0]);
    // Capitalising has to handle letters outside ASCII, such as đ.
    EXPECT_EQ(supplierInitial(QStringLiteral("đà lạt")), QStringLiteral("Đ"));
    EXPECT_EQ(supplierInitial(QString()), QStringLiteral("N"));
    EXPECT_EQ(supplierCountText(3), QStringLiteral("3 nhà cung cấp đang hoạt động"));

    SupplierModel s;
    EXPECT_TRUE(supplierDetailLines(s).isEmpty());
    s.bankAccount = QStringLiteral("VCB 0123");
    ASSERT_EQ(supplierDetailLines(s).size(), 1);
    EXPECT_EQ(supplierDetailLines(s)[0].icon, QStringLiteral("bank"));
    // The contact and phone are filled in after the bank account but listed before it: the order
    // is fixed by the rule, and empty fields give no line.
    s.contactPerson = QStringLiteral("Lan");
    s.phone = QStringLiteral("0912");
    QStringList texts;
    for (const SupplierInfoLine &l : supplierDetailLines(s)) texts << l.text;
    EXPECT_EQ(texts, (QStringList{"0912", "Liên hệ: Lan", "VCB 0123"}));
}

TEST(SupplierRules, TagsKeepTheirOrderAndTheFormTrimsToNone) {
    // The stored text is split at commas; pieces are trimmed, and blank or repeated ones dropped.
    // Of the two left, only "Bột" counts as custom.
    TagSelection tags = TagSelection::fromCategory(QStringLiteral("Khác, Bột, , Khác,"));
    EXPECT_EQ(tags.tags(), (QStringList{"Khác", "Bột"}));
    EXPECT_EQ(tags.customTags(), QStringList{"Bột"});
    // The tag is trimmed before the comparison, so " Bột " is a duplicate and is refused.
    EXPECT_FALSE(tags.add(QStringLiteral(" Bột ")));
    // Toggling removes a tag that is present and appends one that is not, so "Khác, Bột" becomes
    // "Bột, Hải sản tươi".
    tags.toggle(QStringLiteral("Khác"));
    tags.toggle(QStringLiteral("Hải sản tươi"));
    EXPECT_EQ(tags.category().value_or(QString()), QStringLiteral("Bột, Hải sản tươi"));
    EXPECT_FALSE(TagSelection().category());

    SupplierDraft draft;
    draft.name = QStringLiteral("  Rau An  ");
    draft.phone = QStringLiteral("   ");
    draft.note = QStringLiteral(" giao sớm ");
    // A tag typed but not yet added is still saved: it is trimmed and placed after the chosen
    // ones.
    draft.pendingTag = QStringLiteral(" Nấm ");
    draft.tags = tags;
    const SupplierFields f = supplierFields(draft);
    EXPECT_EQ(f.name, QStringLiteral("Rau An"));
    EXPECT_FALSE(f.phone);
    EXPECT_FALSE(f.email);
    EXPECT_EQ(f.note.value_or(QString()), QStringLiteral("giao sớm"));
    EXPECT_EQ(f.category.value_or(QString()), QStringLiteral("Bột, Hải sản tươi, Nấm"));
    draft.tags = TagSelection();
    // A blank pending tag adds nothing, so with no chosen tags the category is none, not an empty
    // text.
    draft.pendingTag = QStringLiteral("  ");
    EXPECT_FALSE(supplierFields(draft).category);
}
