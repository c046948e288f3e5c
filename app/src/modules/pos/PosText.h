#pragma once
// The counter's texts and small rules shared by its screens.
#include "core/models/ProductModel.h"
#include "core/models/SessionData.h"

#include <QColor>
#include <QString>
#include <optional>

namespace app::pos {

// Whole đồng with "," between groups of three and " đ" (2500000 → "2,500,000 đ"; -500 → "-500 đ").
QString _fmtV(long long amount);
// The voucher screen's money: rounded to whole đồng, "." between groups, a non-breaking space and "đ".
QString voucherMoney(double amount);
// Owner flag, or the role exactly "owner" or "manager", or "quản lý" in any capitals.
bool isManager(const std::optional<SessionData> &session);
// "💵 Tiền mặt", "🏦 Chuyển khoản", "💳 Thẻ", "👛 Ví"; any other code as it stands.
QString paymentMethodLabel(const QString &code);

// The look of a category on the counter: "Đồ uống", "Đồ ăn", "Tráng miệng", anything else.
struct CategoryStyle {
    QColor color;
    QString emoji;
};
CategoryStyle categoryStyle(const std::optional<QString> &category);

// A product's stock on the counter: only a minimum stock above 0 makes it out of stock (stock ≤ 0) or low
// (stock ≤ minimum).
enum class StockState { none, low, out };
StockState stockStateOf(const ProductModel &product);

// The grid's column count for the width of the product area: ≥ 900: 4, ≥ 600: 3, else 2.
int gridColumnsFor(int width);

} // namespace app::pos
