/*
 * Carries the product editor's values from typed text to the columns of an update.
 * checkProductForm and readProductForm parse through the same helpers, so a field that passes the
 * check is read with the same meaning. The check must come first, because reading turns unparsable
 * numbers into 0 without complaint. Reading fills just the name, prices, minimum and category; the
 * caller sets the unit, topping, station and image values before productUpdateFields builds the
 * row.
 */
#include "modules/kho/rules/ProductForm.h"

#include "core/repositories/CoreProductRepository.h"
#include "core/repositories/KeptSave.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/utils/DecimalText.h"
#include "core/utils/MoneyText.h"
#include "core/utils/TypedNumber.h"
#include "modules/kho/rules/InventoryRules.h"

namespace app::kho {

namespace {

const QString kBadMoney = QStringLiteral("Giá không hợp lệ");

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

std::optional<double> money(const QString &text) {
    // A blank field is a valid 0, while none means text that isn't money; checkProductForm relies
    // on that difference.
    if (blank(text)) return 0.0;
    const std::optional<qint64> v = parseTypedMoney(text);
    if (!v) return std::nullopt;
    return double(*v);
}

// The minimum stock: a quantity within the stock's own bound.
std::optional<double> minimum(const QString &text) {
    if (blank(text)) return 0.0;
    const std::optional<double> v = parseTypedQuantity(text);
    if (!v || *v > CoreProductRepository::kStockLimit) return std::nullopt;
    return v;
}

} // namespace

ProductFormErrors checkProductForm(const ProductFormInput &input) {
    ProductFormErrors e;
    if (blank(input.name)) e.name = QStringLiteral("Vui lòng nhập tên");
    const std::optional<double> price = money(input.price);
    if (!price)
        e.price = kBadMoney;
    else if (*price <= 0 && !sameName(input.category, kIngredientCategory))
        e.price = QStringLiteral("Giá > 0");
    if (!money(input.cost)) e.cost = kBadMoney;
    if (!minimum(input.minStock)) e.minStock = QStringLiteral("Số lượng không hợp lệ");
    return e;
}

ProductValues readProductForm(const ProductFormInput &input) {
    ProductValues v;
    v.name = input.name.trimmed();
    v.sellPrice = money(input.price).value_or(0);
    v.costPrice = money(input.cost).value_or(0);
    // Rounded after the limit was checked: 1.2346 is kept as 1.235.
    v.minStock = roundHalfAway(minimum(input.minStock).value_or(0), 3);
    const QString category = input.category.trimmed();
    if (!category.isEmpty()) v.category = category;
    return v;
}

Json productUpdateFields(const ProductValues &values, const StockItem &before) {
    const QString category = values.category.value_or(QString());
    Json f = Json::object();
    f["name"] = rows::text(values.name);
    // Rounding is repeated for the row, so values that didn't come from readProductForm are
    // written with the same precision.
    f["sell_price"] = rows::number(roundHalfAway(values.sellPrice, 0));
    f["cost_price"] = rows::number(roundHalfAway(values.costPrice, 0));
    f["category"] = rows::textOrNull(values.category);
    f["unit"] = rows::text(values.unit.isEmpty() ? QStringLiteral("phần") : values.unit);
    f["min_stock"] = rows::number(roundHalfAway(values.minStock, 3));
    // This needs the item as it was before the edit; passing the edited one would hide a move into
    // or out of the ingredient category.
    f["product_type"] = rows::text(productTypeForEdit(before.productType, before.category, category));
    f["is_topping"] = values.isTopping;
    // Writing null clears a unit left from when the product was a topping.
    f["topping_unit"] = values.isTopping ? rows::text(values.toppingUnit) : Json(nullptr);
    f["station_code"] = rows::text(values.stationCode);
    f["image_url"] = rows::textOrNull(values.imageUrl);
    return f;
}

QString addedMessage(const ProductValues &values) {
    return QStringLiteral("✅ Đã thêm \"") + values.name + QLatin1Char('"') +
           (values.isTopping ? QStringLiteral(" (Topping)") : QString());
}

QString updatedMessage(const ProductValues &values) {
    return QStringLiteral("✅ Cập nhật \"") + values.name + QStringLiteral("\" thành công");
}

QString hiddenMessage(const QString &name) { return QStringLiteral("Ẩn \"") + name + QStringLiteral("\" thành công"); }

QString storedEarlierProductText(const StockItem &stored) {
    return rows::storedEarlierText(QStringLiteral("Sản phẩm"), QStringLiteral("tên \"") + stored.name +
                                                                   QStringLiteral("\", giá bán ") +
                                                                   fmtDong(stored.sellPrice)) +
           QStringLiteral(" Bấm \"Lưu thay đổi\" để cập nhật theo thông tin mới.");
}

// Zero opens as an empty field, which money reads back as 0, so an untouched price of 0 stays 0.
QString wholeFieldText(double value) { return value > 0 ? roundedDecimalText(value, 0) : QString(); }

QString minStockFieldText(double value) { return value > 0 ? quantityText(value) : QString(); }

} // namespace app::kho
