#pragma once
// Proof photos of checklist tasks: the store's photo drive first (month folders inside "ops_proofs", which the
// drive's 90-day clean-up reaches), else the public bucket "ops-photos" at
// "ops_proofs/<store id>/<yyyy-MM-dd>/<log id>.jpg"; and the bucket's 90-day clean-up. Nothing here throws.
//
//   OpsProofUpload up = co_await OpsProofPhotos::upload(file, logId, storeId);
//   co_await repo->completeTask(logId, notes, up.url);          // a failed upload completes without a link
//   OpsProofPhotos::cleanupOldBucketPhotos(storeId);             // fire and forget
#include <QDate>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app::ops {

struct OpsProofUpload {
    std::optional<QString> url;  // the drive's web link or the bucket's public URL; none when both failed
    bool onDrive = false;        // the drive took the photo (its link may still be none)
};

class OpsProofPhotos {
public:
    static constexpr int maxAgeDays = 90;
    static constexpr int pageSize = 100;

    static QString bucket() { return QStringLiteral("ops-photos"); }
    // "ops_proofs/<store id>"; throws AppError when the store id is not a UUID.
    static QString folderOf(const QString &storeId);
    // "ops_proofs/<store id>/<yyyy-MM-dd>/<log id>.jpg" (the log id reduced to safe characters).
    static QString objectPath(const QString &storeId, const QDate &day, const QString &logId);

    // The photo file for the log, dated by the checklist clock's today.
    static QCoro::Task<OpsProofUpload> upload(QString filePath, QString logId, QString storeId);
    // Removes the store's bucket folders whose name is a date before now − 90 days, listing folders and files
    // page by page. Never fails (failures are printed).
    static QCoro::Task<> cleanupOldBucketPhotos(QString storeId);
};

} // namespace app::ops
