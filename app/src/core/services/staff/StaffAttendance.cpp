// StaffService: clock-in and clock-out records and the attendance list.
#include "core/repositories/RepositoryHelpers.h"
#include "core/services/staff/StaffService.h"
#include "core/services/staff/StaffCalls.h"
#include "core/utils/AppLogger.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QHash>

namespace app {

using namespace staffcalls;

using platform::backend::BackendClient;
using platform::backend::BackendError;

namespace {

// Shared by the whole process. While it is empty, now() uses the system clock, so setting an empty
// function ends a test's override.
std::function<QDateTime()> g_clock;

// A missing key, a null and a value of another type all give none; reading a null as a string
// would throw.
std::optional<QString> optionalText(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Whole and fractional numbers both pass, but a number sent as text gives none.
std::optional<double> optionalNumber(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// A server instant ("…+00:00", any fraction) as a valid QDateTime, or throws.
QDateTime parseInstant(const QString &text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) throw platform::AppError(QStringLiteral("Thời điểm không hợp lệ: ") + text);
    return t;
}

// A shift is open while its clock_out is null. When there is none, the answer is not an object,
// which is what clockIn() tests for.
QCoro::Task<Json> readOpenShift(BackendClient *db, QString userId, QString storeId) {
    co_return co_await db->from(QStringLiteral("staff_shifts"))
        .select(QStringLiteral("id, clock_in, note"))
        .eq(QStringLiteral("user_id"), s(userId))
        .eq(QStringLiteral("store_id"), s(storeId))
        .is(QStringLiteral("clock_out"), nullptr)
        .maybeSingle()
        .execute();
}

} // namespace

QCoro::Task<Json> StaffService::getOpenShift(QString userId, QString storeId) {
    co_return co_await readOpenShift(&platform::backend::sb(), userId, storeId);
}

void StaffService::setClockForTests(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

QDateTime StaffService::now() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

// Answers the id of the member's open shift, making one if needed. A shift opened today is reused,
// one from an earlier day is closed first, and then a new row is inserted. If another device wins
// the insert, its shift is read and returned. None comes back only when there is no client.
QCoro::Task<std::optional<QString>> StaffService::clockIn(QString userId, QString storeId,
                                                          std::optional<QString> driveFileId,
                                                          std::optional<double> latitude,
                                                          std::optional<double> longitude,
                                                          std::optional<QString> photoUrl, BackendClient *client) {
    BackendClient *db = _db(client);
    if (!db) co_return std::nullopt;
    const Json open = co_await readOpenShift(db, userId, storeId);
    if (open.is_object()) {
        const QString openId = jsonText(open, "id");
        const QDateTime openedAt = parseInstant(jsonText(open, "clock_in"));
        const QDateTime current = now();
        // The stored start is turned to local time first, because the day that counts is the local
        // one. At UTC+7, a start at 18:30 UTC is 01:30 on the next day, and a clock-in later that
        // morning has to find the same shift.
        if (openedAt.toLocalTime().date() == current.date()) co_return openId;
        // A shift left open on an earlier day ends 8 hours after it began, or now if that is sooner.
        const QDateTime closeAt = std::min(openedAt.toUTC().addSecs(28800), current.toUTC());
        const QString oldNote = jsonText(open, "note");
        // The marker goes on a line of its own below an existing note, which is kept.
        const QString note = oldNote.isEmpty() ? autoCloseMarker() : oldNote + QLatin1Char('\n') + autoCloseMarker();
        const Json close = {{"clock_out", s(rows::isoUtc(closeAt))}, {"note", s(note)}};
        // Has to come before the insert, since a member may have one open shift per store. The
        // null filter keeps the end that another device may have written since the read. The
        // answer needs no check, as the old shift is closed either way.
        co_await db->from(QStringLiteral("staff_shifts"))
            .update(close)
            .eq(QStringLiteral("id"), s(openId))
            .is(QStringLiteral("clock_out"), nullptr)
            .execute();
    }
    // No clock_in is sent, so the start is not taken from this device's clock. Details that were
    // not given are left out of the row, not sent as null.
    Json row = {{"user_id", s(userId)}, {"store_id", s(storeId)}, {"source", "manual"}};
    if (photoUrl) row["photo_url"] = s(*photoUrl);
    if (latitude) row["latitude"] = *latitude;
    if (longitude) row["longitude"] = *longitude;
    if (driveFileId) row["drive_file_id"] = s(*driveFileId);
    // Declared outside the try because co_await is not allowed in a catch block: the handler only
    // lets the duplicate pass, and the empty id leads to the second read below.
    QString newId;
    try {
        const Json inserted =
            co_await db->from(QStringLiteral("staff_shifts")).insert(row).select(QStringLiteral("id")).single().execute();
        newId = jsonText(inserted, "id");
    } catch (const BackendError &e) {
        // Another device opened the shift a moment ago (one open shift per member and store): use that one.
        if (e.code() != QLatin1String("23505")) throw;
    }
    // The other device's shift may have been closed again before this read; then there is no id to
    // give and the call fails. Returning from here also skips the log line, as this call opened
    // nothing.
    if (newId.isEmpty()) {
        const Json again = co_await readOpenShift(db, userId, storeId);
        if (!again.is_object()) throw platform::AppError(QStringLiteral("Không mở được ca làm."));
        co_return jsonText(again, "id");
    }
    AppLogger::info(QStringLiteral("auth"), QStringLiteral("Nhan vien bat dau vao ca (Clock-In) thanh cong."));
    co_return newId;
}

QCoro::Task<> StaffService::clockOut(QString shiftId) {
    BackendClient *db = _db();
    if (!db) co_return;
    const Json change = {{"clock_out", s(rows::isoUtc(now()))}};
    // The null filter lets the first of two clock-outs win, and the returned ids tell whether this
    // call was the one that closed the shift.
    const Json closed = co_await db->from(QStringLiteral("staff_shifts"))
                            .update(change)
                            .eq(QStringLiteral("id"), s(shiftId))
                            .is(QStringLiteral("clock_out"), nullptr)
                            .select(QStringLiteral("id"))
                            .execute();
    // A shift that was already closed keeps its end, and no second audit line is written.
    if (!closed.is_array() || closed.empty()) co_return;
    AppLogger::info(QStringLiteral("auth"), QStringLiteral("Nhan vien ket thuc ca lam (Clock-Out) thanh cong."));
}

// Reads the shifts, then the names of their members in a second request, and joins the two in
// memory by user id.
QCoro::Task<QList<ShiftRecord>> StaffService::getShifts(int limit, QString storeId, std::optional<QString> userId) {
    BackendClient *db = _db();
    if (!db) co_return {};
    try {
        platform::backend::QueryBuilder query =
            db->from(QStringLiteral("staff_shifts"))
                .select(QStringLiteral("id, user_id, clock_in, clock_out, photo_url, address, latitude, longitude, "
                                       "drive_file_id, fence_distance_m, fence_radius_m"))
                .eq(QStringLiteral("store_id"), s(storeId));
        // The result of eq() is dropped, so this relies on the builder being changed in place.
        if (userId) query.eq(QStringLiteral("user_id"), s(*userId));
        query.order(QStringLiteral("clock_in")).limit(limit);
        const Json rowsJson = co_await query.execute();
        // Leaving here also spares the name lookup an empty id list.
        if (!rowsJson.is_array() || rowsJson.empty()) co_return {};

        // Each member is asked for once: rows of u1, u2, u1 give the list u1, u2.
        Json ids = Json::array();
        for (const Json &r : rowsJson) {
            const Json uid = r.value("user_id", Json());
            if (std::find(ids.begin(), ids.end(), uid) == ids.end()) ids.push_back(uid);
        }
        QHash<QString, QString> names;
        // Names are an extra. If this read fails, the records still come back, with an empty
        // staffName.
        try {
            const Json accounts = co_await db->from(QStringLiteral("user_accounts"))
                                      .select(QStringLiteral("id, display_name"))
                                      .in(QStringLiteral("id"), ids)
                                      .execute();
            for (const Json &a : accounts) names.insert(jsonText(a, "id"), jsonText(a, "display_name"));
        } catch (const std::exception &) {
        }

        QList<ShiftRecord> out;
        for (const Json &r : rowsJson) {
            ShiftRecord rec;
            rec.id = jsonText(r, "id");
            rec.staffName = names.value(jsonText(r, "user_id"));
            // An unreadable time throws out of the loop, so one bad row fails the whole list
            // instead of being skipped.
            rec.clockIn = parseInstant(jsonText(r, "clock_in")).toLocalTime();
            // An open shift has no clock_out and leaves the field unset. The name declared here
            // hides the result list inside this statement only.
            if (const auto out = optionalText(r, "clock_out")) rec.clockOut = parseInstant(*out).toLocalTime();
            rec.photoUrl = optionalText(r, "photo_url");
            rec.latitude = optionalNumber(r, "latitude");
            rec.longitude = optionalNumber(r, "longitude");
            rec.address = optionalText(r, "address");
            rec.fenceDistanceM = optionalNumber(r, "fence_distance_m");
            rec.fenceRadiusM = optionalNumber(r, "fence_radius_m");
            out.append(rec);
        }
        co_return out;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[StaffService.getShifts] ERROR: " + platform::errorText(e) + "\n";
        // An empty list thus means that there are no shifts or no client, not that the read
        // failed.
        throw;
    }
}

} // namespace app
