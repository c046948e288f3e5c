/*
 * Stores photos in a per-store drive folder tree and removes month folders that have grown old.
 * Both entry points load the key and then the root folder id from the store's settings, build a
 * client, and hand its pointer to the folder helpers. Those helpers let failures through as
 * exceptions, and the entry points catch and print them, so callers see only an empty result. The
 * one piece of shared state is the replaceable clock, which cleanup uses for its cutoff.
 */
#include "core/services/photos/DriveService.h"

#include "core/services/photos/PhotoNames.h"
#include "core/services/photos/drive/DriveError.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"

#include <QDebug>
#include <QFile>

namespace app {

namespace {

// An empty function means the real clock, which is why now() tests it before calling. Keeping it
// inside a function creates it on first use, whatever the order of static initialisation.
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> c;
    return c;
}

void say(const QString &line) { qInfo().noquote() << line; }

// Matches only direct child folders that are not in the trash. Without the trash condition, a
// deleted month folder could be found again and receive new photos.
QString folderQuery(const QString &parentId) {
    return DriveClient::literal(parentId) + QStringLiteral(" in parents and mimeType='") +
           DriveClient::folderMimeType() + QStringLiteral("' and trashed=false");
}

// The value of one setting of the given store (at most one row); throws on failure.
QCoro::Task<std::optional<QString>> storeSetting(QString storeId, QString key) {
    auto query = platform::backend::sb().from(QStringLiteral("app_settings"));
    query.select(QStringLiteral("value"))
        .eq(QStringLiteral("store_id"), Json(storeId.toStdString()))
        .eq(QStringLiteral("key"), Json(key.toStdString()))
        .maybeSingle();
    const Json row = co_await query.execute();
    // A missing row and a value that is not a string both count as "not set"; only a failing query
    // throws.
    if (!row.is_object()) co_return std::nullopt;
    const auto it = row.find("value");
    if (it == row.end() || !it->is_string()) co_return std::nullopt;
    co_return QString::fromStdString(it->get<std::string>());
}

// Throws instead of returning empty bytes, so uploadPhoto reports a failure and its caller can
// fall back, rather than an empty picture being uploaded.
QByteArray readPhoto(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("Không đọc được ảnh ") + path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

} // namespace

void DriveService::setClockForTests(std::function<QDateTime()> c) { clock() = std::move(c); }

QDateTime DriveService::now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

QCoro::Task<std::optional<Json>> DriveService::loadCredentials(QString storeId) {
    try {
        const std::optional<QString> value = co_await storeSetting(storeId, QStringLiteral("drive_service_account"));
        if (!value) co_return std::nullopt;
        Json key = Json::parse(value->toStdString());
        // Text such as "[]" is valid JSON but no key. Throwing here sends it through the same
        // printed failure path as text that does not parse.
        if (!key.is_object()) throw platform::AppError(QStringLiteral("khoá không phải một đối tượng JSON"));
        co_return key;
    } catch (...) {
        say(QStringLiteral("[DriveService] loadCredentials error: ") + platform::errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Searching before creating lets later uploads reuse the same month folder. The client pointer is
// borrowed: the caller has to keep the client alive until this task has finished, which
// uploadPhoto does by awaiting it.
QCoro::Task<QString> DriveService::getOrCreateFolder(DriveClient *drive, QString name, QString parentId) {
    const QString q = QStringLiteral("name=") + DriveClient::literal(name) + QStringLiteral(" and ") +
                      folderQuery(parentId);
    const QList<DriveFolder> found = co_await drive->findFolders(q, QStringLiteral("files(id)"));
    if (!found.isEmpty()) co_return found.first().id;
    co_return co_await drive->createFolder(name, parentId);
}

std::optional<QDateTime> DriveService::monthFolderDate(const QString &name) {
    const QStringList parts = name.split(QLatin1Char('-'));
    if (parts.size() != 2) return std::nullopt;
    for (const QString &part : parts) {
        // At most four digits per part, so toInt cannot overflow. The month needs no leading zero:
        // "2024-2" is accepted like "2024-02".
        if (part.isEmpty() || part.size() > 4) return std::nullopt;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    const int year = parts[0].toInt();
    const int month = parts[1].toInt();
    // Only real months: a folder "2024-99" that a person made is not a month folder.
    if (year < 1 || month < 1 || month > 12) return std::nullopt;
    // Going to the next month's first day and one day back handles every month length: "2024-02"
    // gives 2024-03-01, then 2024-02-29.
    const QDate lastDay = QDate(year, month, 1).addMonths(1).addDays(-1);
    return QDateTime(lastDay, QTime(0, 0));
}

QCoro::Task<> DriveService::deleteOldSubfolders(QDateTime cutoff, DriveClient *drive, QString parentId) {
    const QList<DriveFolder> folders = co_await drive->findFolders(folderQuery(parentId), QStringLiteral("files(id,name)"));
    for (const DriveFolder &folder : folders) {
        const std::optional<QDateTime> date = monthFolderDate(folder.name);
        // Folders whose names are not months are left alone, whatever their age. With a cutoff of
        // 2025-04-01 10:00, "2025-03" (last day 31 March) is removed and "2025-04" (30 April)
        // stays.
        if (!date || *date >= cutoff) continue;
        // The try sits inside the loop so that one folder that cannot be removed does not stop the
        // rest. A failure of the listing above does reach the caller.
        try {
            co_await drive->remove(folder.id);
            say(QStringLiteral("[DriveService] Xóa folder ") + folder.name + QStringLiteral(" (") + folder.id +
                QStringLiteral(")"));
        } catch (...) {
            say(QStringLiteral("[DriveService] Không thể xóa ") + folder.name + QStringLiteral(": ") +
                platform::errorText(std::current_exception()));
        }
    }
}

QCoro::Task<std::optional<DriveUploadResult>> DriveService::uploadPhoto(QString fileName, QString photoFile,
                                                                        QString storeId, QString subfolder) {
    // Stays outside the try because loadCredentials handles its own failures and returns nothing.
    const std::optional<Json> credentials = co_await loadCredentials(storeId);
    if (!credentials) {
        say(QStringLiteral("[DriveService] No credentials found — fallback to Supabase Storage"));
        co_return std::nullopt;
    }
    try {
        const std::optional<QString> rootId = co_await storeSetting(storeId, QStringLiteral("drive_folder_id"));
        if (!rootId || rootId->isEmpty()) {
            say(QStringLiteral("[DriveService] No folder ID found"));
            co_return std::nullopt;
        }
        DriveClient drive(ServiceAccountKey::fromMap(*credentials));
        QString folderId = *rootId;
        const QStringList levels = subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Levels are awaited one after another because each id is the parent of the next:
        // "ops_proofs/2025-03" first resolves "ops_proofs", then "2025-03" inside it. An empty
        // subfolder leaves the root as the target.
        for (const QString &level : levels) folderId = co_await getOrCreateFolder(&drive, level, folderId);
        // Read only after the folders are resolved, so an unreadable photo can leave a newly made,
        // empty folder behind.
        const QByteArray bytes = readPhoto(photoFile);
        DriveUploadResult result =
            co_await drive.upload(PhotoNames::safeFileName(fileName), folderId, description(), bytes);
        say(QStringLiteral("[DriveService] Uploaded: ") + result.fileId);
        co_return result;
    } catch (...) {
        say(QStringLiteral("[DriveService] uploadPhoto error: ") + platform::errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// storeId is taken by value, so it lives in the coroutine itself and stays valid when the caller
// does not wait for the result.
QCoro::Task<> DriveService::cleanupOldDrivePhotos(QString storeId) {
    try {
        const std::optional<Json> credentials = co_await loadCredentials(storeId);
        if (!credentials) co_return;
        const std::optional<QString> rootId = co_await storeSetting(storeId, QStringLiteral("drive_folder_id"));
        if (!rootId || rootId->isEmpty()) co_return;
        DriveClient drive(ServiceAccountKey::fromMap(*credentials));
        // 90 days are 7,776,000 seconds, counted back from the current time of day and not from
        // midnight.
        const QDateTime cutoff = now().addSecs(-qint64(maxAgeDays) * 24 * 3600);
        co_await deleteOldSubfolders(cutoff, &drive, *rootId);
        // The proofs folder is only looked up, not created, so a store without one ends up with no
        // empty folder. The pass over the root leaves it in place because its name is not a month.
        const QString q = QStringLiteral("name='ops_proofs' and ") + folderQuery(*rootId);
        const QList<DriveFolder> proofs = co_await drive.findFolders(q, QStringLiteral("files(id)"));
        if (!proofs.isEmpty()) co_await deleteOldSubfolders(cutoff, &drive, proofs.first().id);
        say(QStringLiteral("[DriveService] Cleanup hoàn tất (> 90 ngày)"));
    } catch (...) {
        say(QStringLiteral("[DriveService] cleanupOldDrivePhotos error: ") +
            platform::errorText(std::current_exception()));
    }
}

} // namespace app
