/*
 * Formats the texts of a goods-received note and its cancellation. A typed reason passes through
 * cancelReason first, whose result cancelledMessage takes directly, so blank input adds no reason
 * part.
 */
#include "modules/kho/rules/PoDetailRules.h"

#include "core/utils/DecimalText.h"
#include "modules/finance/FinanceText.h"

#include <QDateTime>

namespace app::kho {

QString poDateText(const QString &createdAt) {
    // Text with a zone offset is converted to local time below; text without one is already read
    // as local and keeps its clock time.
    const QDateTime at = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!at.isValid()) return createdAt;
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString poLineText(const PurchaseItemModel &item) {
    return quantityText(item.quantity) + QStringLiteral(" × ") + wholeMoney(item.unitCost) + QStringLiteral("đ");
}

QString cancelledMessage(const std::optional<QString> &reason) {
    const QString done = QStringLiteral("Đã huỷ phiếu và hoàn kho");
    return reason ? done + QStringLiteral(" · Lý do: ") + *reason : done;
}

std::optional<QString> cancelReason(const QString &typed) {
    const QString reason = typed.trimmed();
    if (reason.isEmpty()) return std::nullopt;
    return reason;
}

} // namespace app::kho
