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

// Sends a quick receipt or a manual adjustment as one back-end function call and turns the JSON
// answer into a StockWrite. Both paths run in the same order: require a store, check the values,
// call, read outcome and stock, and fill `stored` if the id already held other values. The audit
// line is logged only for the outcome Written, so a retry does not log twice. The work is done by
// free coroutines that take their arguments by value and use no member of the repository.
std::optional<double> numberMember(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// The outcome and stock of an answer; `stored` is the answer's "stored" object when the id held other values.
template <typename T> StockWrite<T> stockWriteOf(const Json &answer) {
    // `stored` stays empty here because its type differs per caller; each caller fills it from
    // storedOf.
    StockWrite<T> result;
    result.outcome = rows::answerOutcome(answer);
    // An answer without a numeric stock_qty leaves the stock unset instead of reading as 0, which
    // would look like sold out.
    result.stockQty = numberMember(answer, "stock_qty");
    return result;
}

// Returns a reference into `answer`, or to a shared null value when there is no "stored" object,
// so callers can test is_null(). `answer` must outlive the reference; both callers keep it in a
// local.
const Json &storedOf(const Json &answer) {
    static const Json none;
    if (!answer.is_object()) return none;
    const auto it = answer.find("stored");
    return it == answer.end() || !it->is_object() ? none : *it;
}

QCoro::Task<StockWrite<QuickReceipt>> writeQuickReceipt(QuickReceipt receipt,
                                                        platform::backend::BackendClient *client) {
    const QString store = co_await rows::requireStore();
    // The isfinite test is needed besides the comparison: NaN <= 0 is false, so NaN would pass.
    if (!std::isfinite(receipt.quantity) || receipt.quantity <= 0)
        throw platform::AppError(QStringLiteral("Số lượng phải lớn hơn 0"));
    if (!std::isfinite(receipt.unitCost) || receipt.unitCost < 0)
        throw platform::AppError(QStringLiteral("Đơn giá nhập không hợp lệ"));
    if (!rows::isRowId(receipt.productId))
        throw platform::AppError(QStringLiteral("Sản phẩm \"%1\" không có trong quán này").arg(receipt.productName));
    Json args = Json::object();
    // An id made here is not handed back. A caller that may retry must pass its own: sending 2.5
    // twice without one makes two movements and adds 5.
    args["p_movement_id"] = receipt.movementId.isEmpty() ? rows::text(rows::newId()) : rows::text(receipt.movementId);
    args["p_store_id"] = rows::text(store);
    args["p_product_id"] = rows::text(receipt.productId);
    args["p_product_name"] = rows::text(receipt.productName);
    args["p_quantity"] = rows::number(receipt.quantity);
    args["p_unit_cost"] = rows::number(receipt.unitCost);
    args["p_supplier_name"] = rows::textOrNull(receipt.supplierName);
    args["p_note"] = rows::textOrNull(receipt.note);
    const Json answer = co_await rows::callFunction(QStringLiteral("receive_stock"), std::move(args), client);
    StockWrite<QuickReceipt> result = stockWriteOf<QuickReceipt>(answer);
    if (result.outcome == rows::SaveOutcome::Written)
        AppLogger::info(kho::auditTag, kho::quickReceiptAuditLine(receipt.productName, receipt.quantity));
    if (const Json &stored = storedOf(answer); result.outcome == rows::SaveOutcome::StoredDifferent && !stored.is_null()) {
        // Starts from a copy of what was sent, so the movement id, product id and name are the
        // caller's; only quantity, unit cost, supplier and note come from the stored object.
        QuickReceipt was = receipt;
        was.quantity = numberMember(stored, "quantity").value_or(0);
        was.unitCost = numberMember(stored, "unit_cost").value_or(0);
        was.supplierName = rows::textMember(stored, "supplier_name");
        was.note = rows::textMember(stored, "note");
        result.stored = was;
    }
    co_return result;
}

QCoro::Task<StockWrite<StockAdjustment>> writeAdjustment(std::shared_ptr<CoreProductRepository> products,
                                                         QString productId, QString reason, double delta,
                                                         QString movementId, platform::backend::BackendClient *client) {
    const QString store = co_await rows::requireStore();
    // The sign gives the direction, so negative values pass: -3 takes three out, 2.5 adds.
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
    const Json answer = co_await rows::callFunction(QStringLiteral("apply_stock_change"), std::move(args), client);
    StockWrite<StockAdjustment> result = stockWriteOf<StockAdjustment>(answer);
    if (const Json &stored = storedOf(answer); result.outcome == rows::SaveOutcome::StoredDifferent && !stored.is_null())
        result.stored = StockAdjustment{numberMember(stored, "delta").value_or(0),
                                        rows::textMember(stored, "reason").value_or(QString())};
    if (result.outcome != rows::SaveOutcome::Written) co_return result;
    // The stock change is already written at this point. Letting a failed name lookup out would
    // make a finished adjustment look failed to the caller. If no product is found, the audit line
    // names the id instead.
    try {
        const std::optional<ProductModel> product = co_await products->getById(productId);
        AppLogger::info(kho::auditTag, kho::adjustmentAuditLine(product ? product->name : productId, reason, delta));
    } catch (...) {
        // The audit line is left out; the adjustment itself is done.
    }
    co_return result;
}

} // namespace

QCoro::Task<StockWrite<QuickReceipt>> KhoRepository::receiveStock(QuickReceipt receipt) const {
    return writeQuickReceipt(std::move(receipt), m_client);
}

QCoro::Task<StockWrite<StockAdjustment>> KhoRepository::adjustStock(QString productId, QString reason, double delta, QString movementId) const {
    return writeAdjustment(m_products, std::move(productId), std::move(reason), delta, std::move(movementId), m_client);
}

} // namespace app
