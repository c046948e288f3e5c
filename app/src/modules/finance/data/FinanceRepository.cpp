/*
 * Reads and writes a store's cash-book rows in the backend; FinanceRepository's methods hand over
 * to coroutines in the anonymous namespace. Those take their arguments by value, so they can
 * suspend after the caller's variables are gone. List reads go through storeQuery with a store id
 * given by the caller, while insert, delete and the automatic-fund lookup take the store from the
 * preferences. watchRecords is the long-lived path: runWatch makes a first read, change signals
 * start further ones, and WatchState numbers them so that late results are dropped. Failures
 * surface as exceptions or as the stream's error.
 */
#include "modules/finance/data/FinanceRepository.h"

#include "core/repositories/InsertOnce.h"
#include "core/models/RowReader.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "core/utils/AppLogger.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QHash>
#include <cmath>
#include <memory>

namespace app {

using platform::StreamSink;
using platform::backend::BackendError;
using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;
using rows::text;

namespace {

using Records = QList<FinanceRecordModel>;

const QString kRecords = QStringLiteral("finance_records");

// Exact, case-sensitive match; insertManual relies on it to refuse another type before anything is
// sent.
bool isRecordType(const QString &type) { return type == QStringLiteral("income") || type == QStringLiteral("expense"); }

// A read of the store's records, scoped to that store whatever the client's default header says.
QueryBuilder storeQuery(const QString &table, const QString &store, const QString &columns) {
    // The chained calls change this builder in place, which is why their result is ignored and
    // callers can add filters and an order to the returned query.
    QueryBuilder query = sb().from(table);
    query.select(columns).eq(QStringLiteral("store_id"), text(store)).header("x-store-id", store.toUtf8());
    return query;
}

// The bounds are half-open so that adjacent periods share no record: one stamped exactly at
// midnight belongs to the day that starts there, not to the day that ends. Without a fund no
// filter is added and the records of all funds match.
void inPeriod(QueryBuilder &query, const QDateTime &from, const QDateTime &to, const std::optional<QString> &fund) {
    query.gte(QStringLiteral("recorded_at"), text(rows::isoUtc(from)))
        .lt(QStringLiteral("recorded_at"), text(rows::isoUtc(to)));
    if (fund) query.eq(QStringLiteral("fund_type"), text(*fund));
}

QCoro::Task<Records> readRecords(QString store, QDateTime from, std::optional<QString> fund, QDateTime to) {
    QueryBuilder query = storeQuery(kRecords, store, QStringLiteral("*"));
    inPeriod(query, from, to, fund);
    query.order(QStringLiteral("recorded_at"), OrderOptions{.ascending = false, .nullsFirst = false});
    // Records can share a recorded_at; the id makes the order total, so a row can neither repeat
    // nor go missing where one page ends and the next begins.
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> rows = co_await query.executeAll(tiebreak);
    // Taken once after the query, so the rows of one read that lack a usable time all get the same
    // instant.
    const QDateTime readAt = QDateTime::currentDateTimeUtc();
    Records records;
    records.reserve(rows.size());
    for (const Json &row : rows) records.append(FinanceRecordModel::fromMap(row, readAt));
    co_return records;
}

// ---- watchRecords

struct WatchState {
    explicit WatchState(StreamSink<Records> s) : sink(std::move(s)) {}
    StreamSink<Records> sink;
    QString store;
    QDateTime from, to;
    std::optional<QString> fund;
    // Number of the latest read started; the first read is 1.
    quint64 issued = 0;
    // Number of the latest read whose result or error went to the sink; it only grows, and 0 means
    // none yet.
    quint64 delivered = 0;
    platform::Subscription changes;
};

// One read of the period; its result is emitted unless a newer read has already been emitted.
QCoro::Task<> readAndEmit(std::shared_ptr<WatchState> st) {
    // Numbered before the first suspension, so the numbers follow the order in which reads start,
    // whatever order they finish in.
    const quint64 seq = ++st->issued;
    try {
        Records records = co_await readRecords(st->store, st->from, st->fund, st->to);
        // With reads 1 and 2 under way and 2 finishing first, delivered becomes 2; read 1 then
        // sees 1 <= 2 and its older list is dropped.
        if (st->sink.isCancelled() || seq <= st->delivered) co_return;
        st->delivered = seq;
        st->sink.add(std::move(records));
    } catch (...) {
        // The same test covers failures: an old read that fails after a newer one was delivered
        // must not end a stream that already shows fresher records.
        if (st->sink.isCancelled() || seq <= st->delivered) co_return;
        st->delivered = seq;
        st->sink.addError(std::current_exception());
        st->sink.close();
    }
}

QCoro::Task<> runWatch(StreamSink<Records> sink, std::optional<QString> store, QDateTime from,
                       std::optional<QString> fund, QDateTime to) {
    // Without a store nothing is requested or subscribed; the listener still gets one list, so it
    // does not stay in its loading state.
    if (!store || store->isEmpty()) {
        sink.add(Records{});
        sink.close();
        co_return;
    }
    auto st = std::make_shared<WatchState>(sink);
    st->store = *store;
    st->from = from;
    st->to = to;
    st->fund = fund;
    // The strong reference keeps the state reachable after this coroutine has ended, since the
    // change listener below holds only a weak one.
    sink.onCancel([st] { st->changes.cancel(); });

    // Awaited, so the subscription starts after the first read has finished; later reads are
    // started from the listener without waiting.
    co_await readAndEmit(st);
    // If the listener left during the first read, the cancel callback has already run on an empty
    // subscription; subscribing now would leave one that nobody cancels.
    if (sink.isCancelled()) co_return;
    // What the robust stream delivers is only the signal to read the period again.
    std::weak_ptr<WatchState> weak = st;
    // The rows are reduced to their count because the value is ignored: the stream is not limited
    // to the watched period and fund, so the records are read again with those filters.
    st->changes = platform::backend::robustStream<int>(kRecords, *store, [](const QList<Json> &rows) {
                      return int(rows.size());
                  }).listen([weak](int) {
        // The task is not awaited, so two quick signals can have two reads under way at once; the
        // sequence numbers settle which result counts. The coroutine's own shared pointer keeps
        // the state alive until its read ends.
        if (auto s = weak.lock()) readAndEmit(s);
    });
}

// ---- getStats

struct Row {
    QString type;
    double amount = 0;
    std::optional<QString> categoryId;
};

QList<Row> readRows(const QList<Json> &rows) {
    QList<Row> out;
    out.reserve(rows.size());
    for (const Json &row : rows) {
        const RowReader r(row, "finance_records");
        // The fallbacks, an empty type and an amount of 0, add nothing to a sum.
        out.append({r.text("type", QString()), r.number("amount", 0), r.optionalText("category_id")});
    }
    return out;
}

QCoro::Task<QList<FinanceCategoryModel>> readCategories(QString store, std::optional<QString> type) {
    QueryBuilder query = storeQuery(QStringLiteral("finance_categories"), store, QStringLiteral("*"));
    // Without a type, income and expense categories come back in one list.
    if (type) query.eq(QStringLiteral("type"), text(*type));
    query.order(QStringLiteral("name"), OrderOptions{.ascending = false, .nullsFirst = false});
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> rows = co_await query.executeAll(tiebreak);
    QList<FinanceCategoryModel> categories;
    categories.reserve(rows.size());
    for (const Json &row : rows) categories.append(FinanceCategoryModel::fromMap(row));
    co_return categories;
}

// Summed on the server (finance_period_stats): the period's income, expense and expense by category, and the
// previous period's income.
QCoro::Task<FinanceStats> readStats(std::optional<QString> store, DateRange range, std::optional<QString> fund) {
    FinanceStats stats;
    // A default FinanceStats has every figure at 0, so a missing store looks like an empty period
    // and costs no request.
    if (!store || store->isEmpty()) co_return stats;
    const QString storeText = *store;
    // The bounds travel as UTC text, as in inPeriod. A missing fund is sent as an explicit null,
    // so the function gets the same four arguments in both cases.
    const Json args{{"p_store_id", storeText.toStdString()},
                    {"p_from", rows::isoUtc(range.from).toStdString()},
                    {"p_to", rows::isoUtc(range.to).toStdString()},
                    {"p_fund", fund ? Json(fund->toStdString()) : Json()}};
    const Json answer = co_await rows::callFunctionIn(storeText, QStringLiteral("finance_period_stats"), args);
    const RowReader r(answer, "finance_period_stats");
    stats.income = r.number("income");
    stats.expense = r.number("expense");
    stats.prevIncome = r.number("prev_income");
    stats.recordCount = r.wholeNumber("record_count");
    // Each entry is expected as a [name, amount] pair and the server's order is kept. An entry of
    // another shape is skipped: from [["A", 50000], ["B", null]] only A is added.
    if (auto it = answer.find("by_category"); it != answer.end() && it->is_array())
        for (const Json &pair : *it)
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_number())
                stats.expenseByCategory.append({QString::fromStdString(pair[0].get<std::string>()), pair[1].get<double>()});
    // Derived here and not read from the answer, so it agrees with the two figures beside it:
    // 500000 income and 200000 expense give 300000.
    stats.profit = stats.income - stats.expense;
    co_return stats;
}

QCoro::Task<double> readOpeningBalance(std::optional<QString> store, QDateTime before, std::optional<QString> fund) {
    // Unlike readStats this fails without a store, because a balance of 0 could pass for a real
    // opening figure.
    if (!store || store->isEmpty()) throw platform::AppError(QStringLiteral("Không tìm thấy thông tin cửa hàng"));
    QueryBuilder query = storeQuery(kRecords, *store, QStringLiteral("type,amount"));
    // Strictly before, so a record stamped exactly at the start of a period counts in that period
    // and not in its opening balance too.
    query.lt(QStringLiteral("recorded_at"), text(rows::isoUtc(before)));
    if (fund) query.eq(QStringLiteral("fund_type"), text(*fund));
    const QStringList tiebreak{QStringLiteral("id")};
    const QList<Json> found = co_await query.executeAll(tiebreak);
    double balance = 0;
    for (const Row &row : readRows(found)) {
        // Amounts are stored without a sign and the type decides the direction: income of 100000
        // and expense of 30000 give 70000. A row of another type leaves the balance as it is.
        if (row.type == QStringLiteral("income")) balance += row.amount;
        if (row.type == QStringLiteral("expense")) balance -= row.amount;
    }
    co_return balance;
}

// ---- writes

QCoro::Task<QString> currentStore() {
    const std::optional<QString> stored = co_await platform::backend::storeId();
    const std::optional<QString> store = rows::usableStore(stored);
    if (!store) throw platform::AppError(QStringLiteral("Chưa chọn quán"));
    co_return *store;
}

// Builds the result from the row insertOnce hands back, not from the request, so after a duplicate
// id the caller sees what is really stored.
ManualFinanceRecord manualOf(const Json &row, const QString &id) {
    const RowReader r(row, "finance_records");
    ManualFinanceRecord record;
    record.id = id;
    record.type = r.text("type", QString());
    record.amount = r.number("amount");
    record.categoryId = r.optionalText("category_id");
    record.description = r.optionalText("description");
    record.fundType = r.text("fund_type", QString());
    return record;
}

QCoro::Task<rows::SaveResult<ManualFinanceRecord>> insertManual(ManualFinanceRecord record,
                                                                platform::backend::BackendClient *client) {
    if (!isRecordType(record.type)) throw platform::AppError(QStringLiteral("Loại phiếu không hợp lệ"));
    // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would otherwise
    // pass, and so would infinity.
    if (!std::isfinite(record.amount) || record.amount <= 0)
        throw platform::AppError(QStringLiteral("Số tiền không hợp lệ"));
    if (record.fundType != QStringLiteral("cash") && record.fundType != QStringLiteral("bank"))
        throw platform::AppError(QStringLiteral("Chưa chọn quỹ giao dịch"));
    const QString store = co_await currentStore();

    // The id is fixed before the insert and returned with the result. That makes a retry
    // recognisable: with the same id it meets the earlier row instead of adding a second one.
    const QString id = record.id.isEmpty() ? rows::newId() : record.id;
    record.id = id;
    Json row = Json::object();
    row["id"] = text(id);
    row["store_id"] = text(store);
    row["type"] = text(record.type);
    row["amount"] = rows::number(record.amount);
    row["category_id"] = rows::textOrNull(record.categoryId);
    row["description"] = rows::textOrNull(record.description);
    // Manual rows carry no reference and is_auto false; removeManual deletes just such rows, and
    // readAutoFund looks for the others.
    row["reference_id"] = nullptr;
    row["is_auto"] = false;
    row["recorded_at"] = text(rows::isoUtc(QDateTime::currentDateTimeUtc()));
    row["fund_type"] = text(record.fundType);
    // A duplicate id means an earlier attempt landed: the stored record is compared with this one.
    const QList<const char *> compared{"type", "amount", "category_id", "description", "fund_type"};
    const rows::InsertedRow inserted = co_await rows::insertOnce(
        kRecords, row, store, compared, QStringLiteral("Không đọc được giao dịch đã lưu"), client);
    rows::SaveResult<ManualFinanceRecord> result{inserted.outcome, manualOf(inserted.row, id)};
    // The stored record is not the one asked for, so no line may claim that this one was created.
    if (inserted.outcome == rows::SaveOutcome::StoredDifferent) co_return result;

    const QString kind = record.type == QStringLiteral("income") ? QStringLiteral("Thu") : QStringLiteral("Chi");
    const QString note = record.description ? *record.description : QStringLiteral("khong ghi chu");
    AppLogger::info(QStringLiteral("checkout"),
                    QStringLiteral("Tao phieu %1 moi: %2 - So tien: %3d.")
                        .arg(kind, note, QString::number(static_cast<qint64>(std::trunc(record.amount)))));
    co_return result;
}

QCoro::Task<> removeManual(QString id) {
    const QString store = co_await currentStore();
    const QString refused = QStringLiteral("Không thể xoá giao dịch này");
    // Checked before the query is built, so a malformed id gets the same message as a record that
    // cannot be deleted.
    if (!rows::isRowId(id)) throw platform::AppError(refused);
    QueryBuilder query = sb().from(kRecords);
    // The conditions sit in the delete itself, so there is no gap between checking the row and
    // removing it. Selecting the id makes the backend return the rows it removed.
    query.delete_()
        .eq(QStringLiteral("id"), text(id))
        .eq(QStringLiteral("store_id"), text(store))
        .eq(QStringLiteral("is_auto"), Json(false))
        .select(QStringLiteral("id"));
    const Json removed = co_await query.execute();
    // A delete that matches nothing is not an error to the backend; the empty list is what shows
    // it.
    if (!removed.is_array() || removed.empty()) throw platform::AppError(refused);
    AppLogger::info(QStringLiteral("checkout"), QStringLiteral("Xoa phieu thu/chi (ID: %1) thanh cong.").arg(id));
}

QCoro::Task<std::optional<QString>> readAutoFund(QString referenceId, QString type) {
    const std::optional<QString> stored = co_await platform::backend::storeId();
    const std::optional<QString> store = rows::usableStore(stored);
    // A lookup for other modules: having no store is an ordinary answer here, not the error that
    // currentStore raises.
    if (!store) co_return std::nullopt;
    QueryBuilder query = sb().from(kRecords);
    query.select(QStringLiteral("fund_type"))
        .eq(QStringLiteral("store_id"), text(*store))
        .eq(QStringLiteral("reference_id"), text(referenceId))
        .eq(QStringLiteral("type"), text(type))
        .eq(QStringLiteral("is_auto"), Json(true))
        .order(QStringLiteral("recorded_at"), OrderOptions{.ascending = true, .nullsFirst = false})
        .limit(1)
        .maybeSingle();
    const Json row = co_await query.execute();
    if (!row.is_object()) co_return std::nullopt;
    co_return RowReader(row, "finance_records").optionalText("fund_type");
}

} // namespace

platform::Stream<QList<FinanceRecordModel>> FinanceRepository::watchRecords(std::optional<QString> store,
                                                                            QDateTime from,
                                                                            std::optional<QString> fundType,
                                                                            QDateTime to) const {
    // The closure copies its arguments because it may run after this call has returned. The task
    // from runWatch is dropped, as results and errors travel through the sink.
    return platform::Stream<Records>(
        [store, from, fundType, to](StreamSink<Records> sink) { runWatch(sink, store, from, fundType, to); });
}

QCoro::Task<FinanceStats> FinanceRepository::getStats(std::optional<QString> store, DateRange range,
                                                      std::optional<QString> fundType) const {
    return readStats(std::move(store), std::move(range), std::move(fundType));
}

QCoro::Task<QList<FinanceCategoryModel>> FinanceRepository::getCategories(std::optional<QString> store,
                                                                          std::optional<QString> type) const {
    // Gives back a task that yields an empty list, so the caller awaits in both cases. The lambda
    // captures nothing, so its coroutine needs nothing from the closure, which is gone when the
    // statement ends.
    if (!store || store->isEmpty()) return []() -> QCoro::Task<QList<FinanceCategoryModel>> { co_return {}; }();
    return readCategories(*store, std::move(type));
}

QCoro::Task<double> FinanceRepository::openingBalance(std::optional<QString> store, QDateTime before,
                                                      std::optional<QString> fundType) const {
    return readOpeningBalance(std::move(store), std::move(before), std::move(fundType));
}

QCoro::Task<rows::SaveResult<ManualFinanceRecord>> FinanceRepository::addRecord(ManualFinanceRecord record) const {
    // The pointer is passed on without ownership, so the client has to outlive the save.
    return insertManual(std::move(record), m_client);
}

QCoro::Task<> FinanceRepository::deleteRecord(QString id) const { return removeManual(std::move(id)); }

QCoro::Task<std::optional<QString>> FinanceRepository::autoRecordFund(QString referenceId, QString type) const {
    return readAutoFund(std::move(referenceId), std::move(type));
}

} // namespace app
