/*
 * Reads and writes settings as text rows, each found by its store and key. The plain calls ask for
 * the current store first, while the calls ending in "In" are given one and send it as the
 * request's header too. Two query builders and one reader are shared by most of them, and the
 * typed getters add only a key, a default and number parsing. Every write gives the row a new id,
 * which rowIn hands out and replaceIn checks to notice a change made in between.
 */
#include "core/repositories/AppSettingsRepository.h"

#include "core/repositories/RepositoryHelpers.h"
#include "platform/backend/BackendError.h"
#include "platform/errors/AppError.h"

#include <QUuid>
#include <charconv>
#include <cmath>

namespace app {

namespace {
using rows::text;
} // namespace

// Accepts a text only if the whole of it is one finite number, with a point as the decimal sign
// whatever the device's language: "10.5" gives 10.5, while "10,5" stops at the comma and gives
// none.
std::optional<double> AppSettingsRepository::parseNumber(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const std::string s = t.toStdString();
    double value = 0;
    const char *first = s.data();
    const char *last = s.data() + s.size();
    // std::from_chars takes a leading minus but no plus, so the plus is skipped by hand. The check
    // after it refuses "+" alone and "+-5", which would otherwise be read as -5.
    if (*first == '+') {  // a leading "+" is accepted, like a leading "-"
        ++first;
        if (first == last || *first == '-') return std::nullopt;
    }
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Each test catches another case: the error code "abc" and the overflowing "1e400", the end
    // pointer a tail as in "12abc", and isfinite the words "inf" and "nan", which from_chars
    // accepts.
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Infinity and NaN come out as words that parseNumber refuses, so such a value reads back as none
// or as the getter's default.
QString AppSettingsRepository::numberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // Large enough for either form: fixed notation is used only below 1e21, so it needs at most 21
    // digits before the point, and small values need about 25 characters.
    char buf[64];
    const double magnitude = std::fabs(value);
    // Zero is named separately because it lies below 1e-6 and would otherwise be written with an
    // exponent. 0.5 stays "0.5", while 1e21 becomes "1e+21" and gets no ".0".
    const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = std::to_chars(buf, buf + sizeof buf, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    QString out = QString::fromLatin1(buf, int(result.ptr - buf));
    if (plain && !out.contains(QLatin1Char('.'))) out += QStringLiteral(".0");
    return out;
}

namespace {

// The value of the store's row of `key` (none for no row, a null or a value that is not text).
platform::backend::QueryBuilder valueQuery(const QString &store, const QString &key) {
    auto query = platform::backend::sb().from(AppSettingsRepository::table());
    query.select(QStringLiteral("value")).eq(QStringLiteral("store_id"), Json(text(store)))
        .eq(QStringLiteral("key"), Json(text(key))).maybeSingle();
    return query;
}

// Takes the query by value, so the task owns it while the request runs and a caller may pass a
// temporary, as shopName does.
QCoro::Task<std::optional<QString>> readValue(platform::backend::QueryBuilder query) {
    const Json row = co_await query.execute();
    if (!row.is_object()) co_return std::nullopt;
    const auto it = row.find("value");
    if (it == row.end() || !it->is_string()) co_return std::nullopt;
    co_return QString::fromStdString(it->get<std::string>());
}

// An upsert on (store_id, key) with a new row id.
platform::backend::QueryBuilder upsertQuery(const QString &store, const QString &key, const QString &value) {
    Json row = Json::object();
    // On a conflict the existing row takes this id as well. replaceIn relies on that: an id that
    // has not changed means no write through this class came in between.
    row["id"] = text(QUuid::createUuid().toString(QUuid::WithoutBraces));
    row["store_id"] = text(store);
    row["key"] = text(key);
    row["value"] = text(value);
    platform::backend::UpsertOptions options;
    options.onConflict = QStringLiteral("store_id,key");
    auto query = platform::backend::sb().from(AppSettingsRepository::table());
    query.upsert(std::move(row), options);
    return query;
}

} // namespace

// The store is settled before the query is built, so a switch during the request does not change
// which store's row is read.
QCoro::Task<std::optional<QString>> AppSettingsRepository::get(QString key) const {
    const std::optional<QString> store = co_await storeId();
    if (!store) co_return std::nullopt;
    const auto query = valueQuery(*store, key);
    co_return co_await readValue(query);
}

QCoro::Task<> AppSettingsRepository::set(QString key, QString value) const {
    const std::optional<QString> store = co_await storeId();
    if (!store) co_return;
    const auto query = upsertQuery(*store, key, value);
    co_await query.execute();
}

QCoro::Task<std::optional<QString>> AppSettingsRepository::getIn(QString storeId, QString key) const {
    auto query = valueQuery(storeId, key);
    query.header("x-store-id", storeId.toUtf8());
    co_return co_await readValue(query);
}

QCoro::Task<> AppSettingsRepository::setIn(QString storeId, QString key, QString value) const {
    auto query = upsertQuery(storeId, key, value);
    query.header("x-store-id", storeId.toUtf8());
    co_await query.execute();
}

QCoro::Task<std::optional<AppSettingsRepository::StoredRow>> AppSettingsRepository::rowIn(QString storeId,
                                                                                          QString key) const {
    auto query = sb().from(table());
    query.select(QStringLiteral("id,value"))
        .eq(QStringLiteral("store_id"), Json(text(storeId)))
        .eq(QStringLiteral("key"), Json(text(key)))
        .header("x-store-id", storeId.toUtf8())
        .maybeSingle();
    const Json row = co_await query.execute();
    // A row without a text id counts as no row, because replaceIn could not name it in its filter.
    if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) co_return std::nullopt;
    StoredRow out;
    out.id = QString::fromStdString(row["id"].get<std::string>());
    if (row.contains("value") && row["value"].is_string())
        out.value = QString::fromStdString(row["value"].get<std::string>());
    co_return out;
}

// Compare and write happen in one request, so no other device can get in between. If the caller
// expects id "a" and another device has since stored id "b", the update matches no row, the answer
// is none, and the caller has to read the row again before another try.
QCoro::Task<std::optional<QString>> AppSettingsRepository::replaceIn(QString storeId, QString key,
                                                                    std::optional<StoredRow> expected,
                                                                    QString value) const {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto query = sb().from(table());
    if (!expected) {
        Json row = Json::object();
        row["id"] = text(id);
        row["store_id"] = text(storeId);
        row["key"] = text(key);
        row["value"] = text(value);
        query.insert(std::move(row));
    } else {
        // The id is both changed here and used in the filter below: the filter looks for the old
        // one, and the new one makes any other writer still holding the old row miss.
        Json change = Json::object();
        change["id"] = text(id);
        change["value"] = text(value);
        query.update(std::move(change))
            .eq(QStringLiteral("store_id"), Json(text(storeId)))
            .eq(QStringLiteral("key"), Json(text(key)))
            .eq(QStringLiteral("id"), Json(text(expected->id)));
        // The value is compared as well as the id, which catches a change that left the id alone.
        // A null needs its own operator, since in SQL nothing equals null.
        if (expected->value)
            query.eq(QStringLiteral("value"), Json(text(*expected->value)));
        else
            query.is(QStringLiteral("value"), Json(nullptr));
    }
    // Asks for the written rows back; an empty answer is the only sign that the update matched
    // nothing.
    query.select(QStringLiteral("id")).header("x-store-id", storeId.toUtf8());
    try {
        const Json written = co_await query.execute();
        if (written.is_array() && !written.empty()) co_return id;
    } catch (const platform::backend::BackendError &e) {
        // Only a first insert may lose to a duplicate and answer none. Any other failure goes on
        // to the caller, so none is not mistaken for a failed request.
        if (expected || !e.isDuplicate()) throw;
        // another device wrote the first row meanwhile
    }
    co_return std::nullopt;
}

QCoro::Task<QString> AppSettingsRepository::getOrDefault(QString key, QString defaultValue) const {
    const std::optional<QString> value = co_await get(key);
    co_return value ? *value : defaultValue;
}

QCoro::Task<double> AppSettingsRepository::getDouble(QString key, double defaultValue) const {
    const std::optional<QString> value = co_await get(key);
    // A missing setting becomes empty text, which parseNumber refuses, so both cases end at the
    // default. A stored "0" is a number and stays 0.
    co_return parseNumber(value.value_or(QString())).value_or(defaultValue);
}

QCoro::Task<QString> AppSettingsRepository::shopName() const {
    const std::optional<QString> store = co_await storeId();
    if (!store) co_return QStringLiteral("Velico");
    const std::optional<QString> set = co_await readValue(valueQuery(*store, QStringLiteral("shop_name")));
    // Only the blank test trims; a name set by the store is returned with its spaces as stored.
    if (set && !set->trimmed().isEmpty()) co_return *set;
    auto query = sb().from(QStringLiteral("stores"));
    query.select(QStringLiteral("name")).eq(QStringLiteral("id"), Json(text(*store))).maybeSingle();
    const Json row = co_await query.execute();
    const auto it = row.is_object() ? row.find("name") : row.end();
    if (row.is_object() && it != row.end() && it->is_string()) {
        const QString name = QString::fromStdString(it->get<std::string>()).trimmed();
        if (!name.isEmpty()) co_return name;
    }
    co_return QStringLiteral("Velico");
}
QCoro::Task<QString> AppSettingsRepository::billFooter() const {
    return getOrDefault(QStringLiteral("bill_footer"), QStringLiteral("Cảm ơn quý khách!"));
}
QCoro::Task<QString> AppSettingsRepository::shopAddress() const {
    return getOrDefault(QStringLiteral("shop_address"), QString());
}
QCoro::Task<QString> AppSettingsRepository::shopPhone() const {
    return getOrDefault(QStringLiteral("shop_phone"), QString());
}
QCoro::Task<double> AppSettingsRepository::loyaltyRate() const {
    return getDouble(QStringLiteral("loyalty_rate"), 10000);
}

namespace {
// Keeps "not set" apart from zero: a stored "0" is a valid coordinate, while a missing or
// unreadable text gives none.
QCoro::Task<std::optional<double>> optionalNumber(const AppSettingsRepository *repo, QString key) {
    const std::optional<QString> value = co_await repo->get(key);
    co_return AppSettingsRepository::parseNumber(value.value_or(QString()));
}
} // namespace

QCoro::Task<std::optional<double>> AppSettingsRepository::attendanceLat() const {
    return optionalNumber(this, QStringLiteral("attendance_latitude"));
}
QCoro::Task<std::optional<double>> AppSettingsRepository::attendanceLng() const {
    return optionalNumber(this, QStringLiteral("attendance_longitude"));
}
QCoro::Task<double> AppSettingsRepository::attendanceRadius() const {
    return getDouble(QStringLiteral("attendance_radius"), 200);
}
QCoro::Task<std::optional<QString>> AppSettingsRepository::attendanceAddress() const {
    return get(QStringLiteral("attendance_address"));
}

QCoro::Task<> AppSettingsRepository::saveAttendanceConfig(QString address, double latitude, double longitude,
                                                          double radius) const {
    const std::optional<QString> store = co_await storeId();
    // Unlike set, which returns quietly, this throws, and an empty store id is refused too.
    if (!store || store->isEmpty()) throw platform::AppError(QStringLiteral("Chưa chọn quán"));
    const std::pair<const char *, QString> entries[] = {
        {"attendance_latitude", numberText(latitude)},
        {"attendance_longitude", numberText(longitude)},
        {"attendance_address", address},
        {"attendance_radius", numberText(radius)},
    };
    // The four rows have different keys, so no two of them meet the same stored row; PostgreSQL
    // refuses an upsert that would change one row twice.
    Json rows = Json::array();
    for (const auto &[key, value] : entries) {
        Json row = Json::object();
        row["id"] = text(QUuid::createUuid().toString(QUuid::WithoutBraces));
        row["store_id"] = text(*store);
        row["key"] = key;
        row["value"] = text(value);
        rows.push_back(std::move(row));
    }
    platform::backend::UpsertOptions options;
    options.onConflict = QStringLiteral("store_id,key");
    auto query = sb().from(table());
    query.upsert(std::move(rows), options);
    co_await query.execute();
}

} // namespace app
