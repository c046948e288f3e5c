#pragma once
// The time clock's way of keeping a clock-in photo: the store's drive first; when that gives nothing (no drive
// configured, or a failure), the bucket. Never fails.
//
//   const QDateTime now = QDateTime::currentDateTime();
//   StoredPhoto p = co_await AttendancePhotoUpload::upload(PhotoNames::attendancePhoto(now, name, uid), file, bytes,
//                                                           storeId, PhotoNames::monthFolder(now));
#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

struct StoredPhoto {
    std::optional<QString> driveFileId;  // only when the drive took the photo
    std::optional<QString> photoUrl;     // the drive's view link, or the bucket's public URL (either may be none)
};

class AttendancePhotoUpload {
public:
    static QCoro::Task<StoredPhoto> upload(QString fileName, QString photoFile, QByteArray bytes, QString storeId,
                                           QString monthFolder);
};

} // namespace app
