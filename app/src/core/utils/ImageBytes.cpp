/*
 * Identifies pictures by letting Qt's reader probe the bytes and then decode them. checkImageBytes
 * puts the size cap in front of that and turns a refusal into an AppError; the kind it returns
 * selects the subtype and content type texts.
 */
#include "core/utils/ImageBytes.h"

#include "platform/errors/AppError.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace app {

std::optional<ImageKind> imageKindOf(const QByteArray &bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    std::optional<ImageKind> kind;
    if (format == "jpeg" || format == "jpg") kind = ImageKind::Jpeg;
    else if (format == "png") kind = ImageKind::Png;
    else if (format == "webp") kind = ImageKind::Webp;
    // Other formats Qt can read, such as BMP, stop here before the cost of a full decode.
    if (!kind) return std::nullopt;
    // The whole picture must decode, not just its header.
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return kind;
}

ImageKind checkImageBytes(const QByteArray &bytes) {
    // Size comes first so that oversized data is never decoded; exactly 5242880 bytes still
    // passes.
    if (bytes.size() > kMaxImageBytes) throw platform::AppError(imageTooLargeText());
    const std::optional<ImageKind> kind = imageKindOf(bytes);
    if (!kind) throw platform::AppError(notAnImageText());
    return *kind;
}

QString imageSubtype(ImageKind kind) {
    switch (kind) {
    case ImageKind::Jpeg: return QStringLiteral("jpeg");
    case ImageKind::Png: return QStringLiteral("png");
    case ImageKind::Webp: return QStringLiteral("webp");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("png");
}

QString imageContentType(ImageKind kind) { return QStringLiteral("image/") + imageSubtype(kind); }

QString imageTooLargeText() { return QStringLiteral("Ảnh quá lớn (tối đa 5 MB)"); }

QString notAnImageText() { return QStringLiteral("Tệp không phải ảnh JPEG, PNG hoặc WebP"); }

} // namespace app
