#pragma once
// Stock and purchasing: the stock lists and summary, the stock journal, goods-received notes, quick receipts,
// manual adjustments and suppliers. Held by khoRepositoryProvider (KhoProviders.h); no state of its own, the
// current store is read on every call (preferences "auth_store_id").
//
// Every stock change is one back-end function, one transaction (migration 0100): the movement, the product's
// stock (adjust_product_stock, never read-then-write), costs and the cash-book row commit together or not at
// all. Writes that a retry may re-send take a client-made id (note id, movement id, supplier id): sent again
// after a lost answer, they write nothing more and answer what the id holds (rows::SaveOutcome: the same values
// or other ones, migration 0102). The screens keep that id while an attempt's outcome is unknown
// (rows::KeptSaveId):
//
//   NewPurchaseOrder order{.id = m_noteId, .date = picked, .lines = lines, .supplierId = s.id, ...};
//   PurchaseOrderReceipt r = co_await repo->createPurchaseOrder(order);   // r.invoiceMissing: tell the user
//   co_await repo->receiveStock({.movementId = m_id, .productId = item.id, .quantity = 2.5, .unitCost = 20000});
//   co_await repo->adjustStock(item.id, StockMovementReason::waste, -3, m_adjustId);
//   const bool cancelledNow = co_await repo->cancelPurchaseOrder(note.id, reason);  // false: cancelled before
//
// Failures: writes throw platform::AppError with a Vietnamese message the screen shows after "Lỗi: " ("Chưa
// chọn quán"; the back end's refusals, e.g. a product not of the store, a stock check of a cancellation); other
// failures (network, server) pass on as BackendError. Reads pass their failures on (a failed read is never an
// empty result), except that no store gives empty lists and an all-zero summary.
#include "core/repositories/CoreProductRepository.h"
#include "core/repositories/KeptSave.h"
#include "modules/kho/models/PurchaseOrderModel.h"
#include "modules/kho/models/StockItem.h"
#include "modules/kho/models/StockMovementModel.h"
#include "modules/kho/models/SupplierModel.h"
#include "platform/async/Stream.h"
#include "platform/backend/RepositoryBase.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

// The arguments of createPurchaseOrder.
struct NewPurchaseOrder {
    QString id;                         // empty: a new one (a screen makes it once and re-sends it)
    QDateTime date;                     // the note's local date and time: its number and its instant
    std::optional<QString> invoicePath; // a photo file on the device
    QList<PurchaseOrderLine> lines;     // in display order; at least one
    std::optional<QString> note;
    std::optional<QString> supplierId;   // a supplier of the store
    std::optional<QString> supplierName; // copied into the note ("" when none)
};

// What createPurchaseOrder answers.
struct PurchaseOrderReceipt {
    QString id;
    QString poNumber;
    bool created = false;                   // false: the note existed (a retry); nothing was written now
    rows::SaveOutcome outcome = rows::SaveOutcome::Written; // StoredSame / StoredDifferent when not created
    std::optional<int> storedLines;         // StoredDifferent: the stored note's line count, when known
    double totalAmount = 0;                 // the stored note's total
    std::optional<QString> invoiceImageUrl; // as stored
    bool invoiceMissing = false;            // a photo was given, but the note has none (its upload failed)
};

// A manual stock change: the signed quantity and its reason word.
struct StockAdjustment {
    double delta = 0;
    QString reason;
};

// What a quick receipt or an adjustment came to: written, or an id already written with the same or other values
// (`stored`: what it holds; none when the back end no longer knows), and the product's stock now.
template <typename T> struct StockWrite : rows::SaveResult<T> {
    std::optional<double> stockQty;
};

// The arguments of receiveStock.
struct QuickReceipt {
    QString movementId; // empty: a new one (a sheet keeps one across its retries)
    QString productId;
    QString productName;
    std::optional<QString> supplierName;
    std::optional<QString> note;
    double quantity = 0; // above 0
    double unitCost = 0; // 0 or more
};

class KhoRepository : protected platform::backend::RepositoryBase {
public:
    // `client`: the device whose stock writes (receipts, adjustments, notes and their cancellation) and recent
    // movements this repository sends and follows (nullptr: the shared client).
    explicit KhoRepository(std::shared_ptr<CoreProductRepository> products,
                           platform::backend::BackendClient *client = nullptr);

    const std::shared_ptr<CoreProductRepository> &products() const { return m_products; }

    // ---- stock (each list reads the products every 15 s on its own, see CoreProductRepository::watchAll)
    platform::Stream<QList<StockItem>> watchAllStock() const;
    platform::Stream<QList<StockItem>> watchLowStock() const;   // StockItem::isLowStock
    platform::Stream<QList<StockItem>> watchOutOfStock() const; // stock ≤ 0
    // Counts and value of the store's products; today's (local midnight to local midnight) "purchase"
    // movements valued at their products' unit value now. Cancelled receipts still count. No store: zeros.
    QCoro::Task<KhoStats> getStats() const;
    // One product's movements / the store's 50 newest, newest first by parsed instant (robust row stream).
    platform::Stream<QList<StockMovementModel>> watchMovements(QString productId) const;
    platform::Stream<QList<StockMovementModel>> watchRecentMovements() const;

    // ---- goods-received notes
    // Uploads the invoice photo first (bucket "invoices", "purchase-invoices/<store>/<id>.<ext>"); a failed
    // upload is printed and the note is written without it (the answer says so). Then receive_purchase_order:
    // note, lines, movements "Phiếu <number>", stock, moving average and latest cost, the expense "Nhập hàng
    // <number>[ — <supplier>]" in the fund "cash". A line naming no product of the store is refused with its
    // name; nothing is written then.
    QCoro::Task<PurchaseOrderReceipt> createPurchaseOrder(NewPurchaseOrder order) const;
    // The store's notes with their lines, newest first; each row list from the robust stream is completed
    // with one read of the lines (a later list wins over an earlier one still reading; a failed read is the
    // stream's error for that list). No store: one empty list.
    platform::Stream<QList<PurchaseOrderModel>> watchPurchaseOrders() const;
    // A note's lines, in their order.
    QCoro::Task<QList<PurchaseItemModel>> getPurchaseItems(QString poId) const;
    // The note with its lines, or none when the store has no such note. A failed read is printed
    // ("[KhoRepo] fetchPurchaseOrderById error: …") and passed on.
    QCoro::Task<std::optional<PurchaseOrderModel>> fetchPurchaseOrderById(QString id) const;
    // cancel_purchase_order: stock back, movements "Huỷ phiếu <number>[ — Lý do: <reason>]", status, the income
    // in the expense's fund, a notice. Answers false (nothing written) when the note was already cancelled.
    // Refusals: "Phiếu nhập không tồn tại", "Không tìm thấy sản phẩm trong phiếu", the stock check
    // ("\"<name>\" chỉ còn 2.5 — không đủ để hoàn kho 3").
    QCoro::Task<bool> cancelPurchaseOrder(QString id, std::optional<QString> reason) const;
    // Note text, supplier name, invoice address (a new photo is uploaded to "…/<id>-edit.<ext>" and stored with
    // "?t=<ms>"); the supplier link is always cleared. Answers the address now stored. "Phiếu nhập không tồn
    // tại" when the store has no such note.
    QCoro::Task<std::optional<QString>> updatePurchaseOrderInfo(QString id, std::optional<QString> currentInvoiceUrl,
                                                                std::optional<QString> newInvoicePath,
                                                                std::optional<QString> note,
                                                                std::optional<QString> supplierName) const;

    // ---- quick receipt and manual adjustment (audit lines with the tag "kho")
    // receive_stock: a "purchase" movement (note: supplier[ — note], or the note), stock, latest cost (when the
    // unit cost is above 0), the expense "Nhập hàng: <name>" of quantity × unit cost. A movement id written
    // before writes nothing and answers what it holds; the audit line follows only a write.
    QCoro::Task<StockWrite<QuickReceipt>> receiveStock(QuickReceipt receipt) const;
    // apply_stock_change with a reason word ("adjustment", "waste", "damaged", "transfer"); `delta` signed. A
    // movement id written before writes nothing and answers what it holds.
    QCoro::Task<StockWrite<StockAdjustment>> adjustStock(QString productId, QString reason, double delta,
                                                         QString movementId = QString()) const;

    // ---- suppliers
    // The store's suppliers not hidden, by name Z→A. No store: none.
    QCoro::Task<QList<SupplierModel>> fetchSuppliers() const;
    // Inserts the supplier under `id` (empty: a new one) and answers it as stored. An id written before (a retry
    // after a lost answer) is read back and compared: StoredSame or StoredDifferent with the stored supplier;
    // unreadable: OutcomeUnknown. "Chưa chọn quán" without a store.
    QCoro::Task<rows::SaveResult<SupplierModel>> addSupplier(SupplierFields fields, QString id = QString()) const;
    // Writes all nine values (none clears a column). "Không tìm thấy nhà cung cấp" when no row has the id.
    QCoro::Task<> updateSupplier(QString id, SupplierFields fields) const;
    // Hides the supplier. "Không tìm thấy nhà cung cấp" when no row has the id.
    QCoro::Task<> deleteSupplier(QString id) const;

private:
    std::shared_ptr<CoreProductRepository> m_products;
    platform::backend::BackendClient *m_client = nullptr;
};

} // namespace app
