#pragma once
// Pictures as bytes: what they really are, read from the bytes themselves (never from a file name or a stated
// content type), within one size cap. Uploads, downloads and the image loader all check pictures here.
//
//   const ImageKind kind = checkImageBytes(bytes);          // AppError in Vietnamese when refused
//   path = store + "/" + id + "." + imageSubtype(kind);     // "jpeg", "png" or "webp"
#include <QByteArray>
#include <QString>
#include <optional>

namespace app {

enum class ImageKind { Jpeg, Png, Webp };

inline constexpr qint64 kMaxImageBytes = 5 * 1024 * 1024;

// The kind of `bytes` when they are a JPEG, PNG or WebP picture that decodes; none otherwise (size not checked).
std::optional<ImageKind> imageKindOf(const QByteArray &bytes);
// The kind, or platform::AppError: "Ảnh quá lớn (tối đa 5 MB)" above the cap, "Tệp không phải ảnh JPEG, PNG
// hoặc WebP" for anything else.
ImageKind checkImageBytes(const QByteArray &bytes);

QString imageSubtype(ImageKind kind);     // "jpeg", "png", "webp"
QString imageContentType(ImageKind kind); // "image/jpeg", …

// The refusal texts, for callers that check sizes before reading.
QString imageTooLargeText();
QString notAnImageText();

} // namespace app
