#pragma once
// The audit lines (tag "kho") of quick receipts and manual adjustments. Quantities are written in their
// shortest decimal form with at least one decimal (shortestDecimalText: 5 → "5.0", −3 → "-3.0").
#include <QString>

namespace app::kho {

inline const QString auditTag = QStringLiteral("kho");

// "Nhap kho nhanh san pham <name> - So luong: <qty>."
QString quickReceiptAuditLine(const QString &productName, double quantity);
// "Dieu chinh ton kho san pham <name>. Ly do: <reason>. Thay doi: <delta>." (the name, or the id when the
// product is not found).
QString adjustmentAuditLine(const QString &productNameOrId, const QString &reason, double delta);

} // namespace app::kho
