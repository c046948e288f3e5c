#pragma once
// A proof photo from the camera, scaled down and saved as JPEG; on a computer without a camera
// ("camera_unavailable") an image file is picked instead, with the same limits. None when the person cancels,
// the wait runs out or picking fails (the failure is printed with the caller's tag).
//
//   std::optional<QString> path = co_await capturePhoto({.maxWidth = 800, .quality = 50, .tag = "[Ops]"});
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

struct PhotoCaptureOptions {
    int maxWidth = 800;
    int quality = 50;
    int waitMs = 0; // the longest wait for each picker; 0: no limit
    QString tag;    // the developer output's tag ("[ChamCong]" …)
};

QCoro::Task<std::optional<QString>> capturePhoto(PhotoCaptureOptions options);

} // namespace app
