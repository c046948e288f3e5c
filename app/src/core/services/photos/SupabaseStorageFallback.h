#pragma once
// Attendance photos in the back end's public bucket "staff-photos", at "staff-photos/<store id>/<file name>",
// for when the drive upload gives nothing; and their 90-day clean-up. Static operations; nothing throws.
// File names must begin with the photo's local date "yyyy-MM-dd" (the clean-up reads it back).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace app {

class SupabaseStorageFallback {
public:
    static QString bucket() { return QStringLiteral("staff-photos"); }
    // "staff-photos/" + store id (+ "/" + file name); the store id must be a UUID and the file name is reduced
    // to safe characters. Throws AppError for another store id.
    static QString folderOf(const QString &storeId);
    static QString objectPath(const QString &storeId, const QString &fileName);
    // The store id when it is a UUID (the only text that may name a store's folder); throws AppError otherwise.
    static QString checkedStoreId(const QString &storeId);

    // Stores the JPEG bytes (cache-control 3600, replacing an object of the same path); the public URL, or
    // nothing on failure.
    static QCoro::Task<std::optional<QString>> uploadPhoto(QString fileName, QByteArray bytes, QString storeId);
    // The same for any bucket and object path (failures printed as "[SupabaseStorage] upload error: …").
    static QCoro::Task<std::optional<QString>> uploadJpeg(QString bucket, QString path, QByteArray bytes);
};

class SupabaseStorageFallbackCleanup {
public:
    static constexpr int maxAgeDays = 90;
    static constexpr int pageSize = 100;

    // Removes, in one request, the store's photos whose names start with a date before now − 90 days (from the
    // first 100 entries by name). Never fails.
    static QCoro::Task<> cleanupOldAttendancePhotos(QString storeId);

    // Tests: the current local time (nullptr: the real one).
    static void setClockForTests(std::function<QDateTime()> clock);
};

} // namespace app
