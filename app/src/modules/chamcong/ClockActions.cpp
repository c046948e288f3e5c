/*
 * Runs clocking in and clocking out as coroutines. Clock-in first collects the photo and the
 * position, whose failures show no message, then reads the settings, asks about the fence, stamps,
 * uploads and writes the shift inside one try block, so that a failure there reaches a single
 * error message. Both roads end in the same order, and only after the service call has returned:
 * message, provider refresh, broadcast. The page is held by QPointer because it can be destroyed
 * during a wait; the work then goes on without messages, except that the fence question counts as
 * refused.
 */
#include "modules/chamcong/ClockActions.h"

#include "core/providers/AppProviders.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/AppSettingsRepository.h"
#include "core/services/SupabaseService.h"
#include "core/services/photos/AttendancePhotoUpload.h"
#include "core/services/photos/PhotoCapture.h"
#include "core/services/photos/PhotoNames.h"
#include "core/services/staff/ShiftBroadcast.h"
#include "core/services/staff/StaffService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "main/shell/NavProviders.h"
#include "modules/chamcong/ChamCongDialogs.h"
#include "modules/chamcong/ChamCongProviders.h"
#include "modules/chamcong/ChamCongRules.h"
#include "modules/chamcong/ClockInWatermark.h"
#include "platform/backend/BackendClient.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Location.h"
#include "platform/state/State.h"
#include "platform/ui/Snack.h"

#include <velico/Paths.h>

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace app::chamcong {

using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {

// Empty means the device's real time. It is shared by the whole process, so a test that sets it
// must put nullptr back.
std::function<QDateTime()> g_clock;

void showMessage(const QPointer<QWidget> &context, const QString &text, const QString &icon, QRgb background) {
    if (!context) return;
    platform::ui::SnackOptions options;
    options.kind = platform::ui::SnackKind::Success;
    options.durationMs = ClockActions::kMessageMs;
    options.background = AppColors::color(background);
    options.icon = AppIcons::icon(icon, AppColors::color(AppColors::white), 20);
    options.bold = true;
    Snack::show(context, text, options);
}

void showFailure(const QPointer<QWidget> &context, const QString &message) {
    if (context) Snack::error(context, QStringLiteral("Lỗi: ") + message);
}

void refreshAfterClockAction() {
    auto &c = ProviderContainer::instance();
    c.invalidate(openShiftCCProvider);
    c.invalidate(_myShiftsProvider);
}

// An unreadable file throws instead of returning empty bytes; clockIn catches that separately and
// ends before a position is asked for.
QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw platform::AppError(QStringLiteral("Không đọc được ảnh: ") + path);
    return file.readAll();
}

// QSaveFile writes beside the target and replaces it only in commit(), so a short write or a full
// disk leaves the former file whole. The order of the three tests matters: commit() is reached
// only when every byte was taken.
void writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw platform::AppError(QStringLiteral("Không ghi được ảnh tạm: ") + path);
}

} // namespace

void ClockActions::setClockForTests(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

// Reads the clock afresh on each call. clockIn asks three times (stamp, file name, final message),
// so a slow upload can make the message's minute later than the stamped one.
QDateTime ClockActions::now() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

// One fixed path, so each stamped photo replaces the one before it.
QString ClockActions::tempPhotoPath() { return velico::paths::dataDir() + QStringLiteral("/temp_clockin.jpg"); }

QCoro::Task<std::optional<QString>> ClockActions::pickPhoto() {
    PhotoCaptureOptions options;
    options.maxWidth = kPhotoMaxWidth;
    options.quality = kPhotoQuality;
    options.waitMs = photoWaitMs;
    options.tag = QStringLiteral("[ChamCong]");
    co_return co_await capturePhoto(options);
}

// Turns an exception into "no position", which clockIn accepts: the fence is then skipped and the
// shift is written without coordinates.
QCoro::Task<std::optional<platform::Position>> ClockActions::currentPosition() {
    try {
        const platform::Position position =
            co_await platform::Location::positionWithin(platform::LocationAccuracy::Medium, positionWaitMs);
        co_return position;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ChamCong] position error: " + platform::errorText(e);
        co_return std::nullopt;
    }
}

// A page that is gone cannot be asked, so the answer is false and clockIn stops before anything is
// uploaded. The pointer is taken by value, as the coroutine's frame must own it across the wait.
QCoro::Task<bool> ClockActions::askOutsideFence(QPointer<QWidget> context, double distance, double radius) {
    if (!context) co_return false;
    const bool go = co_await showFenceDialog(context, fenceMessage(distance, radius));
    co_return go;
}

// clockOut does not ask by itself, so a caller that wants the question must await this first. The
// time in the text is taken when the dialog is built and stays as it is while the dialog is open.
QCoro::Task<bool> ClockActions::confirmClockOut(QPointer<QWidget> context) {
    if (!context) co_return false;
    const QString message = QStringLiteral("Ra ca lúc ") + now().toString(QStringLiteral("HH:mm")) +
                            QStringLiteral("?\nThời gian làm việc sẽ được ghi nhận tự động.");
    const bool yes = co_await showClockOutDialog(context, message);
    co_return yes;
}

QCoro::Task<> ClockActions::clockIn(QPointer<QWidget> context) {
    // 2–3. The photo.
    const std::optional<QString> picked = co_await pickPhoto();
    if (!picked) co_return;
    QByteArray photo;
    try {
        photo = readFile(*picked);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ChamCong] photo error: " + platform::errorText(e);
        co_return;
    }

    // 4. The position (the road goes on without one).
    const std::optional<platform::Position> position = co_await currentPosition();
    // Both are filled together or both stay empty. The empty pair is passed on as it is to the
    // stamp text and to the service.
    std::optional<double> latitude;
    std::optional<double> longitude;
    if (position) {
        latitude = position->latitude;
        longitude = position->longitude;
    }

    // From here on a failure is shown to the member, whereas the photo and position steps above
    // only write to the log.
    try {
        // 5. The fence, only when both points are known.
        AppSettingsRepository settings;
        const std::optional<double> storeLat = co_await settings.attendanceLat();
        const std::optional<double> storeLng = co_await settings.attendanceLng();
        const double radius = co_await settings.attendanceRadius();
        if (storeLat && storeLng && latitude && longitude) {
            const double distance = platform::Location::distanceBetween(*latitude, *longitude, *storeLat, *storeLng);
            // Strictly greater: with a radius of 200, a distance of 200.0 passes without a
            // question and 200.1 asks.
            if (distance > radius) {
                const bool goOn = co_await askOutsideFence(context, distance, radius);
                if (!goOn) co_return;
            }
        }

        // 6. The stamp.
        const QDateTime stampedAt = now();
        // These two must describe the same picture. They start as the unstamped photo and change
        // only after both the stamping and the temporary file have succeeded, so a failure in
        // either step still uploads the original pair.
        QString photoFile = *picked;
        QByteArray upload = photo;
        try {
            const QByteArray stamped =
                _addWatermarkToImage(photo, stampTimeText(stampedAt), stampPlaceText(latitude, longitude));
            writeFile(tempPhotoPath(), stamped);
            photoFile = tempPhotoPath();
            upload = stamped;
        } catch (const std::exception &e) {
            qInfo().noquote() << "Lỗi đóng dấu hình ảnh: " + platform::errorText(e);
        }

        // 7. The member.
        const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
        if (!session) co_return;
        // A missing store and an empty one are treated alike. The throw goes to the catch below,
        // before anything has been uploaded.
        const QString storeId = session->storeId.value_or(QString());
        if (storeId.isEmpty()) throw platform::AppError(QStringLiteral("Chưa chọn quán"));

        // 8–9. Names and upload.
        const QDateTime at = now();
        const QString fileName = PhotoNames::attendancePhoto(at, session->userName, session->userId);
        const QString monthFolder = PhotoNames::monthFolder(at);
        const StoredPhoto stored =
            co_await AttendancePhotoUpload::upload(fileName, photoFile, upload, storeId, monthFolder);

        // 10. The shift.
        const QString userId = session->userId;
        const std::optional<QString> shiftId =
            co_await StaffService::clockIn(userId, storeId, stored.driveFileId, latitude, longitude, stored.photoUrl);
        // An empty result is made into an exception so that it takes the same error road as a
        // failed upload, without the success message, refresh or broadcast.
        if (!shiftId) throw platform::AppError(QStringLiteral("Không kết nối được server."));

        // 11. The late mark is the back end's (set when the row is inserted).

        // 12–14.
        showMessage(context, QStringLiteral("Đã vào ca lúc ") + now().toString(QStringLiteral("HH:mm")),
                    QStringLiteral("login"), AppColors::timeClock::open);
        // The row exists by now, so the providers read the new shift, and whoever receives the
        // broadcast can find it too.
        refreshAfterClockAction();
        ShiftBroadcast::send(storeId, ShiftBroadcast::kClockIn);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ChamCong] clock-in error: " + platform::errorText(e);
        showFailure(context, platform::errorText(e));
    }
}

// The session is read before the write: without a member nothing is sent, and the store id for the
// broadcast is the one from the start of the action. The shift id is taken by value so that it
// outlives the caller's string during the wait.
QCoro::Task<> ClockActions::clockOut(QPointer<QWidget> context, QString shiftId) {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    if (!session) co_return;
    try {
        co_await StaffService::clockOut(shiftId);
        showMessage(context, QStringLiteral("Đã ra ca lúc ") + now().toString(QStringLiteral("HH:mm")),
                    QStringLiteral("check_circle"), AppColors::deepNavy);
        refreshAfterClockAction();
        ShiftBroadcast::send(session->storeId.value_or(QString()), ShiftBroadcast::kClockOut);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[ChamCong] clock-out error: " + platform::errorText(e);
        showFailure(context, platform::errorText(e));
    }
}

} // namespace app::chamcong
