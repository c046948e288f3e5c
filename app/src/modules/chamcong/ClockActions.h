#pragma once
// The two clock roads of the time clock page. Each returns when it has ended and never throws.
//
//   clock-in:  photo (camera, or the gallery on a computer without one; ≤ 600 px wide, quality 50, 60 s) →
//              position (medium, 5 s) → fence question when outside the store's radius → stamp → upload
//              (drive, else bucket) → StaffService::clockIn (the back end sets the late mark) →
//              "Đã vào ca lúc HH:mm" → open shift and shift list read again → "shift_changed" {clock_in}.
//   clock-out: StaffService::clockOut → "Đã ra ca lúc HH:mm" → cells read again → "shift_changed" {clock_out}.
// A cancelled or failed photo, a "Hủy" at the fence, or a missing member end quietly; a failed clock-in or
// clock-out write shows "Lỗi: " + its message.
#include "core/models/SessionData.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {
struct Position;
}

namespace app::chamcong {

class ClockActions {
public:
    // How long the picture and the position may take (tests shorten them).
    static inline int photoWaitMs = 60000;
    static inline int positionWaitMs = 5000;
    static inline constexpr int kPhotoMaxWidth = 600;
    static inline constexpr int kPhotoQuality = 50;
    static inline constexpr int kMessageMs = 2500;

    // `context` shows the fence question and the messages while it exists.
    static QCoro::Task<> clockIn(QPointer<QWidget> context);
    static QCoro::Task<> clockOut(QPointer<QWidget> context, QString shiftId);
    // "Xác nhận ra ca": true only for "Ra ca".
    static QCoro::Task<bool> confirmClockOut(QPointer<QWidget> context);

    // The steps that stand alone.
    // The picked photo's path; none when cancelled, timed out or failed.
    static QCoro::Task<std::optional<QString>> pickPhoto();
    // None on any failure (permission, service, time-out).
    static QCoro::Task<std::optional<platform::Position>> currentPosition();
    // "Định vị lệch phạm vi": true only for "Tiếp tục".
    static QCoro::Task<bool> askOutsideFence(QPointer<QWidget> context, double distance, double radius);
    // "temp_clockin.jpg" in the application's own data folder.
    static QString tempPhotoPath();

    // Tests: the device's local time (nullptr: the real one).
    static void setClockForTests(std::function<QDateTime()> clock);
    static QDateTime now();
};

} // namespace app::chamcong
