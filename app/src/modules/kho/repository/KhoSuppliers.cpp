// Suppliers of KhoRepository.
#include "core/repositories/InsertOnce.h"
#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "modules/kho/repository/KhoRepository.h"
#include "platform/errors/AppError.h"

namespace app {

using platform::backend::OrderOptions;
using platform::backend::QueryBuilder;
using platform::backend::sb;

namespace {

// Reads, adds, changes and hides suppliers in one table. Adding and changing share one column
// builder, so both write the same nine values; changing and hiding share one update by id that
// fails when it hits no row. Hiding only sets is_deleted, which the list read filters out. Without
// a store the list is empty, while adding throws.
const QString kSuppliers = QStringLiteral("suppliers");

QString noSupplier() { return QStringLiteral("Không tìm thấy nhà cung cấp"); }

// The nine data columns, every key present (none as null).
Json supplierColumns(const SupplierFields &f) {
    // The explicit nulls matter for updates: a null overwrites the column, while a key left out
    // would keep its old value. A caller changing only the phone must still pass the other values.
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

QCoro::Task<rows::SaveResult<SupplierModel>> insertSupplier(SupplierFields fields, QString givenId) {
    const QString store = co_await rows::requireStore();
    Json row = Json::object();
    row["id"] = rows::text(givenId.isEmpty() ? rows::newId() : givenId);
    row["store_id"] = rows::text(store);
    // `names` below holds raw pointers into the keys of `columns`, so `columns` must stay alive
    // and unchanged until insertOnce has finished. It lists the data columns only, not id or
    // store_id.
    const Json columns = supplierColumns(fields);
    QList<const char *> names;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        row[it.key()] = it.value();
        names.append(it.key().c_str());
    }
    const rows::InsertedRow inserted = co_await rows::insertOnce(kSuppliers, row, store, names,
                                                                 QStringLiteral("Không đọc được nhà cung cấp đã lưu"));
    // Built from the row insertOnce gives back, not from `fields`, as an id that was already
    // stored may hold other values.
    co_return rows::SaveResult<SupplierModel>{inserted.outcome, SupplierModel::fromMap(inserted.row)};
}

// Updates the supplier row with the id; "Không tìm thấy nhà cung cấp" when no row (that this user sees) has it.
QCoro::Task<> writeSupplier(QString id, Json values) {
    // Text that is not a row id cannot match, so it gives the same error without a request.
    if (!rows::isRowId(id)) throw platform::AppError(noSupplier());
    QueryBuilder query = sb().from(kSuppliers);
    // Selecting the id makes the update answer the rows it changed. Matching nothing is not an
    // error by itself, so an empty list is the sign that the supplier was not found.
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
    // Only the flag is sent, so the row keeps its other columns.
    Json values = Json::object();
    values["is_deleted"] = true;
    return writeSupplier(std::move(id), std::move(values));
}

} // namespace app
