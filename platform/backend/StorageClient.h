#pragma once
// Object storage of the back end: client.storage().from("product-images").upload(...).
// Object paths are given relative to the bucket; each segment is percent-encoded on the wire. A path with an
// empty result or a "." or ".." segment is refused with a StorageError before anything is sent.
#include "platform/backend/HttpTypes.h"

#include <velico/Json.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

namespace platform::backend {

namespace detail {
class ClientCore;
}

struct FileOptions {
    QString contentType = QStringLiteral("application/octet-stream");
    QString cacheControl = QStringLiteral("3600"); // seconds; sent as "max-age=3600"
    bool upsert = false;
};

struct ListOptions {
    int limit = 100;
    int offset = 0;
    QString sortColumn = QStringLiteral("name");
    bool ascending = true;
    QString search;
};

class StorageBucket {
public:
    StorageBucket(std::shared_ptr<detail::ClientCore> core, QString bucket);

    const QString &bucket() const { return m_bucket; }

    // Stores the bytes; answers the object's key ("<bucket>/<path>"). Throws StorageError / NetworkError.
    QCoro::Task<QString> upload(QString path, QByteArray bytes, FileOptions options = {}) const;
    // Replaces an object (always overwrites).
    QCoro::Task<QString> update(QString path, QByteArray bytes, FileOptions options = {}) const;
    QCoro::Task<QByteArray> download(QString path) const;
    // Entries one level below `folder`: files and sub-folders (sub-folders have a null id).
    QCoro::Task<Json> list(QString folder = {}, ListOptions options = {}) const;
    // Removes the objects with exactly these paths; answers the removed objects (missing ones are skipped).
    QCoro::Task<Json> remove(QStringList paths) const;

    // The address of an object of a public bucket (nothing is sent).
    QString getPublicUrl(const QString &path) const;

    // The request upload() would send (for inspection and tests).
    HttpRequest uploadRequest(const QString &path, const QByteArray &bytes, const FileOptions &options,
                              const QByteArray &method = "POST") const;

    // "a//b/" -> "a/b"; throws StorageError for an empty path or a "." / ".." segment.
    static QString cleanPath(const QString &path);

private:
    QString objectPath(const QString &cleanPath) const;

    std::shared_ptr<detail::ClientCore> m_core;
    QString m_bucket;
};

class StorageClient {
public:
    explicit StorageClient(std::shared_ptr<detail::ClientCore> core) : m_core(std::move(core)) {}
    StorageBucket from(const QString &bucket) const { return StorageBucket(m_core, bucket); }

private:
    std::shared_ptr<detail::ClientCore> m_core;
};

} // namespace platform::backend
