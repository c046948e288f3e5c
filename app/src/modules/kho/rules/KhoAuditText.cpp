/*
 * Builds audit sentences by joining fixed unaccented Vietnamese text with the caller's values,
 * which go in as given; a delta keeps its sign, so removing 3 ends in "Thay doi: -3.0."
 */
#include "modules/kho/rules/KhoAuditText.h"

#include "core/utils/DecimalText.h"

namespace app::kho {

QString quickReceiptAuditLine(const QString &productName, double quantity) {
    return QStringLiteral("Nhap kho nhanh san pham ") + productName + QStringLiteral(" - So luong: ") +
           shortestDecimalText(quantity) + QLatin1Char('.');
}

QString adjustmentAuditLine(const QString &productNameOrId, const QString &reason, double delta) {
    return QStringLiteral("Dieu chinh ton kho san pham ") + productNameOrId + QStringLiteral(". Ly do: ") + reason +
           QStringLiteral(". Thay doi: ") + shortestDecimalText(delta) + QLatin1Char('.');
}

} // namespace app::kho
