/*
 * Produces the file handed back for a picked photo. Without limits the source is only checked and
 * copied byte for byte. With a size or quality limit it is decoded, shrunk if needed, painted onto
 * white and written as JPEG. Each result gets a new UUID-based name, so earlier picks are not
 * overwritten.
 */
#include "ImageScaler.h"

#include <engine/MethodChannel.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QUuid>
#include <algorithm>

namespace hostplugins {
namespace {

[[noreturn]] void fail(const QString &message) {
    throw engine::ChannelError(engine::ChannelError::kFailed, message);
}

QString newName(const QString &folder, const QString &suffix) {
    return folder + QStringLiteral("/image_picker_") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
           QLatin1Char('.') + suffix;
}

} // namespace

QSize fittedSize(QSize size, const ImageLimits &limits) {
    // The smaller ratio wins: 4000x3000 with limits 1000 and 600 gives 0.25, then 0.2, so the
    // result is 800x600.
    double scale = 1.0;
    if (limits.maxWidth && size.width() > *limits.maxWidth) scale = std::min(scale, double(*limits.maxWidth) / size.width());
    if (limits.maxHeight && size.height() > *limits.maxHeight)
        scale = std::min(scale, double(*limits.maxHeight) / size.height());
    if (scale >= 1.0) return size;
    // Rounds to the nearest pixel and keeps at least one: 5000x2 limited to width 100 would
    // otherwise become 100x0.
    return QSize(std::max(1, int(size.width() * scale + 0.5)), std::max(1, int(size.height() * scale + 0.5)));
}

QString prepareImage(const QString &source, const ImageLimits &limits, const QString &folder) {
    QImageReader reader(source);
    // Applies the stored orientation while decoding, so the limits are compared with the picture
    // as it is seen.
    reader.setAutoTransform(true);
    if (!limits.any()) {
        if (!reader.canRead()) fail(QStringLiteral("Tệp đã chọn không phải là ảnh"));
        QString suffix = QFileInfo(source).suffix().toLower();
        if (suffix.isEmpty()) suffix = QString::fromLatin1(reader.format());
        const QString target = newName(folder, suffix);
        if (!QFile::copy(source, target)) fail(QStringLiteral("Không sao chép được ảnh đã chọn"));
        return target;
    }
    QImage image = reader.read();
    if (image.isNull()) fail(QStringLiteral("Tệp đã chọn không phải là ảnh"));
    const QSize size = fittedSize(image.size(), limits);
    if (size != image.size()) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // JPEG has no alpha channel, so the image is painted onto an opaque white one first.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner scope ends the painter before the writer reads flat.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const QString target = newName(folder, QStringLiteral("jpg"));
    QImageWriter writer(target, "jpg");
    writer.setQuality(limits.quality.value_or(100));
    if (!writer.write(flat)) fail(QStringLiteral("Không lưu được ảnh: %1").arg(writer.errorString()));
    return target;
}

} // namespace hostplugins
