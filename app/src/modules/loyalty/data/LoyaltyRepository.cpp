/*
 * Reads and writes loyalty data through the back end. The public methods are thin: the watch
 * methods pair a row stream with a function of loyaltylists, and the others hand their arguments
 * by value to a coroutine in the unnamed namespace, which therefore does not depend on the
 * repository object while it is suspended. Reads use the store they are given and answer with
 * empty results without one. Writes mostly go through currentStore, which throws when no store is
 * chosen. Wallet top-ups and default packages are left to back-end functions instead of being
 * assembled from single row writes here.
 */
#include "modules/loyalty/data/LoyaltyRepository.h"

#include "core/repositories/InsertOnce.h"
#include "core/repositories/KeptSave.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/utils/DecimalText.h"
#include "modules/loyalty/data/LoyaltyLists.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <cmath>

namespace app {

using platform::AppError;
using platform::StreamSink;
using platform::backend::BackendError;
using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::RowFilter;
using platform::backend::sb;
using rows::text;

namespace {

const QString kNoStore = QStringLiteral("Chưa chọn quán");

// Delivers one empty list and then closes, so a listener gets a value to show instead of waiting
// for data that will not come.
template <typename T>
platform::Stream<T> emptyList() {
    return platform::Stream<T>([](StreamSink<T> sink) {
        sink.add(T{});
        sink.close();
    });
}

std::optional<QString> usable(const std::optional<QString> &store) { return rows::usableStore(store); }

// The store is looked up at the time of the write, and its absence becomes an error the user can
// read. seedPackages does its own lookup because it answers 0 in that case.
QCoro::Task<QString> currentStore() {
    const std::optional<QString> stored = co_await platform::backend::storeId();
    const std::optional<QString> store = rows::usableStore(stored);
    if (!store) throw AppError(kNoStore);
    co_return *store;
}

// A missing, null or non-numeric field reads as 0, so a partial answer still gives usable figures.
double numberOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

bool finite(double v) { return std::isfinite(v); }

// A wallet function's answer. Its refusals as the screens show them: a customer it cannot reach is `notFound`,
// its other refusals keep the server's own text; other failures pass unchanged.
QCoro::Task<Json> callWallet(QueryBuilder call, QString notFound) {
    try {
        // The await has to stay inside the try block; returning the task unawaited would let its
        // failure pass the handler below.
        co_return co_await call.execute();
    } catch (const BackendError &e) {
        if (e.code() == QLatin1String("PT404")) throw AppError(notFound);
        // These refusals carry a text meant for the user, so the message is passed on as it is.
        if (e.code() == QLatin1String("PT409") || e.code() == QLatin1String("22023")) throw AppError(e.message());
        throw;
    }
}

// ---- reads

QCoro::Task<LoyaltyStats> readStats(std::optional<QString> store) {
    if (!store) co_return LoyaltyStats{};
    Json args = Json::object();
    args["p_store_id"] = text(*store);
    QueryBuilder call = sb().rpc(QStringLiteral("loyalty_stats"), std::move(args));
    call.header("x-store-id", store->toUtf8());
    const Json figures = co_await call.execute();
    LoyaltyStats s;
    // An answer of another shape leaves every figure at its default instead of failing.
    if (!figures.is_object()) co_return s;
    s.customerCount = int(numberOf(figures, "customer_count"));
    s.customersWithPoints = int(numberOf(figures, "customers_with_points"));
    s.activePoints = numberOf(figures, "active_points");
    s.pointsEarned = numberOf(figures, "points_earned");
    s.pointsRedeemed = numberOf(figures, "points_redeemed");
    co_return s;
}

QCoro::Task<QList<TopupPackageModel>> readPackages(std::optional<QString> store) {
    if (!store) co_return QList<TopupPackageModel>{};
    QueryBuilder query = sb().from(QStringLiteral("topup_packages"));
    query.select()
        .eq(QStringLiteral("store_id"), text(*store))
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("min_amount"), OrderOptions{.ascending = true})
        .header("x-store-id", store->toUtf8());
    // Columns that settle the order of packages with the same min_amount: sort_order first, then
    // id.
    const QStringList tiebreak{QStringLiteral("sort_order"), QStringLiteral("id")};
    const QList<Json> rows = co_await query.executeAll(tiebreak);
    QList<TopupPackageModel> packages;
    packages.reserve(rows.size());
    // Unlike the live lists, which skip an unreadable row, an exception from fromMap here fails
    // the whole read.
    for (const Json &row : rows) packages.append(TopupPackageModel::fromMap(row));
    co_return packages;
}

// ---- writes

QCoro::Task<> insertReward(QString name, double ptsRequired, std::optional<QString> id) {
    if (!finite(ptsRequired)) throw AppError(QStringLiteral("Nhập điểm > 0"));
    const QString store = co_await currentStore();
    Json row = Json::object();
    // A usable id from the caller is kept so that a retry addresses the same row; a missing or
    // malformed one is replaced by a new id, which makes the call a separate insert.
    row["id"] = text(id && rows::isRowId(*id) ? *id : rows::newId());
    row["store_id"] = text(store);
    row["name"] = text(name);
    row["pts_required"] = rows::number(ptsRequired);
    row["discount_amount"] = nullptr;
    row["is_active"] = true;
    // The columns that decide whether a row already stored under this id is the same reward. A
    // change to either between two tries makes it a different one.
    const QList<const char *> compared{"name", "pts_required"};
    co_await rows::insertOnce(QStringLiteral("loyalty_rewards"), std::move(row), compared,
                              QStringLiteral("Phần thưởng"));
}

QCoro::Task<> writeHidden(QString customerId) {
    const QString store = co_await currentStore();
    const QString notFound = QStringLiteral("Không tìm thấy khách hàng");
    // Checked after the store, so without a store the user is told about that first.
    if (!rows::isRowId(customerId)) throw AppError(notFound);
    Json values = Json::object();
    values["is_deleted"] = true;
    QueryBuilder update = sb().from(QStringLiteral("customers"));
    update.update(std::move(values))
        .eq(QStringLiteral("id"), text(customerId))
        .eq(QStringLiteral("store_id"), text(store))
        .select(QStringLiteral("id"));
    const Json changed = co_await update.execute();
    if (!changed.is_array() || changed.empty()) throw AppError(notFound);
}

QCoro::Task<WalletBalances> callTopUp(WalletTopUp t) {
    // The negated comparison also refuses NaN, and the second test refuses infinity.
    if (!(t.amount > 0) || !finite(t.amount)) throw AppError(QStringLiteral("Số tiền nạp phải lớn hơn 0"));
    const QString notFound = QStringLiteral("Không tìm thấy khách hàng");
    // Awaited only for its exception: without a chosen store the top-up stops here. The store
    // itself is not among the arguments sent.
    co_await currentStore();
    if (!rows::isRowId(t.customerId)) throw AppError(notFound);
    // A bonus of 0 is valid and means a top-up without one.
    if (!finite(t.bonus) || t.bonus < 0) throw AppError(QStringLiteral("Tiền thưởng không hợp lệ"));
    // A new id makes this a new operation. A caller that wants a retry counted once must therefore
    // supply a valid id and send the same one again.
    if (!rows::isRowId(t.opId)) t.opId = rows::newId();
    Json args = Json::object();
    args["p_op_id"] = text(t.opId);
    args["p_customer_id"] = text(t.customerId);
    args["p_customer_name"] = text(t.customerName);
    args["p_amount"] = rows::number(t.amount);
    args["p_bonus"] = rows::number(t.bonus);
    // Null is sent explicitly when no term was chosen, which is different from a term of 0 months.
    args["p_months"] = t.months ? Json(*t.months) : Json(nullptr);
    QueryBuilder call = sb().rpc(QStringLiteral("wallet_top_up"), std::move(args));
    const Json result = co_await callWallet(std::move(call), notFound);
    WalletBalances b;
    b.outcome = rows::answerOutcome(result);
    // Logged only when this call wrote the top-up, so a repeated operation does not look like a
    // second income in the log.
    if (b.outcome == rows::SaveOutcome::Written)
        qInfo().noquote() << QStringLiteral("[LoyaltyRepo] ✅ finance_records inserted OK — ") + t.customerName +
                                 QLatin1Char(' ') + roundedDecimalText(t.amount, 0);
    if (result.is_object()) {
        b.realBalance = numberOf(result, "real_balance");
        b.bonusBalance = numberOf(result, "bonus_balance");
        b.bonusExpiresAt = rowInstant(result, "bonus_expires_at");
        if (const auto stored = result.find("stored"); stored != result.end() && stored->is_object()) {
            // Starts from the request to keep its operation id and customer, then replaces amount,
            // bonus and term with the remembered ones. If 500,000 was booked first and the retry
            // says 700,000, a remembered amount of 500,000 is what the caller gets in stored.
            WalletTopUp first = t;
            first.amount = numberOf(*stored, "amount");
            first.bonus = numberOf(*stored, "bonus");
            const auto months = stored->find("months");
            // A missing or null term stays empty and does not turn into 0 as the amounts do.
            first.months = months != stored->end() && months->is_number() ? std::optional<int>(months->get<int>())
                                                                           : std::nullopt;
            b.stored = first;
        }
    }
    co_return b;
}

QCoro::Task<> writePackage(TopupPackageModel p) {
    const QString store = co_await currentStore();
    // The upsert finds its row by this id, so a malformed one is refused and not replaced as in
    // insertReward; a fresh id would add a second package instead of changing the first.
    if (!rows::isRowId(p.id)) throw AppError(QStringLiteral("Mã gói nạp không hợp lệ"));
    Json row = Json::object();
    row["id"] = text(p.id);
    row["store_id"] = text(store);
    row["name"] = text(p.name);
    row["min_amount"] = rows::number(p.minAmount);
    row["bonus_pct"] = rows::number(p.bonusPct);
    row["is_active"] = p.isActive;
    row["sort_order"] = p.sortOrder;
    row["updated_at"] = text(rows::isoUtc(QDateTime::currentDateTimeUtc()));
    QueryBuilder upsert = sb().from(QStringLiteral("topup_packages"));
    upsert.upsert(std::move(row));
    co_await upsert.execute();
}

QCoro::Task<> writeInactive(QString packageId) {
    // A malformed id cannot name a stored package, so there is nothing to switch off and the call
    // ends quietly.
    if (!rows::isRowId(packageId)) co_return;
    Json values = Json::object();
    // The row stays in the table; readPackages no longer returns it because it asks for active
    // packages only.
    values["is_active"] = false;
    QueryBuilder update = sb().from(QStringLiteral("topup_packages"));
    update.update(std::move(values)).eq(QStringLiteral("id"), text(packageId));
    co_await update.execute();
}

// Both public seeding methods end here. The flag tells the back end which rule to apply, and the
// decision whether to add packages is made there, not by a read beforehand.
QCoro::Task<int> seedPackages(bool button) {
    const std::optional<QString> stored = co_await platform::backend::storeId();
    const std::optional<QString> store = rows::usableStore(stored);
    // No store means nothing was added; it is not an error here, unlike in the other writes that
    // need a store.
    if (!store) co_return 0;
    Json args = Json::object();
    args["p_store_id"] = text(*store);
    args["p_button"] = button;
    QueryBuilder call = sb().rpc(QStringLiteral("seed_topup_packages"), std::move(args));
    const Json added = co_await call.execute();
    // An answer that is not a number counts as no packages added.
    co_return added.is_number() ? added.get<int>() : 0;
}

} // namespace

// ---- streams

platform::Stream<QList<LoyaltyCustomerModel>> LoyaltyRepository::watchCustomers(std::optional<QString> store) const {
    using L = QList<LoyaltyCustomerModel>;
    if (!usable(store)) return emptyList<L>();
    return platform::backend::robustStream<L>(QStringLiteral("customers"), *store, &loyaltylists::customers);
}

platform::Stream<QList<LoyaltyCustomerModel>> LoyaltyRepository::watchTopCustomers(std::optional<QString> store) const {
    using L = QList<LoyaltyCustomerModel>;
    if (!usable(store)) return emptyList<L>();
    // Reads the same table as watchCustomers; only the function applied to the rows differs.
    return platform::backend::robustStream<L>(QStringLiteral("customers"), *store, &loyaltylists::topCustomers);
}

platform::Stream<QList<LoyaltyRewardModel>> LoyaltyRepository::watchRewards(std::optional<QString> store) const {
    using L = QList<LoyaltyRewardModel>;
    if (!usable(store)) return emptyList<L>();
    return platform::backend::robustStream<L>(QStringLiteral("loyalty_rewards"), *store, &loyaltylists::rewards);
}

platform::Stream<QList<LoyaltyTransactionModel>> LoyaltyRepository::watchTransactions(std::optional<QString> store,
                                                                                      QString customerId) const {
    using L = QList<LoyaltyTransactionModel>;
    // The store only decides whether to stream at all; the rows themselves are selected by
    // customer. A malformed customer id gives the empty list without a request.
    if (!usable(store) || !rows::isRowId(customerId)) return emptyList<L>();
    const QString id = customerId;
    return platform::backend::robustStream<L>(
        QStringLiteral("loyalty_transactions"), RowFilter{QStringLiteral("customer_id"), customerId},
        [id](const QList<Json> &rows) { return loyaltylists::history(rows, id); });
}

// ---- the rest

QCoro::Task<LoyaltyStats> LoyaltyRepository::getStats(std::optional<QString> store) const {
    // An unusable store becomes an empty optional here, which is what readStats tests before it
    // calls the back end.
    return readStats(usable(store));
}

QCoro::Task<> LoyaltyRepository::createReward(QString name, double ptsRequired, std::optional<QString> id) const {
    return insertReward(std::move(name), ptsRequired, std::move(id));
}

QCoro::Task<> LoyaltyRepository::hideCustomer(QString customerId) const { return writeHidden(std::move(customerId)); }

QCoro::Task<WalletBalances> LoyaltyRepository::topUpWallet(WalletTopUp topUp) const {
    return callTopUp(std::move(topUp));
}

QCoro::Task<QList<TopupPackageModel>> LoyaltyRepository::getPackages(std::optional<QString> store) const {
    return readPackages(usable(store));
}

QCoro::Task<> LoyaltyRepository::upsertPackage(TopupPackageModel package) const {
    return writePackage(std::move(package));
}

QCoro::Task<> LoyaltyRepository::deletePackage(QString packageId) const { return writeInactive(std::move(packageId)); }

QCoro::Task<int> LoyaltyRepository::seedDefaultPackagesIfEmpty() const { return seedPackages(false); }

QCoro::Task<int> LoyaltyRepository::loadDefaultPackages() const { return seedPackages(true); }

} // namespace app
