/*
 * Stores a task's proof photo, trying the store's drive first and the bucket second, and clears
 * old photos out of the bucket. Both jobs build their paths on folderOf(), so they stay inside one
 * store's folder. The day folder that objectPath() puts into a path is what the clean-up later
 * reads back as a date, so the two formats must stay the same.
 */
#include "modules/ops/services/OpsProofPhotos.h"

#include "core/services/photos/DriveService.h"
#include "core/services/photos/PhotoNames.h"
#include "core/services/photos/SupabaseStorageFallback.h"
#include "modules/ops/rules/OpsClock.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QFile>

namespace app::ops {

namespace {

void say(const QString &line) { qInfo().noquote() << line; }

// Throws when the file cannot be opened, so that an empty photo is not uploaded in its place;
// upload() catches it.
QByteArray readPhoto(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("Không đọc được ảnh ") + path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

// The fixed sort by name keeps the order the same from one request to the next, which listAll()
// needs for its offsets to line up.
platform::backend::ListOptions page(int offset) {
    platform::backend::ListOptions options;
    options.limit = OpsProofPhotos::pageSize;
    options.offset = offset;
    options.sortColumn = QStringLiteral("name");
    options.ascending = true;
    return options;
}

// An answer that is not an array gives an empty list, and entries without a text name are skipped.
QStringList entryNames(const Json &entries) {
    QStringList names;
    if (!entries.is_array()) return names;
    for (const Json &entry : entries) {
        const auto it = entry.is_object() ? entry.find("name") : entry.end();
        if (entry.is_object() && it != entry.end() && it->is_string()) names << QString::fromStdString(it->get<std::string>());
    }
    return names;
}

// Every entry name directly inside `folder`, page by page.
QCoro::Task<QStringList> listAll(platform::backend::StorageBucket storage, QString folder) {
    QStringList names;
    for (int offset = 0;; offset += OpsProofPhotos::pageSize) {
        const platform::backend::ListOptions options = page(offset);
        const Json entries = co_await storage.list(folder, options);
        names << entryNames(entries);
        // A page that is not full is the last one: 230 entries come as 100, 100 and 30. The raw
        // entries are counted, not the names, because a skipped entry would otherwise end the
        // listing too early.
        if (!entries.is_array() || int(entries.size()) < OpsProofPhotos::pageSize) break;
    }
    co_return names;
}

// Removes everything in `folder`, a page at a time, until it is empty or nothing more can be removed.
QCoro::Task<int> emptyFolder(platform::backend::StorageBucket storage, QString folder) {
    int removed = 0;
    for (;;) {
        // Reads from offset 0 each time, because removing a page moves the remaining files to the
        // front; a growing offset would jump over them.
        const platform::backend::ListOptions options = page(0);
        const Json entries = co_await storage.list(folder, options);
        QStringList paths;
        for (const QString &name : entryNames(entries)) paths << folder + QLatin1Char('/') + name;
        if (paths.isEmpty()) break;
        const Json gone = co_await storage.remove(paths);
        const int count = gone.is_array() ? int(gone.size()) : 0;
        // Without this stop, files that cannot be removed would be listed again and again without
        // end.
        if (count == 0) break;
        removed += count;
    }
    co_return removed;
}

} // namespace

QString OpsProofPhotos::folderOf(const QString &storeId) {
    return QStringLiteral("ops_proofs/") + SupabaseStorageFallback::checkedStoreId(storeId);
}

// The file is named after the log, so a second photo for the same log on the same day gets the
// same path.
QString OpsProofPhotos::objectPath(const QString &storeId, const QDate &day, const QString &logId) {
    return folderOf(storeId) + QLatin1Char('/') + OpsClock::dateText(day) + QLatin1Char('/') +
           PhotoNames::safePart(logId) + QStringLiteral(".jpg");
}

QCoro::Task<OpsProofUpload> OpsProofPhotos::upload(QString filePath, QString logId, QString storeId) {
    // Taken once, so the drive's names and the bucket path carry the same date even if midnight
    // passes during the drive attempt.
    const QDate day = OpsClock::today();
    OpsProofUpload result;
    const std::optional<DriveUploadResult> drive = co_await DriveService::uploadPhoto(
        PhotoNames::opsProofPhoto(day, logId), filePath, storeId, PhotoNames::opsProofFolder(day));
    // A result from the drive ends the upload even when it has no link; the bucket is tried only
    // when there is no result at all.
    if (drive) {
        result.url = drive->viewLink;
        result.onDrive = true;
        co_return result;
    }
    QString path;
    QByteArray bytes;
    try {
        path = objectPath(storeId, day, logId);
        bytes = readPhoto(filePath);
    } catch (...) {
        say(QStringLiteral("[OpsRepository] uploadProofPhoto error: ") + platform::errorText(std::current_exception()));
        co_return result;
    }
    result.url = co_await SupabaseStorageFallback::uploadJpeg(bucket(), path, bytes);
    co_return result;
}

QCoro::Task<> OpsProofPhotos::cleanupOldBucketPhotos(QString storeId) {
    try {
        const QString folder = folderOf(storeId);
        const QDateTime cutoff = OpsClock::now().addSecs(-qint64(maxAgeDays) * 24 * 3600);
        const auto storage = platform::backend::sb().storage().from(bucket());
        // All names are collected before anything is removed, since removing folders between two
        // pages would shift the later offsets.
        const QStringList names = co_await listAll(storage, folder);
        int removed = 0;
        for (const QString &name : names) {
            const QDate day = QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
            // A name that is not a date is left alone. The folder's midnight is compared with the
            // cutoff: at 10:00 on 10 April 2025 the cutoff is 10:00 on 10 January, so folder
            // 2025-01-10 goes and 2025-01-11 stays.
            if (!day.isValid() || QDateTime(day, QTime(0, 0)) >= cutoff) continue;
            const int gone = co_await emptyFolder(storage, folder + QLatin1Char('/') + name);
            removed += gone;
        }
        if (removed > 0)
            say(QStringLiteral("[OpsRepository] Xóa %1 ảnh bằng chứng > %2 ngày").arg(removed).arg(maxAgeDays));
    } catch (...) {
        say(QStringLiteral("[OpsRepository] cleanupOldProofPhotos error: ") + platform::errorText(std::current_exception()));
    }
}

} // namespace app::ops
