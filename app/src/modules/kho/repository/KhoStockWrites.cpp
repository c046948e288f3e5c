// Quick receipt and manual adjustment of KhoRepository.
#include "core/repositories/RepositoryHelpers.h"
#include "core/utils/AppLogger.h"
#include "core/repositories/StoreCalls.h"
#include "modules/kho/repository/KhoRepository.h"
#include "modules/kho/rules/KhoAuditText.h"
#include "platform/errors/AppError.h"

#include <cmath>

namespace app {

namespace {

QCoro::Task<> writeQuickReceipt(QuickReceipt receipt) {
    const QString store = co_await rows::requireStore();
    if (!std::isfinite(receipt.quantity) || receipt.quantity <= 0)
        throw platform::AppError(QStringLiteral("Số lượng phải lớn hơn 0"));
    if (!std::isfinite(receipt.unitCost) || receipt.unitCost < 0)
        throw platform::AppError(QStringLiteral("Đơn giá nhập không hợp lệ"));
    if (!rows::isRowId(receipt.productId))
        throw platform::AppError(QStringLiteral("Sản phẩm \"%1\" không có trong quán này").arg(receipt.productName));
    Json args = Json::object();
    args["p_movement_id"] = receipt.movementId.isEmpty() ? rows::text(rows::newId()) : rows::text(receipt.movementId);
    args["p_store_id"] = rows::text(store);
    args["p_product_id"] = rows::text(receipt.productId);
    args["p_product_name"] = rows::text(receipt.productName);
    args["p_quantity"] = rows::number(receipt.quantity);
    args["p_unit_cost"] = rows::number(receipt.unitCost);
    args["p_supplier_name"] = rows::textOrNull(receipt.supplierName);
    args["p_note"] = rows::textOrNull(receipt.note);
    co_await rows::callFunction(QStringLiteral("receive_stock"), std::move(args));
    AppLogger::info(kho::auditTag, kho::quickReceiptAuditLine(receipt.productName, receipt.quantity));
}

QCoro::Task<> writeAdjustment(std::shared_ptr<CoreProductRepository> products, QString productId, QString reason,
                              double delta, QString movementId) {
    const QString store = co_await rows::requireStore();
    if (!std::isfinite(delta)) throw platform::AppError(QStringLiteral("Số lượng thay đổi không hợp lệ"));
    if (!rows::isRowId(productId))
        throw platform::AppError(QStringLiteral("Sản phẩm \"%1\" không có trong quán này").arg(productId));
    Json args = Json::object();
    args["p_movement_id"] = movementId.isEmpty() ? rows::text(rows::newId()) : rows::text(movementId);
    args["p_store_id"] = rows::text(store);
    args["p_product_id"] = rows::text(productId);
    args["p_delta"] = rows::number(delta);
    args["p_reason"] = rows::text(reason);
    args["p_note"] = nullptr;
    args["p_reference_id"] = nullptr;
    args["p_missing_ok"] = false;
    co_await rows::callFunction(QStringLiteral("apply_stock_change"), std::move(args));
    try {
        const std::optional<ProductModel> product = co_await products->getById(productId);
        AppLogger::info(kho::auditTag, kho::adjustmentAuditLine(product ? product->name : productId, reason, delta));
    } catch (...) {
        // The audit line is left out; the adjustment itself is done.
    }
}

} // namespace

QCoro::Task<> KhoRepository::receiveStock(QuickReceipt receipt) const { return writeQuickReceipt(std::move(receipt)); }

QCoro::Task<> KhoRepository::adjustStock(QString productId, QString reason, double delta, QString movementId) const {
    return writeAdjustment(m_products, std::move(productId), std::move(reason), delta, std::move(movementId));
}

} // namespace app
