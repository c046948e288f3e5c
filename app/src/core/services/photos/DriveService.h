#pragma once
// Proof photos in the store's folder of the photo drive (service-account key and root folder id are the store
// settings "drive_service_account" and "drive_folder_id", read for the given store only). Static operations;
// each builds its own drive client and closes it at the end. Nothing here throws to the caller.
//
//   auto r = co_await DriveService::uploadPhoto("2025-03-01_08-00_Lan.jpg", "/tmp/x.jpg", storeId, "2025-03");
//   if (!r) ... fall back to the bucket (SupabaseStorageFallback)
//   DriveService::cleanupOldDrivePhotos(storeId);   // fire and forget
#include "core/services/photos/drive/DriveClient.h"

#include <velico/Json.h>

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class DriveService {
public:
    static constexpr int maxAgeDays = 90;

    // Uploads the JPEG file into the subfolder (levels split at "/", each found by name or made) of the
    // store's root folder. Nothing when Drive is not configured for the store or the upload failed.
    static QCoro::Task<std::optional<DriveUploadResult>> uploadPhoto(QString fileName, QString photoFile,
                                                                     QString storeId, QString subfolder);
    // Removes month folders ("yyyy-MM") whose last day lies more than 90 days back, in the root folder and in
    // its "ops_proofs" folder. Never fails.
    static QCoro::Task<> cleanupOldDrivePhotos(QString storeId);

    // The store's decoded service-account key, or nothing (no row, or a failure, which is printed).
    static QCoro::Task<std::optional<Json>> loadCredentials(QString storeId);
    // The id of the folder `name` in `parentId`: the first found, else a new one.
    static QCoro::Task<QString> getOrCreateFolder(DriveClient *drive, QString name, QString parentId);
    // Deletes the month folders of `parentId` whose last day starts before `cutoff`.
    static QCoro::Task<> deleteOldSubfolders(QDateTime cutoff, DriveClient *drive, QString parentId);
    // The local midnight that starts the last day of a month folder's month, or nothing for another name.
    static std::optional<QDateTime> monthFolderDate(const QString &name);

    static QString description() { return QStringLiteral("Chấm công tự động — Velico POS"); }

    // Tests: the current local time (nullptr: the real one).
    static void setClockForTests(std::function<QDateTime()> clock);
    static QDateTime now();
};

} // namespace app
