/*
 * Uploads photos into a per-store folder of a storage bucket and clears old attendance photos from
 * it. Uploading and cleanup both get the folder from folderOf, so the store id is checked before
 * either one touches storage. Failures are printed and end as an empty result or an early finish.
 * Cleanup judges age by the date at the start of each file name, so names must keep that form to
 * be removed in time.
 */
#include "core/services/photos/SupabaseStorageFallback.h"

#include "core/services/photos/PhotoNames.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QUuid>

namespace app {

namespace {

// Empty means the real time; a test can put a fixed one here through setClockForTests.
std::function<QDateTime()> &fallbackClock() {
    static std::function<QDateTime()> c;
    return c;
}

void fallbackSay(const QString &line) { qInfo().noquote() << line; }

} // namespace

QString SupabaseStorageFallback::checkedStoreId(const QString &storeId) {
    // Only a store id can name the folder: anything else could reach another place in the bucket.
    const QUuid id(storeId);
    // QUuid also parses other spellings, such as an id in braces. Writing the id back without
    // braces and comparing accepts only the plain hyphenated form, in either letter case; the
    // all-zero id is refused as null.
    if (id.isNull() || id.toString(QUuid::WithoutBraces).compare(storeId, Qt::CaseInsensitive) != 0)
        throw platform::AppError(QStringLiteral("Mã cửa hàng không hợp lệ: ") + storeId);
    return storeId;
}

QString SupabaseStorageFallback::folderOf(const QString &storeId) {
    return QStringLiteral("staff-photos/") + checkedStoreId(storeId);
}

// safeFileName turns every "/" into "_", so the file name adds exactly one level below the store's
// folder.
QString SupabaseStorageFallback::objectPath(const QString &storeId, const QString &fileName) {
    return folderOf(storeId) + QLatin1Char('/') + PhotoNames::safeFileName(fileName);
}

QCoro::Task<std::optional<QString>> SupabaseStorageFallback::uploadPhoto(QString fileName, QByteArray bytes,
                                                                         QString storeId) {
    QString path;
    // The path has its own try because checkedStoreId throws; a bad store id then ends like a
    // failed upload, with a printed line and no address.
    try {
        path = objectPath(storeId, fileName);
    } catch (...) {
        fallbackSay(QStringLiteral("[SupabaseStorage] upload error: ") + platform::errorText(std::current_exception()));
        co_return std::nullopt;
    }
    co_return co_await uploadJpeg(bucket(), path, bytes);
}

QCoro::Task<std::optional<QString>> SupabaseStorageFallback::uploadJpeg(QString bucketName, QString path,
                                                                        QByteArray bytes) {
    try {
        const auto storage = platform::backend::sb().storage().from(bucketName);
        platform::backend::FileOptions options;
        options.contentType = QStringLiteral("image/jpeg");
        options.cacheControl = QStringLiteral("3600");
        // Uploading to the same path again replaces the object instead of failing, so a retry with
        // the same name works.
        options.upsert = true;
        co_await storage.upload(path, bytes, options);
        co_return storage.getPublicUrl(path);
    } catch (...) {
        fallbackSay(QStringLiteral("[SupabaseStorage] upload error: ") + platform::errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

void SupabaseStorageFallbackCleanup::setClockForTests(std::function<QDateTime()> c) { fallbackClock() = std::move(c); }

QCoro::Task<> SupabaseStorageFallbackCleanup::cleanupOldAttendancePhotos(QString storeId) {
    try {
        const QDateTime now = fallbackClock() ? fallbackClock()() : QDateTime::currentDateTime();
        const QDateTime cutoff = now.addSecs(-qint64(maxAgeDays) * 24 * 3600);
        const QString folder = SupabaseStorageFallback::folderOf(storeId);
        const auto storage = platform::backend::sb().storage().from(SupabaseStorageFallback::bucket());
        platform::backend::ListOptions options;
        // A single page is read per run. Ascending names put the oldest dates first, so when there
        // are more photos than fit, the oldest are handled now and later runs can reach the rest.
        options.limit = pageSize;
        options.offset = 0;
        options.sortColumn = QStringLiteral("name");
        options.ascending = true;
        const Json entries = co_await storage.list(folder, options);
        QStringList marked;
        if (entries.is_array()) {
            for (const Json &entry : entries) {
                const auto it = entry.is_object() ? entry.find("name") : entry.end();
                // Entries without a text name are skipped, so one odd entry does not end the whole
                // cleanup.
                if (!entry.is_object() || it == entry.end() || !it->is_string()) continue;
                const QString name = QString::fromStdString(it->get<std::string>());
                if (name.size() < 10) continue;
                const QDate day = QDate::fromString(name.left(10), QStringLiteral("yyyy-MM-dd"));
                // A name that does not start with a real date is kept. The day counts from its
                // midnight, so with a cutoff of 10:00 on 1 April, all photos named for 1 April are
                // marked as well.
                if (!day.isValid() || QDateTime(day, QTime(0, 0)) >= cutoff) continue;
                marked << folder + QLatin1Char('/') + name;
            }
        }
        // Leaves before the removal call, so no request is sent with an empty list.
        if (marked.isEmpty()) co_return;
        co_await storage.remove(marked);
        fallbackSay(QStringLiteral("[SupabaseStorage] Xóa %1 ảnh chấm công > %2 ngày").arg(marked.size()).arg(maxAgeDays));
    } catch (...) {
        fallbackSay(QStringLiteral("[SupabaseStorage] cleanup error: ") + platform::errorText(std::current_exception()));
    }
}

} // namespace app
