// Goods-received notes of KhoRepository: writing, the live list, one note, cancellation and editing.
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "modules/kho/repository/PhotoFile.h"
#include "modules/kho/repository/KhoRepository.h"
#include "modules/kho/rules/PurchaseRules.h"
#include "modules/kho/rules/StockSummary.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QHash>
#include <cmath>

namespace app {

using platform::StreamSink;
using platform::backend::FileOptions;
using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;

namespace {

using Notes = QList<PurchaseOrderModel>;

const QString kNotes = QStringLiteral("purchase_orders");
const QString kItems = QStringLiteral("purchase_items");
constexpr int kIdsPerRead = 150; // ids per "in" filter, well inside the URL limit

// noquote prints the text as it is, without quotation marks or escapes.
void say(const QString &line) { qInfo().noquote() << line; }

// The lines of these notes, in their order, grouped by note id.
QCoro::Task<QHash<QString, QList<Json>>> readItemRows(QStringList noteIds) {
    QHash<QString, QList<Json>> byNote;
    // 400 ids take three reads, of 150, 150 and 100; an empty list takes none.
    for (qsizetype start = 0; start < noteIds.size(); start += kIdsPerRead) {
        Json ids = Json::array();
        for (const QString &id : noteIds.mid(start, kIdsPerRead)) ids.push_back(rows::text(id));
        QueryBuilder query = sb().from(kItems);
        // Sorting by note and then by line number lets the append below keep each note's lines in
        // their order.
        query.select()
            .in(QStringLiteral("po_id"), ids)
            .order(QStringLiteral("po_id"), OrderOptions{.ascending = true})
            .order(QStringLiteral("line_no"), OrderOptions{.ascending = true});
        const QList<Json> found = co_await rows::readAll(query);
        for (const Json &row : found) {
            const std::optional<QString> po = rows::textMember(row, "po_id");
            // A row without a `po_id` goes under the empty key instead of failing the read.
            byNote[po.value_or(QString())].append(row);
        }
    }
    co_return byNote;
}

// The row is a copy, so the added key stays out of the caller's data. A note without lines gets an
// empty array.
PurchaseOrderModel withItems(Json row, const QList<Json> &items) {
    Json list = Json::array();
    for (const Json &item : items) list.push_back(item);
    row["__items"] = std::move(list);
    return PurchaseOrderModel::fromMap(row);
}

// Sorts the note rows, reads the lines of all of them together, then joins the two by note id. A
// row or line that cannot be read fails the whole list.
QCoro::Task<Notes> completeNotes(QList<Json> noteRows) {
    // Must come before the ids are collected: the loop at the end pairs noteRows[i] with ids[i].
    kho::sortNewestFirst(noteRows,
                         [](const Json &row) { return rows::textMember(row, "created_at").value_or(QString()); });
    if (noteRows.isEmpty()) co_return Notes{};
    QStringList ids;
    for (const Json &row : noteRows) ids << rows::textMember(row, "id").value_or(QString());
    const QHash<QString, QList<Json>> items = co_await readItemRows(ids);
    Notes notes;
    notes.reserve(noteRows.size());
    // value() gives an empty list for a note that has no lines.
    for (qsizetype i = 0; i < noteRows.size(); ++i) notes.append(withItems(noteRows[i], items.value(ids[i])));
    co_return notes;
}

// ---- the live list

struct WatchState {
    explicit WatchState(StreamSink<Notes> s) : sink(std::move(s)) {}
    StreamSink<Notes> sink;
    // Number of the latest row list taken in; each list gets the next one on arrival.
    quint64 issued = 0;
    // Highest number whose result, list or error, went to the sink; it only grows.
    quint64 delivered = 0;
    // The subscription to the note rows, held here so that cancelling the sink can stop it.
    platform::Subscription rows;
};

// Completes one row list; its result is dropped when a later list has been delivered meanwhile.
QCoro::Task<> completeAndEmit(std::shared_ptr<WatchState> st, QList<Json> noteRows) {
    // Taken before the first wait, so the numbers follow the order of arrival and not of
    // completion. If list 2 finishes before list 1, delivered is 2 and list 1 is dropped, since 1
    // <= 2; if list 1 finishes first, both are shown.
    const quint64 seq = ++st->issued;
    try {
        Notes notes = co_await completeNotes(std::move(noteRows));
        // Tested after the wait, because the listener may have gone or a newer list may have been
        // shown in the meantime.
        if (st->sink.isCancelled() || seq <= st->delivered) co_return;
        st->delivered = seq;
        st->sink.add(std::move(notes));
    } catch (...) {
        // Errors obey the same rule, so the late failure of an old list cannot replace a newer
        // result.
        if (st->sink.isCancelled() || seq <= st->delivered) co_return;
        st->delivered = seq;
        st->sink.addError(std::current_exception());
    }
}

// Finds the store, then subscribes to its note rows; each row list that arrives is completed with
// its lines by completeAndEmit.
QCoro::Task<> runWatch(StreamSink<Notes> sink) {
    const std::optional<QString> store = co_await rows::currentStore();
    // The listener may have left while the store was being looked up; no subscription is opened
    // then.
    if (sink.isCancelled()) co_return;
    if (!store) {
        // Without a store the listener gets one empty list and the end of the stream, rather than
        // waiting for rows.
        sink.add(Notes{});
        sink.close();
        co_return;
    }
    auto st = std::make_shared<WatchState>(sink);
    // Set before the subscription exists; the handler looks at st->rows when it runs, so it
    // cancels whatever is held by then.
    sink.onCancel([st] { st->rows.cancel(); });
    // The state owns the subscription, so a strong pointer in the listener could make the state
    // keep itself alive. The weak one also lets rows that come after its end be ignored.
    std::weak_ptr<WatchState> weak = st;
    // The rows pass through unchanged, because they can become models only once their lines have
    // been read.
    st->rows = platform::backend::robustStream<QList<Json>>(kNotes, *store, [](const QList<Json> &r) {
                   return r;
               }).listen([weak](QList<Json> r) {
        // The task is not awaited, so several completions can overlap; the numbering in WatchState
        // sorts them out, and the strong pointer keeps the state alive for each.
        if (auto s = weak.lock()) completeAndEmit(s, std::move(r));
    });
}

// ---- writing

// Uploads the invoice photo of a new note; none (with a printed line) when anything fails.
QCoro::Task<std::optional<QString>> uploadInvoice(QString store, QString noteId, QString path,
                                                  platform::backend::BackendClient *client) {
    // Reading the file is inside the block as well, so an unreadable photo ends like a failed
    // upload.
    try {
        const QByteArray bytes = kho::readPhotoFile(path);
        const QString ext = kho::invoiceExtension(path);
        const QString type = kho::invoiceContentType(ext);
        const QString object = kho::invoiceObjectPath(store, noteId, ext);
        say(QStringLiteral("[KhoRepo] Uploading invoice: %1 (%2, %3 bytes)")
                .arg(object, type, QString::number(bytes.size())));
        const platform::backend::StorageBucket bucket = (client ? *client : sb()).storage().from(kho::invoiceBucket);
        FileOptions options;
        options.contentType = type;
        options.cacheControl = QStringLiteral("3600");
        // Lets the upload overwrite an object already stored at this path.
        options.upsert = true;
        co_await bucket.upload(object, bytes, options);
        const QString url = bucket.getPublicUrl(object);
        say(QStringLiteral("[KhoRepo] Invoice URL: ") + url);
        co_return url;
    } catch (...) {
        say(QStringLiteral("[KhoRepo] ⚠️ Invoice upload failed: ") + platform::errorText(std::current_exception()));
        // The failure ends here: writeNote goes on and writes the note without a picture.
        co_return std::nullopt;
    }
}

Json lineArgs(const QList<PurchaseOrderLine> &lines) {
    Json list = Json::array();
    for (const PurchaseOrderLine &line : lines) {
        // NaN and infinity have no form in JSON, so they stop the write with a message naming the
        // product.
        if (!std::isfinite(line.quantity) || !std::isfinite(line.unitCost))
            throw platform::AppError(
                QStringLiteral("Số lượng hoặc đơn giá của \"%1\" không hợp lệ").arg(line.productName));
        Json l = Json::object();
        l["product_id"] = rows::text(line.productId);
        l["product_name"] = rows::text(line.productName);
        l["quantity"] = rows::number(line.quantity);
        l["unit_cost"] = rows::number(line.unitCost);
        list.push_back(std::move(l));
    }
    return list;
}

// Checks store, date and lines first, then uploads the photo, then writes the note and its lines
// in a single function call. A photo that cannot be uploaded does not stop the note.
QCoro::Task<PurchaseOrderReceipt> writeNote(NewPurchaseOrder order, platform::backend::BackendClient *client) {
    const QString store = co_await rows::requireStore();
    if (!order.date.isValid()) throw platform::AppError(QStringLiteral("Chưa chọn ngày nhập"));
    // An id given by the caller is kept, so a repeated call names the same note; an empty one is
    // replaced by a new id.
    const QString id = order.id.isEmpty() ? rows::newId() : order.id;
    // Built before the upload, so that a bad quantity or cost throws while no photo has been
    // stored yet.
    const Json lines = lineArgs(order.lines);

    std::optional<QString> invoiceUrl;
    if (order.invoicePath && !order.invoicePath->isEmpty())
        invoiceUrl = co_await uploadInvoice(store, id, *order.invoicePath, client);

    Json args = Json::object();
    args["p_id"] = rows::text(id);
    args["p_store_id"] = rows::text(store);
    // The day as the user sees it, sent beside the UTC time because the two can differ: 00:30 on 5
    // March at UTC+7 is 17:30 on 4 March in UTC.
    args["p_local_date"] = rows::text(order.date.toLocalTime().date().toString(Qt::ISODate));
    args["p_created_at"] = rows::text(rows::isoUtc(order.date));
    // An empty supplier id is sent as null, like a missing one, whereas a missing name is sent as
    // an empty text.
    args["p_supplier_id"] = order.supplierId && !order.supplierId->isEmpty() ? rows::text(*order.supplierId) : Json();
    args["p_supplier_name"] = rows::text(order.supplierName.value_or(QString()));
    args["p_note"] = rows::textOrNull(order.note);
    args["p_invoice_image_url"] = rows::textOrNull(invoiceUrl);
    args["p_lines"] = lines;
    const Json answer = co_await rows::callFunction(QStringLiteral("receive_purchase_order"), std::move(args), client);

    PurchaseOrderReceipt receipt;
    // The answer's id wins; the id sent above is used when the answer has none.
    receipt.id = rows::textMember(answer, "id").value_or(id);
    receipt.poNumber = rows::textMember(answer, "po_number").value_or(QString());
    // The object test comes first because value() throws on any other kind of JSON.
    receipt.created = answer.is_object() && answer.value("created", false);
    receipt.outcome = rows::answerOutcome(answer);
    if (answer.is_object() && answer.contains("total_amount") && answer["total_amount"].is_number())
        receipt.totalAmount = answer["total_amount"].get<double>();
    // The count is taken from the stored lines in the answer, not from the order; without them the
    // receipt keeps its default.
    if (answer.is_object() && answer.contains("stored") && answer["stored"].is_object()) {
        const Json &stored = answer["stored"];
        if (stored.contains("lines") && stored["lines"].is_array()) receipt.storedLines = int(stored["lines"].size());
    }
    receipt.invoiceImageUrl = rows::textMember(answer, "invoice_image_url");
    // True when a photo was chosen but the answer carries no picture address, which includes a
    // failed upload.
    receipt.invoiceMissing = order.invoicePath && !order.invoicePath->isEmpty() && !receipt.invoiceImageUrl;
    co_return receipt;
}

// ---- one note

QCoro::Task<QList<PurchaseItemModel>> readItems(QString poId) {
    QList<PurchaseItemModel> items;
    // An id that is not in row form gives an empty list without a query.
    if (!rows::isRowId(poId)) co_return items;
    QueryBuilder query = sb().from(kItems);
    query.select()
        .eq(QStringLiteral("po_id"), rows::text(poId))
        .order(QStringLiteral("line_no"), OrderOptions{.ascending = true});
    const QList<Json> found = co_await rows::readAll(query);
    for (const Json &row : found) items.append(PurchaseItemModel::fromMap(row));
    co_return items;
}

QCoro::Task<std::optional<PurchaseOrderModel>> readNote(QString id) {
    try {
        const std::optional<QString> store = co_await rows::currentStore();
        // No current store or a malformed id counts as not found, without a query.
        if (!store || !rows::isRowId(id)) co_return std::nullopt;
        QueryBuilder query = sb().from(kNotes);
        // The store is part of the filter, so another store's note is not found even when its id
        // is right.
        query.select()
            .eq(QStringLiteral("id"), rows::text(id))
            .eq(QStringLiteral("store_id"), rows::text(*store))
            .maybeSingle();
        const Json row = co_await query.execute();
        if (row.is_null()) co_return std::nullopt;
        // One id goes through the same reader as the live list, so the lines come in the same
        // order in both.
        const QStringList ids{id};
        const QHash<QString, QList<Json>> items = co_await readItemRows(ids);
        co_return withItems(row, items.value(id));
    } catch (...) {
        say(QStringLiteral("[KhoRepo] fetchPurchaseOrderById error: ") + platform::errorText(std::current_exception()));
        // Thrown on after printing, so an empty result means not found and a failed read stays an
        // error.
        throw;
    }
}

// Leaves the cancellation to a single back-end function and reports whether this call did it. A
// missing store or a malformed id throws before the call.
QCoro::Task<bool> cancelNote(QString id, std::optional<QString> reason, platform::backend::BackendClient *client) {
    const QString store = co_await rows::requireStore();
    if (!rows::isRowId(id)) throw platform::AppError(QStringLiteral("Phiếu nhập không tồn tại"));
    Json args = Json::object();
    args["p_id"] = rows::text(id);
    args["p_store_id"] = rows::text(store);
    args["p_reason"] = rows::textOrNull(reason);
    const Json answer = co_await rows::callFunction(QStringLiteral("cancel_purchase_order"), std::move(args), client);
    // Anything but a true `cancelled` in an object answer gives false, which is printed and
    // returned, not thrown.
    const bool cancelled = answer.is_object() && answer.value("cancelled", false);
    if (!cancelled) say(QStringLiteral("[Kho] cancelPurchaseOrder: PO %1 đã cancelled, bỏ qua").arg(id));
    co_return cancelled;
}

// Uploads a new photo if one is given, then overwrites the note's descriptive columns; lines,
// amounts and status are not touched. Returns the picture address now stored.
QCoro::Task<std::optional<QString>> updateNoteInfo(QString id, std::optional<QString> currentUrl,
                                                   std::optional<QString> newPath, std::optional<QString> note,
                                                   std::optional<QString> supplierName) {
    const QString store = co_await rows::requireStore();
    const QString missing = QStringLiteral("Phiếu nhập không tồn tại");
    if (!rows::isRowId(id)) throw platform::AppError(missing);

    // Stays in force when no new photo is chosen, so the caller must pass the present address to
    // keep it.
    std::optional<QString> url = currentUrl;
    if (newPath && !newPath->isEmpty()) {
        // No catch here, unlike for a new note: a photo that cannot be read or uploaded ends the
        // edit before the row is changed.
        const QByteArray bytes = kho::readPhotoFile(*newPath);
        const QString ext = kho::invoiceExtension(*newPath);
        const QString object = kho::invoiceEditObjectPath(store, id, ext);
        const platform::backend::StorageBucket bucket = sb().storage().from(kho::invoiceBucket);
        FileOptions options;
        options.contentType = kho::invoiceContentType(ext);
        options.cacheControl = QStringLiteral("3600");
        options.upsert = true;
        co_await bucket.upload(object, bytes, options);
        // The time in milliseconds makes the address different after each upload, so a picture
        // cached under the earlier address is not shown for the new one.
        url =
            bucket.getPublicUrl(object) + QStringLiteral("?t=") + QString::number(QDateTime::currentMSecsSinceEpoch());
        say(QStringLiteral("[KhoRepo] ✅ Invoice image uploaded: ") + object);
    }

    Json values = Json::object();
    // Every column here is written on each edit; a note or supplier name passed as none clears the
    // stored one.
    values["note"] = rows::textOrNull(note);
    values["supplier_name"] = rows::textOrNull(supplierName);
    // The supplier is kept as a plain name after an edit, so the link to a supplier row is
    // removed.
    values["supplier_id"] = nullptr;
    values["invoice_image_url"] = rows::textOrNull(url);
    QueryBuilder query = sb().from(kNotes);
    // Asking for the ids makes the update return the rows it changed, which is how the test below
    // sees whether the note exists in this store.
    query.update(std::move(values))
        .eq(QStringLiteral("id"), rows::text(id))
        .eq(QStringLiteral("store_id"), rows::text(store))
        .select(QStringLiteral("id"));
    const Json written = co_await query.execute();
    // No row changed means an unknown id or another store's note; both get the same message as a
    // malformed id.
    if (!written.is_array() || written.empty()) throw platform::AppError(missing);
    co_return url;
}

} // namespace

QCoro::Task<PurchaseOrderReceipt> KhoRepository::createPurchaseOrder(NewPurchaseOrder order) const {
    // The client goes on as a plain pointer, so it must outlive the returned task; for the photo
    // upload null means the shared client.
    return writeNote(std::move(order), m_client);
}

platform::Stream<QList<PurchaseOrderModel>> KhoRepository::watchPurchaseOrders() const {
    // Each run of this function starts its own watch with its own state. The task is not awaited
    // and reports through the sink.
    return platform::Stream<Notes>([](StreamSink<Notes> sink) { runWatch(sink); });
}

QCoro::Task<QList<PurchaseItemModel>> KhoRepository::getPurchaseItems(QString poId) const {
    // The id is moved into the coroutine's own parameter, so the task does not depend on the
    // caller's text.
    return readItems(std::move(poId));
}

QCoro::Task<std::optional<PurchaseOrderModel>> KhoRepository::fetchPurchaseOrderById(QString id) const {
    return readNote(std::move(id));
}

QCoro::Task<bool> KhoRepository::cancelPurchaseOrder(QString id, std::optional<QString> reason) const {
    return cancelNote(std::move(id), std::move(reason), m_client);
}

QCoro::Task<std::optional<QString>> KhoRepository::updatePurchaseOrderInfo(QString id,
                                                                           std::optional<QString> currentInvoiceUrl,
                                                                           std::optional<QString> newInvoicePath,
                                                                           std::optional<QString> note,
                                                                           std::optional<QString> supplierName) const {
    // Works without m_client: both the upload and the update go through the shared client.
    return updateNoteInfo(std::move(id), std::move(currentInvoiceUrl), std::move(newInvoicePath), std::move(note),
                          std::move(supplierName));
}

} // namespace app
