/*
 * Reads and changes the rows of a store's shifts and hands them out as ShiftConfig values. Reading
 * may take three requests: read, seed when nothing is active, read again. Each change is a single
 * request that asks for the touched ids back, and requireChanged() turns an empty answer into an
 * error. Without a client the methods differ: getShifts() gives an empty list, createShift()
 * throws, and the other public changes return quietly.
 */
#include "core/services/staff/ShiftConfigService.h"
#include "core/services/staff/StaffCalls.h"

#include "core/services/SupabaseService.h"
#include "core/services/staff/StaffService.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"

#include <QDebug>

namespace app {

using namespace staffcalls;

using platform::backend::BackendClient;

namespace {

// Highest sort_order first (nulls last): the shifts added later (99), then the defaults 2, 1, 0; shifts of one
// sort_order in the order they were made.
QCoro::Task<Json> readActive(BackendClient *db, QString storeId) {
    // The null order is spelled out because PostgreSQL puts nulls first in a descending sort.
    const platform::backend::OrderOptions descending{.ascending = false, .nullsFirst = false};
    const platform::backend::OrderOptions ascending{.ascending = true};
    // The id comes last to settle equal creation times, so the list keeps one order from read to
    // read.
    co_return co_await db->from(QStringLiteral("store_shift_configs"))
        .select()
        .eq(QStringLiteral("store_id"), s(storeId))
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("sort_order"), descending)
        .order(QStringLiteral("created_at"), ascending)
        .order(QStringLiteral("id"), ascending)
        .execute();
}

QList<ShiftConfig> toConfigs(const Json &rows) {
    QList<ShiftConfig> out;
    for (const Json &row : rows) out.append(ShiftConfig::fromMap(row));
    return out;
}

// An update whose filters match no row, or none the user may change, is no error to the back end;
// it just answers an empty array. This works only on requests that end in select(): without the
// returned ids, a successful save would look like a failed one.
void requireChanged(const Json &rows) {
    if (!rows.is_array() || rows.empty())
        throw platform::AppError(QStringLiteral("Không lưu được ca làm (không có quyền hoặc ca đã bị xoá)."));
}

} // namespace

QCoro::Task<QList<ShiftConfig>> ShiftConfigService::getShifts(QString storeId) {
    BackendClient *db = StaffService::_db();
    if (!db || storeId.isEmpty()) co_return {};
    try {
        const Json rows = co_await readActive(db, storeId);
        // Only active rows count, so a store whose last shift was hidden reaches the seeding step
        // again on the next read.
        if (rows.is_array() && !rows.empty()) co_return toConfigs(rows);
        // A failed seed does not stop here: _seed() swallows it and the second read decides, which
        // may then give an empty list. The client is fetched anew for these requests instead of
        // using the pointer taken before the first await.
        co_await _seed(&liveDb(), storeId);
        const Json seeded = co_await readActive(&liveDb(), storeId);
        co_return toConfigs(seeded);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ShiftConfigService] getShifts: " + platform::errorText(e);
        // Rethrown so that the caller can tell a failed read from a store without shifts.
        throw;
    }
}

QCoro::Task<> ShiftConfigService::_seed(BackendClient *client, QString storeId) {
    try {
        const Json args = {{"p_store_id", s(storeId)}};
        co_await client->rpc(QStringLiteral("seed_shift_configs"), args).execute();
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ShiftConfigService] seed: " + platform::errorText(e);
    }
}

QCoro::Task<ShiftConfig> ShiftConfigService::createShift(QString name, int startHour, int startMinute, int endHour,
                                                         int endMinute, QString color, QString storeId) {
    BackendClient *db = StaffService::_db();
    if (!db) throw platform::AppError(QStringLiteral("DB chưa khởi tạo"));
    // With sort_order 99 and the descending read, a new shift is listed before the defaults 2, 1
    // and 0.
    const Json row = {{"store_id", s(storeId)},  {"name", s(name.trimmed())}, {"start_hour", startHour},
                      {"start_minute", startMinute}, {"end_hour", endHour},  {"end_minute", endMinute},
                      {"color", s(color)},        {"sort_order", 99},        {"is_active", true}};
    // Reads the stored row back, so the result carries the values the server filled in, such as
    // the id.
    const Json stored = co_await db->from(QStringLiteral("store_shift_configs")).insert(row).select().single().execute();
    co_return ShiftConfig::fromMap(stored);
}

QCoro::Task<> ShiftConfigService::updateShift(QString id, QString name, int startHour, int startMinute, int endHour,
                                              int endMinute, QString color) {
    BackendClient *db = StaffService::_db();
    if (!db) co_return;
    // sort_order and is_active are left out: an edited shift keeps its place, and editing a hidden
    // one does not bring it back.
    const Json change = {{"name", s(name.trimmed())}, {"start_hour", startHour}, {"start_minute", startMinute},
                         {"end_hour", endHour},       {"end_minute", endMinute}, {"color", s(color)}};
    const Json rows = co_await db->from(QStringLiteral("store_shift_configs"))
                          .update(change)
                          .eq(QStringLiteral("id"), s(id))
                          .select(QStringLiteral("id"))
                          .execute();
    requireChanged(rows);
}

QCoro::Task<> ShiftConfigService::deleteShift(QString id) {
    BackendClient *db = StaffService::_db();
    if (!db) co_return;
    // The row stays and only drops out of readActive(). The filter below is the id alone, so
    // hiding a shift that is already hidden still matches its row and does not count as a failure.
    const Json change = {{"is_active", false}};
    const Json rows = co_await db->from(QStringLiteral("store_shift_configs"))
                          .update(change)
                          .eq(QStringLiteral("id"), s(id))
                          .select(QStringLiteral("id"))
                          .execute();
    requireChanged(rows);
}

QCoro::Task<> ShiftConfigService::assignShiftToStaff(std::optional<QString> shiftConfigId, QString storeId,
                                                     QString userId) {
    BackendClient *db = StaffService::_db();
    if (!db) co_return;
    // No shift is sent as an explicit null, which clears the column; leaving the key out would
    // keep the old assignment.
    const Json change = {{"shift_config_id", shiftConfigId ? Json(s(*shiftConfigId)) : Json(nullptr)}};
    // Both filters are needed, since a user can be a member of several stores and only this
    // membership may change.
    const Json rows = co_await db->from(QStringLiteral("store_members"))
                          .update(change)
                          .eq(QStringLiteral("store_id"), s(storeId))
                          .eq(QStringLiteral("user_id"), s(userId))
                          .select(QStringLiteral("id"))
                          .execute();
    requireChanged(rows);
}

} // namespace app
