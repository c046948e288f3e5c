#pragma once
// One row of `products` as the system reads it.
#include <velico/Json.h>

#include <QString>
#include <optional>

namespace app {

struct ProductModel {
    QString id;
    QString name;
    std::optional<QString> sku;
    std::optional<QString> category;
    QString unit = QStringLiteral("phần");
    QString productType = QStringLiteral("finished");
    double stockQty = 0;
    double minStock = 0;
    double sellPrice = 0;
    double costPrice = 0;
    double costPriceLatest = 0;
    std::optional<QString> imageUrl;
    QString stationCode = QStringLiteral("nong");
    bool isAvailable = true;
    bool isActive = true;
    bool isTopping = false;
    QString toppingUnit = QStringLiteral("phần");

    // Missing or null columns take the defaults above (an empty text stays empty). Throws RowFormatError when
    // `id` or `name` is not text or another column holds the wrong kind of value.
    static ProductModel fromMap(const Json &row);
    bool operator==(const ProductModel &) const = default;
};

} // namespace app
