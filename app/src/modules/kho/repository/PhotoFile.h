#pragma once
// Reading a photo file for the invoice uploads.
#include <QByteArray>
#include <QString>

namespace app::kho {

// The bytes of a photo file; "Không đọc được ảnh …" when it cannot be read.
QByteArray readPhotoFile(const QString &path);

} // namespace app::kho
