#pragma once
// Picking the photo of a supplier's invoice (the entry page and the edit sheet): quality 80, at most 1200 wide.
//
//   std::optional<QString> file = co_await pickInvoicePhoto(platform::ImageSource::Camera);   // none: cancelled
//
// A computer without a camera is refused with AppError "Thiết bị không có máy ảnh"; other failures of the
// picker pass on (the screens show "Lỗi: …").
#include "platform/facades/FilePicker.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::kho {

inline const QString kNoCamera = QStringLiteral("Thiết bị không có máy ảnh");

QCoro::Task<std::optional<QString>> pickInvoicePhoto(platform::ImageSource source);

} // namespace app::kho
