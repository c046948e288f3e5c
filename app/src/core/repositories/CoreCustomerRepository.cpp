/*
 * Creates, edits and reads customer rows by id. The class methods only move their arguments into
 * free coroutines, so a running task owns its data and does not refer to the repository object.
 * Creating needs a usable store and sets the counters to zero; later edits may not touch them, and
 * each edit renews the row's time of change.
 */
#include "core/repositories/CoreCustomerRepository.h"

#include "core/repositories/InsertOnce.h"
#include "core/repositories/KeptSave.h"
#include "core/repositories/RepositoryHelpers.h"
#include "platform/errors/AppError.h"

#include <QDateTime>

namespace app {

using platform::backend::QueryBuilder;
using platform::backend::sb;
using rows::text;
using rows::textOrNull;

namespace {

QCoro::Task<QString> createCustomer(QString name, std::optional<QString> phone, std::optional<QString> email,
                                    std::optional<QString> note, std::optional<QString> keptId) {
    const std::optional<QString> stored = co_await platform::backend::storeId();
    const std::optional<QString> store = rows::usableStore(stored);
    if (!store) throw platform::AppError(QStringLiteral("Chưa chọn quán"));

    // A caller that repeats a save passes the same id, so both tries name one row. An id that is
    // not a valid row id is replaced by a new one, so callers must go on with the id returned.
    const QString id = keptId && rows::isRowId(*keptId) ? *keptId : rows::newId();
    const Json now = text(rows::isoUtc(QDateTime::currentDateTimeUtc()));
    Json row = Json::object();
    row["id"] = text(id);
    row["store_id"] = text(*store);
    row["name"] = text(name);
    row["phone"] = textOrNull(phone);
    row["email"] = textOrNull(email);
    row["note"] = textOrNull(note);
    row["loyalty_pts"] = 0;
    row["total_spent"] = 0;
    row["visit_count"] = 0;
    row["is_deleted"] = false;
    row["created_at"] = now;
    row["updated_at"] = now;

    // The times are left out of this list because they are made anew on every call and would
    // differ between two tries of the same save.
    const QList<const char *> compared{"name", "phone", "email", "note"};
    co_await rows::insertOnce(QStringLiteral("customers"), std::move(row), compared, QStringLiteral("Khách hàng"));
    co_return id;
}

// Columns that change only through the back end's functions (purchases, the wallet), never by an edit.
bool isCountedColumn(const std::string &column) {
    static const char *const counted[] = {"loyalty_pts",      "total_spent",  "visit_count",   "stamp_count",
                                          "stamp_total",      "real_balance", "bonus_balance", "total_topup",
                                          "bonus_expires_at", "bonus_cap_pct"};
    for (const char *c : counted)
        if (column == c) return true;
    return false;
}

QCoro::Task<> updateCustomer(QString id, Json fields) {
    // Anything but an object is treated as no fields, which leaves only the time of change to
    // write.
    Json values = fields.is_object() ? std::move(fields) : Json::object();
    // Runs before any request, so an edit is refused whole: fields with both "name" and
    // "stamp_count" save neither.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (isCountedColumn(it.key()))
            throw platform::AppError(
                QStringLiteral("Không sửa trực tiếp điểm, chi tiêu, số lần mua, tem hay số dư ví"));
    // An invalid id ends without a request or an error, so the caller cannot tell it from a
    // finished edit.
    if (!rows::isRowId(id)) co_return;
    // Set last, so it replaces an "updated_at" passed in by the caller.
    values["updated_at"] = text(rows::isoUtc(QDateTime::currentDateTimeUtc()));
    QueryBuilder query = sb().from(QStringLiteral("customers"));
    query.update(std::move(values)).eq(QStringLiteral("id"), text(id));
    co_await query.execute();
}

// An invalid id and a missing row both give none. The query does not filter on "is_deleted", so
// callers that care must look at the row themselves.
QCoro::Task<std::optional<CustomerModel>> readCustomer(QString id) {
    if (!rows::isRowId(id)) co_return std::nullopt;
    QueryBuilder query = sb().from(QStringLiteral("customers"));
    query.select().eq(QStringLiteral("id"), text(id)).maybeSingle();
    const Json row = co_await query.execute();
    if (row.is_null()) co_return std::nullopt;
    co_return CustomerModel::fromMap(row);
}

} // namespace

QCoro::Task<QString> CoreCustomerRepository::create(QString name, std::optional<QString> phone,
                                                    std::optional<QString> email, std::optional<QString> note,
                                                    std::optional<QString> id) const {
    return createCustomer(std::move(name), std::move(phone), std::move(email), std::move(note), std::move(id));
}

QCoro::Task<> CoreCustomerRepository::update(QString id, Json fields) const {
    return updateCustomer(std::move(id), std::move(fields));
}

QCoro::Task<std::optional<CustomerModel>> CoreCustomerRepository::getById(QString id) const {
    return readCustomer(std::move(id));
}

} // namespace app
