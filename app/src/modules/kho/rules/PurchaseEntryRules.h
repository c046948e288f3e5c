#pragma once
// The goods-received entry page's rules: a line of the note (`_PoLine`) with its stepper, the product picker's
// filter and type labels, and the texts of the date card.
#include "modules/kho/models/PurchaseOrderModel.h"
#include "modules/kho/models/StockItem.h"

#include <QDate>
#include <QList>
#include <QRgb>
#include <QSet>
#include <QString>
#include <optional>

namespace app::kho {

// One product on the note. The quantity reads "," or "." as its decimal mark ("1,5" is 1.5); the unit cost is whole
// đồng with "," (or ".") between groups ("1,250,000"). Text that is not a number counts as 0.
struct PoLine {
    QString productId;
    QString productName;
    QString unit;
    QString quantityText = QStringLiteral("1");
    QString unitCostText;     // the average cost cut to whole đồng, grouped ("12,345"); "" when it is 0
    double referenceCost = 0; // the average cost when the line was made (a hint, never sent)

    static PoLine fromStock(const StockItem &item);

    double quantity() const;
    double unitCost() const;
    double subtotal() const { return quantity() * unitCost(); }
    PurchaseOrderLine toOrderLine() const;
};

// "+": the quantity plus exactly 1, decimals kept ("1.5" → "2.5"; text that is not a number → "1").
QString stepUp(const QString &quantityText);
// "−": the quantity minus 1, never below 1 ("2.5" → "1.5", "1.5" → "1"); none (nothing changes) when it is 1 or
// less or not a number.
std::optional<QString> stepDown(const QString &quantityText);

// Whether every line has a quantity above 0 (the save's only check).
bool allQuantitiesSet(const QList<PoLine> &lines);

// The picker's offer: products not on the note that the inventory's search finds (`matchesStockSearch`: "ca phe"
// finds "Cà phê"), in the list's order.
QList<StockItem> pickerProducts(const QList<StockItem> &products, const QSet<QString> &onNote, const QString &query);

// `_typeInfo`: the colour, icon and label of a product type ("finished" and any other word: grey box, the word).
struct ProductTypeInfo {
    QRgb color;
    QString icon;
    QString label;
};
ProductTypeInfo typeInfo(const QString &productType);

// "Tồn: -3 kg", "Tồn: 2.75 kg": the stock line of the inventory list.
QString pickerStockText(const StockItem &item);

// The date card's value: "Hôm nay — 05/03/2025" on the current day, else "05/03/2025".
QString receiptDateText(const QDate &date, const QDate &today);

// "Nhập 2 sản phẩm" (the footer's button) and "✅ Nhập hàng thành công — 2 sản phẩm".
QString submitLabel(int lines);
QString savedMessage(int lines);
inline const QString kQuantityMissing = QStringLiteral("Vui lòng nhập số lượng cho tất cả sản phẩm");
inline const QString kInvoiceMissing = QStringLiteral("⚠️ Chưa tải được ảnh hoá đơn — thêm lại trong Chỉnh sửa phiếu");

} // namespace app::kho
