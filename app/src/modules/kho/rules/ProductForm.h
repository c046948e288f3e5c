#pragma once
// The product editor's typed values: checks, the values a save writes, and the row of an edit.
//
// Prices are money typed by a person ("1.500.000" = "1,500,000" = 1500000; "12.5" and "abc" are refused under
// the field); the minimum stock is a quantity ("1,5" = 1.5), kept with up to three decimals like the stock itself
// (halves away from zero), at most 9,999,999.
#include "modules/kho/models/StockItem.h"

#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app::kho {

struct ProductFormInput {
    QString name;
    QString price;
    QString cost;
    QString minStock;
    QString category; // set by the chips
};

// One message per field, empty when the field is fine.
struct ProductFormErrors {
    QString name, price, cost, minStock;
    bool ok() const { return name.isEmpty() && price.isEmpty() && cost.isEmpty() && minStock.isEmpty(); }
};

// "Vui lòng nhập tên"; "Giá > 0" (an empty or zero price, except in "Nguyên liệu"); "Giá không hợp lệ" (text
// that is not money); "Số lượng không hợp lệ" (a minimum that is not a quantity, or above 9,999,999).
ProductFormErrors checkProductForm(const ProductFormInput &input);

// What a save writes (read after the checks passed).
struct ProductValues {
    QString name;                     // trimmed
    double sellPrice = 0;             // whole đồng
    double costPrice = 0;             // whole đồng
    double minStock = 0;              // up to three decimals, halves away from zero
    std::optional<QString> category;  // trimmed; none when empty
    QString unit;                     // "phần" when empty
    bool isTopping = false;
    QString toppingUnit;
    QString stationCode;
    std::optional<QString> imageUrl;
};
ProductValues readProductForm(const ProductFormInput &input);

// The edit's columns: name, prices, category, unit, min_stock, product_type (productTypeForEdit), is_topping,
// topping_unit (a topping's only), station_code, image_url.
Json productUpdateFields(const ProductValues &values, const StockItem &before);

// The texts a save shows.
QString addedMessage(const ProductValues &values);   // "✅ Đã thêm \"X\"" + " (Topping)"
QString updatedMessage(const ProductValues &values); // "✅ Cập nhật \"X\" thành công"
QString hiddenMessage(const QString &name);          // "Ẩn \"X\" thành công"
// An earlier press stored the product with other values: "Sản phẩm đã được lưu trước đó với tên \"X\", giá bán
// 25.000đ. Bấm \"Lưu thay đổi\" để cập nhật theo thông tin mới."
QString storedEarlierProductText(const StockItem &stored);

// A price as the editor opens it: the whole number (nearest) when above 0, else empty.
QString wholeFieldText(double value);
// The minimum stock as the editor opens it: the quantity as printed ("1.5", "2") when above 0, else empty.
QString minStockFieldText(double value);

} // namespace app::kho
