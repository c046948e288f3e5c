// Suppliers of KhoRepository.
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "modules/kho/repository/KhoRepository.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

namespace app {

using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;

namespace {

const QString kSuppliers = QStringLiteral("suppliers");

QString noSupplier() { return QStringLiteral("Không tìm thấy nhà cung cấp"); }

// The nine data columns, every key present (none as null).
Json supplierColumns(const SupplierFields &f) {
    Json row = Json::object();
    row["name"] = rows::text(f.name);
    row["phone"] = rows::textOrNull(f.phone);
    row["address"] = rows::textOrNull(f.address);
    row["note"] = rows::textOrNull(f.note);
    row["contact_person"] = rows::textOrNull(f.contactPerson);
    row["email"] = rows::textOrNull(f.email);
    row["category"] = rows::textOrNull(f.category);
    row["payment_terms"] = rows::textOrNull(f.paymentTerms);
    row["bank_account"] = rows::textOrNull(f.bankAccount);
    return row;
}

QCoro::Task<QList<SupplierModel>> readSuppliers() {
    QList<SupplierModel> suppliers;
    const std::optional<QString> store = co_await rows::currentStore();
    if (!store) co_return suppliers;
    QueryBuilder query = sb().from(kSuppliers);
    query.select()
        .eq(QStringLiteral("store_id"), rows::text(*store))
        .eq(QStringLiteral("is_deleted"), Json(false))
        .order(QStringLiteral("name"), OrderOptions{.ascending = false, .nullsFirst = false});
    const QList<Json> found = co_await rows::readAll(query);
    for (const Json &row : found) suppliers.append(SupplierModel::fromMap(row));
    co_return suppliers;
}

// The row of the id in the current store, or none.
QCoro::Task<std::optional<Json>> readSupplier(QString store, QString id) {
    QueryBuilder query = sb().from(kSuppliers);
    query.select().eq(QStringLiteral("id"), rows::text(id)).eq(QStringLiteral("store_id"), rows::text(store));
    const QList<Json> found = co_await rows::readAll(query);
    if (found.isEmpty()) co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<rows::SaveResult<SupplierModel>> insertSupplier(SupplierFields fields, QString givenId) {
    const QString store = co_await rows::requireStore();
    const QString id = givenId.isEmpty() ? rows::newId() : givenId;
    Json row = Json::object();
    row["id"] = rows::text(id);
    row["store_id"] = rows::text(store);
    const Json columns = supplierColumns(fields);
    for (auto it = columns.begin(); it != columns.end(); ++it) row[it.key()] = it.value();
    QueryBuilder insert = sb().from(kSuppliers);
    insert.insert(row);
    rows::SaveResult<SupplierModel> result;
    try {
        co_await insert.execute();
        result.stored = SupplierModel::fromMap(row);
        co_return result;
    } catch (const platform::backend::BackendError &e) {
        if (!e.isDuplicate()) throw;
    }
    // The id of an earlier attempt that landed: what does it hold?
    const std::optional<Json> stored = co_await readSupplier(store, id);
    if (!stored) throw rows::OutcomeUnknown(QStringLiteral("Không đọc được nhà cung cấp đã lưu"));
    QList<const char *> names;
    for (auto it = columns.begin(); it != columns.end(); ++it) names.append(it.key().c_str());
    result.outcome = rows::sameColumns(columns, *stored, names) ? rows::SaveOutcome::StoredSame
                                                                 : rows::SaveOutcome::StoredDifferent;
    result.stored = SupplierModel::fromMap(*stored);
    co_return result;
}

// Updates the supplier row with the id; "Không tìm thấy nhà cung cấp" when no row (that this user sees) has it.
QCoro::Task<> writeSupplier(QString id, Json values) {
    if (!rows::isRowId(id)) throw platform::AppError(noSupplier());
    QueryBuilder query = sb().from(kSuppliers);
    query.update(std::move(values)).eq(QStringLiteral("id"), rows::text(id)).select(QStringLiteral("id"));
    const Json written = co_await query.execute();
    if (!written.is_array() || written.empty()) throw platform::AppError(noSupplier());
}

} // namespace

QCoro::Task<QList<SupplierModel>> KhoRepository::fetchSuppliers() const { return readSuppliers(); }

QCoro::Task<rows::SaveResult<SupplierModel>> KhoRepository::addSupplier(SupplierFields fields, QString id) const {
    return insertSupplier(std::move(fields), std::move(id));
}

QCoro::Task<> KhoRepository::updateSupplier(QString id, SupplierFields fields) const {
    return writeSupplier(std::move(id), supplierColumns(fields));
}

QCoro::Task<> KhoRepository::deleteSupplier(QString id) const {
    Json values = Json::object();
    values["is_deleted"] = true;
    return writeSupplier(std::move(id), std::move(values));
}

} // namespace app
