/*
 * Moves a picture from the photo picker into the current store's folder of the bucket, and out
 * again. Both ways of uploading end in upload(), which checks the bytes before it looks up the
 * store, so a refused picture never reaches the storage. Deleting relies on objectPathOf(), which
 * accepts just the path shape that upload() builds. The coroutine methods of the class only
 * forward to the functions in the unnamed namespace, and no state is kept between calls.
 */
#include "core/services/products/ProductImageService.h"

#include "core/repositories/RepositoryHelpers.h"
#include "core/repositories/StoreCalls.h"
#include "core/utils/ImageBytes.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"
#include "platform/facades/FilePicker.h"

#include <engine/MethodChannel.h>

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace app {

namespace {

QCoro::Task<std::optional<QString>> pick(platform::ImageSource source) {
    platform::ImagePickOptions options;
    options.imageQuality = 85;
    try {
        // Awaited inside the try on purpose: handing back the task itself would let a ChannelError
        // surface after this handler is gone.
        co_return co_await platform::FilePicker::pickImage(source, options);
    } catch (const engine::ChannelError &e) {
        if (e.code() == QLatin1String("camera_unavailable"))
            throw platform::AppError(QStringLiteral("Máy này không có camera — hãy chọn ảnh từ Thư viện"));
        throw;
    }
}

QCoro::Task<QString> upload(QByteArray bytes) {
    // The kind found in the bytes sets both the extension and the content type, so the two cannot
    // disagree.
    const ImageKind kind = checkImageBytes(bytes);
    const QString store = co_await rows::requireStore();
    const QString path = store + QLatin1Char('/') + rows::newId() + QLatin1Char('.') + imageSubtype(kind);
    platform::backend::FileOptions options;
    options.contentType = imageContentType(kind);
    options.cacheControl = QStringLiteral("3600");
    options.upsert = false;
    const platform::backend::StorageBucket bucket =
        platform::backend::sb().storage().from(ProductImageService::kBucket);
    // The bytes are moved away here, while the path is kept because the public address is made
    // from it afterwards.
    co_await bucket.upload(path, std::move(bytes), options);
    co_return bucket.getPublicUrl(path);
}

QCoro::Task<QString> uploadFromFile(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw platform::AppError(QStringLiteral("Không đọc được tệp ảnh"));
    if (file.size() > kMaxImageBytes) throw platform::AppError(imageTooLargeText());
    // Asks for one byte more than allowed, so a file that grew after the size check still shows up
    // as too large in checkImageBytes() instead of being cut to a valid length.
    QByteArray bytes = file.read(kMaxImageBytes + 1);
    co_return co_await upload(std::move(bytes));
}

// The store lookup is inside the try as well, so a failure there is printed like a failed removal.
// Having no store ends the call without a message.
QCoro::Task<> removeByUrl(QString url) {
    try {
        const std::optional<QString> store = co_await rows::currentStore();
        if (!store) co_return;
        const std::optional<QString> path = ProductImageService::objectPathOf(url, *store);
        if (!path) {
            qInfo().noquote() << "[ProductImage] not removed (not a picture of this store): " + url;
            co_return;
        }
        const platform::backend::StorageBucket bucket =
            platform::backend::sb().storage().from(ProductImageService::kBucket);
        const QStringList paths{*path};
        co_await bucket.remove(paths);
    } catch (...) {
        qInfo().noquote() << "[ProductImage] deleteByUrl error: " + platform::errorText(std::current_exception());
    }
}

} // namespace

QCoro::Task<std::optional<QString>> ProductImageService::pickFromGallery() const {
    return pick(platform::ImageSource::Gallery);
}

QCoro::Task<std::optional<QString>> ProductImageService::pickFromCamera() const {
    return pick(platform::ImageSource::Camera);
}

// The path moves into the coroutine's own parameter, so it outlives this call while the task is
// suspended.
QCoro::Task<QString> ProductImageService::uploadFile(QString path) const { return uploadFromFile(std::move(path)); }

QCoro::Task<QString> ProductImageService::uploadBytes(QByteArray bytes) const { return upload(std::move(bytes)); }

QCoro::Task<> ProductImageService::deleteByUrl(QString url) const { return removeByUrl(std::move(url)); }

std::optional<QString> ProductImageService::objectPathOf(const QString &url, const QString &store) {
    if (!rows::isRowId(store)) return std::nullopt;
    // Takes the address of a made-up object "x" and cuts its last character: ".../S/x" becomes
    // ".../S/", the start that each picture address of store S must have.
    const QString prefix = platform::backend::sb().storage().from(kBucket).getPublicUrl(store + QStringLiteral("/x"));
    const QString folder = prefix.left(prefix.size() - 1); // ".../product-images/<store>/"
    const QUrl address(url);
    if (!address.isValid() || !url.startsWith(folder)) return std::nullopt;
    const QString name = url.mid(folder.size());
    // Anchored at both ends, so a subfolder, a query after the extension, upper-case hex digits or
    // ".jpg" gives no path.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.(jpeg|png|webp)$"));
    if (!shape.match(name).hasMatch()) return std::nullopt;
    return store + QLatin1Char('/') + name;
}

} // namespace app
