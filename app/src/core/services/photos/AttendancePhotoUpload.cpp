/*
 * Tries the drive first and turns to the bucket only when the drive returns nothing, so a photo is
 * not stored twice. The drive route reads photoFile from disk, while the bucket route sends bytes;
 * both must hold the same picture.
 */
#include "core/services/photos/AttendancePhotoUpload.h"

#include "core/services/photos/DriveService.h"
#include "core/services/photos/SupabaseStorageFallback.h"

namespace app {

QCoro::Task<StoredPhoto> AttendancePhotoUpload::upload(QString fileName, QString photoFile, QByteArray bytes,
                                                       QString storeId, QString monthFolder) {
    StoredPhoto stored;
    const std::optional<DriveUploadResult> drive =
        co_await DriveService::uploadPhoto(fileName, photoFile, storeId, monthFolder);
    if (drive) {
        stored.driveFileId = drive->fileId;
        stored.photoUrl = drive->viewLink;
        co_return stored;
    }
    stored.photoUrl = co_await SupabaseStorageFallback::uploadPhoto(fileName, bytes, storeId);
    co_return stored;
}

} // namespace app
