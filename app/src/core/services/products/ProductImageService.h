#pragma once
// Product pictures: picking a photo, uploading it to the bucket "product-images" and removing a stored one.
//
// Objects are named "<store id>/<new uuid>.<jpeg|png|webp>": only the store's members may write or remove them,
// everyone may read them (rows keep their public addresses). The type and extension come from the bytes
// (checkImageBytes), never from a file name; anything but a JPEG, PNG or WebP picture of at most 5 MB is refused.
//
//   ProductImageService images;
//   std::optional<QString> file = co_await images.pickFromGallery();        // none: cancelled
//   QString url = co_await images.uploadFile(*file);                         // AppError when refused or failed
//   co_await images.deleteByUrl(oldUrl);                                     // never fails
#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class ProductImageService {
public:
    static inline const QString kBucket = QStringLiteral("product-images");

    // The photo picker on the library / the camera (quality 85, no size limit); none when cancelled. No camera
    // on this computer: AppError "Máy này không có camera — hãy chọn ảnh từ Thư viện".
    QCoro::Task<std::optional<QString>> pickFromGallery() const;
    QCoro::Task<std::optional<QString>> pickFromCamera() const;

    // Reads the file (refused above 5 MB before reading) and uploads it; answers the public address.
    QCoro::Task<QString> uploadFile(QString path) const;
    // Uploads checked bytes under the current store ("Chưa chọn quán" without one), cache-control 3600, never
    // over an existing object; answers the public address.
    QCoro::Task<QString> uploadBytes(QByteArray bytes) const;
    // Removes the object behind `url` when it is a picture of the current store's folder at this back end's
    // address; any other address is left alone. Failures are printed, never thrown.
    QCoro::Task<> deleteByUrl(QString url) const;

    // The object path of `url` when it names a picture of `store`'s folder in this bucket at the back end's
    // public address ("<store>/<uuid>.<ext>"), else none.
    static std::optional<QString> objectPathOf(const QString &url, const QString &store);
};

} // namespace app
